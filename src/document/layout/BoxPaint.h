// BoxPaint.h — what painting a box of the page tree (TBox::Paint) asks of the document window
// beyond what the line painter asks (LinePaint.h), and the rules it shares with the line
// painter and the window painter: the background of a table cell, the labels of header and
// footer areas, and the collapsed border segments of a table part.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/model/TTableRow.h"
#include "platform/Geometry.h"

namespace tessarin {

class ICanvas;
class TBox;
class TCompoundFragment;
class TDoc;
class TTableBox;
class TPage;
struct TPageParams;

// Document state flags that box painting reads.
namespace BoxPaintState {
enum : uint8_t {
  OnlyHeadersFooters = 124,  // with a header/footer edited only its layer is painted again
  ShowGridlines = 148,       // gridlines also in output
};
}  // namespace BoxPaintState

// The view option bits ("Flags" of the view options) that box painting reads.
namespace ViewFlag {
enum : uint16_t { PicturePlaceholders = 0x01, Gridlines = 0x04, HideWhiteSpace = 0x08, PageMarginBorders = 0x20 };
}  // namespace ViewFlag

// The marker the document window shows beside the table under the mouse to insert a row or a
// column there.
struct TInsertMarker {
  int32_t Mode = 0;        // 0 none, 1 row marker, any other value the column marker
  TRect Square;            // document pixels
  TTableRow* Row = nullptr;  // the row below the boundary of the row marker
  int32_t RowX = 0;        // pixels from the table part's left to the row's left edge
  int32_t ColumnEdge = 0;  // twips, the column marker's cell edge
};
constexpr int32_t InsertMarkerSize = 20;

// The window side of box painting. The document window installs it; tests install a fake.
class IBoxPaintHost {
public:
  virtual ~IBoxPaintHost() = default;
  // The part of the table under the mouse, nullptr for none.
  virtual TTableBox* TableUnderMouse(TDoc& doc) = 0;
  virtual TInsertMarker InsertMarker(TDoc& doc) = 0;
  // Where the text area begins in the window, pixels.
  virtual TPoint TextAreaOrigin(TDoc& doc) = 0;
  // The printer's unprintable margins (left, top, right, bottom) for paper of the page, twips.
  virtual TRect PrinterMinMargins(TDoc& doc, const TPageParams& params) = 0;
  // Grows the region a repaint of a fragment copies to the screen.
  virtual void AddToFragmentRegion(TDoc& doc, const TRect& rect) = 0;
};

// Borrowed; nullptr uninstalls. Painting on screen without it throws TNotAvailable.
IBoxPaintHost& BoxPaintHost();
void SetBoxPaintHost(IBoxPaintHost* host);

// The shading of the table cell that holds the box, lightened when the cell's paragraph is
// inactive; AutoColor when the box is in no cell or the cell has no shading. The line painter
// takes it as the background for automatic text colours.
int32_t CellBackgroundColor(TBox& box);

// The label painted over a header (footer) area while headers and footers are edited, and
// whether "Same as Previous" goes beside it.
struct THeaderFooterLabel {
  std::string Text;
  bool SameAsPrevious = false;
};
THeaderFooterLabel GetHeaderFooterLabel(TDoc& doc, TPage& page, bool footer);

// One stretch of a table part's border grid, pixels in the table box.
struct TBorderSegment {
  uint8_t Orientation = 0;  // 0 horizontal, 1 vertical
  TBorderRecord Border;
  int32_t Position = 0;  // y of a horizontal, x of a vertical line
  int32_t Start = 0;
  int32_t Finish = 0;
};

// The segments of the cells' borders as they are drawn, in drawing order: where two borders
// share a stretch the stronger one holds it (a line beats a border that draws none, else
// CompareBorders decides), touching equal segments of one line are joined, and weaker segments
// come first so that the stronger lie on top. A border of kind 0 (not set) comes out as no
// border: a gridline while gridlines are shown, else nothing.
std::vector<TBorderSegment> CollectBorderSegments(TTableBox& table);

// Adds to the fragment repaint region exactly what painting the box at (x, y) with the fragment
// would add, painting nothing.
void CollectBoxFragmentArea(TBox& box, ICanvas& dc, int32_t x, int32_t y, TCompoundFragment& fragment);

}  // namespace tessarin
