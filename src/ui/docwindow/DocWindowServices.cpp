/*
 * Answers the engine's questions about a document's window by looking up its TDocForm and passing
 * the call on; a document without one gets an empty answer, or the call does nothing. The factory,
 * the hosts and the view services are function-local statics, so their addresses stay the same and
 * can be compared when they are taken out again. Installing puts the box paint host in front of
 * the one already there and uninstalling puts that one back, so the engine's own box host has to
 * be set first. LayOutForPicture stands apart and lays a document out for a picture.
 */
#include "ui/docwindow/DocWindowServices.h"

#include "document/layout/DocViewWindow.h"
#include "document/layout/Pagination.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"
#include "document/model/TDocView.h"
#include "ui/docwindow/DocMouse.h"
#include "ui/docwindow/TDocForm.h"
#include "document/layout/WindowPaint.h"

namespace tessarin {

// The result is nullptr both for a document without a window and for a window of another class, so
// callers test it before use.
TDocForm* DocFormOf(const TDoc& doc) { return dynamic_cast<TDocForm*>(doc.Window()); }

std::unique_ptr<IDocWindow> TDocWindowFactory::CreateDocWindow(TDoc& doc) {
  auto form = std::make_unique<TDocForm>(doc);
  // Place only borrows the form; ownership goes to the caller with the return.
  if (Place) Place(*form);
  return form;
}

bool TDocWindowPaintHost::HasWindow(TDoc& doc) { return DocFormOf(doc) != nullptr; }

TRect TDocWindowPaintHost::TextArea(TDoc& doc) {
  TDocForm* form = DocFormOf(doc);
  return form ? form->GetTextAreaRect() : TRect{};
}

bool TDocWindowPaintHost::HasFocus(TDoc& doc) {
  TDocForm* form = DocFormOf(doc);
  return form && form->hasFocus();
}

// The window draws its caret over every copy of the painted pixels, so a paint never has to
// take it off the screen first.
void TDocWindowPaintHost::HideCaret(TDoc&) {}

// Likewise the drag feedback: the drop caret is drawn over the painted pixels and the frames are
// widgets of their own.
void TDocWindowPaintHost::CancelFeedback(TDoc&) {}

void TDocWindowPaintHost::MarkCaretToShow(TDoc& doc) {
  if (TDocForm* form = DocFormOf(doc)) form->MarkCaretToShow();
}

void TDocWindowPaintHost::ShowCaret(TDoc& doc) {
  if (TDocForm* form = DocFormOf(doc)) form->ShowCaretIfMarked();
}

void TDocWindowPaintHost::CopyToWindow(TDoc& doc, const TBitmap32& bitmap, const TRect& rect) {
  if (TDocForm* form = DocFormOf(doc)) form->CopyToWindow(bitmap, rect);
}

void TDocWindowPaintHost::UpdateRulers(TDoc& doc) {
  if (TDocForm* form = DocFormOf(doc)) form->UpdateRulers();
}

bool TDocWindowPaintHost::IsOpenDocument(TDoc& doc) {
  IDocManagement* management = DocServices().Management;
  return management && DocFormOf(doc) && management->IsDocOpen(doc.FileName());
}

TDoc* TDocWindowPaintHost::ActiveDocument() {
  IDocManagement* management = DocServices().Management;
  return management ? management->ActiveDoc() : nullptr;
}

void TDocWindowPaintHost::MarkMainWindowRefresh() {
  if (IDocManagement* management = DocServices().Management) management->RequestRefresh();
}

void TDocWindowPaintHost::RefreshMainWindow() { MarkMainWindowRefresh(); }

bool TDocWindowPaintHost::SpotlightSettingsOpen() { return NoSpotlightEffects(); }

ILayoutUpdate& DocWindowViewServices() {
  static TDocViewServices services;
  return services;
}

TDocWindowFactory& DocWindowFactory() {
  static TDocWindowFactory factory;
  return factory;
}

TDocWindowPaintHost& DocWindowPaintHost() {
  static TDocWindowPaintHost host;
  return host;
}

void LayOutForPicture(TDoc& doc, uint8_t zoomMode) {
  TDocView& view = doc.View();
  view.SetZoomState({100, zoomMode});
  {
    // The flag covers only the zoom change: the inner scope ends before the pages are reset, and
    // the state is put back there.
    TPushedState noWindowWork(doc.State(), DocState::NoWindowWork);
    view.SetZoom(doc.ViewHost(), 100);
  }
  doc.ResetPages();
  Paginate(doc, 0, 0);
  doc.ArrangePages();
  doc.SetState(DocState::PaginationComplete, true);
}

TTableBox* TDocWindowBoxPaintHost::TableUnderMouse(TDoc& doc) {
  TDocForm* form = DocFormOf(doc);
  return form ? form->Mouse().TableUnderMouse() : nullptr;
}

TInsertMarker TDocWindowBoxPaintHost::InsertMarker(TDoc& doc) {
  TDocForm* form = DocFormOf(doc);
  return form ? form->Mouse().InsertMarker() : TInsertMarker{};
}

namespace {
TDocWindowBoxPaintHost& DocWindowBoxPaintHost() {
  static TDocWindowBoxPaintHost host;
  return host;
}
}  // namespace

// The engine's services are installed first; the window answers in front of its box painting.
void InstallDocWindowServices() {
  DocServices().Windows = &DocWindowFactory();
  SetWindowPaintHost(&DocWindowPaintHost());
  TDocWindowBoxPaintHost& box = DocWindowBoxPaintHost();
  // An empty FBase means not installed yet. Without this test a second install would take the box
  // host as its own base, and TextAreaOrigin would call itself without end.
  if (!box.FBase) {
    box.FBase = &BoxPaintHost();
    SetBoxPaintHost(&box);
  }
}

void UninstallDocWindowServices() {
  // A factory that someone else has installed since is left in place.
  if (DocServices().Windows == &DocWindowFactory()) DocServices().Windows = nullptr;
  SetWindowPaintHost(nullptr);
  TDocWindowBoxPaintHost& box = DocWindowBoxPaintHost();
  if (box.FBase) {
    SetBoxPaintHost(box.FBase);
    // Cleared only after the old host is back, because the forwarding methods follow FBase
    // unchecked. The empty pointer also makes a second uninstall harmless and lets a later install
    // pick up its base afresh.
    box.FBase = nullptr;
  }
}

}  // namespace tessarin
