/*
 * Keeps a document's finished operations in one list, where FUndoIndex names the last applied one
 * (-1 for none) and everything above it is the redo tail. Commit cuts that tail and appends; undo
 * and redo only move the index over operations that stay in the list. Save points are indexes into
 * the same list, so whether the document differs from a saved state is decided by comparing two
 * numbers. The TDoc methods at the end feed this list: they route sub-operations and post actions
 * by the current open level and pass finished operations to Commit.
 */
#include "document/model/TUndoList.h"

#include <cstdlib>
#include <stdexcept>

#include "document/model/IEditingServices.h"
#include "document/model/TDoc.h"
#include "document/model/TOperation.h"
#include "document/model/TSubOperation.h"
#include "foundation/TOptions.h"

namespace tessarin {

namespace {

constexpr uint32_t GroupUndoOption = 2;

bool GroupUndo() { return (Options().Edit.Flags & GroupUndoOption) != 0; }

// Two neighbouring typing or deleting steps can form one undo step.
bool Neighbours(const TOperation& a, const TOperation& b) {
  // Carets after both steps must lie in one paragraph at most one character apart: offsets 5 and 6
  // match, 5 and 7 do not. A typing step never joins a deleting one.
  return a.DeletionStep == b.DeletionStep && a.CaretAfter.Par == b.CaretAfter.Par &&
         std::abs(a.CaretAfter.Offset - b.CaretAfter.Offset) <= 1;
}

// Whether undo, having undone `op` (j operations so far, i of them spaces), goes on with
// `prev`, the operation before it: a word goes with its letters and with the space before it,
// a space typed or deleted last goes with the word before it.
bool UndoGoesOn(const TOperation& prev, const TOperation& op, int32_t j, int32_t i, bool group) {
  // Typing "ab cd" shows the counters at work: undo takes d, c and then the space, as i is still
  // 0. At the space j is 3, so b stays for the next undo. Had the text ended with a space, j and i
  // would both be 1 there and the word before it would go too.
  if (group && Neighbours(prev, op)) {
    if (prev.WordStep && op.WordStep) return true;
    if (prev.WordStep && op.SpaceStep && j == 1 && i == 1) return true;
    if (prev.SpaceStep && op.WordStep && i == 0) return true;
  }
  // Explicitly grouped operations stay together even when the grouping option is off or the carets
  // are apart.
  return op.GroupedWithPrevious;
}

void RequestRefresh() {
  if (IDocManagement* management = DocServices().Management) management->RequestRefresh();
}

void RefreshUI() {
  if (IEditingServices* services = EditingServices()) services->RefreshUI();
}

}  // namespace

TUndoList::TUndoList() = default;

TUndoList::~TUndoList() { Clear(); }

// Frees from the newest operation down, an order that clearing the vector in one call would not
// guarantee.
void TUndoList::Clear() {
  while (!FOperations.empty()) FOperations.pop_back();
  FUndoIndex = -1;
}

int32_t TUndoList::LastSerial() const { return FOperations.empty() ? 0 : FOperations.back()->Serial(); }

int32_t TUndoList::RedoSerial() const { return CanRedo() ? Operation(FUndoIndex + 1).Serial() : 0; }

void TUndoList::EndOperation() {
  if (FStack.empty()) throw std::logic_error("an operation was ended that was not begun");
  FStack.pop_back();
}

// A point above the index names a state that only the redo tail can reach, so it must be voided
// before that tail is freed. A point equal to the index stays valid: undo can return to it.
void TUndoList::InvalidateSavePointsAbove(int32_t index) {
  for (int32_t* point : {&FSavePoints.File, &FSavePoints.SafeCopy, &FSavePoints.Backup})
    if (*point != UndefValue && *point > index) *point = UndefValue;
}

void TUndoList::FreeRedoTail() {
  while (Count() - 1 > FUndoIndex) FOperations.pop_back();
}

void TUndoList::Commit(TDoc& doc, std::unique_ptr<TOperation> operation) {
  if (!operation || operation->IsEmpty()) return;
  doc.SetModified(true);
  // Selection and caret are captured here, after the change; the caret is what later decides
  // whether neighbouring steps form one undo step.
  operation->SelectionAfter->Assign(doc.Selection());
  operation->CaretAfter = doc.Caret();
  operation->ViewFollowsCaret = !doc.HasState(EditState::NoCaretScroll);
  InvalidateSavePointsAbove(FUndoIndex);
  FreeRedoTail();
  FOperations.push_back(std::move(operation));
  ++FUndoIndex;
  doc.SetState(EditState::ChangedSinceSafeCopy, true);
  doc.SetState(EditState::UnchangedSinceLoad, false);
  RequestRefresh();
}

void TUndoList::AfterSteps(TDoc& doc, int32_t stepped, const TOperation* single, const TOperation* last,
                           bool withUpdate) {
  // The wide scroll applies only when exactly one typing or deleting step moved; a group of
  // several leaves it off. It must be set before the post actions run and is cleared after them.
  if (stepped == 1 && single && (single->WordStep || single->SpaceStep)) doc.SetState(EditState::ScrollWide, true);
  if (withUpdate) {
    // The view stays put if the last stepped operation was committed with caret scrolling off, or
    // if that state is already set now.
    const bool keepView = last && !last->ViewFollowsCaret;
    TPushedState view(doc.State(), EditState::NoCaretScroll, keepView || doc.HasState(EditState::NoCaretScroll));
    doc.ApplyPostActions();
  }
  doc.SetState(EditState::UndoRunning, false);
  doc.SetState(EditState::UndoRedoRunning, false);
  doc.SetState(EditState::ScrollWide, false);
  if (withUpdate) {
    // With the file saved at index 2, undoing from 3 to 2 clears the modified flag, and undoing on
    // to 1 sets it again.
    doc.SetModified(FUndoIndex != FSavePoints.File);
    if (!doc.HasState(EditState::LinkedUndoRunning)) RefreshUI();
  }
  doc.SetState(EditState::ChangedSinceSafeCopy, FUndoIndex != FSavePoints.SafeCopy);
  doc.SetState(EditState::UnchangedSinceLoad, false);
  RestartSpellcheck(doc);
}

void TUndoList::Undo(TDoc& doc, bool withUpdate) {
  TSensitiveOperation sensitive(doc);
  doc.SetState(EditState::UndoRunning, true);
  doc.SetState(EditState::UndoRedoRunning, true);
  const bool group = GroupUndo();
  int32_t j = 0;
  int32_t i = 0;
  const TOperation* last = nullptr;
  while (FUndoIndex >= 0) {
    TOperation& op = Operation(FUndoIndex);
    UndoOperation(op);
    // The index moves only after the operation has been undone, so if that throws, the index still
    // names it as applied.
    --FUndoIndex;
    ++j;
    if (op.SpaceStep) ++i;
    last = &op;
    if (FUndoIndex < 0 || !UndoGoesOn(Operation(FUndoIndex), op, j, i, group)) break;
  }
  AfterSteps(doc, j, last, last, withUpdate);
}

// Redo repeats exactly the group that the matching undo took back. Undo groups are found from
// the newest operation down, with counters that start at the group's end, so the group that
// starts at the first operation of the redo tail is found the same way: by grouping the tail
// from its end as undo did.
void TUndoList::Redo(TDoc& doc) {
  TSensitiveOperation sensitive(doc);
  doc.SetState(EditState::UndoRedoRunning, true);
  const bool group = GroupUndo();
  const int32_t first = FUndoIndex + 1;
  int32_t end = Count() - 1;
  // For "ab cd" fully undone (operations 0 to 4, first 0), the tail's last group is 2 to 4, so end
  // becomes 1. The next group is 0 to 1 and reaches first, so this redo restores "ab". With an
  // empty tail neither loop runs.
  while (end >= first) {
    int32_t start = end;
    int32_t j = 1;
    int32_t i = Operation(start).SpaceStep ? 1 : 0;
    while (start > 0 && UndoGoesOn(Operation(start - 1), Operation(start), j, i, group)) {
      --start;
      ++j;
      if (Operation(start).SpaceStep) ++i;
    }
    if (start <= first) break;
    end = start - 1;
  }
  int32_t j = 0;
  const TOperation* last = nullptr;
  while (FUndoIndex < end) {
    TOperation& op = Operation(FUndoIndex + 1);
    RedoOperation(op);
    ++FUndoIndex;
    ++j;
    last = &op;
  }
  AfterSteps(doc, j, last, last, true);
}

void TUndoList::UndoAll(TDoc& doc) {
  TSensitiveOperation sensitive(doc);
  doc.SetState(EditState::UndoRunning, true);
  doc.SetState(EditState::UndoRedoRunning, true);
  const TOperation* last = nullptr;
  while (FUndoIndex >= 0) {
    TOperation& op = Operation(FUndoIndex);
    UndoOperation(op);
    --FUndoIndex;
    last = &op;
  }
  {
    TPushedState view(doc.State(), EditState::NoCaretScroll,
                      !last || !last->ViewFollowsCaret || doc.HasState(EditState::NoCaretScroll));
    doc.ApplyPostActions();
  }
  doc.SetState(EditState::UndoRunning, false);
  doc.SetState(EditState::UndoRedoRunning, false);
  doc.SetModified(FUndoIndex != FSavePoints.File);
  doc.SetState(EditState::ChangedSinceSafeCopy, FUndoIndex != FSavePoints.SafeCopy);
  doc.SetState(EditState::UnchangedSinceLoad, false);
  RefreshUI();
  RestartSpellcheck(doc);
}

void TUndoList::RedoAll(TDoc& doc) {
  TSensitiveOperation sensitive(doc);
  doc.SetState(EditState::UndoRedoRunning, true);
  const TOperation* last = nullptr;
  while (FUndoIndex < Count() - 1) {
    TOperation& op = Operation(FUndoIndex + 1);
    RedoOperation(op);
    ++FUndoIndex;
    last = &op;
  }
  {
    TPushedState view(doc.State(), EditState::NoCaretScroll,
                      !last || !last->ViewFollowsCaret || doc.HasState(EditState::NoCaretScroll));
    doc.ApplyPostActions();
  }
  doc.SetState(EditState::UndoRedoRunning, false);
  doc.SetModified(FUndoIndex != FSavePoints.File);
  doc.SetState(EditState::ChangedSinceSafeCopy, FUndoIndex != FSavePoints.SafeCopy);
  doc.SetState(EditState::UnchangedSinceLoad, false);
  RefreshUI();
  RestartSpellcheck(doc);
}

void TUndoList::DropUndoHistory(TDoc&) {
  for (int32_t* point : {&FSavePoints.File, &FSavePoints.SafeCopy, &FSavePoints.Backup}) {
    if (*point == UndefValue) continue;
    *point = *point > FUndoIndex ? *point - (FUndoIndex + 1) : UndefValue;
  }
  // Undone operations survive and move down to index 0, so with FUndoIndex 2 a save point at 5
  // becomes 2. The explicit resets free the dropped ones newest first, before the erase shifts the
  // rest.
  for (int32_t k = FUndoIndex; k >= 0; --k) FOperations[size_t(k)].reset();
  FOperations.erase(FOperations.begin(), FOperations.begin() + (FUndoIndex + 1));
  FUndoIndex = -1;
  RequestRefresh();
}

void TUndoList::DropRedoHistory(TDoc&) {
  InvalidateSavePointsAbove(FUndoIndex);
  FreeRedoTail();
  RequestRefresh();
}

TPostActions& TDoc::CurrentPostActions() {
  // Post actions go to the nested set only while a level is open that has no operation of its own.
  if (!FUndoList.HasOpenLevel() || FUndoList.CurrentOperation()) return FPostActions;
  return FNestedPostActions;
}

void TDoc::AddSubOperation(std::unique_ptr<TSubOperation> sub) {
  // Without a current operation the sub-operation is not recorded and is destroyed on return,
  // along with whatever it owns.
  if (TOperation* operation = FUndoList.CurrentOperation()) operation->AddSubOperation(std::move(sub));
}

void TDoc::CommitOperation(std::unique_ptr<TOperation> operation) { FUndoList.Commit(*this, std::move(operation)); }

}  // namespace tessarin
