/*
 * Turns a ruler model (page, view mode, columns, cells, indents, tabs) into pixel rectangles, tick
 * positions and hit results for a horizontal and a vertical ruler. ComputeRulerGeometry comes
 * first: it fills the geometry that the indent, tab and hit functions then take together with the
 * same model, so both must describe the same state. Layout values arrive in twips and become
 * pixels through one pair of rounding converters. Metrics are passed in by the caller; the one
 * shared state is the current metrics record, read and replaced through its accessors.
 */
#include "document/layout/RulerGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/TTabManager.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

// Returned by reference from RulerMetrics, so a caller that keeps the reference sees the new
// values after SetRulerMetrics; the calculations below use the metrics they are handed instead.
TRulerMetrics GMetrics;

// Base steps and spacings by unit: centimetres, inches, points, picas, millimetres.
const std::array<TRulerUnitScale, 5> UnitScales = {{
    {100, 16, 4, 6},
    {100, 16, 8, 6},
    {3600, 20, 6, 6},
    {600, 16, 6, 6},
    {2000, 16, 10, 6},
}};

// Any unit outside 0 to 4, negative ones included, falls back to 4 and not to the nearest end,
// which keeps the index into UnitScales valid.
int32_t ClampUnit(int32_t unit) { return unit >= 0 && unit <= 4 ? unit : 4; }

// The pixel length of a number of hundredths of the unit; kept fractional so that the spacing
// rules compare the true lengths and not their roundings.
double StepPixels(int32_t hundredths, int32_t unit, int32_t ppi) {
  return double(UnitsToTwips(hundredths, unit)) * ppi / 1440.0;
}

int32_t ScaleBy(int32_t value, int32_t ppi) { return std::max(1, int32_t(std::lround(double(value) * ppi / 96.0))); }
int32_t MakeOdd(int32_t value) { return value % 2 == 0 ? value + 1 : value; }
int32_t MakeEven(int32_t value) { return value % 2 != 0 ? value + 1 : value; }

// Right and bottom edges are exclusive, so two rectangles that share an edge never both claim a
// point. An empty or inverted rectangle contains nothing, which covers a margin narrower than the
// grab strip.
bool Inside(const TRect& r, TPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

// A stored text width of 0 means it is derived from the page width and the side margins.
int32_t TextWidthOf(const TPageParams& page) {
  return page.TextWidth != 0 ? page.TextWidth : page.PageWidth - page.LeftMargin - page.RightMargin;
}

int32_t ColumnCountOf(const TRulerModel& model) { return std::min(model.Columns.ColumnCount, MaxColumns); }

TPageParams WithTextWidth(const TPageParams& page) {
  TPageParams result = page;
  result.TextWidth = TextWidthOf(page);
  return result;
}

// Reads g.Thickness, so that must be set before the call. Draft views replace the page margins
// with a fixed pixel margin, and print preview overrides any draft view mode.
void HorizontalGeometry(const TRulerModel& model, TRulerGeometry& g, const TRulerMetrics& m) {
  const int32_t ppi = model.ZoomedPpiX;
  const int32_t top = m.BandOffset;
  const int32_t bottom = top + m.BandHeight;
  const bool draft = model.ViewMode != 0 && !model.PrintPreview;
  const int32_t textWidth = TextWidthOf(model.Page);
  int32_t pageLeft = model.TextOrigin.X + model.PageRect.Left;
  int32_t pageRight = model.TextOrigin.X + model.PageRect.Right;
  int32_t textStart = 0;
  int32_t textEnd = 0;
  if (draft) {
    // The right end is rebuilt from the text width here, so textEnd below lands exactly one text
    // width after textStart; other draft modes keep the right side of the page rectangle.
    if (model.ViewMode == 1) pageRight = pageLeft + 2 * model.DraftMargin + RulerTwipsToPixels(textWidth, ppi);
    textStart = pageLeft + model.DraftMargin;
    textEnd = pageRight - model.DraftMargin;
  } else {
    textStart = pageLeft + RulerTwipsToPixels(model.Page.LeftMargin, ppi);
    textEnd = pageRight - RulerTwipsToPixels(model.Page.RightMargin, ppi);
  }
  g.PageStart = pageLeft;
  g.PageEnd = pageRight;
  g.TextStart = textStart;
  g.TextEnd = textEnd;
  g.Band = {pageLeft, top, pageRight, bottom};
  // The margin areas stop GrabWidth short of the text. HorizontalHit reports the strip left
  // between them as the margin edge.
  g.LeftArea = {pageLeft, top, textStart - m.GrabWidth, bottom};
  g.RightArea = {textEnd + m.GrabWidth, top, pageRight, bottom};
  g.TextPart = {textStart, top, textEnd, bottom};
  // Spans the full ruler thickness and not just the band, so points above or below the band still
  // count as over the text.
  g.TextSpan = {textStart, 0, textEnd, g.Thickness};
  g.TabArea = {textStart, top, pageRight, bottom};
  g.MarginAreasShaded = model.ViewMode == 0 || model.PrintPreview;

  const bool columnsShown = !draft && ColumnCountOf(model) >= 2;
  const TPageParams page = WithTextWidth(model.Page);
  g.ColumnLeft = textStart;
  // ColumnWidth stays in twips while ColumnLeft is in pixels; code that combines them must convert
  // the width first.
  g.ColumnWidth = draft && model.ViewMode == 2 ? model.DraftTextWidth : textWidth;
  // With the current column out of range, the values set above stand and the whole text width acts
  // as one column.
  if (columnsShown && model.CurrentColumn >= 0 && model.CurrentColumn < ColumnCountOf(model)) {
    const TColumnBounds bounds = GetColumnBounds(model.Columns, page, model.CurrentColumn);
    g.ColumnLeft = textStart + RulerTwipsToPixels(bounds.Left, ppi);
    g.ColumnWidth = bounds.Width;
  }
  g.Zero = g.ColumnLeft;
  g.ScaleForward = RulerTwipsToPixels(g.ColumnWidth, ppi);
  g.ScaleBackward = draft ? 0 : g.ColumnLeft - pageLeft;

  const size_t cells = std::min(model.CellEdges.size(), size_t(MaxRulerCells));
  // Each gap runs from the second value of one edge pair to the first value of the next, so n
  // pairs give n - 1 gaps. Writing the test as i + 1 < cells avoids an unsigned underflow when
  // there are no cells.
  for (size_t i = 0; i + 1 < cells; ++i) {
    const int32_t x1 = g.ColumnLeft + RulerTwipsToPixels(model.CellEdges[i].second, ppi);
    const int32_t x2 = g.ColumnLeft + RulerTwipsToPixels(model.CellEdges[i + 1].first, ppi);
    // At least one pixel wide, so that touching cells still leave something to hit. Column gaps
    // may be empty, since the hit test widens them.
    g.CellGaps.push_back({x1, top, std::max(x2, x1 + 1), bottom});
  }
  if (columnsShown) {
    for (int32_t i = 0; i + 1 < ColumnCountOf(model); ++i) {
      const TColumnBounds a = GetColumnBounds(model.Columns, page, i);
      const TColumnBounds b = GetColumnBounds(model.Columns, page, i + 1);
      const int32_t x1 = textStart + RulerTwipsToPixels(a.Left + a.Width, ppi);
      const int32_t x2 = textStart + RulerTwipsToPixels(b.Left, ppi);
      g.ColumnGaps.push_back({{x1, top, std::max(x2, x1), bottom}, i});
    }
  }
  g.ShowIndents = !model.OnlyRowEnds;
}

void VerticalGeometry(const TRulerModel& model, TRulerGeometry& g, const TRulerMetrics& m) {
  const int32_t ppi = model.ZoomedPpiY;
  const int32_t left = m.BandOffset;
  const int32_t right = left + m.BandWidth;
  const TPageParams& p = model.Page;
  const int32_t pageTop = model.TextOrigin.Y + model.PageRect.Top;
  const int32_t pageBottom = model.TextOrigin.Y + model.PageRect.Bottom;
  int32_t textStart = pageTop;
  int32_t textEnd = pageBottom;
  const bool whiteSpaceShown = !model.HideWhiteSpace || model.PrintPreview;
  if (whiteSpaceShown) {
    int32_t topValue = p.TopMargin;
    int32_t bottomValue = p.BottomMargin;
    // In a header the text part runs from the header distance down to the top margin. With a page
    // height of 15840, top margin 1440 and header distance 720, topValue is 720 and bottomValue
    // 14400, so it ends 1440 below the page top. The max keeps the end from passing above the
    // start when the header distance exceeds the margin.
    if (model.HeaderFooter == TRulerHeaderFooter::Header) {
      topValue = p.HeaderDistance;
      bottomValue = p.PageHeight - std::max(p.TopMargin, p.HeaderDistance);
    } else if (model.HeaderFooter == TRulerHeaderFooter::Footer) {
      // Mirror image of the header case: the part starts at the larger of bottom margin and footer
      // distance, measured up from the page bottom.
      topValue = p.PageHeight - std::max(p.BottomMargin, p.FooterDistance);
      bottomValue = p.FooterDistance;
    }
    textStart = pageTop + RulerTwipsToPixels(topValue, ppi);
    textEnd = pageBottom - RulerTwipsToPixels(bottomValue, ppi);
  }
  g.PageStart = pageTop;
  g.PageEnd = pageBottom;
  g.TextStart = textStart;
  g.TextEnd = textEnd;
  g.Band = {left, pageTop, right, pageBottom};
  if (whiteSpaceShown) {
    g.LeftArea = {left, pageTop, right, textStart - m.GrabWidth};
    g.RightArea = {left, textEnd + m.GrabWidth, right, pageBottom};
  } else {
    // Without white space the margin areas get zero height, so no point lies inside them.
    g.LeftArea = {left, pageTop, right, pageTop};
    g.RightArea = {left, pageBottom, right, pageBottom};
  }
  g.TextPart = {left, textStart, right, textEnd};
  g.TextSpan = {0, textStart, g.Thickness, textEnd};
  g.MarginAreasShaded = true;
  g.Zero = textStart;
  g.ScaleForward = textEnd - textStart;
  g.ScaleBackward = whiteSpaceShown ? textStart - pageTop : 0;
}

}  // namespace

// Starts from the default metrics on each call, so repeated scaling does not accumulate. A
// resolution of 96, zero or less returns the defaults unchanged.
TRulerMetrics ScaleRulerMetrics(int32_t screenPpi) {
  TRulerMetrics m;
  if (screenPpi <= 0 || screenPpi == 96) return m;
  for (int32_t* v : {&m.BandOffset, &m.BandHeight, &m.BandWidth, &m.GrabWidth, &m.MidTickLength,
                     &m.MinorTickLength, &m.DefaultTabTickWidth, &m.DefaultTabTickHeight, &m.DefaultTabMinInterval,
                     &m.IndentTriangle, &m.IndentBox, &m.GapEdgeWidth, &m.GripSize, &m.DecimalDot,
                     &m.SelectorArea, &m.SelectorBox, &m.SelectorBoxPos})
    *v = ScaleBy(*v, screenPpi);
  // An odd width lets the marker sit evenly around its position: at width 9 the indent rectangles
  // cover four pixels on either side of x plus x itself. The lower bounds on this and the next two
  // sizes keep the markers from shrinking too far.
  m.IndentWidth = std::max(9, MakeOdd(ScaleBy(m.IndentWidth, screenPpi)));
  m.IndentTriangle = std::max(8, m.IndentTriangle);
  m.IndentBox = std::max(6, m.IndentBox);
  // Markers with a stem in the middle need an even width for the stem to sit centred; the bar
  // tab is a stem alone and keeps its width.
  for (size_t kind = 0; kind < 4; ++kind) {
    m.TabWidth[kind] = MakeEven(ScaleBy(m.TabWidth[kind], screenPpi));
    m.TabHeight[kind] = ScaleBy(m.TabHeight[kind], screenPpi);
  }
  m.TabHeight[4] = ScaleBy(m.TabHeight[4], screenPpi);
  // Distance from the marker's left side to its stem, which TabMarkerRect puts on the tab
  // position. It has to follow the rounding of the widths: a width of 8 gives 3 for the centred
  // kinds and 6 for kind 2.
  m.TabStem = {0, (m.TabWidth[1] - 2) / 2, m.TabWidth[2] - 2, (m.TabWidth[3] - 2) / 2, 0};
  return m;
}

const TRulerMetrics& RulerMetrics() { return GMetrics; }
void SetRulerMetrics(const TRulerMetrics& metrics) { GMetrics = metrics; }

const TRulerUnitScale& RulerUnitScale(int32_t unit) { return UnitScales[size_t(ClampUnit(unit))]; }

// Rounds to the nearest pixel with halves away from zero, so negative positions mirror positive
// ones: 25 twips at 96 ppi give 2 and -25 give -2. The product is 64 bits wide because twips times
// ppi can exceed 32.
int32_t RulerTwipsToPixels(int32_t twips, int32_t ppi) {
  const int64_t product = int64_t(twips) * ppi;
  const int64_t half = product >= 0 ? 720 : -720;
  return int32_t((product + half) / 1440);
}

// Undoes RulerTwipsToPixels only to pixel precision: 25 twips at 96 ppi become 2 pixels, and those
// come back as 30 twips.
int32_t RulerPixelsToTwips(int32_t pixels, int32_t ppi) {
  if (ppi <= 0) return 0;
  const int64_t product = int64_t(pixels) * 1440;
  const int64_t half = product >= 0 ? ppi / 2 : -(ppi / 2);
  return int32_t((product + half) / ppi);
}

// Doubles the major step until its labels have room, then thins the minor divisions until they do.
// A step 10 pixels wide with a minimum of 16 doubles once.
TRulerScale ComputeRulerScale(int32_t unit, int32_t zoomedPpi) {
  unit = ClampUnit(unit);
  const TRulerUnitScale& row = UnitScales[size_t(unit)];
  TRulerScale scale;
  scale.MajorStep = row.BaseStep;
  // Bounded so that a zero or absurd zoom cannot loop: 2^16 base steps lie far beyond any page.
  for (int32_t i = 0; i < 16 && StepPixels(scale.MajorStep, unit, zoomedPpi) < row.MinMajorSpacing; ++i)
    scale.MajorStep *= 2;
  int32_t divisions = row.Divisions;
  // The base step, not the doubled one, decides how many divisions fit. The count falls 8, 4, 2, 1
  // or 6, 2, 1 and the loop ends at 1, where only major ticks remain.
  while (divisions >= 2 && StepPixels(row.BaseStep, unit, zoomedPpi) / divisions < row.MinMinorSpacing) {
    if (divisions == 4 || divisions == 6)
      divisions = 2;
    else if (divisions == 8)
      divisions = 4;
    else
      divisions /= 2;
  }
  scale.Divisions = divisions;
  scale.MajorPixels = StepPixels(scale.MajorStep, unit, zoomedPpi);
  scale.MinorPixels = scale.MajorPixels / divisions;
  scale.LongMidTick = unit == 0 || unit == 1 || unit == 4;
  return scale;
}

// Lists the ticks going forward from zero, then those going backward. Zero itself gets none
// because counting starts at 1.
std::vector<TRulerTick> RulerTicks(const TRulerScale& scale, int32_t unit, int32_t ppi, int32_t zeroPos,
                                   int32_t forwardPixels, int32_t backwardPixels, const TRulerMetrics& metrics) {
  std::vector<TRulerTick> ticks;
  const int32_t divisions = std::max(1, scale.Divisions);
  const double majorTwips = UnitsToTwips(scale.MajorStep, ClampUnit(unit));
  if (majorTwips <= 0 || ppi <= 0) return ticks;
  const auto walk = [&](int32_t limit, int32_t direction) {
    for (int32_t i = 1;; ++i) {
      // Computed from i each time instead of adding a rounded step, so rounding errors do not
      // build up along the ruler. The offset grows with i, which ends the loop at the limit.
      const auto offset = int32_t(std::lround(i * majorTwips / divisions * ppi / 1440.0));
      if (offset > limit) break;
      TRulerTick tick;
      tick.Pos = zeroPos + direction * offset;
      if (i % divisions == 0) {
        // Whole units at this major tick: with a major step of 200 hundredths the second one reads
        // 2 * 200 / 100 = 4. Backward ticks get the same positive numbers.
        tick.Number = int32_t(int64_t(i / divisions) * scale.MajorStep / 100);
      } else {
        const bool mid = scale.LongMidTick && i % divisions == divisions / 2;
        tick.Length = mid ? metrics.MidTickLength : metrics.MinorTickLength;
      }
      ticks.push_back(tick);
    }
  };
  walk(forwardPixels, 1);
  if (backwardPixels > 0) walk(backwardPixels, -1);
  return ticks;
}

TRulerGeometry ComputeRulerGeometry(const TRulerModel& model, bool vertical, int32_t thickness,
                                    const TRulerMetrics& metrics) {
  TRulerGeometry g;
  g.Vertical = vertical;
  // Must be set before the geometry calls, because both build TextSpan from it.
  g.Thickness = thickness;
  if (vertical)
    VerticalGeometry(model, g, metrics);
  else
    HorizontalGeometry(model, g, metrics);
  g.Scale = ComputeRulerScale(model.Unit, vertical ? model.ZoomedPpiY : model.ZoomedPpiX);
  return g;
}

// The shift and the value are added in twips before converting, so the result is rounded once.
// Needs horizontal geometry, since ColumnLeft is set there.
int32_t RulerIndentX(const TRulerModel& model, const TRulerGeometry& geometry, int32_t twips) {
  return geometry.ColumnLeft + RulerTwipsToPixels(model.OriginShift + twips, model.ZoomedPpiX);
}

// Measured inward from the column's right edge, so a larger indent moves the marker left: a width
// of 9360, no shift and an indent of 720 leave 8640 twips, 576 pixels at 96 ppi.
int32_t RulerRightIndentX(const TRulerModel& model, const TRulerGeometry& geometry, int32_t rightIndent) {
  return geometry.ColumnLeft +
         RulerTwipsToPixels(geometry.ColumnWidth - model.RightOriginShift - rightIndent, model.ZoomedPpiX);
}

TRect FirstIndentRect(int32_t x, const TRulerGeometry& g, const TRulerMetrics& m) {
  const int32_t half = m.IndentWidth / 2;
  return {x - half, g.Band.Top, x + half + 1, g.Band.Top + m.IndentTriangle};
}

TRect LeftIndentRect(int32_t x, const TRulerGeometry& g, const TRulerMetrics& m) {
  const int32_t half = m.IndentWidth / 2;
  return {x - half, g.Band.Bottom - m.IndentTriangle, x + half + 1, g.Band.Bottom};
}

// Begins where the left indent triangle ends, just below the band, so the two parts touch without
// overlapping.
TRect LeftIndentBoxRect(int32_t x, const TRulerGeometry& g, const TRulerMetrics& m) {
  const int32_t half = m.IndentWidth / 2;
  return {x - half, g.Band.Bottom, x + half + 1, g.Band.Bottom + m.IndentBox};
}

TRect RightIndentRect(int32_t x, const TRulerGeometry& g, const TRulerMetrics& m) { return LeftIndentRect(x, g, m); }

// An unknown kind is treated as kind 0. The marker stands on the band's bottom edge with its stem
// at x.
TRect TabMarkerRect(int32_t x, int32_t kind, const TRulerGeometry& g, const TRulerMetrics& m) {
  const auto k = size_t(kind >= 0 && kind <= 4 ? kind : 0);
  const int32_t left = x - m.TabStem[k];
  return {left, g.Band.Bottom - m.TabHeight[k], left + m.TabWidth[k], g.Band.Bottom};
}

// Gives pixel positions of the default tabs behind the last custom tab, or none when they would
// stand too close together.
std::vector<int32_t> DefaultTabTicks(const TRulerModel& model, const TRulerGeometry& geometry,
                                     const TRulerMetrics& metrics) {
  std::vector<int32_t> ticks;
  const int32_t interval = model.DefaultTabWidth;
  if (interval <= 0 || RulerTwipsToPixels(interval, model.ZoomedPpiX) < metrics.DefaultTabMinInterval) return ticks;
  int32_t last = 0;
  for (const int32_t tab : model.Tabs) last = std::max(last, TabPosition(tab));
  // Starts at the first multiple strictly behind the last tab: with an interval of 720, a tab at
  // 1000 gives 1440 and a tab at 1440 gives 2160. The 64-bit counter keeps the addition from
  // overflowing.
  for (int64_t pos = (int64_t(last) / interval + 1) * interval; pos <= geometry.ColumnWidth; pos += interval)
    ticks.push_back(RulerIndentX(model, geometry, int32_t(pos)));
  return ticks;
}

namespace {

// Tests run from lowest to highest priority and a later match overwrites an earlier one, so their
// order decides what wins where parts overlap. Tab stops come last and beat indent markers, which
// beat gaps and margins.
TRulerHit HorizontalHit(const TRulerModel& model, const TRulerGeometry& g, const TRulerMetrics& m, TPoint p) {
  TRulerHit hit;
  // Takes index before column, while the hit record is filled with column before index; keep the
  // swap in mind when adding a call. Values left out reset to -1.
  const auto set = [&hit](TRulerPart part, int32_t offset, int32_t index = -1, int32_t column = -1) {
    hit = {part, offset, column, index};
  };
  if (p.X >= 0 && p.X < m.SelectorArea && p.Y >= 0 && p.Y < g.Thickness) set(TRulerPart::TabSelector, 0);
  const bool draft = model.ViewMode != 0 && !model.PrintPreview;
  if (!draft) {
    if (Inside(g.LeftArea, p)) set(TRulerPart::LeftMargin, p.X - g.TextStart);
    if (Inside(g.RightArea, p)) set(TRulerPart::RightMargin, p.X - g.TextEnd);
  }
  const bool inBand = p.Y >= g.Band.Top && p.Y < g.Band.Bottom;
  if (Inside(g.TextSpan, p)) {
    set(TRulerPart::TextSpan, p.X - g.TextStart);
    if (Inside(g.TextPart, p)) set(TRulerPart::TextPart, p.X - g.TextStart);
  } else if (inBand && p.X >= g.TextStart - m.GrabWidth && p.X < g.TextStart) {
    set(TRulerPart::LeftMarginEdge, p.X - g.TextStart);
  } else if (inBand && p.X >= g.TextEnd && p.X < g.TextEnd + m.GrabWidth) {
    set(TRulerPart::RightMarginEdge, p.X - g.TextEnd);
  }
  // Goes backward and stops at the first match, so the later gap wins where gaps widened to one
  // pixel overlap.
  for (auto i = int32_t(g.CellGaps.size()) - 1; i >= 0; --i) {
    const TRect& gap = g.CellGaps[size_t(i)];
    if (Inside(gap, p)) {
      set(TRulerPart::CellGap, p.X - gap.Left, i);
      break;
    }
  }
  for (const TRulerColumnGap& gap : g.ColumnGaps) {
    const int32_t edge = m.GapEdgeWidth;
    // Widened on both sides so the gap's edges can be grabbed from outside. For a gap from 100 to
    // 120 and an edge of 3, 97 to 99 hit the left edge, 100 to 119 the gap and 120 to 122 the
    // right edge.
    const TRect wide{gap.Rect.Left - edge, gap.Rect.Top, gap.Rect.Right + edge, gap.Rect.Bottom};
    if (!Inside(wide, p)) continue;
    if (p.X < wide.Left + edge) {
      set(TRulerPart::ColumnGapLeft, p.X - gap.Rect.Left, -1, gap.Column);
    } else if (p.X >= wide.Right - edge) {
      set(TRulerPart::ColumnGapRight, p.X - gap.Rect.Right, -1, gap.Column);
    } else {
      const int32_t mid = (gap.Rect.Left + gap.Rect.Right) / 2;
      const int32_t half = m.GripSize / 2;
      // The grip exists only for columns of unequal width. With the same gap and a grip of 5 it
      // covers 108 to 112.
      const bool onGrip = !model.Columns.EqualWidth && p.X >= mid - half && p.X < mid - half + m.GripSize;
      set(onGrip ? TRulerPart::ColumnGapGrip : TRulerPart::ColumnGap, p.X - gap.Rect.Left, -1, gap.Column);
    }
  }
  if (!g.ShowIndents) return hit;
  const TShownIndent first = ShownIndent(model, ParValue::FirstIndent);
  const TShownIndent left = ShownIndent(model, ParValue::LeftIndent);
  const TShownIndent right = ShownIndent(model, ParValue::RightIndent);
  // The first-line indent is relative to the left indent, so a negative value puts its marker to
  // the left of the other.
  const int32_t firstX = RulerIndentX(model, g, left.Value + first.Value);
  const int32_t leftX = RulerIndentX(model, g, left.Value);
  const int32_t rightX = RulerRightIndentX(model, g, right.Value);
  if (Inside(FirstIndentRect(firstX, g, m), p))
    set(TRulerPart::FirstIndent, p.X - firstX);
  else if (Inside(LeftIndentRect(leftX, g, m), p))
    set(TRulerPart::LeftIndent, p.X - leftX);
  else if (Inside(LeftIndentBoxRect(leftX, g, m), p))
    set(TRulerPart::LeftIndentBox, p.X - leftX);
  else if (Inside(RightIndentRect(rightX, g, m), p))
    set(TRulerPart::RightIndent, p.X - rightX);
  // There is no early exit, so the later of two overlapping tab markers is reported, with its
  // index in model.Tabs.
  for (size_t i = 0; i < model.Tabs.size(); ++i) {
    const TTabStopInfo tab = UnpackTabStop(model.Tabs[i]);
    const int32_t x = RulerIndentX(model, g, tab.Position);
    if (Inside(TabMarkerRect(x, tab.Kind, g, m), p)) set(TRulerPart::TabStop, p.X - x, int32_t(i));
  }
  return hit;
}

// Gives an empty hit while white space is hidden, as there are no margins to drag then. Offsets
// are measured from the nearest text edge, so edge hits at the top are negative.
TRulerHit VerticalHit(const TRulerModel& model, const TRulerGeometry& g, const TRulerMetrics& m, TPoint p) {
  TRulerHit hit;
  if (model.HideWhiteSpace && !model.PrintPreview) return hit;
  const bool inBand = p.X >= g.Band.Left && p.X < g.Band.Right;
  if (Inside(g.LeftArea, p)) hit = {TRulerPart::TopMargin, p.Y - g.TextStart};
  if (Inside(g.RightArea, p)) hit = {TRulerPart::BottomMargin, p.Y - g.TextEnd};
  if (Inside(g.TextPart, p))
    hit = {TRulerPart::TextPart, p.Y - g.TextStart};
  else if (inBand && p.Y >= g.TextStart - m.GrabWidth && p.Y < g.TextStart)
    hit = {TRulerPart::TopMarginEdge, p.Y - g.TextStart};
  else if (inBand && p.Y >= g.TextEnd && p.Y < g.TextEnd + m.GrabWidth)
    hit = {TRulerPart::BottomMarginEdge, p.Y - g.TextEnd};
  return hit;
}

}  // namespace

TRulerHit RulerHitTest(const TRulerModel& model, const TRulerGeometry& geometry, const TRulerMetrics& metrics,
                       TPoint point) {
  return geometry.Vertical ? VerticalHit(model, geometry, metrics, point)
                           : HorizontalHit(model, geometry, metrics, point);
}

// x and rightRemainder are pixels, width is twips. A column counts as present when the geometry's
// column differs from the full text area; otherwise the whole text width is given with no offsets.
void GetColumnExtent(const TRulerModel& model, const TRulerGeometry& geometry, int32_t& x, int32_t& rightRemainder,
                     int32_t& width) {
  const bool columns = geometry.ColumnLeft != geometry.TextStart || geometry.ColumnWidth != TextWidthOf(model.Page);
  if (model.CurrentColumn < 0 || !columns) {
    x = 0;
    rightRemainder = 0;
    width = TextWidthOf(model.Page);
    return;
  }
  x = geometry.ColumnLeft - geometry.TextStart;
  rightRemainder = geometry.TextEnd - geometry.ColumnLeft - RulerTwipsToPixels(geometry.ColumnWidth, model.ZoomedPpiX);
  width = geometry.ColumnWidth;
}

// Accepts positions from 1 up to and including the column width, and gives nothing where a tab of
// any kind already stands.
std::optional<int32_t> RulerTabPreviewAt(const TRulerModel& model, const TRulerGeometry& geometry, int32_t twips) {
  if (twips <= 0 || twips > geometry.ColumnWidth) return std::nullopt;
  for (const int32_t tab : model.Tabs)
    if (TabPosition(tab) == twips) return std::nullopt;
  return twips;
}

}  // namespace tessarin
