/*
 * Turns mouse drags on pictures and tables into undoable document changes. A Begin method builds a
 * TState from the hit test, DragTo updates the frame or border in it and moves a dotted overlay,
 * and EndDrag hides the overlay, applies the result if asked and drops the state. One state serves
 * all windows, so a call from a form other than the one that began the drag changes no document.
 * The edge and height arithmetic sits in plain functions on twips that know nothing of windows.
 * Positions on screen are pixels, so the Begin and Apply methods convert between the two.
 */
#include "ui/docwindow/DocMouseDrags.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

#include "document/editing/ObjectFormatting.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/TableLayout.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TPar.h"
#include "document/model/TOperationType.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"
#include "foundation/Units.h"
#include "ui/docwindow/TDocForm.h"

namespace tessarin {

namespace {

// In twips. Rows of one table may store slightly different edges for the same visible border, so
// edges up to this far apart count as one.
constexpr int32_t EdgeTolerance = 4;
constexpr int32_t MinScale = 5;
constexpr int32_t MaxScale = 1000;
// Stands for "no limit" in ranges. A quarter of INT_MAX leaves headroom, so adding an ordinary
// coordinate to it does not overflow.
constexpr int32_t Far = INT_MAX / 4;

bool Near(int32_t a, int32_t b) { return std::abs(a - b) <= EdgeTolerance; }

// The cell index left of the border and right of it; -1 where there is none.
void CellsBeside(const TRowEdges& row, int32_t x, int32_t& left, int32_t& right) {
  // The left edge is tested first and the first match wins. With Left 0 and Rights 1000 and 2000,
  // x = 1002 gives cells 0 and 1, x = 2000 gives 1 and -1, x = 0 gives -1 and 0, and x = 500 gives
  // -1 for both.
  left = right = -1;
  const auto count = int32_t(row.Rights.size());
  if (Near(row.Left, x)) {
    right = count > 0 ? 0 : -1;
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (!Near(row.Rights[size_t(i)], x)) continue;
    left = i;
    right = i + 1 < count ? i + 1 : -1;
    return;
  }
}

// Neighbouring cells share an edge, so a cell's left edge is the right edge of the one before it.
// The index must be a valid cell; the callers pass indices from CellsBeside or loop within Rights.
int32_t CellLeft(const TRowEdges& row, int32_t cell) { return cell == 0 ? row.Left : row.Rights[size_t(cell - 1)]; }
int32_t CellWidth(const TRowEdges& row, int32_t cell) { return row.Rights[size_t(cell)] - CellLeft(row, cell); }

// nearbyint follows the current rounding mode, which by default takes halves to the even
// neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int32_t RoundHalfEven(double value) { return int32_t(std::nearbyint(value)); }

// Copies just the valid cells, so an index into Rights is also an index into format.Cells.
// StoreRowEdges is the way back and relies on the same order.
TRowEdges RowEdgesOf(const TRowFormat& format) {
  TRowEdges edges;
  edges.Left = format.LeftEdge;
  for (int32_t i = 0; i < format.ValidCellCount(); ++i) edges.Rights.push_back(format.Cells[size_t(i)].RightEdge);
  return edges;
}

// Whether the cell left or right of the border continues a vertical merge from the row above.
bool ContinuesMergeAt(const TRowFormat& format, int32_t borderX) {
  int32_t left = -1, right = -1;
  CellsBeside(RowEdgesOf(format), borderX, left, right);
  for (const int32_t c : {left, right}) {
    if (c < 0) continue;
    const TCellRecord& cell = format.Cells[size_t(c)];
    // A cell in a vertical merge that is not its first cell hangs on the row above.
    if (cell.VMerged && !cell.VMergeFirst) return true;
  }
  return false;
}

// The rows a border drag changes, out of the table's rows in order: those with an edge at the
// border (only those the cell selection touches, when there is one), and the rows joined to
// them through vertically merged cells beside the border, which would come apart otherwise.
std::vector<bool> BorderDragRows(TDoc& doc, const std::vector<TTableRow*>& all, int32_t borderX) {
  // Stays empty without a cell selection, in which case each row with an edge at the border
  // qualifies.
  std::set<const TTableRow*> touched;
  const TCompoundFragment& selection = doc.Selection();
  const bool cells = HasSelection(doc) && IsCellSelection(doc, selection);
  if (cells) {
    for (int32_t r = 0; r < selection.Count(); ++r) {
      const TDocRange& range = selection.GetRange(r);
      // A selection made backwards has its Finish before its Start, hence the min and max.
      for (int32_t p = std::min(range.Start.Par, range.Finish.Par); p <= std::max(range.Start.Par, range.Finish.Par); ++p)
        if (IsTablePar(doc, p)) touched.insert(GetTableRow(doc, p));
    }
  }
  const size_t count = all.size();
  std::vector<bool> taking(count, false);
  for (size_t i = 0; i < count; ++i)
    taking[i] = (!cells || touched.count(all[i])) && RowHasEdgeAt(RowEdgesOf(all[i]->Format), borderX);
  // Repeats until a pass adds no row, because a joined row can pull in its own neighbour. With
  // three merged rows of which the last alone is selected, the first pass adds the middle row and
  // the second adds the top one.
  for (bool grown = true; grown;) {
    grown = false;
    for (size_t i = 0; i < count; ++i) {
      if (!taking[i]) continue;
      const auto join = [&](size_t j) {
        if (taking[j] || !RowHasEdgeAt(RowEdgesOf(all[j]->Format), borderX)) return;
        taking[j] = grown = true;
      };
      // The merge flag sits on the lower row of a pair, so the link upward is read from this row
      // and the link downward from the next row.
      if (i > 0 && ContinuesMergeAt(all[i]->Format, borderX)) join(i - 1);
      if (i + 1 < count && ContinuesMergeAt(all[i + 1]->Format, borderX)) join(i + 1);
    }
  }
  return taking;
}

// Overwrites the edges alone; whatever else the row and its cells hold is kept. The two loop
// bounds guard against a cell count that differs from the number of edges.
void StoreRowEdges(TRowFormat& format, const TRowEdges& edges) {
  format.LeftEdge = edges.Left;
  for (size_t i = 0; i < edges.Rights.size() && int32_t(i) < format.ValidCellCount(); ++i)
    format.Cells[i].RightEdge = edges.Rights[i];
}

// The dotted frame of a picture being resized, or the dotted line of a table border.
class TDragOverlay final : public QWidget {
public:
  explicit TDragOverlay(QWidget* parent) : QWidget(parent) {
    // The overlay covers the whole form during a drag, so without this it would take the mouse
    // events the form needs to go on with the drag.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
  }
  // In the form's window pixels, since the overlay starts at the form's origin.
  TRect Shape;
  // Selects how Shape is read: as the two end points of a line when true, as a frame when false.
  bool Line = false;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    // Qt's drawRect with a one-pixel pen covers one pixel more than the given width and height, so
    // one is taken off each to stay inside Shape.
    if (Line)
      painter.drawLine(Shape.Left, Shape.Top, Shape.Right, Shape.Bottom);
    else
      painter.drawRect(Shape.Left, Shape.Top, Shape.Width() - 1, Shape.Height() - 1);
  }
};

}  // namespace

bool RowHasEdgeAt(const TRowEdges& row, int32_t x) {
  if (Near(row.Left, x)) return true;
  return std::any_of(row.Rights.begin(), row.Rights.end(), [x](int32_t edge) { return Near(edge, x); });
}

// Takes the tightest limit over the rows: the rightmost left edge of the cells before the border
// and the leftmost right edge of the cells after it. For one row with Left 0 and Rights 1000 and
// 2000, a border at 1000 gets Lower -820 and Upper 820.
TBorderRange CellBorderRange(const std::vector<TRowEdges>& rows, int32_t borderX) {
  int32_t leftMost = INT_MIN;  // the largest left edge of a cell left of the border
  int32_t rightLeast = INT_MAX;
  bool anyRight = false;
  for (const TRowEdges& row : rows) {
    int32_t left = -1, right = -1;
    CellsBeside(row, borderX, left, right);
    if (left >= 0) leftMost = std::max(leftMost, CellLeft(row, left));
    if (right >= 0) {
      anyRight = true;
      rightLeast = std::min(rightLeast, row.Rights[size_t(right)]);
    }
  }
  TBorderRange range;
  // The max with 0 keeps a cell that is already narrower than the minimum from turning the limit
  // around; the border then just cannot move towards it. With no cell on that side in any row the
  // limit is open.
  range.Lower = leftMost == INT_MIN ? -Far : -std::max(0, borderX - leftMost - MinDraggedCellWidth);
  range.Upper = anyRight ? std::max(0, rightLeast - borderX - MinDraggedCellWidth) : Far;
  range.NoCellRight = !anyRight;
  return range;
}

// Finds the largest allowed distance over the rows as a positive number and puts the sign of dx
// back at the end. The result never exceeds the requested move.
int32_t LimitRescaleMove(const std::vector<TRowEdges>& rows, int32_t borderX, int32_t dx) {
  int32_t most = std::abs(dx);
  for (const TRowEdges& row : rows) {
    int32_t left = -1, right = -1;
    CellsBeside(row, borderX, left, right);
    // The side that shrinks: the cells before the border when it moves left, after it when it
    // moves right and at least two cells lie there (one cell there simply gets narrower).
    int32_t first = 0, last = -1;
    if (dx < 0 && left >= 0) {
      first = 0;
      last = left;
    } else if (dx > 0 && right >= 0) {
      first = right;
      last = int32_t(row.Rights.size()) - 1;
    }
    // Nothing shrinks in this row, because dx is 0 or no cell lies on the shrinking side, so the
    // row sets no limit.
    if (last < first) continue;
    int32_t total = 0, narrowest = INT_MAX;
    for (int32_t c = first; c <= last; ++c) {
      total += CellWidth(row, c);
      narrowest = std::min(narrowest, CellWidth(row, c));
    }
    // A cell without width cannot be scaled and would be a zero divisor below, so the whole move
    // is cancelled.
    if (narrowest <= 0) {
      most = 0;
      continue;
    }
    if (last == first && dx > 0) {
      most = std::min(most, std::max(0, narrowest - MinDraggedCellWidth));
      continue;
    }
    // Cells shrink in proportion, so the side may shrink until its narrowest cell is at the
    // minimum. Widths 360 and 720 total 1080; at half size the narrowest is 180 and the total 540,
    // which allows a move of 540.
    most = std::min(most, std::max(0, total - MulDiv(total, MinDraggedCellWidth, narrowest)));
  }
  return dx < 0 ? -most : most;
}

// Applies no limits itself: dx must already have been cut by CellBorderRange or LimitRescaleMove,
// or cells may cross. A row without an edge at the border is left as it is.
void MoveRowBorder(TRowEdges& row, int32_t borderX, int32_t dx, int32_t mode) {
  int32_t left = -1, right = -1;
  CellsBeside(row, borderX, left, right);
  if (left < 0 && right < 0) return;
  const auto count = int32_t(row.Rights.size());
  switch (mode) {
    case BorderDragMode::Border:
      // One edge moves, so the cell on one side gains what the other loses. Without a cell on the
      // left, the border is the row's own left edge.
      if (left >= 0)
        row.Rights[size_t(left)] += dx;
      else
        row.Left += dx;
      return;
    case BorderDragMode::ShiftRight:
      // Edges from the border to the row's end move by the same amount, which keeps the widths of
      // the cells after it. At the row's left edge this shifts the whole row.
      if (left < 0) row.Left += dx;
      for (int32_t c = std::max(left, 0); c < count; ++c) row.Rights[size_t(c)] += dx;
      return;
    default:
      break;
  }
  // Rescaling: the cells before the border share its move, those after it share the opposite
  // one, and the row's outer edges stay where they are.
  const TRowEdges before = row;
  // Widths are read from the copy, because row is being overwritten as the loops go.
  if (left >= 0) {
    int32_t total = 0;
    for (int32_t c = 0; c <= left; ++c) total += CellWidth(before, c);
    if (total > 0) {
      // Example: cells of 300 and 700 before a border at 1000, with dx = -100, give k = 0.9. The
      // first edge goes to 270 and the border to 900.
      const double k = double(dx) / total + 1;
      int32_t at = before.Left;
      for (int32_t c = 0; c < left; ++c) {
        at += RoundHalfEven(CellWidth(before, c) * k);
        row.Rights[size_t(c)] = at;
      }
    }
    // Set directly from dx and not from the summed widths, so that rounding in the cells before it
    // cannot put the border off its target.
    row.Rights[size_t(left)] = before.Rights[size_t(left)] + dx;
  } else {
    row.Left = before.Left + dx;
  }
  // A single cell after the border needs no work here, since moving its left edge has already
  // changed its width.
  if (right >= 0 && count - right >= 2) {
    int32_t total = 0;
    for (int32_t c = right; c < count; ++c) total += CellWidth(before, c);
    if (total > 0) {
      const double k = 1 - double(dx) / total;
      // Works backwards from the fixed outer edge, so rounding ends up in the cell next to the
      // border. With cells of 400 and 600 up to an edge at 2000 and dx = 100, k is 0.9: the last
      // cell becomes 540 wide and starts at 1460, leaving 360 from the border at 1100.
      int32_t at = before.Rights[size_t(count - 1)];
      for (int32_t c = count - 1; c > right; --c) {
        at -= RoundHalfEven(CellWidth(before, c) * k);
        row.Rights[size_t(c - 1)] = at;
      }
    }
  }
}

int32_t RowHeightAfterSizeDrag(int32_t oldHeight, int32_t laidOut, int32_t pages, int32_t tableHeight, int32_t dy,
                               int32_t pageHeight) {
  if (pages <= 0 || tableHeight <= 0) return oldHeight;
  const double factor = double(tableHeight + dy) / tableHeight;
  // A row split over pages has its laid-out height shared among them. A row 600 high on one page
  // in a table of 2000 stretched by 500 gets 600 * 1.25 = 750.
  const int32_t h = std::clamp(RoundHalfEven(laidOut * factor / pages), 0, std::max(pageHeight, 0));
  // The sign carries the kind of height: negative is exact, positive is a least height, and 0 is
  // automatic.
  return oldHeight < 0 ? -h : h;
}

int32_t RowHeightAfterDrag(int32_t oldHeight, int32_t newHeight, bool draggedDown, bool allContinued) {
  int32_t h = std::max(newHeight, 0);
  // Applies when the row would get lower than its stored height: from 400 dragged to 100 it stops
  // at 180. An automatic row has 0 stored and is not affected.
  if (allContinued && h < std::abs(oldHeight)) h = std::max(h, MinDraggedCellWidth);
  if (oldHeight < 0) return -h;
  if (oldHeight > 0) return h;
  // An automatic row dragged upwards stays automatic.
  return draggedDown ? h : 0;
}

// The division truncates, so the lower bound is raised to at least one pixel. A width of 200 gives
// 10 to 2000, and a width of 10 gives 1 to 100.
TResizeLimits ObjectResizeLimits(int32_t naturalWidthPx, int32_t naturalHeightPx) {
  TResizeLimits limits;
  limits.MinWidth = std::max(1, naturalWidthPx * MinScale / 100);
  limits.MaxWidth = std::max(limits.MinWidth, naturalWidthPx * MaxScale / 100);
  limits.MinHeight = std::max(1, naturalHeightPx * MinScale / 100);
  limits.MaxHeight = std::max(limits.MinHeight, naturalHeightPx * MaxScale / 100);
  return limits;
}

// Without a positive natural size there is nothing to divide by, and the scale is 100. Otherwise
// 3000 twips over a natural 2000 gives 150.
std::pair<int32_t, int32_t> ResizedScales(int32_t widthTwips, int32_t heightTwips, int32_t naturalWidth,
                                          int32_t naturalHeight) {
  const int32_t x = naturalWidth > 0 ? MulDiv(widthTwips, 100, naturalWidth) : 100;
  const int32_t y = naturalHeight > 0 ? MulDiv(heightTwips, 100, naturalHeight) : 100;
  return {std::clamp(x, MinScale, MaxScale), std::clamp(y, MinScale, MaxScale)};
}

// ---- The drags ----

struct TDocMouseDrags::TState {
  // The form the drag began in; DragTo ignores other forms, and EndDrag from another form discards
  // the drag without applying it.
  TDocForm* Form = nullptr;
  bool Resizing = false;
  // A picture.
  TDocObject* Object = nullptr;
  int32_t Par = 0;
  // 1 to 3 are the top handles from left to right, 4 and 5 the left and right ones, 6 to 8 the
  // bottom ones.
  int32_t Handle = 0;
  TPoint Grab;  // from the mouse to the dragged edges
  // The frame at the press. Each mouse move computes Frame anew from it, so rounding does not
  // build up over a drag, and a release can tell whether the size changed.
  TRect PressFrame;
  TRect Frame;
  TResizeLimits Limits;
  bool KeepProportions = false;
  double Aspect = 0;
  // A table.
  TTableBorderDrag Border;
  // From the mouse to the dragged border or handle, the table counterpart of Grab.
  TPoint HandleOffset;
  int32_t TablePar = 0;
  // The rows the release will change, not owned here. ApplyTableDrag pairs them by index with
  // copies of their formats.
  std::vector<TTableRow*> Rows;
  std::vector<int32_t> ColumnEdges;
  // A border's limits without Shift or Ctrl, in twips from the border: the keys may change
  // between the press and the release, and the release's mode needs its own limits.
  TBorderRange Plain;
  // Set once MoveTableBorder reports a change; without it a release leaves the table alone, so a
  // mere click creates no undo step.
  bool Moved = false;
};

TDocMouseDrags::TDocMouseDrags() = default;
// The QPointer is null if the parent form has already destroyed the overlay, and deleting null
// does nothing.
TDocMouseDrags::~TDocMouseDrags() { delete FOverlay.data(); }

TDocMouseDrags& DocMouseDrags() {
  static TDocMouseDrags drags;
  return drags;
}

bool TDocMouseDrags::TableDragRange(TRect& range, bool& sidewaysOnly) const {
  if (!FState || FState->Resizing) return false;
  const TTableBorderDrag& b = FState->Border;
  range = b.Range;
  // Kind 0 is the move handle, 1 the size handle and 2 a cell border. The size handle and a row's
  // bottom border need vertical movement; the others do not.
  sidewaysOnly = b.Kind == 0 || (b.Kind == 2 && b.BorderKind != CellBorderKind::Bottom);
  return true;
}

TRect TDocMouseDrags::FeedbackRect() const {
  if (!FOverlay || !FOverlay->isVisible()) return {};
  return static_cast<TDragOverlay*>(FOverlay.data())->Shape;
}

void TDocMouseDrags::ShowFeedback(TDocForm& form) {
  if (!FState) return;
  // An overlay belongs to one form as its child widget, so a drag in another window needs a new
  // one.
  if (!FOverlay || FOverlay->parentWidget() != &form) {
    delete FOverlay.data();
    FOverlay = new TDragOverlay(&form);
  }
  auto* overlay = static_cast<TDragOverlay*>(FOverlay.data());
  // Refreshed on each call, so the overlay follows a change of the form's size.
  overlay->setGeometry(0, 0, form.width(), form.height());
  const TRect area = form.GetTextAreaRect();
  if (FState->Resizing) {
    const TPoint a = form.DocToWindow({FState->Frame.Left, FState->Frame.Top});
    overlay->Shape = {a.X, a.Y, a.X + FState->Frame.Width(), a.Y + FState->Frame.Height()};
    overlay->Line = false;
  } else {
    const TTableBorderDrag& b = FState->Border;
    const TPoint at = form.DocToWindow(b.Current);
    overlay->Line = true;
    if (b.Kind == 2 && b.BorderKind == CellBorderKind::Bottom)
      overlay->Shape = {area.Left, at.Y, area.Right, at.Y};
    else if (b.Kind == 1)
      overlay->Shape = {at.X, at.Y, at.X, at.Y};
    else
      overlay->Shape = {at.X, area.Top, at.X, area.Bottom};
    if (b.Kind == 1) {
      // The size handle shows the table's new corner as a frame from its top-left.
      const TPoint corner = form.DocToWindow({b.Start.X - FState->HandleOffset.X, b.Start.Y - FState->HandleOffset.Y});
      const TDoc& doc = *form.Doc();
      // For the size handle StartX and StartY hold the table's width and height in twips, not a
      // position.
      const int32_t w = doc.View().TwipsToPixelsX(b.StartX);
      const int32_t h = doc.View().TwipsToPixelsY(b.StartY);
      overlay->Shape = {corner.X - w, corner.Y - h, at.X + 1, at.Y + 1};
      overlay->Line = false;
    }
  }
  overlay->show();
  overlay->raise();
  overlay->update();
}

void TDocMouseDrags::HideFeedback() {
  if (FOverlay) FOverlay->hide();
}

void TDocMouseDrags::HideFeedback(TDocForm& form) {
  if (FOverlay && FOverlay->parentWidget() == &form) FOverlay->hide();
}

// Refuses the drag before touching the form or any running state when no object handle was hit.
bool TDocMouseDrags::BeginResize(TDocForm& form, const THitTestInfo& info, TPoint point) {
  if (!info.Obj || info.ObjHandle < 1 || info.ObjHandle > 8) return false;
  TDoc& doc = *form.Doc();
  form.HideCaret();
  auto state = std::make_unique<TState>();
  state->Form = &form;
  state->Resizing = true;
  state->Object = info.Obj;
  state->Par = info.CharPos.Par;
  state->Handle = info.ObjHandle;
  state->PressFrame = state->Frame = info.ObjRect;
  const TDocObjFormatParams& params = info.Obj->FormatParams();
  state->Limits = ObjectResizeLimits(doc.View().TwipsToPixelsX(params.Width), doc.View().TwipsToPixelsY(params.Height));
  state->KeepProportions = params.GetProp(ShapeProp::LockAspectRatio) != 0;
  state->Aspect = ObjectAspectRatio(params.Width, params.Height, params.HorzScale, params.VertScale);
  // Keeps the distance between the mouse and the dragged edge. If the press is 3 pixels right of
  // the left edge, Grab.X is -3, and adding it to each later position stops the edge from jumping
  // to the mouse. Handles 2 and 7 leave X at 0, handles 4 and 5 leave Y at 0.
  const TPoint at = form.WindowToDoc(point);
  const int32_t h = info.ObjHandle;
  if (h == 1 || h == 4 || h == 6) state->Grab.X = info.ObjRect.Left - at.X;
  if (h == 3 || h == 5 || h == 8) state->Grab.X = info.ObjRect.Right - at.X;
  if (h >= 1 && h <= 3) state->Grab.Y = info.ObjRect.Top - at.Y;
  if (h >= 6 && h <= 8) state->Grab.Y = info.ObjRect.Bottom - at.Y;
  FState = std::move(state);
  return true;
}

// Builds the state aside and installs it last, so each refusal on the way leaves the form and any
// earlier state unchanged. Also fixes the range the line may travel, in document pixels.
bool TDocMouseDrags::BeginTableDrag(TDocForm& form, const THitTestInfo& info, TPoint point, uint32_t keys) {
  TDoc& doc = *form.Doc();
  auto state = std::make_unique<TState>();
  state->Form = &form;
  TTableBorderDrag& b = state->Border;
  const TPoint at = form.WindowToDoc(point);
  state->HandleOffset = {info.HandleDX, info.HandleDY};
  // The drag is measured from the border or handle itself, not from the mouse, which may have been
  // pressed a little beside it.
  b.Start = b.Current = {at.X + info.HandleDX, at.Y + info.HandleDY};
  const auto px = [&doc](int32_t twips) { return doc.View().TwipsToPixelsX(twips); };
  const auto py = [&doc](int32_t twips) { return doc.View().TwipsToPixelsY(twips); };
  TDocRange table;
  if (info.OnTableMoveHandle || info.OnTableSizeHandle) {
    auto* box = static_cast<TTableBox*>(info.TableBox);
    if (!box) return false;
    state->TablePar = box->TableStartPar;
    GetTableRows(doc, state->TablePar, state->Rows, table);
    if (state->Rows.empty()) return false;
    // Gathers the outermost edges over the rows and the largest number of cells in one row, as
    // rows may differ in both.
    int32_t least = INT_MAX, most = INT_MIN, cells = 1;
    for (TTableRow* row : state->Rows) {
      const TRowEdges edges = RowEdgesOf(row->Format);
      least = std::min(least, edges.Left);
      most = std::max(most, edges.Rights.empty() ? edges.Left : edges.Rights.back());
      cells = std::max(cells, int32_t(edges.Rights.size()));
    }
    TBox* area = box->FindColumnOrHeaderArea();
    const int32_t areaWidth = area ? area->InnerWidth() : doc.SectionOfPar(state->TablePar).PageParams.TextWidth;
    // The table's right edge stays in its column.
    const int32_t right = b.Start.X + px(std::max(0, areaWidth - most));
    if (info.OnTableMoveHandle) {
      b.Kind = 0;
      // The table's leftmost edge, from which the release works out its shift.
      b.StartX = least;
      // Nor does the table move left of its column.
      b.Range = {b.Start.X - px(std::max(0, least)), -Far, right, Far};
    } else {
      b.Kind = 1;
      b.StartX = most - least;
      b.StartY = box->TableRect.Height();
      const int32_t pageHeight = doc.PageSectionOfPar(state->TablePar).PageParams.PageHeight;
      const int32_t top = b.Start.Y - py(std::max(0, b.StartY - MinDraggedCellWidth));
      // Leaves room for the row with the most cells at minimum width: a table 5000 wide with four
      // cells may lose 5000 - 720 = 4280 twips. Downwards the range ends one page height below its
      // top.
      b.Range = {b.Start.X - px(std::max(0, b.StartX - MinDraggedCellWidth * cells)), top, right, top + py(pageHeight)};
    }
  } else {
    auto* cell = static_cast<TCellBox*>(info.BorderCellBox ? info.BorderCellBox : info.CellBox);
    if (!cell || !cell->Row || cell->CellIndex < 0) return false;
    b.Kind = 2;
    b.BorderKind = info.CellBorder;
    GetTableRange(doc, cell->CellRange.Start.Par, table);
    state->TablePar = table.Start.Par;
    std::vector<TTableRow*> all;
    GetTableRows(doc, state->TablePar, all, table);
    const TRowFormat& format = cell->Row->Format;
    if (info.CellBorder == CellBorderKind::Bottom) {
      state->Rows = {cell->Row};
      b.RowHeight = cell->Height();
      // Found by going up from the border by the row's height, and used as the upper end of the
      // range, so the height cannot go below zero.
      b.RowTop = b.Start.Y - py(b.RowHeight);
      const TPageParams& page = doc.PageSectionOfPar(cell->CellRange.Start.Par).PageParams;
      const int32_t textHeight = page.PageHeight - page.TopMargin - page.BottomMargin;
      b.Range = {-Far, b.RowTop, Far, b.RowTop + py(textHeight)};
    } else {
      const int32_t index = cell->CellIndex;
      if (index >= format.ValidCellCount()) return false;
      // A cell's left border is stored as the right edge of the cell before it; the first cell
      // uses the row's left edge.
      b.BorderX = info.CellBorder == CellBorderKind::Right ? format.Cells[size_t(index)].RightEdge
                  : index > 0                               ? format.Cells[size_t(index - 1)].RightEdge
                                                            : format.LeftEdge;
      std::vector<TRowEdges> edges;
      const std::vector<bool> taking = BorderDragRows(doc, all, b.BorderX);
      for (size_t r = 0; r < all.size(); ++r) {
        if (!taking[r]) continue;
        state->Rows.push_back(all[r]);
        edges.push_back(RowEdgesOf(all[r]->Format));
      }
      if (state->Rows.empty()) return false;
      const TBorderRange range = CellBorderRange(edges, b.BorderX);
      state->Plain = range;
      // The open limits are recognised before conversion, since scaling Far to pixels would make
      // it an ordinary number.
      int32_t lower = range.Lower <= -Far ? -Far : b.Start.X + px(range.Lower);
      int32_t upper = range.Upper >= Far ? Far : b.Start.X + px(range.Upper);
      const bool shift = (keys & MouseKey::Shift) != 0, ctrl = (keys & MouseKey::Control) != 0;
      // With Shift the cells to the right move along and cannot be squeezed, so that side is open.
      if (shift) upper = Far;
      // With Ctrl alone the line moves almost freely; the true limit depends on the direction and
      // on each row's cells, and LimitRescaleMove works it out at the release.
      if (ctrl && !shift) {
        lower = 0;
        upper = Far;
      }
      b.Range = {lower, -Far, upper, Far};
      state->ColumnEdges = GetTableColumnEdges(all, true);
    }
  }
  form.HideCaret();
  // Must come before ShowFeedback, which draws from FState and does nothing without it.
  FState = std::move(state);
  ShowFeedback(form);
  return true;
}

void TDocMouseDrags::DragTo(TDocForm& form, TPoint point, uint32_t) {
  if (!FState || FState->Form != &form) return;
  TDoc& doc = *form.Doc();
  const TPoint at = form.WindowToDoc(point);
  // Alt is read from the keyboard at each move, so pressing or releasing it during the drag takes
  // effect at the next one.
  const bool alt = (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0;
  if (FState->Resizing) {
    const TPoint target{at.X + FState->Grab.X, at.Y + FState->Grab.Y};
    FState->Frame = ResizeFrame(FState->PressFrame, FState->Handle, target, FState->Limits, FState->KeepProportions,
                                FState->Aspect);
    const TDocObjFormatParams& params = FState->Object->FormatParams();
    const TDocMouseEnvironment& env = DocMouseEnvironment();
    if (env.ShowStatusText)
      env.ShowStatusText(ResizeStatusText(doc.View().PixelsToTwipsY(FState->Frame.Width()),
                                          doc.View().PixelsToTwipsY(FState->Frame.Height()), params.Width,
                                          params.Height));
    ShowFeedback(form);
    return;
  }
  const TPoint target{at.X + FState->HandleOffset.X, at.Y + FState->HandleOffset.Y};
  if (MoveTableBorder(FState->Border, target, alt, doc.View().ZoomedPixelsPerInchX(),
                      doc.View().ZoomedPixelsPerInchY(), FState->ColumnEdges)) {
    FState->Moved = true;
    ShowFeedback(form);
  }
}

// The overlay goes first, so it disappears however the drag ends, including when it is cancelled
// or belongs to another form.
void TDocMouseDrags::EndDrag(TDocForm& form, bool apply, uint32_t keys) {
  HideFeedback();
  if (!FState || FState->Form != &form) {
    FState.reset();
    return;
  }
  const TDocMouseEnvironment& env = DocMouseEnvironment();
  if (FState->Resizing && env.ShowStatusText) env.ShowStatusText(u"");
  // Clears the state on each way out of the function, but after the Apply methods, which still
  // work on it through a reference.
  struct TForget {
    std::unique_ptr<TState>& State;
    ~TForget() { State.reset(); }
  } forget{FState};
  if (!apply || !form.IsReady()) return;
  if (FState->Resizing)
    ApplyResize(form);
  else
    ApplyTableDrag(form, keys);
}

void TDocMouseDrags::ApplyResize(TDocForm& form) {
  TDoc& doc = *form.Doc();
  TState& s = *FState;
  // An unchanged frame must not add an undo step. The comparison of the parameters further down
  // does the same for a change of a few pixels that rounds to the same percentages.
  if (s.Frame == s.PressFrame) return;
  TObjectFormatChange change;
  change.Object = s.Object;
  change.Par = s.Par;
  change.Params.Assign(s.Object->FormatParams());
  const auto [x, y] = ResizedScales(doc.View().PixelsToTwipsY(s.Frame.Width()), doc.View().PixelsToTwipsY(s.Frame.Height()),
                                    change.Params.Width, change.Params.Height);
  change.Params.HorzScale = x;
  change.Params.VertScale = y;
  if (change.Params == s.Object->FormatParams()) return;
  std::vector<TObjectFormatChange> changes{change};
  doc.PerformOperation(otFormatObjects, {&changes});
}

void TDocMouseDrags::ApplyTableDrag(TDocForm& form, uint32_t keys) {
  TDoc& doc = *form.Doc();
  TState& s = *FState;
  TTableBorderDrag& b = s.Border;
  if (!s.Moved || b.Current == b.Start) return;
  TFormatTableRowsRecord record;
  record.Rows = s.Rows;
  record.TablePar = s.TablePar;
  record.Alignment = -1;
  // Works on copies of the formats, in the order of Rows. The rows themselves are not written
  // here; the operation at the end receives the new formats.
  for (TTableRow* row : s.Rows) record.Blocks.push_back(row->Format);
  if (b.Kind == 2 && b.BorderKind == CellBorderKind::Bottom) {
    TRowFormat& format = record.Blocks[0];
    // Starts false for a row without valid cells, so such a row does not count as fully merged.
    bool allContinued = format.ValidCellCount() > 0;
    for (int32_t c = 0; c < format.ValidCellCount(); ++c)
      if (!(format.Cells[size_t(c)].VMerged && !format.Cells[size_t(c)].VMergeFirst)) allContinued = false;
    format.Height = RowHeightAfterDrag(format.Height, b.NewY, b.Current.Y > b.Start.Y, allContinued);
  } else if (b.Kind == 2) {
    const bool shift = (keys & MouseKey::Shift) != 0, ctrl = (keys & MouseKey::Control) != 0;
    // Taken from the keys at the release, with Shift winning over Ctrl.
    int32_t mode = shift ? BorderDragMode::ShiftRight : ctrl ? BorderDragMode::Rescale : BorderDragMode::Border;
    std::vector<TRowEdges> edges;
    for (const TRowFormat& format : record.Blocks) edges.push_back(RowEdgesOf(format));
    // Rescaling keeps the table's width, which only rows of one width can do.
    if (mode == BorderDragMode::Rescale) {
      for (const TRowEdges& e : edges) {
        const auto outer = [](const TRowEdges& row) { return row.Rights.empty() ? row.Left : row.Rights.back(); };
        // Falls back to moving the border alone as soon as one row's outer edges differ from the
        // first row's by more than the tolerance.
        if (!Near(e.Left, edges.front().Left) || !Near(outer(e), outer(edges.front()))) mode = BorderDragMode::Border;
      }
    }
    int32_t dx = b.NewX - b.BorderX;
    // The line was free to go as far as the keys at the press allowed; the mode of the release
    // keeps its own limits, so that no cell ends up narrower than the least width or crossed.
    if (mode == BorderDragMode::Rescale) dx = LimitRescaleMove(edges, b.BorderX, dx);
    else if (mode == BorderDragMode::ShiftRight) dx = std::max(dx, s.Plain.Lower);
    else dx = std::clamp(dx, s.Plain.Lower, std::max(s.Plain.Lower, s.Plain.Upper));
    for (size_t r = 0; r < edges.size(); ++r) {
      MoveRowBorder(edges[r], b.BorderX, dx, mode);
      StoreRowEdges(record.Blocks[r], edges[r]);
    }
  } else if (b.Kind == 0) {
    const int32_t dx = b.NewX - b.StartX;
    for (TRowFormat& format : record.Blocks) {
      TRowEdges edges = RowEdgesOf(format);
      edges.Left += dx;
      for (int32_t& right : edges.Rights) right += dx;
      format.Alignment = 0;
      StoreRowEdges(format, edges);
    }
  } else {
    // A table without width gives no factor to scale by.
    if (b.StartX <= 0) return;
    const double factor = double(b.NewX) / b.StartX;
    int32_t least = INT_MAX;
    for (const TRowFormat& format : record.Blocks) least = std::min(least, format.LeftEdge);
    for (TRowFormat& format : record.Blocks) {
      TRowEdges edges = RowEdgesOf(format);
      // Scales the distance from the leftmost edge, which therefore stays in place. With that edge
      // at 100 and the width going from 2000 to 3000, an edge at 1100 moves to 1600.
      edges.Left = RoundHalfEven((edges.Left - least) * factor) + least;
      for (int32_t& right : edges.Rights) right = RoundHalfEven((right - least) * factor) + least;
      StoreRowEdges(format, edges);
    }
    const int32_t dy = b.NewY - b.StartY;
    // Skipped for a purely sideways drag, which would otherwise turn automatic row heights into
    // least heights.
    if (dy != 0) {
      std::vector<TLaidOutRow> laidOut;
      int32_t total = 0;
      for (const TTableRow* row : s.Rows) {
        // Uses the heights from layout, since the stored one may be 0 or merely a minimum. All are
        // gathered before the first is changed, because each row's factor needs their total.
        laidOut.push_back(LaidOutRowGeometry(doc, *row));
        total += laidOut.back().Height;
      }
      const int32_t pageHeight = doc.PageSectionOfPar(s.TablePar).PageParams.PageHeight;
      for (size_t r = 0; r < record.Blocks.size(); ++r) {
        TRowFormat& format = record.Blocks[r];
        format.Height =
            RowHeightAfterSizeDrag(format.Height, laidOut[r].Height, laidOut[r].Pages, total, dy, pageHeight);
      }
    }
  }
  // Undo and redo scroll to where the drag began and ended: the press and the release point, in
  // twips from the box of the table's first line.
  record.Pos = TDocPos{s.TablePar, 0, 0, 0};
  // Just a placed paragraph has lines to measure from. Without a box for the first line the four
  // scroll offsets keep their initial values, and the change is still carried out.
  if (s.TablePar >= 0 && s.TablePar < doc.ParCount() && doc.Par(s.TablePar).IsPlaced()) {
    const TPar& first = doc.Par(s.TablePar);
    const int32_t line = first.FindLine(0, 0, false);
    const TBox* box = line >= 0 && line < first.LineCount() ? first.Lines()[size_t(line)]->Box : nullptr;
    if (box) {
      const TPoint origin = box->GetScreenOrigin({0, 0});
      const TDocView& view = doc.View();
      record.UndoX = view.PixelsToTwipsY(b.Start.X - origin.X);
      record.UndoY = view.PixelsToTwipsY(b.Start.Y - origin.Y);
      record.RedoX = view.PixelsToTwipsY(b.Current.X - origin.X);
      record.RedoY = view.PixelsToTwipsY(b.Current.Y - origin.Y);
    }
  }
  // Receives the address of a local record, which stays valid until the call returns.
  doc.PerformOperation(otFormatTableRows, {&record});
}

}  // namespace tessarin
