// Returning to where the user last edited: a place the document dispatcher remembers across
// documents, else the caret of the newest operation of the undo list.
#include <algorithm>

#include "document/editing/EditPrimitives.h"
#include "document/model/IEditingServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TOperation.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

// A remembered place wins over the undo list and is used up by one successful jump. It may lie in
// another document, which is activated before caret, selection and view are restored. Without such
// a place the caret moves within the given document only, and only inside its current story. Both
// ways need a layout and throw before changing anything if none is installed.
IEditPlaces* InstalledPlaces = nullptr;

constexpr uint8_t NoCaretScroll = 38;
constexpr uint8_t NoViewChange = 13;
constexpr int32_t ScrollCaretIntoView = 1;

ILayoutUpdate& RequireLayout() {
  ILayoutUpdate* layout = LayoutUpdate();
  if (!layout) throw TNotAvailable("layout");
  return *layout;
}

void GoToRememberedPlace(const TEditPlace& place) {
  TDoc& doc = *place.Doc;
  ILayoutUpdate& layout = RequireLayout();
  InstalledPlaces->ActivateDoc(doc);
  {
    TPushedState noScroll(doc.State(), NoCaretScroll);
    doc.Caret() = place.Caret;
    layout.SetCaretAt(doc, place.Caret);
  }
  // Restored after the caret is set; fields and current format are refreshed only once both are in
  // place.
  TCompoundFragment& selection = doc.Selection();
  selection.Clear();
  selection.GetRange(0) = place.Selection;
  doc.FieldIndex().InvalidateSelectionFields();
  UpdateCurrentFormat(doc);
  {
    TPushedState keepView(doc.State(), NoViewChange);
    layout.ScrollToCaret(doc, ScrollCaretIntoView);
  }
  if (IEditingServices* services = EditingServices()) services->RefreshUI();
  layout.RepaintAll(doc);
}

}  // namespace

IEditPlaces* EditPlaces() { return InstalledPlaces; }
void SetEditPlaces(IEditPlaces* places) { InstalledPlaces = places; }

void GoToLastEditPosition(TDoc& doc) {
  TEditPlace place;
  if (InstalledPlaces && InstalledPlaces->RememberedPlace(place) && place.Doc) {
    GoToRememberedPlace(place);
    // Forgotten after the jump, so an exception on the way leaves the place available for another
    // try.
    InstalledPlaces->ForgetPlace();
    return;
  }
  ILayoutUpdate& layout = RequireLayout();
  const TUndoList& undo = doc.UndoList();
  if (undo.Count() == 0) {
    layout.SetCaretPos(doc, doc.Caret(), 5);
    return;
  }
  const TDocPos target =
      undo.UndoIndex() < 0 ? undo.Operation(0).CaretBefore : undo.Operation(undo.UndoIndex()).CaretAfter;
  const TDocRange story = GetCurrentStoryRange(doc);
  if (target.Par < story.Start.Par || target.Par > story.Finish.Par || target.Par >= doc.ParCount()) return;
  TDocPos pos = target;
  // The paragraph may have become shorter since: offset 12 in a paragraph of length 8 becomes 8.
  pos.Offset = std::clamp(pos.Offset, 0, doc.Par(pos.Par).Length());
  doc.Caret() = pos;
  layout.SetCaretAt(doc, pos);
}

}  // namespace tessarin
