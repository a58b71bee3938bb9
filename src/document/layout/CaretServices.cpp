/*
 * Answers the caret and scrolling calls that an update makes after a change. Caret calls go to the
 * document's own members, while painting and window calls pass through OnScreen to the next
 * services, so a document without a window gets a neutral answer and the next services are not
 * asked. RecalcCaret only brings the caret record up to date; RecreateCaretIfShown builds the
 * window's caret from that record.
 */
#include "document/layout/CaretServices.h"

#include "document/layout/Caret.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"

namespace tessarin {

ILayoutUpdate& TCaretServices::Next(const char* service) {
  if (!FNext) throw TNotAvailable(service);
  return *FNext;
}

// Looks at the window before asking Next, so a missing next service raises TNotAvailable only for
// a document that has a window.
ILayoutUpdate* TCaretServices::OnScreen(TDoc& doc, const char* service) {
  return doc.Window() ? &Next(service) : nullptr;
}

int32_t TCaretServices::LastVisiblePage(TDoc& doc) {
  ILayoutUpdate* next = OnScreen(doc, "visible pages");
  return next ? next->LastVisiblePage(doc) : -1;
}

void TCaretServices::RepaintAll(TDoc& doc) {
  if (ILayoutUpdate* next = OnScreen(doc, "painting")) next->RepaintAll(doc);
}

void TCaretServices::RepaintRange(TDoc& doc, const TDocRange& range) {
  if (ILayoutUpdate* next = OnScreen(doc, "painting")) next->RepaintRange(doc, range);
}

bool TCaretServices::SpotlightRangeChanged(TDoc& doc) {
  ILayoutUpdate* next = OnScreen(doc, "painting");
  return next && next->SpotlightRangeChanged(doc);
}

void TCaretServices::InvalidateSpotlight(TDoc& doc) {
  if (ILayoutUpdate* next = OnScreen(doc, "painting")) next->InvalidateSpotlight(doc);
}

void TCaretServices::ClearHitTestCaches(TDoc& doc) {
  if (ILayoutUpdate* next = OnScreen(doc, "document window")) next->ClearHitTestCaches(doc);
}

void TCaretServices::RefreshRulers(TDoc& doc) {
  if (ILayoutUpdate* next = OnScreen(doc, "document window")) next->RefreshRulers(doc);
}

uint32_t TCaretServices::MouseState(TDoc& doc) {
  ILayoutUpdate* next = OnScreen(doc, "document window");
  return next ? next->MouseState(doc) : 0;
}

bool TCaretServices::RulerDragging(TDoc& doc) {
  ILayoutUpdate* next = OnScreen(doc, "document window");
  return next && next->RulerDragging(doc);
}

void TCaretServices::LocatePosition(TDoc& doc, TDocPos& pos) { doc.LocatePosition(pos, false); }

bool TCaretServices::IsRangeVisible(TDoc& doc, const TDocRange& range) { return doc.IsRangeVisible(range); }

// A caret on show still has the old size, so it is destroyed first; nothing here creates the new
// one. The size must come before the position, which uses the new font measures and XOffset.
void TCaretServices::RecalcCaret(TDoc& doc) {
  ICaretWindow* window = CaretWindowOf(doc);
  if (window && window->HasFocus()) window->DestroyCaret();
  doc.CalcCaretSize();
  doc.CalcCaretPos();
}

void TCaretServices::ScrollToCaret(TDoc& doc, int32_t mode) { doc.ScrollToCaret(mode); }

void TCaretServices::ScrollToTarget(TDoc& doc, const TDocPos& pos, int32_t x, int32_t y) {
  ICaretWindow* window = CaretWindowOf(doc);
  if (!window || pos.Par < 0 || pos.Par >= doc.ParCount()) return;
  const TPar& par = doc.Par(pos.Par);
  if (!par.IsPlaced()) return;
  const int32_t index = par.FindLine(pos.Offset, 0, false);
  if (index < 0 || index >= par.LineCount()) return;
  const TBox* box = par.Lines()[size_t(index)]->Box;
  if (!box) return;
  const TPoint origin = box->GetScreenOrigin({0, 0});
  const TDocView& view = doc.View();
  // x and y are twips counted from the box's top left corner.
  const int32_t right = origin.X + view.TwipsToPixelsX(x);
  const int32_t bottom = origin.Y + view.TwipsToPixelsY(y);
  TPoint target;
  // The 50 by 50 pixel square ends at the target point. CalcScrollToRect fills in the scroll
  // origin, and the window moves only if that differs from the present one.
  doc.CalcScrollToRect({right - 50, bottom - 50, right, bottom}, ScrollMode::Plain, target.X, target.Y, false);
  if (target != view.ScrollOrigin()) window->ScrollTo(target);
}

void TCaretServices::SetCaretPos(TDoc& doc, const TDocPos& pos, int32_t flags) { doc.SetCaretPos(pos, flags); }

void TCaretServices::SetCaretAt(TDoc& doc, const TDocPos& pos) { doc.SetCaretAt(pos.Par, pos.Offset, 0, pos.Line); }

void TCaretServices::ClearCaretTransient(TDoc& doc) { doc.SetState(CaretState::SelectionMark, false); }

// Builds the caret from the size and position last calculated, so RecalcCaret belongs before it
// when either has changed. Without the focus nothing happens.
void TCaretServices::RecreateCaretIfShown(TDoc& doc) {
  ICaretWindow* window = CaretWindowOf(doc);
  if (!window || !window->HasFocus()) return;
  window->DestroyCaret();
  doc.CreateCaret();
  doc.PlaceCaret();
  window->ShowCaret();
}

}  // namespace tessarin
