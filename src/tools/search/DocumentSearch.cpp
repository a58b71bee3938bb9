#include "tools/search/DocumentSearch.h"

#include <algorithm>
#include <memory>

#include "document/editing/DirectFormatting.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Paste.h"
#include "document/editing/SimilarFormatting.h"
#include "document/editing/Styles.h"
#include "document/editing/TFieldIndex.h"
#include "document/layout/Pagination.h"
#include "document/model/ContentTags.h"
#include "document/model/ParWordLists.h"
#include "document/model/TDocObject.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TSubOperation.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/Units.h"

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
  TText(TDoc& doc, const TFindFormat& format, const std::vector<TDocRange>& scope)
      : FDoc(doc), FFormat(format), FScope(scope) {
    Prepare();
  }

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
  int32_t NoteKindAt(int32_t par, int32_t offset) const override {
    // The note field around the mark says which kind of note it belongs to; a mark without one
    // takes the kind of the notes story it stands in.
    const TDocPos at{par, offset, 0, 0};
    TFieldIndex& index = FDoc.FieldIndex();
    const TField* field = index.FindFieldAt(at, nullptr, {}, AnyFieldType, FieldClass::NoteReference);
    if (field && field->NoteText) return field->NoteText->NoteType == 1 ? 2 : 1;
    field = index.FindFieldAt(at, nullptr, {}, AnyFieldType, FieldClass::NoteMark);
    if (field && field->NoteRef && field->NoteRef->NoteText) return field->NoteRef->NoteText->NoteType == 1 ? 2 : 1;
    const int32_t story = FDoc.StoryOfPar(par);
    return story == Story::Footnotes ? 1 : story == Story::Endnotes ? 2 : 0;
  }
  bool OutsideScope(int32_t par, int32_t offset) const override {
    if (FScope.empty()) return false;
    const TSearchPos at{par, offset};
    for (const TDocRange& range : FScope)
      if (!(at < TSearchPos{range.Start.Par, range.Start.Offset}) && at < TSearchPos{range.Finish.Par, range.Finish.Offset})
        return false;
    return true;
  }
  bool FormatMatches(int32_t par, int32_t offset) const override {
    if (FCheckPars) {
      const TParFormat& format = FDoc.Par(par).Format();
      if (FStyle != UndefValue && format[ParValue::Style] != FStyle) return false;
      for (int32_t i = 0; i < ParValue::Count; ++i) {
        if (FFormat.Par[i] == UndefValue) continue;
        // An indent is asked for as the paragraph dialog shows it, in hundredths of the unit
        // of measurement: twips that show as the same number are the same indent.
        if (IsIndent(i)) {
          if (TwipsToUnits(format[i]) != TwipsToUnits(FFormat.Par[i])) return false;
        } else if (format[i] != FFormat.Par[i]) {
          return false;
        }
      }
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
        // A face in another character set is the same font to a search.
        if (format[i] != want && !(i == CharValue::Font && FirstFontOfFace(format[i]) == FirstFontOfFace(want)))
          return false;
      }
    }
    return true;
  }
  // Whole words end where the paragraph's own rule says, in the language of each character:
  // an elided article's apostrophe ends a French word, an English one does not.
  bool IsWordSeparator(int32_t par, int32_t offset, char16_t c) const override {
    const TPar& p = FDoc.Par(par);
    if (!WordListLanguageInstalled() || offset < 0 || offset >= p.Length())
      return ISearchText::IsWordSeparator(par, offset, c);
    return IsWordBreakChar(p, p.Plain().Data()[offset], offset);
  }

private:
  static bool IsIndent(int32_t value) {
    return value == ParValue::FirstIndent || value == ParValue::LeftIndent || value == ParValue::RightIndent;
  }

  TDoc& FDoc;
  const TFindFormat& FFormat;
  const std::vector<TDocRange>& FScope;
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

// A range end at offset 0 of a later paragraph stands behind the previous paragraph's mark.
TDocPos EndBehindMark(const TDoc& doc, const TDocPos& start, TDocPos end) {
  if (end.Offset == 0 && end.Par > start.Par) end = TDocPos{end.Par - 1, doc.Par(end.Par - 1).Length(), 0, 0};
  return end;
}

// The extent's text as content for the insertion primitives, as a copy of it: its characters
// with the character format they have (the format at its start written out in full, the tags
// inside as they stand), pictures and objects cloned, each paragraph mark followed by the
// separator with its paragraph's format. Field marks stay behind, as no field can stand twice,
// and a section break comes over as a paragraph mark, as a section belongs to one place.
TMemory CopiedContent(TDoc& doc, TSearchExtent e, int32_t& parBreaks) {
  TMemory content;
  parBreaks = 0;
  const TCharFormat first = CharFormatAtOffset(doc.Par(e.Start.Par), e.Start.Offset);
  for (int32_t v = 0; v < CharValue::Count; ++v) AppendTag(content, uint8_t(v), first[v]);
  for (int32_t p = e.Start.Par; p <= e.End.Par && p < doc.ParCount(); ++p) {
    TPar& par = doc.Par(p);
    const int32_t from = p == e.Start.Par ? e.Start.Offset : 0;
    const int32_t to = p == e.End.Par ? std::min(e.End.Offset, par.Length()) : par.Length();
    const TMemory& stream = par.Content();
    const uint8_t* d = stream.Data();
    int32_t offset = 0;
    for (int32_t i = 0; i < stream.Count() && offset < to;) {
      if (d[i] != 0) {
        const int32_t runEnd = TextRunEnd(d, i, stream.Count());
        for (; i < runEnd; ++i, ++offset)
          if (offset >= from && offset < to) content.AppendByte(d[i]);
        continue;
      }
      const uint8_t kind = TagKind(d + i);
      const int32_t value = TagValue(d + i);
      if (IsFormatKind(kind)) {
        if (offset > from) content.AppendBuffer(d + i, TagSize);
      } else if (IsCharKind(kind)) {
        if (offset >= from) {
          if (kind == TagKinds::Picture || kind == TagKinds::Object) {
            auto* object = TagObject<TDocObject>(value);
            AppendTag(content, kind, object ? doc.ObjectRegistry().CloneObject(*object).TagRef() : value);
          } else if (kind == TagKinds::SectionBreak) {
            AppendTag(content, TagKinds::SpecialChar, PlainCode::ParEnd);
          } else {
            content.AppendBuffer(d + i, TagSize);
          }
        }
        ++offset;
      }
      i += TagSize;
    }
    if (to >= par.Length()) {
      AppendFragmentSeparator(content, &par.Format());
      ++parBreaks;
    }
  }
  return content;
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

TDocumentSearch::TDocumentSearch(TDoc& doc)
    : FDoc(doc), FText(std::make_unique<TText>(doc, FFindFormat, FScope)) {
  FRange = GetTextAndNotesRange(doc);
}

TDocumentSearch::~TDocumentSearch() = default;

void TDocumentSearch::SetRange(const TDocRange& range) {
  FRange = range;
  FScope.clear();
}

void TDocumentSearch::SetScope(const std::vector<TDocRange>& ranges) {
  FScope.clear();
  for (TDocRange range : ranges) {
    if (CompareDocPos(range.Start, range.Finish) > 0) std::swap(range.Start, range.Finish);
    if (!IsEmptyRange(range)) FScope.push_back(range);
  }
  std::sort(FScope.begin(), FScope.end(),
            [](const TDocRange& a, const TDocRange& b) { return CompareDocPos(a.Start, b.Start) < 0; });
  if (FScope.empty()) {
    FRange = TDocRange{};
    return;
  }
  FRange = {FScope.front().Start, FScope.back().Finish};
  for (const TDocRange& range : FScope)
    if (CompareDocPos(range.Finish, FRange.Finish) > 0) FRange.Finish = range.Finish;
}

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
        const bool inside = !(match.Whole.End > last);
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
        if (StepLongPass(PassedPar(p.Par))) break;
      } else {
        break;
      }
    } else if (++p.Offset >= length) {
      p = {p.Par + 1, 0};
      if (StepLongPass(p.Par)) break;
    }
  }
  return outcome;
}

// Ends the progress display of a long pass however the pass ends.
class TDocumentSearch::TLongPassScope {
public:
  explicit TLongPassScope(TDocumentSearch& search) : FSearch(search) { FSearch.BeginLongPass(); }
  TLongPassScope(const TLongPassScope&) = delete;
  TLongPassScope& operator=(const TLongPassScope&) = delete;
  ~TLongPassScope() { FSearch.EndLongPass(); }

private:
  TDocumentSearch& FSearch;
};

void TDocumentSearch::BeginLongPass() {
  FCancelled = false;
  FLongPassShown = false;
  FStepPar = FCheckPar = FRange.Start.Par;
  const int32_t pars = FRange.Finish.Par - FRange.Start.Par + 1;
  if (pars <= LongPassPars || !FLongPass.Cancelled) return;
  FLongPassShown = true;
  if (FLongPass.Begin) FLongPass.Begin(pars + 1, "Searching... Press Esc to cancel.");
}

void TDocumentSearch::EndLongPass() {
  if (!FLongPassShown) return;
  FLongPassShown = false;
  if (FLongPass.End) FLongPass.End(!FCancelled);
}

bool TDocumentSearch::StepLongPass(int32_t par) {
  if (!FLongPassShown || par <= FStepPar) return FCancelled;
  FStepPar = par;
  if (FLongPass.Progress) FLongPass.Progress(par - FRange.Start.Par);
  // Letting the events run costs more than a paragraph's search: every few paragraphs.
  if (par - FCheckPar >= 16) {
    FCheckPar = par;
    if (FLongPass.Cancelled()) FCancelled = true;
  }
  return FCancelled;
}

std::vector<TDocRange> TDocumentSearch::FindAll(int32_t limit, bool& tooComplex) {
  tooComplex = false;
  std::vector<TDocRange> found;
  const uint8_t saved = FOptions;
  FOptions = uint8_t(FOptions & ~FindOption::Backward);
  TDocPos p = FRange.Start;
  TLongPassScope longPass(*this);
  while (int32_t(found.size()) < limit && !FCancelled) {
    const TSearchOutcome outcome = SearchFrom(p);
    if (outcome.Status == TMatchStatus::TooComplex) tooComplex = true;
    if (outcome.Status != TMatchStatus::Match) break;
    found.push_back(outcome.Selected);
    p = outcome.Selected.Finish;
    StepLongPass(p.Par);
    if (CompareDocPos(p, outcome.Selected.Start) <= 0) p.Offset = outcome.Selected.Start.Offset + 1;
  }
  FOptions = saved;
  return found;
}

TReplaceOutcome TDocumentSearch::MayReplace(const TSearchOutcome& match) const {
  if (FReplace.Root().Children.empty() && !FReplaceFormat.IsEmpty()) return TReplaceOutcome::Replaced;
  const TSearchExtent selected = match.Match.Selected;
  // The last mark of a note holds the note together, as the last mark of a story holds the story.
  for (int32_t p = selected.Start.Par; p <= selected.End.Par && p < FDoc.ParCount(); ++p) {
    if (p == selected.End.Par && selected.End.Offset < FDoc.Par(p).Length()) break;
    const int32_t story = FDoc.StoryOfPar(p);
    if (story != Story::Footnotes && story != Story::Endnotes) continue;
    TDocRange note{};
    if (!FDoc.FieldIndex().FindFieldAt(TDocPos{p, 0, 0, 0}, &note, {}, AnyFieldType, FieldClass::NoteText)) continue;
    if (EndBehindMark(FDoc, note.Start, note.Finish).Par == p) return TReplaceOutcome::NoteEnd;
  }
  const TDocPos& end = match.Selected.Finish;
  const int32_t story = FDoc.StoryOfPar(end.Par);
  if (end.Par == FDoc.StoryLastPar(story) && end.Offset >= FDoc.Par(end.Par).Length()) return TReplaceOutcome::FinalMark;
  return TReplaceOutcome::Replaced;
}

TDocRange TDocumentSearch::ReplaceMatch(const TSearchOutcome& match) {
  const TSearchExtent selected = match.Match.Selected;
  TOperation* operation = FDoc.CurrentOperation();
  const size_t subOperationsBefore = operation ? operation->SubOperations().size() : 0;
  // Where the selected part ends, counted from the document's end: the edits all lie in front
  // of it, so it stays the same however they change the text. An end behind a paragraph mark
  // is counted from the next paragraph, which the edits may join to the match's.
  const TDocPos end = EditPos(FDoc, selected.End);
  const int32_t tailPars = FDoc.ParCount() - 1 - end.Par;
  const int32_t tailChars = FDoc.Par(end.Par).Length() - end.Offset;
  const bool textStays = FReplace.Root().Children.empty() && !FReplaceFormat.IsEmpty();

  if (!textStays) {
    // The formatting that was the same over the whole found text goes to the text the pattern
    // writes.
    const TCharFormat uniform = GetCharFormatOfRange(FDoc, nullptr, TDocRange{ToDocPos(selected.Start), end});
    struct TPiece {
      TSearchExtent Extent;
      bool Referenced;
    };
    std::vector<TPiece> pieces;
    std::vector<int32_t> pieceOfGroup(FFind.Groups().size(), -1);
    if (FFind.ReferencedWhole()) {
      pieces.push_back({selected, true});
    } else {
      const auto& children = FFind.Root().Children;
      const int32_t from = FFind.Bar1() == NoBar ? 0 : FFind.Bar1();
      const int32_t to = FFind.Bar2() == NoBar ? int32_t(children.size()) : FFind.Bar2();
      for (int32_t i = from; i < to && size_t(i) < match.Match.Children.size(); ++i) {
        const TSearchExtent e = match.Match.Children[size_t(i)];
        if (e.Empty()) continue;
        const auto group = std::find(FFind.Groups().begin(), FFind.Groups().end(), children[size_t(i)].get());
        if (group != FFind.Groups().end()) pieceOfGroup[size_t(group - FFind.Groups().begin())] = int32_t(pieces.size());
        pieces.push_back({e, children[size_t(i)]->Referenced});
      }
    }
    // What goes in at an edit: the pattern's text, a copy of a piece with its formatting, or the
    // clipboard's contents.
    enum class TSource : uint8_t { Text, Copy, Clipboard };
    struct TEdit {
      TSearchPos Start;
      TSearchPos End;
      TSource Source = TSource::Text;
      std::u16string Text;
      TSearchExtent Copied{};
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
          // It stays where it is, with its own formatting, objects and fields; what lies in
          // front of it goes.
          if (c < piece.Extent.Start) edits.push_back({c, piece.Extent.Start, TSource::Text, {}, {}});
          for (size_t j = 0; j < pieces.size(); ++j)
            if (pieces[j].Extent.End <= piece.Extent.Start && c <= pieces[j].Extent.Start) consumed[j] = true;
          c = piece.Extent.End;
        } else {
          // The copy is made before anything in front of the insertion point changes: the
          // edits go in from the last to the first, and a piece passed lies in front of c.
          edits.push_back({c, c, TSource::Copy, {}, piece.Extent});
        }
        consumed[size_t(k)] = true;
        continue;
      }
      if (token.Char == SearchCode::Clipboard) {
        ++t;
        edits.push_back({c, c, TSource::Clipboard, {}, {}});
        continue;
      }
      std::u16string run;
      while (t < tokens.size() && tokens[t]->Kind != TTokenKind::GroupRef && tokens[t]->Char != SearchCode::Clipboard) {
        run += InsertedChar(tokens[t]->Char);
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
      edits.push_back({c, x, TSource::Text, run, {}});
      c = x;
    }
    TSearchPos lastEnd = c;
    for (const TPiece& piece : pieces) lastEnd = std::max(lastEnd, piece.Extent.End);
    if (c < lastEnd) edits.push_back({c, lastEnd, TSource::Text, {}, {}});
    // From the last edit to the first: each leaves the positions in front of it as they were.
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
      const TDocPos at = EditPos(FDoc, edit->Start);
      switch (edit->Source) {
        case TSource::Copy: {
          int32_t parBreaks = 0;
          const TMemory content = CopiedContent(FDoc, edit->Copied, parBreaks);
          ReplaceRangeWithFragment(FDoc, at, at, 0, parBreaks, content);
          break;
        }
        case TSource::Clipboard: {
          FDoc.Selection().Clear();
          FDoc.Caret() = at;
          TPasteData data;
          data.Kind = PasteSource::Clipboard;
          data.Command = PasteMode::Paste;
          data.Flags = PasteFlag::AtCaret | PasteFlag::NotWholeWords;
          PasteFragment(FDoc, data);
          break;
        }
        case TSource::Text: {
          if (edit->Start == edit->End && edit->Text.empty()) break;
          ReplaceRange(FDoc, at, EditPos(FDoc, edit->End), 0, edit->Text);
          if (edit->Text.empty()) break;
          const TDocRange inserted{at, FDoc.Caret()};
          if (CompareDocPos(inserted.Start, inserted.Finish) >= 0) break;
          // The text went in with one format, that of the typing at its start: most often the
          // found text's already.
          const TCharFormat given = CharFormatAtOffset(FDoc.Par(at.Par), at.Offset);
          bool differs = false;
          for (int32_t v = 0; v < CharValue::Count && !differs; ++v)
            differs = uniform[v] != UndefValue && uniform[v] != given[v];
          if (differs) FormatFont(FDoc, nullptr, &inserted, 0, uniform);
          break;
        }
      }
    }
  }
  const int32_t endPar = std::clamp(FDoc.ParCount() - 1 - tailPars, 0, FDoc.ParCount() - 1);
  const TDocPos start = ToDocPos(selected.Start);
  const TDocRange result{
      start, EndBehindMark(FDoc, start, TDocPos{endPar, std::max(0, FDoc.Par(endPar).Length() - tailChars), 0, 0})};
  if (!FReplaceFormat.IsEmpty() && CompareDocPos(result.Start, result.Finish) < 0) {
    if (!FReplaceFormat.Style.empty()) {
      const int32_t style = FDoc.Styles().IndexOfDisplayName(FReplaceFormat.Style);
      if (style >= 0) ApplyStyle(FDoc, {result}, nullptr, nullptr, true, style);
    }
    FormatParagraph(FDoc, nullptr, &result, FReplaceFormat.Par);
    FormatFont(FDoc, nullptr, &result, 0, FReplaceFormat.Char);
  }
  // A replacement that changed nothing is still a step the user took: undo takes it back, not
  // the step before it.
  if (operation && operation->SubOperations().size() == subOperationsBefore)
    FDoc.AddSubOperation(std::make_unique<TNullOperation>(FDoc, std::max(0, PageOfParagraph(FDoc, result.Start.Par))));
  return result;
}

template <class Body>
void TDocumentSearch::AsOneStep(Body body, bool grouped) {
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
    // Undo takes the passes of one Replace All back together.
    if (grouped && FDoc.UndoIndex() >= 0) FDoc.UndoList().Operation(FDoc.UndoIndex()).GroupedWithPrevious = true;
  }
}

TReplaceOutcome TDocumentSearch::ReplaceSelection(const TDocRange& selection, const TDocPos& from, TDocRange& result) {
  if (!FFind.Compiled() || !FReplace.Compiled()) return TReplaceOutcome::NotAMatch;
  const uint8_t saved = FOptions;
  FOptions = uint8_t(FOptions & ~FindOption::Backward);
  // The search starts where the whole match started, so that a pattern with a leading context
  // part finds the selection again.
  const TSearchOutcome match = SearchFrom(CompareDocPos(from, selection.Start) <= 0 ? from : selection.Start);
  FOptions = saved;
  const auto same = [&](const TDocPos& a, const TDocPos& b) {
    return SamePos(EditPos(FDoc, ToSearchPos(a)), EditPos(FDoc, ToSearchPos(b)));
  };
  if (match.Status != TMatchStatus::Match || !same(match.Selected.Start, selection.Start) ||
      !same(match.Selected.Finish, selection.Finish))
    return TReplaceOutcome::NotAMatch;
  const TReplaceOutcome allowed = MayReplace(match);
  if (allowed != TReplaceOutcome::Replaced) return allowed;
  AsOneStep([&] { result = ReplaceMatch(match); }, false);
  return TReplaceOutcome::Replaced;
}

TReplaceAllOutcome TDocumentSearch::ReplaceAll() {
  return ReplaceAllFrom((FOptions & FindOption::Backward) ? FRange.Finish : FRange.Start, false);
}

TReplaceAllOutcome TDocumentSearch::ReplaceAllFrom(const TDocPos& from, bool grouped) {
  TReplaceAllOutcome outcome;
  if (!FFind.Compiled() || !FReplace.Compiled()) return outcome;
  // Backwards, each replacement lies behind the next search's start: the text searched next
  // is never one a replacement made.
  const bool backward = (FOptions & FindOption::Backward) != 0;
  // The ends of the range and of the scope's ranges that lie behind a replacement keep their
  // distance from the document's end, however the replacement changes the text in front.
  std::vector<TDocPos*> bounds{&FRange.Finish};
  for (TDocRange& range : FScope) {
    bounds.push_back(&range.Start);
    bounds.push_back(&range.Finish);
  }
  struct TTail {
    TDocPos* Pos;
    int32_t Pars;
    int32_t Chars;
    bool BehindMark;
  };
  TLongPassScope longPass(*this);
  AsOneStep(
      [&] {
    TDocPos p = backward ? (CompareDocPos(from, FRange.Finish) < 0 ? from : FRange.Finish)
                         : (CompareDocPos(from, FRange.Start) > 0 ? from : FRange.Start);
    while (!FCancelled) {
      const TSearchOutcome match = SearchFrom(p);
      if (match.Status == TMatchStatus::TooComplex) outcome.TooComplex = true;
      if (match.Status != TMatchStatus::Match) break;
      if (!outcome.Found) {
        outcome.Found = true;
        outcome.FirstFound = backward ? match.Selected.Finish : match.Selected.Start;
        // Backwards the replacements to come lie in front of it and move it.
        if (backward) bounds.push_back(&outcome.FirstFound);
      }
      if (MayReplace(match) != TReplaceOutcome::Replaced) {
        p = backward ? match.Selected.Start : match.Selected.Finish;
      } else {
        const TDocPos matchEnd = EditPos(FDoc, match.Match.Selected.End);
        std::vector<TTail> tails;
        for (TDocPos* bound : bounds) {
          const TDocPos at = EditPos(FDoc, ToSearchPos(*bound));
          if (CompareDocPos(at, matchEnd) < 0) continue;
          tails.push_back({bound, FDoc.ParCount() - 1 - at.Par, FDoc.Par(at.Par).Length() - at.Offset,
                           !SamePos(at, *bound)});
        }
        const int32_t parsBefore = FDoc.ParCount();
        const int32_t lengthBefore = FDoc.Par(match.Selected.Start.Par).Length();
        p = ReplaceMatch(match).Finish;
        if (backward) p = match.Selected.Start;
        ++outcome.Count;
        for (const TTail& tail : tails) {
          const int32_t par = std::clamp(FDoc.ParCount() - 1 - tail.Pars, 0, FDoc.ParCount() - 1);
          *tail.Pos = TDocPos{par, std::max(0, FDoc.Par(par).Length() - tail.Chars), 0, 0};
          if (tail.BehindMark) *tail.Pos = EndBehindMark(FDoc, FRange.Start, *tail.Pos);
        }
        // A replacement that could take nothing away (text the document keeps) would be found
        // again where it stands.
        if (!backward && CompareDocPos(p, match.Selected.Start) <= 0 && FDoc.ParCount() == parsBefore &&
            FDoc.Par(match.Selected.Start.Par).Length() >= lengthBefore)
          p = TDocPos{match.Selected.Start.Par, match.Selected.Start.Offset + 1, 0, 0};
      }
      if (backward) {
        if (CompareDocPos(p, FRange.Start) <= 0) break;
        StepLongPass(PassedPar(p.Par));
        continue;
      }
      if (p.Par < FDoc.ParCount() && p.Offset >= FDoc.Par(p.Par).Length()) p = TDocPos{p.Par + 1, 0, 0, 0};
      if (p.Par >= FDoc.ParCount()) break;
      StepLongPass(p.Par);
    }
      },
      grouped);
  outcome.Cancelled = FCancelled;
  return outcome;
}

}  // namespace tessarin
