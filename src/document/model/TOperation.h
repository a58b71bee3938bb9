// TOperation.h — one undoable step as the user sees it: the sub-operations its body executed,
// with the selection and caret before and after it and the kind that names it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/model/DocPos.h"
#include "document/model/TCompoundFragment.h"

namespace tessarin {

class TDoc;
class TField;
class TSubOperation;

// The texts of the fields of the header or footer being edited, each with its field, so that
// undo and redo show the results those fields had (page numbers, dates) and not new ones.
using TFieldTexts = std::vector<std::pair<std::u16string, TField*>>;

class TOperation {
public:
  // Takes copies of the document's selection and caret, and of the field texts of the header
  // or footer being edited.
  TOperation(TDoc& doc, uint8_t kind);
  TOperation(const TOperation&) = delete;
  TOperation& operator=(const TOperation&) = delete;
  // Frees the sub-operations, newest first; a linked operation forgets this one.
  ~TOperation();

  TDoc& Doc() const { return FDoc; }
  // Unique in the whole program; the first operation gets 1.
  int32_t Serial() const { return FSerial; }

  const std::vector<std::unique_ptr<TSubOperation>>& SubOperations() const { return FSubOperations; }
  void AddSubOperation(std::unique_ptr<TSubOperation> sub);
  bool IsEmpty() const { return FSubOperations.empty(); }
  // Takes back what the open operation recorded so far, newest first, and forgets it, for a
  // body that gives up after several steps.
  void UndoSubOperations();
  // Undo and redo show a progress for large operations.
  bool IsLarge() const { return FSubOperations.size() >= 50; }
  // Kinds that leave the text alone: a document whose only change is one of them needs no save.
  bool IsMarkerOnly() const;

  // Records the state after the body ran: the header or footer being edited and its field texts.
  void Finish();
  // Fills the list from the header or footer area being edited.
  void SaveFieldTexts(TFieldTexts& texts);
  // Gives the fields of the area their saved texts again, as unrecorded changes.
  void RestoreFieldTexts(const TFieldTexts* texts, TField* headerFooter);

  // Links an operation of another document that undo and redo take with this one.
  friend void LinkOperations(TOperation& a, TOperation& b);
  TOperation* LinkedOperation() const { return FLinked; }

  // The grouping bytes, set by the callers on the operation just committed.
  bool WordStep = false;
  bool SpaceStep = false;
  uint8_t DeletionStep = 0;
  bool GroupedWithPrevious = false;
  uint8_t Kind;
  TFragmentPtr SelectionBefore;
  TFragmentPtr SelectionAfter;
  TDocPos CaretBefore;
  TDocPos CaretAfter;
  // The update after the change was allowed to scroll the caret into view.
  bool ViewFollowsCaret = true;
  std::unique_ptr<TFieldTexts> FieldTextsBefore;
  std::unique_ptr<TFieldTexts> FieldTextsAfter;
  TField* HeaderFooterBefore = nullptr;
  TField* HeaderFooterAfter = nullptr;
  // What the main window activates after the linked pair was undone or redone from this side.
  TDoc* ActivateOnUndo = nullptr;
  TDoc* ActivateOnRedo = nullptr;

private:
  TDoc& FDoc;
  int32_t FSerial;
  std::vector<std::unique_ptr<TSubOperation>> FSubOperations;
  TOperation* FLinked = nullptr;
};

// Swaps the sub-operations back, newest first, and leaves the selection and caret before the
// operation in the current post actions; the linked operation follows when it is the newest
// done operation of its document.
void UndoOperation(TOperation& operation);
// Executes the sub-operations again, oldest first; the mirror image of UndoOperation.
void RedoOperation(TOperation& operation);

// The serial number the last operation took; 0 before the first.
int32_t OperationSerialCounter();

}  // namespace tessarin
