// TUndoList.h — the operations of one document, oldest first, with the index of the newest one
// in effect, the three save points, and the stack of operations being recorded.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/UndefValue.h"

namespace tessarin {

class TDoc;
class TOperation;

// Where the document's states stand in the list: the UndoIndex at the last write of its file,
// of its safe copy and of its automatic backup. UndefValue when that state cannot be reached
// through the list any more.
struct TSavePoints {
  int32_t File = -1;
  int32_t SafeCopy = UndefValue;
  int32_t Backup = UndefValue;
};

// Invariants: -1 <= UndoIndex < Count; operations after UndoIndex form the redo tail; a save
// point is UndefValue or lies between -1 and Count - 1.
class TUndoList {
public:
  TUndoList();
  TUndoList(const TUndoList&) = delete;
  TUndoList& operator=(const TUndoList&) = delete;
  ~TUndoList();

  int32_t Count() const { return int32_t(FOperations.size()); }
  TOperation& Operation(int32_t index) const { return *FOperations.at(size_t(index)); }
  int32_t UndoIndex() const { return FUndoIndex; }
  TSavePoints& SavePoints() { return FSavePoints; }
  bool CanUndo() const { return FUndoIndex >= 0; }
  bool CanRedo() const { return FUndoIndex < Count() - 1; }
  // Serial of the newest operation of the list, also in the redo tail; 0 for none.
  int32_t LastSerial() const;
  // Serial of the operation that redo would repeat; 0 for none.
  int32_t RedoSerial() const;

  // The operations being recorded, innermost last; nullptr marks a level whose changes are
  // not recorded.
  void BeginOperation(TOperation* operation) { FStack.push_back(operation); }
  void EndOperation();
  TOperation* CurrentOperation() const { return FStack.empty() ? nullptr : FStack.back(); }
  bool HasOpenLevel() const { return !FStack.empty(); }

  // Appends a non-empty operation after cutting the redo tail; an empty one is dropped.
  void Commit(TDoc& doc, std::unique_ptr<TOperation> operation);
  // One step back or forward: a word with the space next to it when grouped undo is on, and
  // always the chains of GroupedWithPrevious.
  void Undo(TDoc& doc, bool withUpdate);
  void Redo(TDoc& doc);
  void UndoAll(TDoc& doc);
  void RedoAll(TDoc& doc);
  // Drops what could be undone and keeps the redo tail, rebasing the save points on it.
  void DropUndoHistory(TDoc& doc);
  void DropRedoHistory(TDoc& doc);
  // Frees every operation, newest first, while the document is still whole.
  void Clear();

private:
  void InvalidateSavePointsAbove(int32_t index);
  void FreeRedoTail();
  void AfterSteps(TDoc& doc, int32_t stepped, const TOperation* single, const TOperation* last, bool withUpdate);

  std::vector<std::unique_ptr<TOperation>> FOperations;
  int32_t FUndoIndex = -1;
  TSavePoints FSavePoints;
  std::vector<TOperation*> FStack;
};

}  // namespace tessarin
