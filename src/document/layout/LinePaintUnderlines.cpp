// Underlines of a painted line: the runs recorded while the text was drawn are joined where
// they touch and look alike, so that one underline spans them without a seam, then drawn.
#include <algorithm>

#include "document/layout/LinePaint.h"
#include "document/layout/LinePaintState.h"
#include "document/layout/TLine.h"
#include "document/model/ContentTags.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TColorManager.h"
#include "foundation/Units.h"
#include "platform/ICanvas.h"

namespace tessarin {

namespace {

// The start must equal the previous finish exactly. Bold, shadow, outline, emboss and engrave are
// not compared, so runs differing there still join: MergeUnderlineRuns then settles bold, and the
// first run's format decides the rest.
bool Joinable(const TUnderlineRun& previous, const TUnderlineRun& run) {
  const TCharFormat& a = previous.Format;
  const TCharFormat& b = run.Format;
  if (run.Start != previous.Finish || a[CharValue::Underline] != b[CharValue::Underline] ||
      a[CharValue::FontColor] != b[CharValue::FontColor] || a[CharValue::UnderlineColor] != b[CharValue::UnderlineColor])
    return false;
  if ((a[CharValue::Script] == 2) != (b[CharValue::Script] == 2)) return false;
  const int32_t p = a[CharValue::VerticalOffset];
  const int32_t q = b[CharValue::VerticalOffset];
  // Offsets join by sign: 0 with 3 passes, as do -1 and -4, but 0 and -2 stay apart. Two positive
  // offsets must also be equal, so 3 and 5 stay apart.
  if ((p < 0) != (q < 0)) return false;
  return !(p > 0 && q > 0 && p != q);
}

// Floor modulo, so that patterns keep their phase left of the origin too.
int32_t Phase(int32_t x, int32_t period) {
  // The C++ remainder takes the sign of x: for x = -3 and period 8 it is -3, which the next line
  // raises to 5. The period must be positive.
  const int32_t m = x % period;
  return m < 0 ? m + period : m;
}

}  // namespace

std::vector<TUnderlineRun> MergeUnderlineRuns(const std::vector<TUnderlineRun>& runs) {
  std::vector<TUnderlineRun> merged;
  for (const TUnderlineRun& run : runs) {
    if (!merged.empty() && Joinable(merged.back(), run)) {
      TUnderlineRun& joined = merged.back();
      // A joined run stays bold only while all its parts are bold.
      const bool bold = joined.Format[CharValue::Bold] != 0 && run.Format[CharValue::Bold] != 0;
      // The tallest part decides the position. Top, Ascent and Descent move together because
      // DrawUnderlineSpan takes the baseline as Top + Ascent; values mixed from two runs would
      // shift it.
      if (run.Ascent > joined.Ascent) {
        joined.Top = run.Top;
        joined.Ascent = run.Ascent;
        joined.Descent = run.Descent;
      }
      joined.Finish = run.Finish;
      joined.Format[CharValue::Bold] = bold ? 1 : 0;
      continue;
    }
    merged.push_back(run);
  }
  return merged;
}

// Sizes scale with the ascent, and the lower bounds keep strokes and gaps visible in small text.
// At ascent 100, kind 7 without bold gets Dash 60, Gap 15 and Thickness 7.
TUnderlineShape UnderlineShape(int32_t kind, int32_t ascent, bool bold) {
  const auto percent = [ascent](int32_t p) { return PercentOf(ascent, p); };
  const auto tenths = [ascent](int32_t p10) { return MulDiv(ascent, p10, 1000); };
  const bool dotDashes = kind == 9 || kind == 10 || kind == 25 || kind == 26;
  TUnderlineShape shape;
  shape.Dot = std::max(2, percent(dotDashes ? 12 : 4));
  shape.Dash = std::max(7, percent(60));
  shape.Gap = std::max(2, percent(15));
  const int32_t thin = std::max(1, percent(bold ? 9 : 7));
  const int32_t thick = std::max(2, percent(bold ? 13 : 11));
  switch (kind) {
    case 3:
      shape.Offset = std::max(1, tenths(68));
      shape.Thickness = std::max(1, tenths(bold ? 53 : 33));
      shape.Double = true;
      // Measured from the top of the first bar, not its lower edge: at ascent 1000 without bold,
      // bars 33 thick start 155 apart and leave 122 between them.
      shape.SecondOffset = std::max(2, tenths(bold ? 163 : 155));
      break;
    case 4: case 7: case 9: case 10: case 39:
      shape.Offset = std::max(1, percent(12));
      shape.Thickness = thin;
      break;
    case 6:
      shape.Offset = std::max(1, percent(7));
      shape.Thickness = std::max(2, percent(12));
      break;
    case 20: case 23: case 25: case 26: case 55:
      shape.Offset = std::max(1, percent(8));
      shape.Thickness = thick;
      break;
    case 11: case 27: case 43:
      shape.Offset = percent(kind == 43 ? 10 : 12);
      shape.Thickness = kind == 27 ? std::max(2, percent(bold ? 6 : 5)) : std::max(1, percent(bold ? 4 : 3));
      shape.Pattern = 5;
      shape.WaveHeight = std::max(1, percent(kind == 43 ? 4 : 6));
      shape.WavePeriod = std::max(4, percent(kind == 43 ? 20 : 18));
      // An odd period is raised to the next even number, so 9 becomes 10. DrawUnderlineSpan
      // advances by half a period, and an odd one would lose a pixel per wave and drift from its
      // phase.
      shape.WavePeriod += shape.WavePeriod % 2;
      if (kind == 43) {
        shape.Double = true;
        shape.SecondOffset = std::max(2, percent(10));
      }
      return shape;
    default:
      shape.Offset = std::max(1, percent(12));
      shape.Thickness = std::max(1, percent(bold ? 11 : 7));
      break;
  }
  if (kind == 4 || kind == 20) shape.Pattern = 1;
  if (kind == 7 || kind == 23 || kind == 39 || kind == 55) shape.Pattern = 2;
  if (kind == 9 || kind == 25) shape.Pattern = 3;
  if (kind == 10 || kind == 26) shape.Pattern = 4;
  if (kind == 39 || kind == 55) {
    shape.Dash = std::max(18, percent(130));
    shape.Gap = std::max(5, percent(35));
  }
  return shape;
}

// Lengths alternate between drawn and skipped, drawn first; the even number of entries keeps that
// alternation across the wrap. Solid and wavy shapes get an empty list, which must not reach the
// stepping loop, as it takes a remainder by the list's size.
std::vector<int32_t> UnderlinePatternSteps(const TUnderlineShape& shape) {
  const int32_t t = shape.Dot;
  switch (shape.Pattern) {
    case 1: return {t, t};
    case 2: return {shape.Dash, shape.Gap};
    case 3: return {shape.Dash, t, t, t};
    case 4: return {shape.Dash, t, t, t, t, t};
    default: return {};
  }
}

void TLinePainter::PaintUnderlines() {
  const std::vector<TUnderlineRun> runs = MergeUnderlineRuns(FUnderlines);
  for (const TUnderlineRun& run : runs) {
    const TCharFormat& format = run.Format;
    uint32_t color = 0;
    const int32_t underline = format[CharValue::UnderlineColor];
    if (FDimmed) {
      // A dimmed line ignores the run's own colours. Gray replaces Silver on a Silver highlight,
      // where the underline would otherwise vanish.
      color = format[CharValue::Highlight] == int32_t(Silver) ? Gray : Silver;
    } else if (underline != AutoColor) {
      color = FBackground == NoBackground ? uint32_t(ResolveTextColor(underline, AutoColor)) : uint32_t(underline);
    } else {
      const int32_t font = format[CharValue::FontColor];
      if (font == AutoColor)
        color = FBackground != NoBackground ? uint32_t(ResolveTextColor(0, int32_t(FBackground)))
                                            : uint32_t(ColorManager().ActivePalette().Color(TColorItem::AutoText));
      else
        color = FBackground == NoBackground ? uint32_t(ResolveTextColor(font, AutoColor)) : uint32_t(font);
    }
    const int32_t height = run.Ascent + run.Descent;
    // The effects draw twice and the later stroke covers the earlier one, so the order matters.
    // Shadow wins over emboss and engrave if several are set. At height 50 its shift is 2, or 3
    // with outline.
    if (format[CharValue::Shadow] != 0) {
      const int32_t shift = std::max(1, PercentOf(height, 4)) + (format[CharValue::Outline] != 0 ? 1 : 0);
      DrawUnderline(run, shift, Silver);
      DrawUnderline(run, 0, color);
    } else if (format[CharValue::Emboss] != 0 || format[CharValue::Engrave] != 0) {
      const int32_t shift = std::max(1, PercentOf(height, 2)) * (format[CharValue::Emboss] != 0 ? -1 : 1);
      DrawUnderline(run, 0, Gray);
      DrawUnderline(run, shift, color);
    } else {
      DrawUnderline(run, 0, color);
    }
  }
}

void TLinePainter::DrawUnderline(const TUnderlineRun& run, int32_t shift, uint32_t color) {
  if (run.Format[CharValue::Underline] != 2) {
    DrawUnderlineSpan(run, run.Start, run.Finish, shift, color);
    return;
  }
  // Words only: the stretches between spaces, tabs and the other codes below 13.
  const uint8_t* plain = FPar.Plain().Data() + FLine.PlainOffset;
  const bool copied = FSymbols && !FPrinting && !FPlainCopy.empty();
  const auto bare = [&](int32_t k) {
    const uint8_t c = copied && size_t(k) < FPlainCopy.size() ? FPlainCopy[size_t(k)] : plain[k];
    return c == ' ' || c < 13;
  };
  for (int32_t k = run.Start; k < run.Finish;) {
    if (bare(k)) {
      ++k;
      continue;
    }
    // Character k is not bare, so e moves at least one ahead and the outer loop cannot stall.
    int32_t e = k;
    while (e < run.Finish && !bare(e)) ++e;
    DrawUnderlineSpan(run, k, e, shift, color);
    k = e;
  }
}

void TLinePainter::DrawUnderlineSpan(const TUnderlineRun& run, int32_t from, int32_t to, int32_t shift, uint32_t color) {
  const TCharFormat& format = run.Format;
  int32_t kind = format[CharValue::Underline];
  if (kind == 2) kind = 1;
  const int32_t ascent = run.Ascent;
  const TUnderlineShape shape = UnderlineShape(kind, ascent, format[CharValue::Bold] != 0);
  const int32_t rangeLeft = CharX(run.Start) + shift;
  const int32_t rangeRight = CharX(run.Finish) + shift;
  const int32_t left = std::max(rangeLeft, CharX(from) + shift);
  const int32_t right = std::min(rangeRight, CharX(to) + shift);
  if (right <= left) return;
  // Effects push the line down by the largest of their allowances, not the sum: at ascent 100,
  // outline and shadow together add 4.
  int32_t extra = 0;
  if (format[CharValue::Outline] != 0) extra = std::max(extra, 1);
  if (format[CharValue::Shadow] != 0) extra = std::max(extra, PercentOf(ascent, 4));
  if (format[CharValue::Emboss] != 0 || format[CharValue::Engrave] != 0) extra = std::max(extra, PercentOf(ascent, 2));
  const int32_t y = FY + run.Top + ascent + shift + extra + shape.Offset;
  // Adding the scroll position ties a pattern to the document instead of the window, so dashes
  // keep their place in the text while scrolling.
  const int32_t origin = FPrinting ? 0 : FView.ScrollOrigin().X;

  if (shape.Pattern == 5) {
    const int32_t pen = shape.Thickness;
    const int32_t half = shape.WavePeriod / 2;
    for (int32_t wave = 0; wave < (shape.Double ? 2 : 1); ++wave) {
      const int32_t top = y + wave * shape.SecondOffset;
      // Clipping only narrows, so each wave takes its own guard; under a shared one the second
      // wave would be cut by the first one's band.
      TCanvasStateGuard guard(FDC);
      FDC.IntersectClipRect({left, top - pen, right, top + shape.WaveHeight + pen + 1});
      std::vector<TPoint> points;
      // Starts on a whole period at or before left, so point 0 is at the top of the wave wherever
      // the span begins. With period 18 and left + origin = 40, it starts 4 pixels early.
      int32_t x = left - Phase(left + origin, shape.WavePeriod);
      for (int32_t k = 0; x <= right + half; ++k, x += half) points.push_back({x, top + (k % 2 == 0 ? 0 : shape.WaveHeight)});
      if (points.size() >= 2) FDC.Polyline(points, color, pen);
    }
    return;
  }

  const auto bar = [&](int32_t top) {
    if (shape.Pattern == 0) {
      Fill({left, top, right, top + shape.Thickness}, color);
      return;
    }
    const std::vector<int32_t> steps = UnderlinePatternSteps(shape);
    int32_t period = 0;
    for (const int32_t step : steps) period += step;
    // Starts at or before left; the clamping below cuts the overhang. With pattern 1, Dot 4 and
    // left + origin = 103, the period is 8 and the phase 7: the first dot ends at left - 3 and is
    // dropped, the next begins at left + 1.
    int32_t x = left - Phase(left + origin, period);
    for (size_t k = 0; x < right; k = (k + 1) % steps.size()) {
      if (k % 2 == 0) {
        const int32_t a = std::max(x, left);
        const int32_t b = std::min(x + steps[k], right);
        if (b > a) Fill({a, top, b, top + shape.Thickness}, color);
      }
      x += steps[k];
    }
  };
  bar(y);
  if (shape.Double) bar(y + shape.SecondOffset);
}

}  // namespace tessarin
