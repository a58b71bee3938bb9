// RulerGeometry.h — where the parts of a ruler lie for a model: its metrics, the scale steps per
// unit and zoom, the margin areas, column and cell gaps, indent and tab markers, the part under
// a point, the hint texts and the tab preview. The ruler widget paints and hit-tests only
// through these, so all of it is decided without a window.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/layout/RulerModel.h"
#include "platform/Geometry.h"

namespace tessarin {

// Pixel sizes at 96 dpi; ScaleRulerMetrics scales them for the screen once at start-up.
struct TRulerMetrics {
  int32_t BandOffset = 5;          // from the ruler's top (horizontal) or left (vertical)
  int32_t BandHeight = 13;         // horizontal ruler
  int32_t BandWidth = 14;          // vertical ruler
  int32_t GrabWidth = 3;           // margin edge strips
  int32_t MidTickLength = 5;       // tick midway between two numbers
  int32_t MinorTickLength = 2;
  int32_t DefaultTabTickWidth = 1;
  int32_t DefaultTabTickHeight = 3;
  int32_t DefaultTabMinInterval = 10;  // default ticks only from this pixel interval on
  int32_t IndentWidth = 9;             // odd, so the marker has a middle column
  int32_t IndentTriangle = 8;
  int32_t IndentBox = 6;
  int32_t GapEdgeWidth = 2;
  int32_t GripSize = 7;
  // By tab kind: left, center, right, decimal, bar.
  std::array<int32_t, 5> TabWidth{6, 8, 6, 8, 2};
  std::array<int32_t, 5> TabHeight{6, 6, 6, 6, 6};
  std::array<int32_t, 5> TabStem{0, 3, 4, 3, 0};
  int32_t DecimalDot = 2;
  int32_t SelectorArea = 24;
  int32_t SelectorBox = 17;
  int32_t SelectorBoxPos = 3;
};

TRulerMetrics ScaleRulerMetrics(int32_t screenPpi);
// The metrics the rulers use; 96-dpi values until SetRulerMetrics runs.
const TRulerMetrics& RulerMetrics();
void SetRulerMetrics(const TRulerMetrics& metrics);

// The scale of a unit at a zoom.
struct TRulerUnitScale {
  int32_t BaseStep;          // hundredths of the unit
  int32_t MinMajorSpacing;   // pixels
  int32_t Divisions;
  int32_t MinMinorSpacing;
};
const TRulerUnitScale& RulerUnitScale(int32_t unit);

struct TRulerScale {
  int32_t MajorStep = 100;  // hundredths of the unit, a power-of-two multiple of the base step
  int32_t Divisions = 1;    // minor divisions of a major step; 1 draws no minor ticks
  double MajorPixels = 0;
  double MinorPixels = 0;
  bool LongMidTick = false;  // centimetres, inches and millimetres mark the half step
};
TRulerScale ComputeRulerScale(int32_t unit, int32_t zoomedPpi);

struct TRulerTick {
  int32_t Pos = 0;      // pixels along the ruler
  int32_t Number = 0;   // whole units for a major tick
  int32_t Length = 0;   // 0 for a number, else the tick's length
};
// The marks of a scale whose zero lies at zeroPos: forward up to forwardPixels and, when
// backwardPixels > 0, backward from the zero as far (numbers counting up away from the zero).
std::vector<TRulerTick> RulerTicks(const TRulerScale& scale, int32_t unit, int32_t ppi, int32_t zeroPos,
                                   int32_t forwardPixels, int32_t backwardPixels, const TRulerMetrics& metrics);

int32_t RulerTwipsToPixels(int32_t twips, int32_t ppi);
int32_t RulerPixelsToTwips(int32_t pixels, int32_t ppi);

// Ruler parts, as the hit test answers them.
enum class TRulerPart : int32_t {
  None = 0,
  TabSelector = 1,
  LeftMargin = 2,
  LeftMarginEdge = 3,
  TextPart = 4,
  RightMarginEdge = 5,
  RightMargin = 6,
  FirstIndent = 7,
  LeftIndent = 8,
  LeftIndentBox = 9,
  RightIndent = 10,
  TabStop = 11,
  TextSpan = 12,
  TopMargin = 13,
  TopMarginEdge = 14,
  BottomMargin = 15,
  BottomMarginEdge = 16,
  ColumnGap = 17,
  ColumnGapLeft = 18,
  ColumnGapGrip = 19,
  ColumnGapRight = 20,
  CellGap = 21,
};

struct TRulerColumnGap {
  TRect Rect;  // the gap itself, without its raised edges
  int32_t Column = 0;  // the column before the gap
};

struct TRulerGeometry {
  bool Vertical = false;
  int32_t Thickness = 0;  // the ruler's height (horizontal) or width (vertical)
  TRect Band;        // the scale band over the whole page
  TRect LeftArea;    // or the top margin area
  TRect RightArea;   // or the bottom margin area
  TRect TextPart;    // between the margins, band height
  TRect TextSpan;    // the text part over the ruler's whole height
  TRect TabArea;     // the text part to the right margin's end
  int32_t PageStart = 0;   // left or top of the page
  int32_t PageEnd = 0;
  int32_t TextStart = 0;   // where the margin ends; the margin areas stop GrabWidth short of it
  int32_t TextEnd = 0;
  int32_t Zero = 0;        // the scale's zero: the current column's left edge, or the top margin
  int32_t ColumnLeft = 0;  // the current column's left edge
  int32_t ColumnWidth = 0; // twips
  int32_t ScaleForward = 0;   // pixels from the zero towards the text end
  int32_t ScaleBackward = 0;  // pixels from the zero into the margin
  TRulerScale Scale;
  std::vector<TRect> CellGaps;  // at most MaxRulerCells
  std::vector<TRulerColumnGap> ColumnGaps;
  bool MarginAreasShaded = false;  // only Print Layout shades the horizontal margins
  bool ShowIndents = false;
};

TRulerGeometry ComputeRulerGeometry(const TRulerModel& model, bool vertical, int32_t thickness,
                                    const TRulerMetrics& metrics);

// The x of an indent marker or a tab in ruler pixels: twips from the column's left edge, after
// the origin shift of a table cell.
int32_t RulerIndentX(const TRulerModel& model, const TRulerGeometry& geometry, int32_t twips);
int32_t RulerRightIndentX(const TRulerModel& model, const TRulerGeometry& geometry, int32_t rightIndent);

// The rectangles of the markers, where they are drawn and where they are hit.
TRect FirstIndentRect(int32_t x, const TRulerGeometry& geometry, const TRulerMetrics& metrics);
TRect LeftIndentRect(int32_t x, const TRulerGeometry& geometry, const TRulerMetrics& metrics);
TRect LeftIndentBoxRect(int32_t x, const TRulerGeometry& geometry, const TRulerMetrics& metrics);
TRect RightIndentRect(int32_t x, const TRulerGeometry& geometry, const TRulerMetrics& metrics);
TRect TabMarkerRect(int32_t x, int32_t kind, const TRulerGeometry& geometry, const TRulerMetrics& metrics);

// The default tab ticks after the last stop, up to the column width; none when the interval
// is narrower than DefaultTabMinInterval pixels.
std::vector<int32_t> DefaultTabTicks(const TRulerModel& model, const TRulerGeometry& geometry,
                                     const TRulerMetrics& metrics);

struct TRulerHit {
  TRulerPart Part = TRulerPart::None;
  int32_t Offset = 0;  // from the part's reference x (or y), kept while dragging
  int32_t Column = -1; // for the column gaps
  int32_t Index = -1;  // the tab stop or cell gap
};
TRulerHit RulerHitTest(const TRulerModel& model, const TRulerGeometry& geometry, const TRulerMetrics& metrics,
                       TPoint point);

// The current column's left edge and the text width right of it in pixels, and its width in
// twips; the whole text width and zeros without a current column.
void GetColumnExtent(const TRulerModel& model, const TRulerGeometry& geometry, int32_t& x, int32_t& rightRemainder,
                     int32_t& width);

// The hint of a part; empty for none. previewTab is the position of the shown tab preview.
std::u16string RulerHint(const TRulerModel& model, const TRulerGeometry& geometry, const TRulerHit& hit,
                         std::optional<int32_t> previewTab, char decimalSeparator);

// Where a click on the text part would add a tab: the snapped position in (0, column width]
// that holds no tab yet; nothing elsewhere. snap maps a position to the ruler grid.
std::optional<int32_t> RulerTabPreviewAt(const TRulerModel& model, const TRulerGeometry& geometry, int32_t twips);

template <typename Snap>
std::optional<int32_t> RulerTabPreview(const TRulerModel& model, const TRulerGeometry& geometry, TPoint point,
                                       Snap snap) {
  const TRect& text = geometry.TextPart;
  if (geometry.Vertical || point.X < text.Left || point.X >= text.Right || point.Y < text.Top ||
      point.Y >= text.Bottom)
    return std::nullopt;
  const int32_t twips = RulerPixelsToTwips(point.X - geometry.ColumnLeft, model.ZoomedPpiX) - model.OriginShift;
  return RulerTabPreviewAt(model, geometry, snap(twips));
}

}  // namespace tessarin
