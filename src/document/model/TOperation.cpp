/*
 * Records one undoable edit as a list of sub-operations plus the selection, caret and header or
 * footer field texts on either side of it, and replays it in both directions. The constructor
 * takes the state before the edit, so it must run first, and Finish takes the field texts
 * afterwards. Undo and redo first put field texts back, then run the sub-operations, then hand
 * selection and caret to the document's post actions. An operation linked to one in another
 * document carries that one along when it is next in line there.
 */
#include "document/model/TOperation.h"

#include "document/model/IEditingServices.h"
#include "document/model/TDoc.h"
#include "document/model/TOperationType.h"
#include "document/model/TSubOperation.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

// Shared by the operations of all documents and raised before use, so the first serial is 1.
int32_t SerialCounter = 0;

IEditingServices& OperationServices(const char* need) {
  if (IEditingServices* services = EditingServices()) return *services;
  throw TNotAvailable(need);
}

// Runs a step of work with a progress display when the operation is large and none shows yet.
class TOperationProgress {
public:
  TOperationProgress(const TOperation& operation, const char* format) {
    IEditingServices* services = EditingServices();
    if (!services || !operation.IsLarge()) return;
    const std::string name(OperationKindName(operation.Kind));
    std::string text(format);
    // Replaces the placeholder by hand: in "Undoing %s ..." it is found at 8 and its two
    // characters give way to the name. A format without it is shown unchanged.
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name);
    // FServices is set only when the display was really opened, so Step and the destructor leave
    // alone a display that someone else owns.
    if (services->BeginProgress(int32_t(operation.SubOperations().size()), text)) FServices = services;
  }
  TOperationProgress(const TOperationProgress&) = delete;
  TOperationProgress& operator=(const TOperationProgress&) = delete;
  ~TOperationProgress() {
    if (!FServices) return;
    // An exception leaving a destructor would end the program, above all while another one is
    // already unwinding.
    try {
      FServices->EndProgress();
    } catch (...) {
    }
  }
  void Step() {
    if (FServices) FServices->StepProgress();
  }

private:
  IEditingServices* FServices = nullptr;
};

// The caret is set aside while the field texts are put back.
class TCaretKeeper {
public:
  explicit TCaretKeeper(TDoc& doc) : FDoc(doc), FCaret(doc.Caret()) {}
  TCaretKeeper(const TCaretKeeper&) = delete;
  TCaretKeeper& operator=(const TCaretKeeper&) = delete;
  ~TCaretKeeper() { FDoc.Caret() = FCaret; }

private:
  TDoc& FDoc;
  TDocPos FCaret;
};

}  // namespace

int32_t OperationSerialCounter() { return SerialCounter; }

TOperation::TOperation(TDoc& doc, uint8_t kind)
    : Kind(kind),
      SelectionBefore(NewCompoundFragment()),
      SelectionAfter(NewCompoundFragment()),
      FDoc(doc),
      FSerial(++SerialCounter) {
  SelectionBefore->Assign(doc.Selection());
  CaretBefore = doc.Caret();
  if (TField* area = doc.EditedHeaderFooter()) {
    HeaderFooterBefore = area;
    FieldTextsBefore = std::make_unique<TFieldTexts>();
    SaveFieldTexts(*FieldTextsBefore);
  }
}

TOperation::~TOperation() {
  // Clears the partner's pointer, so that it does not refer to a destroyed operation.
  if (FLinked) FLinked->FLinked = nullptr;
  while (!FSubOperations.empty()) FSubOperations.pop_back();
}

void LinkOperations(TOperation& a, TOperation& b) {
  a.FLinked = &b;
  b.FLinked = &a;
}

void TOperation::AddSubOperation(std::unique_ptr<TSubOperation> sub) { FSubOperations.push_back(std::move(sub)); }

// Reverts the recorded steps and then drops them, so the operation is empty afterwards and cannot
// be redone. The newest goes first, because later steps were made on the result of earlier ones.
void TOperation::UndoSubOperations() {
  TPushedState undoing(FDoc.State(), EditState::UndoRunning);
  for (auto it = FSubOperations.rbegin(); it != FSubOperations.rend(); ++it) (*it)->Swap();
  while (!FSubOperations.empty()) FSubOperations.pop_back();
}

bool TOperation::IsMarkerOnly() const { return Kind == okLockSelection || Kind == okFastNavigation; }

void TOperation::Finish() {
  TField* area = FDoc.EditedHeaderFooter();
  // Nothing is recorded outside a header or footer. FieldTextsAfter then stays null, which
  // RestoreFieldTexts takes as nothing to do.
  if (!area) return;
  HeaderFooterAfter = area;
  FieldTextsAfter = std::make_unique<TFieldTexts>();
  SaveFieldTexts(*FieldTextsAfter);
}

void TOperation::SaveFieldTexts(TFieldTexts& texts) {
  TField* area = FDoc.EditedHeaderFooter();
  if (!area) return;
  TDocRange range;
  if (!FDoc.FieldIndex().GetFieldRange(*area, range)) return;
  IEditingServices& services = OperationServices("field updates");
  for (int32_t p = range.Start.Par; p <= range.Finish.Par && p < FDoc.ParCount(); ++p) {
    TPar& par = FDoc.Par(p);
    // Done before the data pointer and count are read, since normalizing may change the content
    // they describe.
    NormalizeParContent(par);
    const uint8_t* d = par.Content().Data();
    const int32_t n = par.Content().Count();
    for (int32_t i = 0; i + TagSize <= n;) {
      // A zero byte starts a tag of TagSize bytes. Tags are skipped whole, so that a zero inside
      // one is not mistaken for the start of another, and the loop bound keeps a tag from being
      // read past the end.
      if (d[i] != 0) {
        ++i;
        continue;
      }
      if (TagKind(d + i) == TagKinds::FieldStart) {
        TField* field = TagObject<TField>(TagValue(d + i));
        TDocRange fieldRange;
        if (field && field->Class == FieldClass::Field && services.InDefaultUpdateSet(field->Type) &&
            FDoc.FieldIndex().GetFieldRange(*field, fieldRange))
          texts.emplace_back(services.GetRangeTextW(FDoc, fieldRange), field);
      }
      i += TagSize;
    }
  }
}

void TOperation::RestoreFieldTexts(const TFieldTexts* texts, TField* headerFooter) {
  if (!texts) return;
  // Walks backwards, so if a field was recorded twice, its first recorded text is the one that
  // remains.
  for (auto it = texts->rbegin(); it != texts->rend(); ++it) it->second->SavedResult = it->first;
  if (!headerFooter) return;
  TDocRange range;
  if (!FDoc.FieldIndex().GetFieldRange(*headerFooter, range)) return;
  IEditingServices& services = OperationServices("field updates");
  TPushedState saved(FDoc.State(), EditState::UseSavedResults);
  // Each way out of the update must close this operation, so the handler ends it before passing
  // the exception on.
  FDoc.BeginOperation(nullptr);
  try {
    services.UpdateFields(FDoc, range);
  } catch (...) {
    FDoc.EndOperation();
    throw;
  }
  FDoc.EndOperation();
}

// Starts from the state the edit left, so it uses the texts saved by Finish, and swaps the
// sub-operations from last to first.
void UndoOperation(TOperation& operation) {
  TDoc& doc = operation.Doc();
  {
    TCaretKeeper caret(doc);
    operation.RestoreFieldTexts(operation.FieldTextsAfter.get(), operation.HeaderFooterAfter);
  }
  {
    TOperationProgress progress(operation, "Undoing %s ...");
    const auto& subs = operation.SubOperations();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
      // Reset before each swap, so that a scroll value set by one sub-operation does not carry
      // over to the next; one set by the last swap survives the loop.
      doc.CurrentPostActions().ScrollX = UndefValue;
      (*it)->Swap();
      progress.Step();
    }
  }
  TPostActions& actions = doc.CurrentPostActions();
  actions.Selection->Assign(*operation.SelectionBefore);
  actions.Caret = operation.CaretBefore;

  TOperation* linked = operation.LinkedOperation();
  // The flag ends the mutual call: the other document's undo reaches its own linked operation,
  // which is this one, finds the flag set and returns.
  if (!linked || doc.HasState(EditState::LinkedUndoRunning)) return;
  TDoc& other = linked->Doc();
  // The partner is undone only if it is the very operation the other document would undo next.
  // Later edits there leave it in place.
  if (other.UndoIndex() < 0 || &other.UndoList().Operation(other.UndoIndex()) != linked) return;
  other.SetState(EditState::LinkedUndoRunning, true);
  try {
    other.Undo(true);
  } catch (...) {
    other.SetState(EditState::LinkedUndoRunning, false);
    throw;
  }
  other.SetState(EditState::LinkedUndoRunning, false);
  if (IEditingServices* services = EditingServices()) services->ActivateAtIdle(operation.ActivateOnUndo);
}

// Starts from the state before the edit, so it uses the texts saved by the constructor and
// executes the sub-operations in their recorded order.
void RedoOperation(TOperation& operation) {
  TDoc& doc = operation.Doc();
  {
    TCaretKeeper caret(doc);
    operation.RestoreFieldTexts(operation.FieldTextsBefore.get(), operation.HeaderFooterBefore);
  }
  {
    TOperationProgress progress(operation, "Redoing %s ...");
    for (const auto& sub : operation.SubOperations()) {
      doc.CurrentPostActions().ScrollX = UndefValue;
      sub->Execute();
      progress.Step();
    }
  }
  TPostActions& actions = doc.CurrentPostActions();
  actions.Selection->Assign(*operation.SelectionAfter);
  actions.Caret = operation.CaretAfter;

  TOperation* linked = operation.LinkedOperation();
  if (!linked || doc.HasState(EditState::LinkedUndoRunning)) return;
  TDoc& other = linked->Doc();
  // The operation to redo sits just after the undo index. With four operations and an index of 2
  // it is number 3; with an index of 3 there is none, and the partner is left alone.
  const int32_t next = other.UndoIndex() + 1;
  if (next >= other.UndoList().Count() || &other.UndoList().Operation(next) != linked) return;
  other.SetState(EditState::LinkedUndoRunning, true);
  try {
    other.Redo();
  } catch (...) {
    other.SetState(EditState::LinkedUndoRunning, false);
    throw;
  }
  other.SetState(EditState::LinkedUndoRunning, false);
  if (IEditingServices* services = EditingServices()) services->ActivateAtIdle(operation.ActivateOnRedo);
}

}  // namespace tessarin
