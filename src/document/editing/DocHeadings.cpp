/*
 * Reads the main text as an outline and carries out the edits made on it. Outline levels count
 * from 0 here and built-in heading styles from 1, so the two are compared with an offset of one.
 * Listing walks the paragraphs once, while moving blocks first plans index changes without
 * touching the document and then executes them. Both edits need the same order of calls: begin the
 * operation, change, fill the post actions, end it, and then finish, apply and commit it if it
 * holds anything.
 */
#include "document/editing/DocHeadings.h"

#include <algorithm>
#include <memory>

#include "document/editing/EditPrimitives.h"
#include "document/editing/Styles.h"
#include "document/editing/TableQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "document/model/TPostActions.h"
#include "document/model/TSubOperation.h"
#include "foundation/TMemory.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"

namespace tessarin {

const char16_t* const TextlessHeading = u"_textless heading_";

namespace {

// Values outside 0..8 read as body text, so -1 and 12 both give 9 and callers can compare levels
// without a range check.
int32_t OutlineLevelOf(const TDoc& doc, int32_t par) {
  const int32_t level = doc.Par(par).Format()[ParValue::OutlineLevel];
  return level >= 0 && level < BodyOutlineLevel ? level : BodyOutlineLevel;
}

// The built-in heading number (1..9) of the paragraph's style, 0 for any other style.
int32_t HeadingStyleOf(const TDoc& doc, int32_t par) {
  const int32_t style = doc.Par(par).Format()[ParValue::Style];
  if (style < 0 || style >= doc.Styles().Count()) return 0;
  const TStyle& s = doc.Styles().Style(style);
  return s.IsHeading() ? s.BuiltInId : 0;
}

bool IsHeadingBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0; }

// Index mapping of one paragraph move, for the blocks still waiting.
int32_t AfterMove(int32_t index, const TBlockMove& move) {
  // A block moving down lets the paragraphs between its end and Dest slide up by Count; one moving
  // up pushes those from Dest to First down. With the move {0, 1, 6}, index 3 becomes 2. The index
  // must lie outside the moved block, whose own paragraphs are not mapped.
  if (move.Dest > move.First + move.Count) {
    if (index >= move.First + move.Count && index < move.Dest) return index - move.Count;
  } else if (move.Dest < move.First) {
    if (index >= move.Dest && index < move.First) return index + move.Count;
  }
  return index;
}

}  // namespace

std::u16string HeadingDisplayText(TDoc& doc, int32_t par) {
  std::u16string text = GetParagraphTextW(doc, par);
  for (char16_t& c : text)
    if (c < 32) c = u' ';
  const TPar& p = doc.Par(par);
  bool any = false;
  // Tests the plain stream without its last position, because the loop above has already turned
  // control codes into blanks and the text alone no longer shows that a heading held nothing else.
  for (int32_t i = 0; i + 1 < p.Length() && !any; ++i) any = p.Plain().Data()[i] >= 32;
  if (!any || text.empty()) return TextlessHeading;
  if (int32_t(text.size()) > HeadingTextLimit) {
    // The cut comes before the trim, so the result can be shorter than 128: of 200 characters 128
    // stay, and two blanks at the cut leave 126. Shorter texts keep their outer blanks.
    text.resize(size_t(HeadingTextLimit + 1));
    size_t first = 0;
    while (first < text.size() && IsHeadingBlank(text[first])) ++first;
    size_t last = text.size();
    while (last > first && IsHeadingBlank(text[last - 1])) --last;
    text = text.substr(first, last - first);
  }
  return text;
}

std::vector<THeadingEntry> CollectHeadings(TDoc& doc) {
  std::vector<THeadingEntry> headings;
  const int32_t last = doc.StoryLastPar(Story::Main);
  for (int32_t par = 0; par <= last; ++par) {
    const int32_t level = OutlineLevelOf(doc, par);
    if (level == BodyOutlineLevel) continue;
    const TPar& p = doc.Par(par);
    THeadingEntry entry;
    entry.Par = par;
    entry.Level = level;
    entry.Object = &p;
    entry.Text = HeadingDisplayText(doc, par);
    // Copied with its length, so a zero byte in the stream does not cut it short.
    entry.Plain.assign(reinterpret_cast<const char*>(p.Plain().Data()), size_t(p.Plain().Count()));
    headings.push_back(std::move(entry));
  }
  return headings;
}

int32_t HeadingBodyEnd(const TDoc& doc, int32_t par, int32_t shownLevels, bool anyHeadingStyle) {
  const int32_t end = doc.StoryLastPar(Story::Main) + 1;
  int32_t next = par + 1;
  for (; next < end; ++next) {
    if (OutlineLevelOf(doc, next) < shownLevels) break;
    const int32_t heading = HeadingStyleOf(doc, next);
    // With shownLevels 2, outline levels 0 and 1 end the body in the test above, and heading
    // styles 1 to 3 end it here whatever their outline level.
    if (heading > 0 && (anyHeadingStyle || heading - 1 <= shownLevels)) break;
  }
  // For a paragraph at or past the end of the main text the loop does not run, and this keeps the
  // result at that end.
  return std::min(next, end);
}

bool ApplyHeadingLevels(TDoc& doc, const std::vector<THeadingLevel>& levels, uint8_t kind) {
  TSensitiveOperation sensitive(doc);
  auto operation = std::make_unique<TOperation>(doc, kind);
  const TDocPos caret = doc.Caret();
  doc.BeginOperation(operation.get());
  try {
    for (const THeadingLevel& entry : levels) {
      // An entry that names no paragraph of the document is skipped and the others still apply.
      if (entry.Par < 0 || entry.Par >= doc.ParCount()) continue;
      SetHeadingLevel(doc, entry.Par, entry.Par, entry.Level);
    }
    TPostActions& actions = doc.CurrentPostActions();
    actions.Caret = caret;
    actions.Selection->Assign(doc.Selection());
  } catch (...) {
    // The document was given a bare pointer to the operation, which unwinding destroys, so it must
    // be closed on this path too.
    doc.EndOperation();
    throw;
  }
  doc.EndOperation();
  if (operation->IsEmpty()) return false;
  operation->Finish();
  doc.ApplyPostActions();
  doc.CommitOperation(std::move(operation));
  return true;
}

// Simulates the moves one by one: insertion is the gap for the next block, and the waiting blocks
// are renumbered after each move. A move's indexes therefore hold only once the moves before it
// are done. Blocks {0, 1} and {3, 1} with target 6 give {0, 1, 6} and {2, 1, 6}, and firstMoved is
// 4.
std::vector<TBlockMove> PlanBlockMoves(std::vector<TParBlock> blocks, int32_t target, int32_t* firstMoved) {
  std::ranges::sort(blocks, [](const TParBlock& a, const TParBlock& b) { return a.First < b.First; });
  for (size_t i = 0; i + 1 < blocks.size(); ++i)
    blocks[i].Count = std::min(blocks[i].Count, blocks[i + 1].First - blocks[i].First);
  // Of two blocks with the same First, the cut leaves the earlier one with Count 0, and it goes
  // here. {2, 5} and {4, 2} become {2, 2} and {4, 2}.
  std::erase_if(blocks, [](const TParBlock& b) { return b.Count <= 0; });
  // A drop inside a block counts as a drop at its start: the block stays, the others gather
  // around it.
  for (const TParBlock& block : blocks)
    if (target > block.First && target < block.First + block.Count) target = block.First;
  std::vector<TBlockMove> moves;
  int32_t insertion = target;
  int32_t first = blocks.empty() ? target : blocks.front().First;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const TParBlock block = blocks[i];
    const int32_t end = block.First + block.Count;
    TBlockMove move{block.First, block.Count, insertion};
    int32_t landed = block.First;
    if (end < insertion) {
      // Taking the block out from before the gap and putting it back leaves the gap's index as it
      // was, now right behind the block.
      landed = insertion - block.Count;
    } else if (block.First > insertion) {
      landed = insertion;
      insertion += block.Count;
    } else {
      // The block touches the gap and stays; Count 0 marks that there is no move, and later blocks
      // gather behind it.
      insertion = end;
      move.Count = 0;
    }
    if (i == 0) first = landed;
    if (move.Count == 0) continue;
    moves.push_back(move);
    // A later block that passes the first one on its way down lets it slide up, as from 5 to 4 in
    // the example above.
    if (i > 0) first = AfterMove(first, move);
    for (size_t k = i + 1; k < blocks.size(); ++k) blocks[k].First = AfterMove(blocks[k].First, move);
  }
  if (firstMoved) *firstMoved = first;
  return moves;
}

bool MoveParBlocks(TDoc& doc, const std::vector<TParBlock>& blocks, int32_t target) {
  int32_t firstMoved = 0;
  const std::vector<TBlockMove> moves = PlanBlockMoves(blocks, target, &firstMoved);
  if (moves.empty()) return false;
  TSensitiveOperation sensitive(doc);
  auto operation = std::make_unique<TOperation>(doc, okDragDrop);
  doc.BeginOperation(operation.get());
  try {
    for (const TBlockMove& move : moves) {
      auto op = std::make_unique<TMoveParsOperation>(doc);
      op->First = move.First;
      op->Count = move.Count;
      op->Dest = move.Dest;
      op->RepairFields = true;
      op->Execute();
      doc.AddSubOperation(std::move(op));
    }
    // The main text must not end with a section break: an empty paragraph follows it.
    const int32_t last = doc.StoryLastPar(Story::Main);
    if (ParEndCode(doc, last) == PlainCode::SectionBreak) {
      TMemory end;
      end.AppendByte('\r');
      // The mark goes in at the start of the last paragraph, which leaves an empty paragraph at
      // last and the section break's at last + 1. Moving the latter in front puts the empty one at
      // the end.
      InsertText(doc, end, TDocPos{last, 0, 0, 0}, 0);
      auto op = std::make_unique<TMoveParsOperation>(doc);
      op->First = last + 1;
      op->Count = 1;
      op->Dest = last;
      op->Execute();
      doc.AddSubOperation(std::move(op));
    }
    TPostActions& actions = doc.CurrentPostActions();
    actions.Caret = TDocPos{std::min(firstMoved, doc.ParCount() - 1), 0, 0, 0};
    actions.Selection->Clear();
  } catch (...) {
    doc.EndOperation();
    throw;
  }
  doc.EndOperation();
  if (operation->IsEmpty()) return false;
  operation->Finish();
  doc.ApplyPostActions();
  doc.CommitOperation(std::move(operation));
  return true;
}

}  // namespace tessarin
