#include "tools/search/DocumentSearch.h"

#include <algorithm>
#include <memory>

#include "document/editing/DirectFormatting.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Styles.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"

namespace tessarin {

void TFindFormat::Clear() {
  Char.Values.fill(UndefValue);
  Par.Values.fill(UndefValue);
  Style.clear();
}

bool TFindFormat::HasCharValues() const {
  return std::any_of(Char.Values.begin(), Char.Values.end(), [](int32_t v) { return v != UndefValue; });
}

bool TFindFormat::HasParValues() const {
  return !Style.empty() ||
         std::any_of(Par.Values.begin(), Par.Values.end(), [](int32_t v) { return v != UndefValue; });
}

bool TFindFormat::IsEmpty() const { return !HasCharValues() && !HasParValues(); }

// The document as the matcher reads it: the paragraphs' UTF-16 texts, their stories, tables
// and notes, and the Find format's conditions.
class TDocumentSearch::TText final : public ISearchText {
public:
  TText(TDoc& doc, const TFindFormat& format) : FDoc(doc), FFormat(format) { Prepare(); }

  void Prepare() {
    FCheckChars = FFormat.HasCharValues();
    FCheckPars = FFormat.HasParValues();
    FStyle = FFormat.Style.empty() ? UndefValue : FDoc.Styles().IndexOfDisplayName(FFormat.Style);
  }

  int32_t ParCount() const override { return FDoc.ParCount(); }
  std::u16string_view ParText(int32_t par) const override {
    TPar& p = FDoc.Par(par);
    p.UpdateUnicodeText();
    return {reinterpret_cast<const char16_t*>(p.UnicodeText().Data()), size_t(p.Length())};
  }
  bool SameStory(int32_t a, int32_t b) const override { return FDoc.StoryOfPar(a) == FDoc.StoryOfPar(b); }
  bool InTable(int32_t par) const override { return FDoc.Par(par).Format()[ParValue::Table] > 0; }
  int32_t NoteKindAt(int32_t par, int32_t) const override {
    const int32_t story = FDoc.StoryOfPar(par);
    return story == Story::Footnotes ? 1 : story == Story::Endnotes ? 2 : 1;
  }
  bool FormatMatches(int32_t par, int32_t offset) const override {
    if (FCheckPars) {
      const TParFormat& format = FDoc.Par(par).Format();
      if (FStyle != UndefValue && format[ParValue::Style] != FStyle) return false;
      for (int32_t i = 0; i < ParValue::Count; ++i)
        if (FFormat.Par[i] != UndefValue && format[i] != FFormat.Par[i]) return false;
    }
    if (FCheckChars) {
      const TCharFormat format = CharFormatAtOffset(FDoc.Par(par), offset);
      for (int32_t i = 0; i < CharValue::Count; ++i) {
        const int32_t want = FFormat.Char[i];
        if (want == UndefValue) continue;
        if (i == CharValue::Highlight && want == AnyHighlight) {
          if (format[i] == AutoColor) return false;
          continue;
        }
        if (format[i] != want) return false;
      }
    }
    return true;
  }

private:
  TDoc& FDoc;
  const TFindFormat& FFormat;
  bool FCheckChars = false;
  bool FCheckPars = false;
  int32_t FStyle = UndefValue;
};

namespace {

TDocPos ToDocPos(TSearchPos p) { return TDocPos{p.Par, p.Offset, 0, 0}; }
TSearchPos ToSearchPos(const TDocPos& p) { return {p.Par, p.Offset}; }

// The model writes a position behind a paragraph mark as the start of the next paragraph.
TDocPos EditPos(const TDoc& doc, TSearchPos p) {
  if (p.Offset >= doc.Par(p.Par).Length() && p.Par + 1 < doc.ParCount() &&
      doc.StoryOfPar(p.Par) == doc.StoryOfPar(p.Par + 1))
    return TDocPos{p.Par + 1, 0, 0, 0};
  return ToDocPos(p);
}

char16_t InsertedChar(char16_t code) {
  switch (code) {
    case SearchCode::ParEnd: return 13;
    case SearchCode::ColumnBreak: return 15;
    case SearchCode::LineBreak: return 11;
    case SearchCode::PageBreak: return 12;
    case SearchCode::Tab: return 9;
    case SearchCode::NoBreakSpace: return 160;
    case SearchCode::NonBreakingHyphen: return 8209;
    case SearchCode::EmDash: return 8212;
    case SearchCode::EnDash: return 8211;
    case SearchCode::OptionalHyphen: return 173;
    case SearchCode::EnSpace: return 8194;
    case SearchCode::EmSpace: return 8195;
    case SearchCode::QuarterEmSpace: return 8197;
    default: return code;
  }
}

}  // namespace

TDocumentSearch::TDocumentSearch(TDoc& doc) : FDoc(doc), FText(std::make_unique<TText>(doc, FFindFormat)) {
  FRange = GetTextAndNotesRange(doc);
}

TDocumentSearch::~TDocumentSearch() = default;

void TDocumentSearch::SetRange(const TDocRange& range) { FRange = range; }

bool TDocumentSearch::SetFind(std::u16string_view text, uint8_t options, const TFindFormat& format) {
  FOptions = options;
  FFindFormat = format;
  FText->Prepare();
  TCompileOptions compile;
  compile.Wildcards = (options & FindOption::Wildcards) != 0;
  compile.WholeWords = (options & FindOption::WholeWords) != 0;
  compile.FormatHasParValues = format.HasParValues();
  const bool ok = FFind.Compile(text, TPatternMode::Find, compile);
  FError = FFind.Error();
  return ok;
}

bool TDocumentSearch::SetReplace(std::u16string_view text, const TFindFormat& format) {
  FReplaceFormat = format;
  TCompileOptions compile;
  compile.Wildcards = (FOptions & FindOption::Wildcards) != 0;
  const bool ok = FReplace.Compile(text, TPatternMode::Replace, compile, &FFind);
  FError = FReplace.Error();
  return ok;
}

TSearchOutcome TDocumentSearch::SearchFrom(TDocPos start) {
  TSearchOutcome outcome;
  if (!FFind.Compiled()) return outcome;
  const bool backward = (FOptions & FindOption::Backward) != 0;
  TMatchOptions options;
  options.Exact = (FOptions & FindOption::ExactMatch) != 0;
  options.Backward = backward;
  options.BackwardLimit = ToSearchPos(start);
  options.LastPar = FRange.Finish.Par;
  TPatternMatcher matcher(FFind, *FText, options);
  const TSearchPos first = ToSearchPos(FRange.Start);
  const TSearchPos last = ToSearchPos(FRange.Finish);
  TSearchPos p = ToSearchPos(start);
  if (backward) {
    // One position before the start, so that the match the search began in is not found again.
    if (p.Offset > 0) {
      --p.Offset;
    } else if (p.Par > 0) {
      p = {p.Par - 1, FDoc.Par(p.Par - 1).Length() - 1};
    } else {
      return outcome;
    }
  }
  while (true) {
    if (!backward && (p.Par > last.Par || !(p < last))) break;
    if (backward && p < first) break;
    const int32_t length = FDoc.Par(p.Par).Length();
    if (p.Offset < length && !(p < first)) {
      TMatchResult match;
      const TMatchStatus status = matcher.MatchAt(p, match);
      if (status == TMatchStatus::TooComplex) {
        outcome.Status = status;
        return outcome;
      }
      if (status == TMatchStatus::Match) {
        TSearchExtent selected = match.Selected;
        if (FFind.SkipOptionalHyphens()) {
          const auto at = [&](TSearchPos q) { return FText->ParText(q.Par)[size_t(q.Offset)]; };
          while (selected.Start < selected.End && selected.Start.Offset < FDoc.Par(selected.Start.Par).Length() &&
                 at(selected.Start) == SearchCode::OptionalHyphen)
            ++selected.Start.Offset;
          while (selected.Start < selected.End && selected.End.Offset > 0 &&
                 at({selected.End.Par, selected.End.Offset - 1}) == SearchCode::OptionalHyphen)
            --selected.End.Offset;
        }
        const bool inside = !(match.Whole.End > TSearchPos{last.Par, FDoc.Par(last.Par).Length()});
        if (!selected.Empty() && inside) {
          outcome.Status = TMatchStatus::Match;
          outcome.Selected = {ToDocPos(selected.Start), ToDocPos(selected.End)};
          outcome.Whole = {ToDocPos(match.Whole.Start), ToDocPos(match.Whole.End)};
          outcome.Match = std::move(match);
          outcome.Match.Selected = selected;
          return outcome;
        }
      }
    }
    if (backward) {
      if (p.Offset > 0) {
        --p.Offset;
      } else if (p.Par > first.Par) {
        p = {p.Par - 1, FDoc.Par(p.Par - 1).Length() - 1};
      } else {
        break;
      }
    } else if (++p.Offset >= length) {
      p = {p.Par + 1, 0};
    }
  }
  return outcome;
}

std::vector<TDocRange> TDocumentSearch::FindAll(int32_t limit, bool& tooComplex) {
  tooComplex = false;
  std::vector<TDocRange> found;
  const uint8_t saved = FOptions;
  FOptions = uint8_t(FOptions & ~FindOption::Backward);
  TDocPos p = FRange.Start;
  while (int32_t(found.size()) < limit) {
    const TSearchOutcome outcome = SearchFrom(p);
    if (outcome.Status == TMatchStatus::TooComplex) tooComplex = true;
    if (outcome.Status != TMatchStatus::Match) break;
    found.push_back(outcome.Selected);
    p = outcome.Selected.Finish;
    if (CompareDocPos(p, outcome.Selected.Start) <= 0) p.Offset = outcome.Selected.Start.Offset + 1;
  }
  FOptions = saved;
  return found;
}

std::u16string TDocumentSearch::ReplacementText(const TSearchOutcome& match) const {
  std::u16string out;
  const auto textOf = [&](TSearchExtent e) {
    for (TSearchPos p = e.Start; p < e.End;) {
      const std::u16string_view par = FText->ParText(p.Par);
      if (p.Offset >= int32_t(par.size())) {
        p = {p.Par + 1, 0};
        continue;
      }
      out += InsertedChar(par[size_t(p.Offset)]);
      ++p.Offset;
    }
  };
  for (const auto& token : FReplace.Root().Children) {
    if (token->Kind == TTokenKind::GroupRef) {
      if (token->GroupNumber < 0) {
        textOf(match.Match.Selected);
      } else if (size_t(token->GroupNumber) < match.Match.GroupExtents.size()) {
        textOf(match.Match.GroupExtents[size_t(token->GroupNumber)]);
      }
    } else if (token->Char == SearchCode::Clipboard) {
      if (ClipboardText) out += ClipboardText();
    } else {
      out += InsertedChar(token->Char);
    }
  }
  return out;
}

bool TDocumentSearch::MayReplace(const TSearchOutcome& match) const {
  if (FReplace.Root().Children.empty() && !FReplaceFormat.IsEmpty()) return true;
  // The last mark of a story holds the story together; no replacement may take it.
  const TDocPos& end = match.Selected.Finish;
  const int32_t story = FDoc.StoryOfPar(end.Par);
  return !(end.Par == FDoc.StoryLastPar(story) && end.Offset >= FDoc.Par(end.Par).Length());
}

TDocRange TDocumentSearch::ReplaceMatch(const TSearchOutcome& match) {
  const TSearchExtent selected = match.Match.Selected;
  // Where the selected part ends, counted from the document's end: the edits all lie in front
  // of it, so it stays the same however they change the text.
  const int32_t tailPars = FDoc.ParCount() - 1 - selected.End.Par;
  const int32_t tailChars = FDoc.Par(selected.End.Par).Length() - selected.End.Offset;
  const bool textStays = FReplace.Root().Children.empty() && !FReplaceFormat.IsEmpty();

  if (!textStays) {
    struct TPiece {
      TSearchExtent Extent;
      bool Referenced;
      std::u16string Text;
    };
    std::vector<TPiece> pieces;
    std::vector<int32_t> pieceOfGroup(FFind.Groups().size(), -1);
    const auto capture = [&](TSearchExtent e) {
      std::u16string text;
      for (TSearchPos p = e.Start; p < e.End;) {
        const std::u16string_view par = FText->ParText(p.Par);
        if (p.Offset >= int32_t(par.size())) {
          p = {p.Par + 1, 0};
          continue;
        }
        text += InsertedChar(par[size_t(p.Offset)]);
        ++p.Offset;
      }
      return text;
    };
    if (FFind.ReferencedWhole()) {
      pieces.push_back({selected, true, capture(selected)});
    } else {
      const auto& children = FFind.Root().Children;
      const int32_t from = FFind.Bar1() == NoBar ? 0 : FFind.Bar1();
      const int32_t to = FFind.Bar2() == NoBar ? int32_t(children.size()) : FFind.Bar2();
      for (int32_t i = from; i < to && size_t(i) < match.Match.Children.size(); ++i) {
        const TSearchExtent e = match.Match.Children[size_t(i)];
        if (e.Empty()) continue;
        const auto group = std::find(FFind.Groups().begin(), FFind.Groups().end(), children[size_t(i)].get());
        if (group != FFind.Groups().end()) pieceOfGroup[size_t(group - FFind.Groups().begin())] = int32_t(pieces.size());
        pieces.push_back({e, children[size_t(i)]->Referenced, capture(e)});
      }
    }
    struct TEdit {
      TSearchPos Start;
      TSearchPos End;
      std::u16string Text;
    };
    std::vector<TEdit> edits;
    std::vector<bool> consumed(pieces.size(), false);
    TSearchPos c = selected.Start;
    const auto& tokens = FReplace.Root().Children;
    for (size_t t = 0; t < tokens.size();) {
      const TToken& token = *tokens[t];
      if (token.Kind == TTokenKind::GroupRef) {
        ++t;
        const int32_t k = token.GroupNumber < 0 ? (pieces.empty() ? -1 : 0)
                          : size_t(token.GroupNumber) < pieceOfGroup.size() ? pieceOfGroup[size_t(token.GroupNumber)]
                                                                              : -1;
        if (k < 0) continue;
        TPiece& piece = pieces[size_t(k)];
        if (!consumed[size_t(k)] && !(piece.Extent.Start < c)) {
          // It stays where it is, with its own formatting; what lies in front of it goes.
          if (c < piece.Extent.Start) edits.push_back({c, piece.Extent.Start, {}});
          for (size_t j = 0; j < pieces.size(); ++j)
            if (pieces[j].Extent.End <= piece.Extent.Start && c <= pieces[j].Extent.Start) consumed[j] = true;
          c = piece.Extent.End;
        } else {
          edits.push_back({c, c, piece.Text});
        }
        consumed[size_t(k)] = true;
        continue;
      }
      std::u16string run;
      while (t < tokens.size() && tokens[t]->Kind != TTokenKind::GroupRef) {
        if (tokens[t]->Char == SearchCode::Clipboard) {
          if (ClipboardText) run += ClipboardText();
        } else {
          run += InsertedChar(tokens[t]->Char);
        }
        ++t;
      }
      TSearchPos x = c;
      for (size_t j = 0; j < pieces.size(); ++j) {
        if (pieces[j].Extent.Start < c || consumed[j]) continue;
        if (pieces[j].Referenced) {
          x = std::max(x, pieces[j].Extent.Start);
          break;
        }
        x = std::max(x, pieces[j].Extent.End);
        consumed[j] = true;
      }
      edits.push_back({c, x, run});
      c = x;
    }
    TSearchPos lastEnd = c;
    for (const TPiece& piece : pieces) lastEnd = std::max(lastEnd, piece.Extent.End);
    if (c < lastEnd) edits.push_back({c, lastEnd, {}});
    // From the last edit to the first: each leaves the positions in front of it as they were.
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
      if (edit->Start == edit->End && edit->Text.empty()) continue;
      ReplaceRange(FDoc, EditPos(FDoc, edit->Start), EditPos(FDoc, edit->End), 0, edit->Text);
    }
  }
  const int32_t endPar = std::clamp(FDoc.ParCount() - 1 - tailPars, 0, FDoc.ParCount() - 1);
  const TDocRange result{ToDocPos(selected.Start),
                         TDocPos{endPar, std::max(0, FDoc.Par(endPar).Length() - tailChars), 0, 0}};
  if (!FReplaceFormat.IsEmpty() && CompareDocPos(result.Start, result.Finish) < 0) {
    if (!FReplaceFormat.Style.empty()) {
      const int32_t style = FDoc.Styles().IndexOfDisplayName(FReplaceFormat.Style);
      if (style >= 0) ApplyStyle(FDoc, {result}, nullptr, nullptr, true, style);
    }
    FormatParagraph(FDoc, nullptr, &result, FReplaceFormat.Par);
    FormatFont(FDoc, nullptr, &result, 0, FReplaceFormat.Char);
  }
  return result;
}

template <class Body>
void TDocumentSearch::AsOneStep(Body body) {
  auto operation = std::make_unique<TOperation>(FDoc, okFindReplace);
  FDoc.BeginOperation(operation.get());
  try {
    TSensitiveOperation sensitive(FDoc);
    body();
  } catch (...) {
    FDoc.EndOperation();
    throw;
  }
  FDoc.EndOperation();
  if (!operation->IsEmpty()) {
    operation->Finish();
    if (FDoc.Window()) FDoc.ApplyPostActions();
    FDoc.CommitOperation(std::move(operation));
  }
}

bool TDocumentSearch::ReplaceSelection(const TDocRange& selection, TDocRange& result) {
  if (!FFind.Compiled() || !FReplace.Compiled()) return false;
  const uint8_t saved = FOptions;
  FOptions = uint8_t(FOptions & ~FindOption::Backward);
  const TSearchOutcome match = SearchFrom(selection.Start);
  FOptions = saved;
  if (match.Status != TMatchStatus::Match || CompareDocPos(match.Selected.Start, selection.Start) != 0 ||
      CompareDocPos(match.Selected.Finish, selection.Finish) != 0 || !MayReplace(match))
    return false;
  AsOneStep([&] { result = ReplaceMatch(match); });
  return true;
}

TReplaceAllOutcome TDocumentSearch::ReplaceAll() {
  TReplaceAllOutcome outcome;
  if (!FFind.Compiled() || !FReplace.Compiled()) return outcome;
  const uint8_t saved = FOptions;
  FOptions = uint8_t(FOptions & ~FindOption::Backward);
  struct TRestore {
    uint8_t& Options;
    uint8_t Saved;
    ~TRestore() { Options = Saved; }
  } restore{FOptions, saved};
  AsOneStep([&] {
    TDocPos p = FRange.Start;
    const bool toStoryEnd = FRange.Finish.Offset >= FDoc.Par(FRange.Finish.Par).Length() - 1;
    while (true) {
      const TSearchOutcome match = SearchFrom(p);
      if (match.Status == TMatchStatus::TooComplex) outcome.TooComplex = true;
      if (match.Status != TMatchStatus::Match) break;
      const int32_t parsBefore = FDoc.ParCount();
      if (!MayReplace(match)) {
        p = match.Selected.Finish;
      } else {
        const TDocRange replaced = ReplaceMatch(match);
        ++outcome.Count;
        p = replaced.Finish;
        // The range's end moves with the paragraphs the replacements add or take.
        FRange.Finish.Par += FDoc.ParCount() - parsBefore;
        if (toStoryEnd) FRange.Finish.Offset = FDoc.Par(FRange.Finish.Par).Length() - 1;
      }
      if (CompareDocPos(p, match.Selected.Start) <= 0)
        p = TDocPos{match.Selected.Start.Par, match.Selected.Start.Offset + 1, 0, 0};
      if (p.Par < FDoc.ParCount() && p.Offset >= FDoc.Par(p.Par).Length()) p = TDocPos{p.Par + 1, 0, 0, 0};
      if (p.Par >= FDoc.ParCount()) break;
    }
  });
  return outcome;
}

}  // namespace tessarin
