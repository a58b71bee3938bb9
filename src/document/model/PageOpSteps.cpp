/*
 * Records document changes as sub-operations of the operation that is currently open, and commits
 * such an operation. A caller opens an operation, makes its edits through the steps here, stores
 * caret and selection in the post actions, ends the recording and then commits.
 * RunRecordedOperation wraps that whole order around an edit function. The formatting and
 * inserting steps execute their change first and then add it to the open operation, so they must
 * run between its beginning and end.
 */
#include "document/model/PageOpSteps.h"

#include <algorithm>
#include <utility>

#include "document/editing/TFieldIndex.h"
#include "document/model/TDoc.h"
#include "document/model/TOperation.h"
#include "document/model/TPostActions.h"
#include "document/model/TParFormatSubOperations.h"
#include "document/model/TSubOperation.h"
#include "document/model/TTextSubOperations.h"

namespace tessarin {

bool CommitRecordedOperation(TDoc& doc, std::unique_ptr<TOperation> operation, bool allowScroll) {
  if (operation->IsEmpty() || doc.IsHidden()) return false;
  operation->Finish();
  {
    // Scrolling stays suppressed if the document already suppressed it, even when the caller
    // allows it.
    TPushedState view(doc.State(), EditState::NoCaretScroll, !allowScroll || doc.HasState(EditState::NoCaretScroll));
    doc.ApplyPostActions();
  }
  doc.CommitOperation(std::move(operation));
  doc.SetState(EditState::LastOperationCommitted, true);
  doc.SetState(EditState::UnchangedSinceLoad, false);
  return true;
}

bool RunRecordedOperation(TDoc& doc, uint8_t kind, const std::function<void()>& edit, bool allowScroll) {
  TSensitiveOperation sensitive(doc);
  auto operation = std::make_unique<TOperation>(doc, kind);
  doc.BeginOperation(operation.get());
  try {
    edit();
  } catch (...) {
    // The open operation is dropped uncommitted when the edit throws, so the document must stop
    // recording into it before it is destroyed.
    doc.EndOperation();
    throw;
  }
  TPostActions& actions = doc.CurrentPostActions();
  actions.Selection->Assign(doc.Selection());
  actions.Caret = doc.Caret();
  doc.EndOperation();
  return CommitRecordedOperation(doc, std::move(operation), allowScroll);
}

void FormatParagraphValues(TDoc& doc, int32_t first, int32_t last, const TParFormat& values) {
  auto op = std::make_unique<TFormatParsOperation>(doc);
  // The bounds are cut to existing paragraphs: -1 to 99 in a document of ten becomes 0 to 9.
  for (int32_t p = std::max(first, 0); p <= std::min(last, doc.ParCount() - 1); ++p) op->AddPar(p, values);
  if (op->IsEmpty()) return;
  op->Execute();
  doc.AddSubOperation(std::move(op));
}

void InsertContentWithObject(TDoc& doc, const TMemory& content, const TDocPos& pos, int32_t parBreaks,
                             std::unique_ptr<TTagObject> object) {
  // Behind the last paragraph no field can be cut, so only an insertion inside the list needs
  // the marks of the fields around it repaired.
  const bool repair = pos.Par < doc.ParCount();
  if (repair) doc.FieldIndex().BeginFieldRepair(pos, pos, FieldRepairMode::InsertionPoint);
  auto op = std::make_unique<TInsDelOperation>(doc, 0);
  op->Content.AppendMemory(content);
  op->StartPar = pos.Par;
  op->StartOffset = pos.Offset;
  op->ParBreaks = parBreaks;
  op->Story = uint8_t(doc.StoryOfPar(pos.Par));
  op->Adopt(std::move(object));
  op->Execute();
  // The end position has to be read before the step is moved into the operation.
  TDocPos end;
  op->GetEndPos(end.Par, end.Offset);
  doc.AddSubOperation(std::move(op));
  if (repair) doc.FieldIndex().EndFieldRepair(end, end);
  TDocPos& caret = doc.Caret();
  // If the content ends behind the last paragraph, the caret goes to the start of the last one.
  MakeDocPos(std::min(end.Par, doc.ParCount() - 1), end.Par < doc.ParCount() ? end.Offset : 0, caret);
  caret.Line = 0;
  TPostActions& actions = doc.CurrentPostActions();
  actions.Selection->Clear();
  actions.Caret = caret;
}

}  // namespace tessarin
