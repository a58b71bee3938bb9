/*
 * Turns the steps of a mouse drag, or clicks on list labels, into the document's selection. The
 * rules for column blocks and for extending by words first work out plain ranges through the small
 * query interfaces; the functions that take a TDoc then put the result into its selection.
 * ExtendByWords keeps nothing between calls: the point where the previous step ended travels
 * through TMouseSelectState, so the steps of one drag must pass the same state object.
 */
#include "document/editing/SelectionHelpers.h"

#include <algorithm>

#include "document/editing/ListOperations.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TLine.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/TAutoList.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TPar.h"
#include "foundation/TOptions.h"

namespace tessarin {

namespace {

// "Select whole words automatically" of the edit options.
constexpr uint32_t SelectWholeWordsOption = 0x10;

// Line is compared before offset, since the offset where one line ends can also be the offset
// where the next begins.
bool BlockBefore(const TBlockPos& a, const TBlockPos& b) {
  if (a.Par != b.Par) return a.Par < b.Par;
  if (a.Line != b.Line) return a.Line < b.Line;
  return a.Offset < b.Offset;
}

int32_t ClampLine(IBlockLines& lines, int32_t par, int32_t line) {
  return std::clamp(line, 0, std::max(0, lines.LineCount(par) - 1));
}

TLine* LineOf(TDoc& doc, int32_t par, int32_t line) {
  const std::vector<TLine*>& list = doc.Par(par).Lines();
  return line >= 0 && size_t(line) < list.size() ? list[size_t(line)] : nullptr;
}

bool Before(const TDocPos& a, const TDocPos& b) { return CompareDocPos(a, b) < 0; }
bool After(const TDocPos& a, const TDocPos& b) { return CompareDocPos(a, b) > 0; }
bool StrictlyInside(const TDocPos& pos, const TDocRange& range) {
  return After(pos, range.Start) && Before(pos, range.Finish);
}

TDocRange EmptyAt(const TDocPos& pos) { return {pos, pos}; }

}  // namespace

// Start and Finish keep the direction of the drag; First and Last receive the same ends in
// document order. The ranges come from BlockRange line by line, not from the widened offsets of
// First and Last.
TColumnBlock BuildColumnBlock(TBlockSelInfo& info, IBlockLines& lines) {
  TColumnBlock block;
  TBlockPos first = BlockBefore(info.Finish, info.Start) ? info.Finish : info.Start;
  TBlockPos last = BlockBefore(info.Finish, info.Start) ? info.Start : info.Finish;
  first.Line = ClampLine(lines, first.Par, first.Line);
  last.Line = ClampLine(lines, last.Par, last.Line);
  first.Offset = lines.LineStart(first.Par, first.Line);
  last.Offset = lines.LineStart(last.Par, last.Line) + lines.LineLength(last.Par, last.Line);
  info.First = first;
  info.Last = last;

  const auto visit = [&](int32_t par, int32_t fromLine, int32_t toLine) {
    // Paragraphs of another cell than the one the drag began in are passed over, so they add
    // neither a range nor an empty line.
    if (!lines.SameCell(par, info.Start.Par)) return;
    toLine = std::min(toLine, lines.LineCount(par) - 1);
    for (int32_t line = std::max(0, fromLine); line <= toLine; ++line) {
      int32_t a = 0;
      int32_t b = 0;
      if (lines.BlockRange(par, line, a, b) && a < b) {
        // BlockRange counts from the line's start: a line starting at 40 with a = 3 and b = 8
        // gives characters 43 to 48 of the paragraph.
        const int32_t start = lines.LineStart(par, line);
        TDocRange range;
        MakeDocRange(par, start + a, par, start + b, range);
        block.Ranges.push_back(range);
      } else {
        // This is the index the next range will get. Lines with text, none, none, text give two
        // ranges and EmptyLines {1, 1}; an empty line at the end of the block gets the number of
        // ranges, an index that no range has.
        block.EmptyLines.push_back(int32_t(block.Ranges.size()));
      }
    }
  };
  if (first.Par == last.Par) {
    visit(first.Par, first.Line, last.Line);
  } else {
    visit(first.Par, first.Line, lines.LineCount(first.Par) - 1);
    for (int32_t par = first.Par + 1; par < last.Par; ++par) visit(par, 0, lines.LineCount(par) - 1);
    visit(last.Par, 0, last.Line);
  }
  return block;
}

void AssignColumnBlock(const TColumnBlock& block, TCompoundFragment& fragment) {
  fragment.Clear();
  if (block.Ranges.empty()) return;
  // Clear leaves one empty range behind, which must go before the inserts or it would stay beside
  // the block's own ranges.
  fragment.SetCount(0);
  for (const TDocRange& range : block.Ranges) fragment.Insert(fragment.Count(), range);
  fragment.SetColumnFlag(true);
}

int32_t TDocBlockLines::LineCount(int32_t par) { return FDoc.Par(par).LineCount(); }

int32_t TDocBlockLines::LineStart(int32_t par, int32_t line) {
  const TLine* l = LineOf(FDoc, par, line);
  return l ? l->PlainOffset : 0;
}

int32_t TDocBlockLines::LineLength(int32_t par, int32_t line) {
  const TLine* l = LineOf(FDoc, par, line);
  return l ? l->CharCount : 0;
}

bool TDocBlockLines::BlockRange(int32_t par, int32_t line, int32_t& first, int32_t& last) {
  TLine* l = LineOf(FDoc, par, line);
  first = last = 0;
  if (!l) return false;
  l->GetBlockSelectionRange(first, last);
  return first < last;
}

bool TDocBlockLines::SameCell(int32_t parA, int32_t parB) {
  const bool tableA = IsTablePar(FDoc, parA);
  // Two paragraphs outside tables count as the same cell even with a table between them, so a
  // block begun in plain text runs on below the table and leaves the table's cells out.
  if (tableA != IsTablePar(FDoc, parB)) return false;
  if (!tableA) return true;
  TDocRange a;
  TDocRange b;
  GetCellRange(FDoc, parA, a);
  GetCellRange(FDoc, parB, b);
  return SameRange(a, b);
}

bool ExtendLineSelection(TDoc& doc, TBlockSelInfo& stored, const TBlockSelInfo& given, IBlockLines& lines,
                         std::vector<int32_t>& emptyLines, TDocRange* repaint) {
  if (given.Finish == stored.Finish && given.EndX == stored.EndX) return false;
  TBlockPos low = BlockBefore(stored.Finish, stored.Start) ? stored.Finish : stored.Start;
  TBlockPos high = BlockBefore(stored.Finish, stored.Start) ? stored.Start : stored.Finish;
  if (BlockBefore(given.Finish, low)) low = given.Finish;
  if (BlockBefore(high, given.Finish)) high = given.Finish;

  stored = given;
  const TColumnBlock block = BuildColumnBlock(stored, lines);
  emptyLines = block.EmptyLines;
  TFragmentPtr fragment = NewCompoundFragment();
  AssignColumnBlock(block, *fragment);
  doc.Selection().Assign(*fragment);
  UpdateCurrentFormat(doc);

  low.Line = ClampLine(lines, low.Par, low.Line);
  high.Line = ClampLine(lines, high.Par, high.Line);
  TDocRange span;
  MakeDocRange(low.Par, lines.LineStart(low.Par, low.Line), high.Par,
               lines.LineStart(high.Par, high.Line) + lines.LineLength(high.Par, high.Line), span);
  if (repaint) *repaint = span;
  RepaintFragment(doc, &span, nullptr);
  return true;
}

int32_t TDocWordExtendQueries::ParLength(int32_t par) { return FDoc.Par(par).Length(); }
bool TDocWordExtendQueries::InTable(int32_t par) { return IsTablePar(FDoc, par); }

TDocRange TDocWordExtendQueries::WordAt(const TDocPos& pos) {
  const TSpellRange word = GetWordAt(FDoc, pos);
  TDocRange range;
  RangeFromPosLen(word.Pos, word.Length, range);
  return range;
}

// Finds the word at each end, joins the two, and then, outside a word drag, gives up the word edge
// where the drag stays in one word or turns back within the last one. The document is not changed;
// the caller applies the range.
TWordExtendResult ExtendByWords(const TWordExtendInput& input, IWordExtendQueries& words) {
  TDocPos anchor = input.Anchor;
  TDocPos pos = input.Position;

  // A drag across a paragraph end takes in neither the mark it started behind nor the empty
  // start of the paragraph it ends in.
  {
    // These are references, so the corrections below land in anchor or pos itself. From the end of
    // paragraph 4 to the start of paragraph 5, the earlier end moves to (5, 0); the second test
    // then sees one paragraph and leaves the later end alone.
    TDocPos& earlier = Before(pos, anchor) ? pos : anchor;
    TDocPos& later = Before(pos, anchor) ? anchor : pos;
    if (earlier.Par < later.Par && earlier.Offset == words.ParLength(earlier.Par) && !words.InTable(earlier.Par))
      earlier = {earlier.Par + 1, 0, 0, 0};
    if (later.Par > earlier.Par && later.Offset == 0 && !words.InTable(later.Par))
      later = {later.Par - 1, words.ParLength(later.Par - 1), 0, 0};
  }
  const bool forward = After(pos, anchor);
  const bool backward = Before(pos, anchor);

  TDocRange anchorWord = input.WordUnit ? input.KeptWord : words.WordAt(anchor);
  // A word that lies wholly on the far side of the anchor is not taken in. With the word 10 to 15
  // and the anchor at 15, a forward drag starts at 15, not at 10.
  if (!input.WordUnit && ((backward && !Before(anchorWord.Start, anchor)) ||
                          (forward && !After(anchorWord.Finish, anchor))))
    anchorWord = EmptyAt(anchor);
  TDocRange posWord = words.WordAt(pos);
  // The same rule holds for the moving end: a forward drag that just reaches the start of a word
  // does not take that word.
  if ((forward && !Before(posWord.Start, pos)) || (backward && !After(posWord.Finish, pos))) posWord = EmptyAt(pos);

  TWordExtendResult result;
  result.PositionBeforeAnchor = backward;
  if (Before(anchorWord.Start, posWord.Start))
    result.Range = {anchorWord.Start, posWord.Finish};
  else
    result.Range = {posWord.Start, anchorWord.Finish};
  result.LastPoint = input.LastPoint;
  if (input.WordUnit) return result;

  // With both ends in one word the selection follows the characters, so part of a word can be
  // selected.
  if (SameRange(anchorWord, posWord)) {
    result.Range = backward ? TDocRange{pos, anchor} : TDocRange{anchor, pos};
  } else if (const TCompoundFragment* selection = input.Selection;
             selection && !selection->IsSingleEmpty() && !IsEmptyRange(posWord) && input.LastPoint &&
             input.LastPoint->Par == pos.Par && SamePos(words.WordAt(*input.LastPoint).Start, posWord.Start)) {
    // The mouse is still in the word where the previous step ended: the moving end follows it
    // character by character instead of jumping to the word's edge.
    const TDocPos last = *input.LastPoint;
    // In a multi-selection, the range left by the previous step is the one containing its end
    // point; the first range stands in when none contains it.
    const TDocRange lastRange = [&] {
      TDocRange probe{last, last};
      const int32_t index = selection->IndexOfContaining(probe);
      return selection->GetRange(index >= 0 ? index : 0);
    }();
    if (forward) {
      // Take the word 20 to 25. A step to 22 selects up to 25; moving back to 21 ends the
      // selection at 21; moving on to 23 finds the previous end 21 strictly inside the word and
      // ends at 23. Had the previous end been 25, moving on would keep the word's edge.
      if (Before(pos, last) || (SamePos(pos, last) && SamePos(lastRange.Finish, last)) ||
          (After(pos, last) && StrictlyInside(lastRange.Finish, posWord)))
        result.Range.Finish = pos;
    } else if (backward) {
      if (After(pos, last) || (SamePos(pos, last) && SamePos(lastRange.Start, last)) ||
          (Before(pos, last) && StrictlyInside(lastRange.Start, posWord)))
        result.Range.Start = pos;
    }
  }
  result.LastPoint = pos;
  return result;
}

TDocPos ExtendSelectionTo(TDoc& doc, const TDocPos& position, bool ctrl, TMouseSelectState& state,
                          IWordExtendQueries& words) {
  const int32_t flags = ctrl ? SelectFlag::AddToMulti : 0;
  if (ctrl && doc.Fragment(0).IsSingleEmpty()) KeepSelectionForMultiSelect(doc);
  const TDocPos anchor = doc.Anchor();
  const bool wholeWords = OptionsExist() && (Options().Edit.Flags & SelectWholeWordsOption) != 0;
  if (!wholeWords && !state.WordUnit) {
    SetSelection(doc, anchor.Par, anchor.Offset, flags, position.Offset, position.Par);
    return HasSelection(doc) ? position : doc.Anchor();
  }

  const TWordExtendResult result =
      ExtendByWords({anchor, position, state.WordUnit, state.KeptWord, state.LastPoint, &doc.Selection()}, words);
  if (!state.WordUnit) state.LastPoint = result.LastPoint;
  const TCompoundFragment& selection = doc.Selection();
  // Setting an equal single range again is skipped; with several ranges or with ctrl, comparing
  // the first range is not enough, so the selection is set anyway.
  if (selection.Count() > 1 || ctrl || !SameRange(selection.GetRange(0), result.Range))
    SetSelection(doc, result.Range.Start.Par, result.Range.Start.Offset, flags, result.Range.Finish.Offset,
                 result.Range.Finish.Par);
  // SetSelection was given the edges of whole words. Putting the anchor back lets the next step
  // measure from the point where the drag began.
  doc.Anchor() = anchor;
  if (!HasSelection(doc)) return anchor;
  return result.PositionBeforeAnchor ? result.Range.Start : result.Range.Finish;
}

namespace {

int32_t ListLevelOf(const TAutoList& list, const TPar& par) {
  if (list.LevelsInUse() == 1) return 0;
  return std::clamp(par.Format()[ParValue::ListLevel], 0, ListLevelCount - 1);
}

// Keeps the list sorted and free of duplicates: the binary search for togglePar depends on the
// order, and the ranges are later inserted in it.
void AddSorted(std::vector<int32_t>& pars, int32_t par) {
  const auto at = std::lower_bound(pars.begin(), pars.end(), par);
  if (at == pars.end() || *at != par) pars.insert(at, par);
}

}  // namespace

bool SelectListItems(TDoc& doc, const TDocPos& pos, int32_t mode, int32_t togglePar, bool active) {
  if (doc.ParCount() == 0) return false;
  const int32_t clicked = std::clamp(pos.Par, 0, doc.ParCount() - 1);
  // Taken before the selection changes, because the repaint at the end needs the old span as well.
  TDocRange before;
  doc.Selection().GetOuterRange(before);
  std::vector<int32_t> pars;
  // Only a selection brings paragraphs along: the caret's own paragraph is no item chosen.
  if ((togglePar >= 0 || !active) && HasSelection(doc)) {
    for (const int32_t p : SelectedParagraphs(doc))
      if (doc.ListOfPar(doc.Par(p))) AddSorted(pars, p);
  }
  doc.Caret() = pos;

  if (togglePar >= 0 && togglePar < doc.ParCount()) {
    // Toggling off the last chosen paragraph leaves the list empty; the selection is then cleared
    // and the answer is false.
    const auto at = std::lower_bound(pars.begin(), pars.end(), togglePar);
    if (at != pars.end() && *at == togglePar)
      pars.erase(at);
    else
      pars.insert(at, togglePar);
  } else {
    const TAutoList* list = doc.ListOfPar(doc.Par(clicked));
    bool added = false;
    if (mode != ListSelectMode::Clicked && list) {
      const TDocRange story = doc.EditedHeaderFooter() ? GetHeaderFooterRange(doc) : GetMainStoryRange(doc);
      const bool anyLevel = mode == ListSelectMode::WholeList || list->LevelsInUse() == 1;
      const int32_t level = ListLevelOf(*list, doc.Par(clicked));
      for (const int32_t p : GetListParagraphs(doc, *list, ListSpan::All)) {
        if (p < story.Start.Par || p > story.Finish.Par) continue;
        if (!anyLevel && ListLevelOf(*list, doc.Par(p)) != level) continue;
        AddSorted(pars, p);
        added = true;
      }
    }
    // A single click starts the item selection afresh: the paragraphs picked before do not stay.
    if (!added) pars.assign(1, clicked);
  }

  bool nowActive = false;
  if (pars.empty()) {
    ClearSelection(doc, 0);
  } else {
    TFragmentPtr fragment = NewCompoundFragment();
    fragment->SetCount(0);
    for (const int32_t p : pars) {
      TDocRange range;
      MakeDocRange(p, 0, p, doc.Par(p).Length(), range);
      fragment->Insert(fragment->Count(), range);
    }
    doc.Selection().Assign(*fragment);
    nowActive = true;
  }
  UpdateCurrentFormat(doc);
  // Ranges inside the old outer range may have come or gone, so the whole span of both is
  // repainted, not only where the outer ranges differ.
  TDocRange after;
  doc.Selection().GetOuterRange(after);
  TDocRange span{Before(after.Start, before.Start) ? after.Start : before.Start,
                 After(after.Finish, before.Finish) ? after.Finish : before.Finish};
  // While this state is on the painting marks only the labels of the selected items.
  doc.SetState(SelectionState::SelectionMark, nowActive);
  RepaintFragment(doc, &span, nullptr);
  return nowActive;
}

}  // namespace tessarin
