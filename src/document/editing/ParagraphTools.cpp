/*
 * Joins, splits, sorts and moves whole paragraphs by recording sub-operations in the operation
 * that is already open. Each function edits through DeleteRange, InsertText or an operation object
 * of its own, and then describes the caret and selection wanted afterwards in the post actions.
 * Paragraph numbers shift with every join or split, so the loops either run backwards or adjust
 * their bounds as they go. The table queries keep cells and rows intact, and the register function
 * at the end connects the functions to the dispatcher's parameter slots.
 */
#include "document/editing/ParagraphTools.h"

#include <algorithm>
#include <memory>
#include <string>

#include "document/editing/EditPrimitives.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/IEditingServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/ModelHooks.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TSubOperation.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/Errors.h"

namespace tessarin {

const char* const JoinNeedsParagraphsText =
    "The \"join paragraphs\" operation can only be applied to a multiple selection of paragraphs.\r"
    "Make a selection of paragraphs and try again.";
const char* const MoveInNotesText = "This operation is not possible on footnotes/endnotes.";
const char* const MoveInTablesText = "This operation is not possible on tables.";
const char* const MoveMultipleText =
    "Currently, a number of non-contiguous fragments are selected in this document. This operation cannot be "
    "applied to such a multiple selection.\r\rPlease, select a single fragment and try again.";

namespace {

// Held but not owned: the installed collator must stay alive while it is set here. While it is
// null the sort body throws instead of sorting.
const ITextCollator* SortCollator = nullptr;

// Without an editing service this throws, so a refusal that should show a message ends in
// TNotAvailable.
IEditingServices& Messages() {
  if (IEditingServices* services = EditingServices()) return *services;
  throw TNotAvailable("message boxes");
}

uint8_t PlainAt(const TDoc& doc, int32_t par, int32_t offset) { return doc.Par(par).Plain().Data()[offset]; }

// Writes the selection of the post actions, not the live one. The range ends behind the mark of
// the last paragraph, because Length counts that mark.
void SelectWholePars(TDoc& doc, int32_t first, int32_t last) {
  TDocRange range;
  MakeDocRange(first, 0, last, doc.Par(last).Length(), range);
  TCompoundFragment& selection = *doc.CurrentPostActions().Selection;
  selection.Clear();
  selection.GetRange(0) = range;
}

// Deletes every line break of the paragraph that stands alone: runs of two or more mark
// deliberate gaps and stay. True when something was deleted.
bool JoinLinesOf(TDoc& doc, int32_t par, bool& selectionCleared) {
  bool changed = false;
  // Starts at the character before the final mark, so reading i + 1 stays inside the paragraph. In
  // "ab|cd||ef", with | for a line break, the breaks at 6 and 5 are passed over as a run and the
  // lone one at 2 is deleted.
  for (int32_t i = doc.Par(par).Length() - 2; i >= 0; --i) {
    if (PlainAt(doc, par, i) != PlainCode::LineBreak) continue;
    const bool before = i > 0 && PlainAt(doc, par, i - 1) == PlainCode::LineBreak;
    const bool after = PlainAt(doc, par, i + 1) == PlainCode::LineBreak;
    if (before || after) {
      while (i > 0 && PlainAt(doc, par, i - 1) == PlainCode::LineBreak) --i;
      continue;
    }
    // The live selection is dropped once, before the first deletion. The flag belongs to the
    // caller, so later paragraphs and the paragraph join know that it has been done.
    if (!selectionCleared) {
      doc.Selection().Clear();
      selectionCleared = true;
    }
    DeleteRange(doc, {par, i, 0, 0}, {par, i + 1, 0, 0}, DeleteFlag::SmartSpacing, nullptr);
    changed = true;
    // The paragraph is shorter now. Capping i at Length - 1 makes the next turn start at Length -
    // 2 or lower, which keeps its i + 1 read within the text.
    i = std::min(i, doc.Par(par).Length() - 1);
  }
  return changed;
}

// Replaces the line break at the offset with a paragraph end.
void BreakToParEnd(TDoc& doc, int32_t par, int32_t offset) {
  // The break is deleted first, so the mark goes in at the same offset: the text before it stays
  // in par and the text after it becomes par + 1.
  DeleteRange(doc, {par, offset, 0, 0}, {par, offset + 1, 0, 0}, 0, nullptr);
  TMemory mark;
  mark.AppendByte(13);
  InsertText(doc, mark, TDocPos{par, offset, 0, 0}, 0);
}

// A selection inside one paragraph stands for the lines between line breaks that it touches:
// they become a paragraph of their own, whose lines the join then runs together. Answers the
// paragraph holding them.
int32_t IsolateSelectedLines(TDoc& doc, const TDocRange& range, bool& selectionCleared, bool& changed) {
  // Widens the selection to line breaks on both sides. In "aa|bb|cc" a selection of "bb" gives
  // start 3 and end 5; the breaks at 5 and 2 become paragraph ends and the answer is par + 1.
  const int32_t par = range.Start.Par;
  int32_t start = std::min(range.Start.Offset, range.Finish.Offset);
  int32_t end = std::max(range.Start.Offset, range.Finish.Offset);
  while (start > 0 && PlainAt(doc, par, start - 1) != PlainCode::LineBreak) --start;
  const int32_t last = doc.Par(par).Length() - 1;
  end = std::min(end, last);
  // A selection ending just after a line break ends with that break's line.
  if (end > start && PlainAt(doc, par, end - 1) == PlainCode::LineBreak) --end;
  while (end < last && PlainAt(doc, par, end) != PlainCode::LineBreak) ++end;
  const bool breakAfter = end < last;
  const bool breakBefore = start > 0;
  // The touched lines already are the whole paragraph, so nothing is split and the selection
  // stays.
  if (!breakAfter && !breakBefore) return par;
  TPushedState noLanguage(doc.State(), InputLanguageState::NoInputLanguage);
  if (!selectionCleared) {
    doc.Selection().Clear();
    selectionCleared = true;
  }
  changed = true;
  // The later break goes first: splitting there leaves start valid, whereas splitting in front
  // first would move the rest to another paragraph.
  if (breakAfter) BreakToParEnd(doc, par, end);
  if (!breakBefore) return par;
  BreakToParEnd(doc, par, start - 1);
  return par + 1;
}

// Such a paragraph closes its cell or row. A join must not delete its mark, and a sort block that
// begins with it holds nothing else.
bool EndsBlockOfOne(const TDoc& doc, int32_t par) {
  const uint8_t code = ParEndCode(doc, par);
  return code == PlainCode::CellEnd || code == PlainCode::RowEnd;
}

// The row that holds the paragraph, as whole paragraphs.
void RowPars(TDoc& doc, int32_t par, int32_t& first, int32_t& last) {
  TDocRange row;
  GetRowRange(doc, par, row);
  first = row.Start.Par;
  last = row.Finish.Par;
}

}  // namespace

bool IsBlankCode(uint8_t code) { return code == 12 || code == 19 || code == 20 || code == 21 || code == 32; }

bool IsBlankPar(const TDoc& doc, int32_t par) {
  const TPar& p = doc.Par(par);
  // The final mark is left out of the test, so a paragraph of length 0 or 1 counts as blank.
  for (int32_t i = 0; i + 1 < p.Length(); ++i)
    if (!IsBlankCode(p.Plain().Data()[i])) return false;
  return true;
}

void JoinParagraphs(TDoc& doc, int32_t firstPar, int32_t lastPar) {
  // The number of neighbouring pairs, not of paragraphs. It is taken before the line join, which
  // can change the numbers only when first and last are the same, where n is 0 either way.
  const int32_t n = lastPar - firstPar;
  IEditingServices* services = EditingServices();
  // True only when a service exists and has begun the display, so the later progress calls need no
  // null check of their own.
  const bool progress = n > 50 && services && services->BeginProgress(n + n / 10, "Performing join paragraphs ...");
  bool changed = false;
  bool selectionCleared = false;
  if (HasSelection(doc)) {
    const TCompoundFragment& selection = doc.Selection();
    if (selection.Count() == 1 && selection.GetRange(0).Start.Par == selection.GetRange(0).Finish.Par &&
        firstPar == lastPar && selection.GetRange(0).Start.Par == firstPar) {
      // A copy, because isolating the lines clears the selection that the reference above looks
      // at.
      const TDocRange range = selection.GetRange(0);
      firstPar = lastPar = IsolateSelectedLines(doc, range, selectionCleared, changed);
    }
    // The call stands before the "or", so it runs for each paragraph even after an earlier one has
    // changed.
    for (int32_t p = firstPar; p <= lastPar; ++p) changed = JoinLinesOf(doc, p, selectionCleared) || changed;
    if (changed) SelectWholePars(doc, firstPar, lastPar);
  }
  if (lastPar == firstPar && !changed) {
    if (progress) services->EndProgress();
    Messages().ShowInformation(JoinNeedsParagraphsText);
    return;
  }
  // Counts the pairs that a blank paragraph keeps apart. For A, B, blank, C there are 3 pairs and
  // 2 of them are kept, so A and B join and the result spans firstPar to firstPar + 2.
  int32_t blankPairs = 0;
  for (int32_t p = firstPar; p < lastPar; ++p)
    if (IsBlankPar(doc, p) || IsBlankPar(doc, p + 1)) ++blankPairs;
  if (blankPairs < n) {
    if (!selectionCleared) doc.Selection().Clear();
    for (int32_t p = firstPar; p < lastPar;) {
      if (progress) services->StepProgress();
      if (IsBlankPar(doc, p) || IsBlankPar(doc, p + 1) || EndsBlockOfOne(doc, p) ||
          doc.StoryOfPar(p) != doc.StoryOfPar(p + 1)) {
        ++p;
        continue;
      }
      // Deleting from the mark to the start of the next paragraph removes the mark alone. p does
      // not advance, so the joined paragraph is tried against its new neighbour, and lastPar
      // follows the shrinking text.
      const int32_t mark = doc.Par(p).Length() - 1;
      DeleteRange(doc, {p, mark, 0, 0}, {p + 1, 0, 0, 0}, DeleteFlag::SmartSpacing, nullptr);
      --lastPar;
    }
  }
  SelectWholePars(doc, firstPar, std::min(firstPar + blankPairs, doc.ParCount() - 1));
  if (progress) services->EndProgress();
}

void SplitParagraphs(TDoc& doc, int32_t firstPar, int32_t lastPar) {
  if (firstPar == lastPar && doc.Par(firstPar).LineCount() < 2) return;
  // Kept so that a call which finds no line to split can put the selection back.
  const TDocRange saved = doc.Selection().GetRange(0);
  doc.Selection().Clear();
  // The line starts come from the layout, so it has to be brought up to the last paragraph before
  // they are read.
  if (ILayoutUpdate* layout = LayoutUpdate()) layout->PaginateToParagraph(doc, lastPar);
  int32_t added = 0;
  TMemory mark;
  mark.AppendByte(13);
  // Runs from the last paragraph back, since each inserted mark renumbers everything behind it.
  for (int32_t p = lastPar; p >= firstPar; --p) {
    std::vector<int32_t> starts;
    const std::vector<TLine*>& lines = doc.Par(p).Lines();
    for (size_t l = 1; l < lines.size(); ++l) starts.push_back(LineLayout().LinePlainOffset(*lines[l]));
    // From the last line back, so the offsets of the earlier lines stay valid.
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
      if (*it <= 0 || *it >= doc.Par(p).Length()) continue;
      InsertText(doc, mark, TDocPos{p, *it, 0, 0}, 0);
      ++added;
    }
  }
  if (added == 0) {
    doc.Selection().GetRange(0) = saved;
    return;
  }
  // Each mark adds one paragraph: paragraphs 4 and 5 with 3 and 2 lines take 3 marks and end up as
  // 4 to 8.
  const int32_t last = lastPar + added;
  TPostActions& actions = doc.CurrentPostActions();
  actions.Caret = TDocPos{last, doc.Par(last).Length() - 1, 0, 0};
  SelectWholePars(doc, firstPar, last);
}

bool SortParagraphs(TDoc& doc, int32_t firstPar, int32_t lastPar, uint8_t options, const ITextCollator& collator) {
  bool sorted = false;
  // Cuts the range into blocks that are sorted separately: the paragraphs of one cell, or a run of
  // paragraphs outside tables. Text therefore never moves from one cell to another or across a
  // table border, and a block of one paragraph is passed over.
  for (int32_t p = firstPar; p <= lastPar;) {
    int32_t end = p;
    if (!EndsBlockOfOne(doc, p)) {
      if (IsTablePar(doc, p)) {
        while (end < lastPar && ParEndCode(doc, end) != PlainCode::CellEnd) ++end;
      } else {
        while (end < lastPar && !IsTablePar(doc, end + 1)) ++end;
      }
    }
    if (end > p) {
      auto op = std::make_unique<TSortParsOperation>(doc, p, end, options == 1 ? 1 : 0, collator);
      op->Execute();
      sorted = op->Sorted() || sorted;
      doc.AddSubOperation(std::move(op));
    }
    p = end + 1;
  }
  if (sorted) {
    TPostActions& actions = doc.CurrentPostActions();
    actions.Caret = doc.Caret();
    actions.Caret.Offset = 0;
    SelectWholePars(doc, firstPar, lastPar);
    // The selection stops before the last paragraph mark, unlike the one SelectWholePars has just
    // set.
    actions.Selection->GetRange(0).Finish.Offset = doc.Par(lastPar).Length() - 1;
  }
  return sorted;
}

void MoveParagraphs(TDoc& doc, int32_t direction) {
  if (direction == 0) return;
  const TCompoundFragment& selection = doc.Selection();
  const bool hasSelection = HasSelection(doc);
  const int32_t caretPar = doc.Caret().Par;
  const int32_t story = doc.StoryOfPar(caretPar);
  if (story == Story::Footnotes || story == Story::Endnotes) {
    Messages().ShowInformation(MoveInNotesText);
    return;
  }
  TCompoundFragment target;
  target.Clear();
  if (hasSelection) target.Assign(selection);
  bool inTable = false;
  const TDocRange first = hasSelection ? target.GetRange(0) : TDocRange{doc.Caret(), doc.Caret()};
  // Without a selection the target holds no range, and its last one would be paragraph 0's.
  const int32_t lastTargetPar = hasSelection ? target.LastRange().Finish.Par : first.Finish.Par;
  // True only when both ends lie in the same table; a selection reaching from one table into
  // another is not treated as rows.
  if (IsTablePar(doc, first.Start.Par) && IsTablePar(doc, lastTargetPar)) {
    TDocRange table;
    GetTableRange(doc, first.Start.Par, table);
    inTable = lastTargetPar <= table.Finish.Par;
  }
  if (target.Count() > 1) {
    Messages().ShowInformation(inTable ? MoveInTablesText : MoveMultipleText);
    return;
  }
  int32_t firstPar = first.Start.Par;
  int32_t lastPar = hasSelection ? first.Finish.Par : first.Start.Par;
  // A selection ending at the start of a paragraph does not take that paragraph along.
  if (hasSelection && lastPar > firstPar && first.Finish.Offset == 0) --lastPar;
  // Rows move as a whole, so the block grows to the start of the first touched row and the end of
  // the last.
  if (inTable) {
    int32_t rowFirst = 0;
    int32_t rowLast = 0;
    RowPars(doc, firstPar, rowFirst, rowLast);
    int32_t endFirst = 0;
    int32_t endLast = 0;
    RowPars(doc, lastPar, endFirst, endLast);
    firstPar = rowFirst;
    lastPar = endLast;
  }
  const int32_t count = lastPar - firstPar + 1;
  const int32_t storyFirst = doc.StoryFirstPar(story);
  const int32_t storyLast = doc.StoryLastPar(story);
  const auto endsSection = [&](int32_t par) { return ParEndCode(doc, par) == PlainCode::SectionBreak; };
  // Dest is the paragraph the block will stand in front of, counted as the paragraphs are numbered
  // before the move.
  int32_t dest = 0;
  if (direction < 0) {
    if (firstPar <= storyFirst) return;
    // Moving the story's last paragraph above a table would leave the table at the end of the
    // story. The next test refuses the same for a paragraph ending in a section break.
    if (lastPar >= storyLast && IsTablePar(doc, firstPar - 1)) return;
    if (endsSection(firstPar - 1) && lastPar >= storyLast) return;
    dest = firstPar - 1;
    if (IsTablePar(doc, dest)) {
      int32_t rowFirst = 0;
      int32_t rowLast = 0;
      RowPars(doc, dest, rowFirst, rowLast);
      dest = rowFirst;
    }
  } else {
    const int32_t following = storyLast - lastPar;
    // A table row needs two paragraphs behind it: with one, the move would put the table last in
    // the story.
    if (following < (IsTablePar(doc, lastPar) ? 2 : 1)) return;
    if (endsSection(lastPar) && following < 2) return;
    // One paragraph further down means in front of the second one behind the block. If a table
    // follows, the block passes its whole first row instead.
    dest = lastPar + 2;
    if (IsTablePar(doc, lastPar + 1)) {
      int32_t rowFirst = 0;
      int32_t rowLast = 0;
      RowPars(doc, lastPar + 1, rowFirst, rowLast);
      dest = rowLast + 1;
    }
  }
  // Moving down, the block's own paragraphs leave from in front of dest. Paragraphs 3 and 4 with
  // dest 6 land at 4 and 5; moving up with dest 2, they land at 2 and 3.
  const int32_t newFirst = direction < 0 ? dest : dest - count;
  const TDocPos caret = doc.Caret();
  auto op = std::make_unique<TMoveParsOperation>(doc);
  op->First = firstPar;
  op->Count = count;
  op->Dest = dest;
  op->Execute();
  doc.AddSubOperation(std::move(op));
  TPostActions& actions = doc.CurrentPostActions();
  const int32_t newLast = newFirst + count - 1;
  if (inTable || hasSelection) {
    SelectWholePars(doc, newFirst, newLast);
    actions.Caret = direction < 0 ? TDocPos{newFirst, 0, 0, 0} : TDocPos{newLast, doc.Par(newLast).Length(), 0, 0};
  } else {
    actions.Caret = caret;
    actions.Caret.Par = newFirst + (caret.Par - firstPar);
    actions.Selection->Clear();
  }
  // The paragraph that now stands at the seam the block left. Tables there and at both ends of the
  // new place are normalized, as the move may have parted or joined their rows.
  const int32_t oldPlace = direction < 0 ? std::min(lastPar + 1, doc.ParCount() - 1) : firstPar;
  for (int32_t par : {oldPlace, newFirst, newLast})
    if (par < doc.ParCount() && IsTablePar(doc, par)) NormalizeTable(doc, par);
}

// Makes no checks and sets no post actions: story limits, whole rows and the caret are up to the
// caller.
void MoveParagraphBlock(TDoc& doc, int32_t firstPar, int32_t lastPar, uint8_t repairFields, int32_t destination) {
  auto op = std::make_unique<TMoveParsOperation>(doc);
  op->First = firstPar;
  op->Count = lastPar - firstPar + 1;
  op->Dest = destination;
  op->RepairFields = repairFields != 0;
  op->Execute();
  doc.AddSubOperation(std::move(op));
}

void ReplaceSpecialCode(TDoc& doc, int32_t par, int32_t offset, uint8_t code) {
  auto op = std::make_unique<TFastReplaceTextOperation2>(doc, par, offset, code);
  // This step is carried out by Swap, where the other functions call Execute.
  op->Swap();
  doc.AddSubOperation(std::move(op));
}

void SetSortCollator(const ITextCollator* collator) { SortCollator = collator; }
const ITextCollator* InstalledSortCollator() { return SortCollator; }

void RegisterParagraphToolBodies() {
  // Slots: first paragraph, last paragraph.
  RegisterOperationBody(otJoinParagraphs, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    JoinParagraphs(doc, params.Ref<int32_t>(0), params.Ref<int32_t>(1));
  });
  RegisterOperationBody(otSplitParagraphs, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    SplitParagraphs(doc, params.Ref<int32_t>(0), params.Ref<int32_t>(1));
  });
  // Slots: first paragraph, last paragraph, options byte.
  RegisterOperationBody(otSortParagraphs, [](TDoc& doc, const TOperationParams& params, TBodyResult& result) {
    // Tested before anything is changed, so a missing collator leaves the document as it was.
    if (!SortCollator) throw TNotAvailable("text collation");
    // The options slot may be absent, which counts as 0.
    const uint8_t* options = params.Get<uint8_t>(2);
    result.Done =
        SortParagraphs(doc, params.Ref<int32_t>(0), params.Ref<int32_t>(1), options ? *options : 0, *SortCollator);
  });
  // Slot: the direction.
  RegisterOperationBody(otMoveParagraphs, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    MoveParagraphs(doc, params.Ref<int32_t>(0));
  });
}

}  // namespace tessarin
