// DocMouseDrags.h — resizing a picture by its handles and dragging a table's move handle, size
// handle, cell borders and row bottoms with the mouse. The window's mouse code starts, moves
// and ends these drags here; what a release does to the object or the rows is decided by the
// plain functions below, then applied as one undoable operation.
#pragma once
#include <QPointer>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "document/layout/DragFeedback.h"
#include "ui/docwindow/DocMouse.h"

class QWidget;

namespace tessarin {

class TTableRow;

// No cell is made narrower than this by a border drag, and no row lower by a bottom drag of a
// row whose cells all continue merges from above.
constexpr int32_t MinDraggedCellWidth = 180;

// A row's vertical cell edges in twips: its left edge and each cell's right edge.
struct TRowEdges {
  int32_t Left = 0;
  std::vector<int32_t> Rights;
  friend bool operator==(const TRowEdges&, const TRowEdges&) = default;
};

// How a border drag changes the cells: the border alone (0), the border and everything right of
// it (1, Shift), or the cells on both sides rescaled so that the table keeps its width (2, Ctrl).
namespace BorderDragMode {
enum : int32_t { Border = 0, ShiftRight = 1, Rescale = 2 };
}  // namespace BorderDragMode

// Whether a row has an edge within 4 twips of x.
bool RowHasEdgeAt(const TRowEdges& row, int32_t x);
// How far a border at x may move (dx in twips, lower <= 0 <= upper) so that no cell on either
// side gets narrower than 180 twips; noCellRight when no row has a cell right of it.
struct TBorderRange {
  int32_t Lower = 0;
  int32_t Upper = 0;
  bool NoCellRight = false;
};
TBorderRange CellBorderRange(const std::vector<TRowEdges>& rows, int32_t borderX);
// In the rescaling mode the narrowest rescaled cell of each row keeps 180 twips: dx is limited.
int32_t LimitRescaleMove(const std::vector<TRowEdges>& rows, int32_t borderX, int32_t dx);
// The row after its border at x moved by dx in the mode.
void MoveRowBorder(TRowEdges& row, int32_t borderX, int32_t dx, int32_t mode);

// A row's height after its bottom border was dragged to newHeight twips: an exact height stays
// exact, a least height stays least, an automatic one becomes a least height only when dragged
// down. allContinued: every cell continues a merge from above (then at least 180 twips).
int32_t RowHeightAfterDrag(int32_t oldHeight, int32_t newHeight, bool draggedDown, bool allContinued);

// A row's height after the table's size handle changed the height of its laid-out rows
// (tableHeight twips in all) by dy: the row, laidOut twips high over its pages, grows by the same
// factor, at most to the page height, and keeps an exact height exact; any other becomes a
// least height. A row laid out on no page keeps its height.
int32_t RowHeightAfterSizeDrag(int32_t oldHeight, int32_t laidOut, int32_t pages, int32_t tableHeight, int32_t dy,
                               int32_t pageHeight);

// A picture's frame may go from 5 % to 1000 % of its natural size in pixels.
TResizeLimits ObjectResizeLimits(int32_t naturalWidthPx, int32_t naturalHeightPx);
// The scales in percent of a frame of the size in twips, each kept within 5..1000.
std::pair<int32_t, int32_t> ResizedScales(int32_t widthTwips, int32_t heightTwips, int32_t naturalWidth,
                                          int32_t naturalHeight);

// The drags of every document window; the window's mouse code calls it through its environment.
class TDocMouseDrags final : public IDocMouseDrags {
public:
  TDocMouseDrags();
  ~TDocMouseDrags() override;
  bool BeginResize(TDocForm& form, const THitTestInfo& info, TPoint point) override;
  bool BeginTableDrag(TDocForm& form, const THitTestInfo& info, TPoint point, uint32_t keys) override;
  void DragTo(TDocForm& form, TPoint point, uint32_t keys) override;
  void EndDrag(TDocForm& form, bool apply, uint32_t keys) override;
  bool TableDragRange(TRect& range, bool& sidewaysOnly) const override;
  void HideFeedback(TDocForm& form) override;

  // The feedback drawn now, in window pixels; empty when none.
  TRect FeedbackRect() const;

private:
  struct TState;
  void ShowFeedback(TDocForm& form);
  void HideFeedback();
  void ApplyResize(TDocForm& form);
  void ApplyTableDrag(TDocForm& form, uint32_t keys);

  std::unique_ptr<TState> FState;
  QPointer<QWidget> FOverlay;
};

// The program's drags, installed into the mouse environment.
TDocMouseDrags& DocMouseDrags();

}  // namespace tessarin
