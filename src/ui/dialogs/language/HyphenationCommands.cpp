#include "ui/dialogs/language/HyphenationCommands.h"

#include <algorithm>

#include "document/layout/TLine.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "foundation/Errors.h"
#include "foundation/FormatRecords.h"
#include "foundation/TOptions.h"
#include "foundation/UndefValue.h"
#include "foundation/Utf8.h"
#include "language/hyphenation/THyphenator.h"

namespace tessarin {

namespace {

constexpr uint32_t CheckAsYouTypeFlag = 0x80;
constexpr uint16_t DeleteForward = 0x80;
constexpr uint8_t OptionalHyphenKey = 31;

// The spellcheck-as-you-type option is off for the length of the pass.
class TNoSpellcheckAsYouType {
public:
  TNoSpellcheckAsYouType() : FSaved(OptionsExist() ? Options().Spellcheck.Flags2 : 0) {
    if (OptionsExist()) Options().Spellcheck.Flags2 &= ~CheckAsYouTypeFlag;
  }
  ~TNoSpellcheckAsYouType() {
    if (OptionsExist()) Options().Spellcheck.Flags2 = FSaved;
  }
  TNoSpellcheckAsYouType(const TNoSpellcheckAsYouType&) = delete;
  TNoSpellcheckAsYouType& operator=(const TNoSpellcheckAsYouType&) = delete;

private:
  uint32_t FSaved;
};

// The pass's own operations count as hyphenation and undo together with the settings change
// that opened the pass.
void MarkHyphenationStep(TDoc& doc, int32_t serialBefore) {
  if (doc.GetLastOperationSerial() == serialBefore || doc.UndoIndex() < 0) return;
  TOperation& op = doc.UndoList().Operation(doc.UndoIndex());
  op.Kind = okHyphenation;
  op.GroupedWithPrevious = true;
}

bool IsOptionalHyphen(const TPar& par, int32_t offset) {
  return offset >= 0 && offset < par.Plain().Count() && par.Plain().Data()[offset] == PlainCode::OptionalHyphen;
}

const TLine* LineHolding(TDoc& doc, int32_t parIndex, int32_t offset) {
  TPar& par = doc.Par(parIndex);
  if (par.LineCount() == 0) {
    if (ILayoutUpdate* layout = LayoutUpdate()) layout->PaginateToParagraph(doc, parIndex);
  }
  if (par.LineCount() == 0) return nullptr;
  const int32_t index = std::clamp(par.FindLine(offset, 0, false), 0, par.LineCount() - 1);
  return par.Lines()[size_t(index)];
}

// The paragraph is broken again while the manual state names its examined line; the update
// after it keeps the caret and the selection where they are.
void RelayoutExamined(TDoc& doc, int32_t par) {
  ILayoutUpdate* layout = LayoutUpdate();
  if (!layout) throw TNotAvailable("layout");
  {
    TSensitiveOperation sensitive(doc);
    TPostActions& actions = doc.CurrentPostActions();
    actions.Selection->Assign(doc.Selection());
    actions.Caret = doc.Caret();
    layout->RelayoutParagraph(doc, par);
  }
  doc.ApplyPostActions();
}

struct TPart {
  int32_t Par;
  int32_t Start;
  int32_t End;
};

std::vector<TPart> PartsToHyphenate(TDoc& doc) {
  std::vector<TDocRange> ranges;
  const TCompoundFragment& selection = doc.Selection();
  if (selection.IsSingleEmpty()) {
    const int32_t story = doc.StoryOfPar(doc.Caret().Par);
    const int32_t first = doc.StoryFirstPar(story);
    const int32_t last = doc.StoryLastPar(story);
    TDocRange range;
    MakeDocRange(first, 0, last, doc.Par(last).Length(), range);
    ranges.push_back(range);
  } else {
    for (int32_t r = 0; r < selection.Count(); ++r) ranges.push_back(selection.GetRange(r));
  }
  std::vector<TPart> parts;
  for (const TDocRange& range : ranges) {
    if (range.Start.Par == range.Finish.Par) {
      parts.push_back({range.Start.Par, range.Start.Offset, range.Finish.Offset});
      continue;
    }
    parts.push_back({range.Start.Par, range.Start.Offset, doc.Par(range.Start.Par).Length()});
    for (int32_t p = range.Start.Par + 1; p < range.Finish.Par; ++p) parts.push_back({p, 0, doc.Par(p).Length()});
    parts.push_back({range.Finish.Par, 0, range.Finish.Offset});
  }
  return parts;
}

// An optional hyphen put in (+1) or taken out (-1) at the offset of the paragraph.
struct TPartEdit {
  int32_t Par;
  int32_t Offset;
  int32_t Delta;
};

// Later parts of a paragraph that an edit changed move with the text behind the edit.
void ShiftParts(std::vector<TPart>& parts, size_t from, const TPartEdit& edit) {
  const auto shifted = [&](int32_t offset, bool isStart) {
    if (edit.Delta > 0) return offset > edit.Offset || (isStart && offset == edit.Offset) ? offset + 1 : offset;
    return offset > edit.Offset ? offset - 1 : offset;
  };
  for (size_t i = from; i < parts.size(); ++i) {
    if (parts[i].Par != edit.Par) continue;
    parts[i].Start = shifted(parts[i].Start, true);
    parts[i].End = shifted(parts[i].End, false);
  }
}

// One paragraph from S to E; false when the user cancelled. Each hyphen put in or taken out is
// added to the edits.
bool HyphenatePart(TDoc& doc, const TPart& part, THyphenator& hyphenator, const THyphenationCommandHooks& hooks,
                   std::vector<TPartEdit>& edits) {
  int32_t end = std::min(part.End, doc.Par(part.Par).Length());
  int32_t e = std::min(doc.Par(part.Par).Length(), part.Start);
  while (e < end) {
    const TLine* line = LineHolding(doc, part.Par, e);
    if (!line) return true;
    const int32_t lineIndex = line->IndexInPar;
    TManualHyphenation& state = hyphenator.BeginManual(doc);
    state.Running = true;
    state.Par = part.Par;
    state.Line = lineIndex;
    try {
      RelayoutExamined(doc, part.Par);
    } catch (...) {
      hyphenator.EndManual(doc);
      throw;
    }
    const TManualHyphenation found = state;
    hyphenator.EndManual(doc);
    TPar& par = doc.Par(part.Par);
    if (lineIndex >= par.LineCount()) return true;
    const TLine& examined = *par.Lines()[size_t(lineIndex)];
    const int32_t lineStart = examined.PlainOffset;
    if (found.Offered && found.Word.Finish.Offset > found.Word.Start.Offset) {
      const int32_t ws = found.Word.Start.Offset;
      const int32_t we = found.Word.Finish.Offset;
      std::string word;
      std::vector<int32_t> hyphens;
      int32_t before = 0;
      for (int32_t k = ws; k < we; ++k) {
        if (IsOptionalHyphen(par, k)) {
          if (k >= lineStart) hyphens.push_back(k);
          continue;
        }
        word += char(par.Plain().Data()[k]);
        if (k < lineStart) ++before;
      }
      const int32_t language = GetCharFormatAt(doc, TDocPos{part.Par, std::min(ws + 1, we - 1)})[CharValue::Language];
      std::vector<int32_t> positions;
      if (int32_t(word.size()) <= MaxHyphenatedWord && hyphenator.HasData(language))
        positions = hyphenator.HyphenationPoints(language, word);
      const int32_t lineEnd = lineStart + examined.CharCount;
      if (!positions.empty() && ws < lineEnd) {
        TDocRange last;
        MakeDocRange(part.Par, std::max(lineEnd - 1, ws), part.Par, lineEnd, last);
        SetSelection(doc, last.Start.Par, last.Start.Offset, 0, last.Finish.Offset, last.Finish.Par);
      } else {
        SetSelection(doc, part.Par, ws, 0, we, part.Par);
      }
      if (hooks.ScrollToCaret) hooks.ScrollToCaret(doc);
      const int32_t allowance = std::max(0, int32_t(word.size()) - (before + found.Result));
      int32_t position = -1;
      if (!hooks.ManualDialog) throw TNotAvailable("manual hyphenation dialog");
      if (!hooks.ManualDialog(word, language, positions, position, allowance, before)) return false;
      for (auto it = hyphens.rbegin(); it != hyphens.rend(); ++it) {
        TDocPos start{part.Par, *it};
        TDocPos finish{part.Par, *it + 1};
        uint16_t flags = DeleteForward;
        const int32_t serial = doc.GetLastOperationSerial();
        doc.PerformOperation(otDeleteFragments, {nullptr, &start, &finish, &flags});
        MarkHyphenationStep(doc, serial);
        edits.push_back({part.Par, *it, -1});
        --end;
      }
      if (position > 0) {
        // The word's characters before the break, with the optional hyphens still before it.
        int32_t offset = ws;
        for (int32_t letters = 0; offset < doc.Par(part.Par).Length() && letters < position; ++offset)
          if (!IsOptionalHyphen(doc.Par(part.Par), offset)) ++letters;
        ClearSelection(doc, 0);
        doc.SetCaretAt(part.Par, offset, 0, 0);
        TMemory text;
        text.AppendByte(OptionalHyphenKey);
        const int32_t serial = doc.GetLastOperationSerial();
        doc.PerformOperation(otTypeText, {&text});
        MarkHyphenationStep(doc, serial);
        edits.push_back({part.Par, offset, 1});
        ++end;
      }
    }
    const TLine* after = LineHolding(doc, part.Par, std::min(e, doc.Par(part.Par).Length()));
    const TPar& now = doc.Par(part.Par);
    const int32_t next = lineIndex < now.LineCount() ? now.Lines()[size_t(lineIndex)]->PlainOffset +
                                                           now.Lines()[size_t(lineIndex)]->CharCount
                                                     : (after ? after->PlainOffset + after->CharCount : end);
    // One past the examined line's end, so that the line holding e is the next one.
    e = std::max(e + 1, next + 1);
  }
  return true;
}

}  // namespace

std::u16string HyphenationCompleteText(int32_t skipped) {
  if (skipped == 0) return u"Hyphenation is complete.";
  return Utf8ToWide("Hyphenation is complete.\r\rTessarin skipped over " + std::to_string(skipped) +
                    " paragraph(s) which had the \"Do not hyphenate\" attribute set. If you now want to hyphenate "
                    "these paragraphs either automatically or manually, you must first toggle the \"Do not "
                    "hyphenate\" attribute off for these paragraphs (\"Format | Paragraph...\" dialog, \"Line and "
                    "Page Breaks\" tab).");
}

bool HyphenateDocument(TDoc& doc, const THyphenationSettings& settings, THyphenator& hyphenator,
                       const THyphenationCommandHooks& hooks, int32_t& skipped) {
  skipped = 0;
  TNoSpellcheckAsYouType noSpelling;
  THyphenationSettings copy = settings;
  doc.PerformOperation(otChangeHyphenationOptions, {&copy});
  bool cancelled = false;
  std::vector<TPart> parts = PartsToHyphenate(doc);
  for (size_t i = 0; i < parts.size(); ++i) {
    const TPart part = parts[i];
    if (part.Par < 0 || part.Par >= doc.ParCount()) continue;
    if (doc.Par(part.Par).Format()[ParValue::NoHyphenation] != 0) {
      ++skipped;
      continue;
    }
    std::vector<TPartEdit> edits;
    const bool done = HyphenatePart(doc, part, hyphenator, hooks, edits);
    for (const TPartEdit& edit : edits) ShiftParts(parts, i + 1, edit);
    if (!done) {
      cancelled = true;
      break;
    }
  }
  doc.ReformatAll();
  ClearSelection(doc, 0);
  return !cancelled;
}

void THyphenationCommands::Execute(int32_t id) {
  if (id != HyphenationCmd::Options && id != HyphenationCmd::ToggleAutomatic) {
    if (!FHooks.Others) throw TNotAvailable("command " + std::to_string(id));
    FHooks.Others->Execute(id);
    return;
  }
  TDoc* doc = FHooks.CommandDoc ? FHooks.CommandDoc() : nullptr;
  if (!doc) throw TAbort();
  if (id == HyphenationCmd::ToggleAutomatic) {
    THyphenationSettings copy = doc->Hyphenation();
    copy.Automatic = copy.Automatic ? 0 : 1;
    doc->PerformOperation(otChangeHyphenationOptions, {&copy});
  } else {
    ShowOptions(*doc);
  }
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

void THyphenationCommands::ShowOptions(TDoc& doc) {
  if (!FHooks.OptionsDialog) throw TNotAvailable("hyphenation dialog");
  THyphenationSettings copy = doc.Hyphenation();
  int32_t language = doc.CurCharFormat()[CharValue::Language];
  if (language == UndefValue) language = GetCharFormatAt(doc, doc.Caret())[CharValue::Language];
  const int32_t answer = FHooks.OptionsDialog(copy, language);
  if (answer == 0) {
    doc.PerformOperation(otChangeHyphenationOptions, {&copy});
  } else if (answer == 2) {
    int32_t skipped = 0;
    if (HyphenateDocument(doc, copy, FHyphenator, FHooks, skipped) && FHooks.Inform)
      FHooks.Inform(HyphenationCompleteText(skipped));
  }
}

bool THyphenationCommands::Runs(int32_t id) {
  if (id == HyphenationCmd::ToggleAutomatic) return true;
  if (id == HyphenationCmd::Options) return static_cast<bool>(FHooks.OptionsDialog);
  return FHooks.Others && FHooks.Others->Runs(id);
}

}  // namespace tessarin
