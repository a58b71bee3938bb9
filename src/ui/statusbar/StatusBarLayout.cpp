/*
 * Calculates the status bar's layout and mouse targets from plain numbers, without touching a
 * widget. Panels are numbered from left to right and travel as bit masks; those below
 * FirstRightPanel sit at the left, the others at the right. The fitting step names the panels to
 * hide, and the rectangles made from the remaining ones then serve hit testing and the context
 * panel. The zoom slider works likewise: one geometry is used to find the part under the mouse and
 * to turn a position into a zoom.
 */
#include "ui/statusbar/StatusBarLayout.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/Units.h"

namespace tessarin {

namespace {

struct TPanelInfo {
  const char* Name;
  int32_t MinWidth;
  bool Clickable;
};

// Indexed by panel number, so the order must match the StatusPanel values.
constexpr std::array<TPanelInfo, StatusPanel::Count> Panels{{
    {"Caret position (page and section)", 40, true},
    {"Caret position (line and column)", 40, true},
    {"Modified", 40, true},
    {"Insert/Overwrite mode", 20, true},
    {"Status icons", 53, false},
    {"Current language", 50, true},
    {"Spellcheck status", 33, true},
    {"Characters without spaces", 30, true},
    {"Characters with spaces", 30, true},
    {"Words", 30, true},
    {"File size", 30, true},
    {"Writing time", 50, false},
    {"Writing speed", 50, false},
    {"Writing target", 100, true},
    {"Draft View", 24, true},
    {"Draft View (wrap to window)", 24, true},
    {"Print Layout View", 24, true},
    {"Zoom slider", 150, false},
    {"Zoom", 40, true},
}};

bool ValidPanel(int32_t panel) { return panel >= 0 && panel < StatusPanel::Count; }

// To the nearest multiple of step, a value exactly halfway going up; values are positive here.
int32_t RoundToStep(int32_t value, int32_t step) { return (value + step / 2) / step * step; }

}  // namespace

const char* StatusPanelName(int32_t panel) { return ValidPanel(panel) ? Panels[size_t(panel)].Name : ""; }

int32_t StatusPanelMinWidth(int32_t panel) { return ValidPanel(panel) ? Panels[size_t(panel)].MinWidth : 0; }

bool StatusPanelClickable(int32_t panel, bool saveEnabled) {
  if (!ValidPanel(panel)) return false;
  // Here the table's entry is overruled: the panel reacts only while saving is possible.
  if (panel == StatusPanel::Modified) return saveEnabled;
  return Panels[size_t(panel)].Clickable;
}

// Returns the panels to hide, not those to show. Left panels go from the highest number down until
// the rest fits; right panels are never hidden, so the total can still exceed the bar. Three left
// panels of 40 take 123 with their separators; in a bar of 100 the third goes and 82 remain.
uint32_t FitStatusPanels(const TPanelWidths& widths, uint32_t enabled, int32_t barWidth) {
  int64_t total = 0;
  for (int32_t p = 0; p < StatusPanel::Count; ++p) {
    if (!PanelInSet(enabled, p)) continue;
    total += widths[size_t(p)] + (p <= FirstRightPanel ? 1 : 0);
  }
  uint32_t hidden = 0;
  for (int32_t p = FirstRightPanel - 1; p >= 0 && total > barWidth; --p) {
    if (!PanelInSet(enabled, p)) continue;
    hidden |= 1u << p;
    total -= widths[size_t(p)] + 1;
  }
  return hidden;
}

TPanelRects StatusPanelRects(const TPanelWidths& widths, uint32_t shown, int32_t barWidth, int32_t barHeight) {
  TPanelRects rects{};
  int64_t used = 0;
  for (int32_t p = 0; p < StatusPanel::Count; ++p)
    if (PanelInSet(shown, p)) used += widths[size_t(p)] + (p < FirstRightPanel ? 1 : 0);
  // The spare room goes between the two groups. Left panels of 40 and 40 and a FirstRightPanel of
  // 24 use 41 + 41 + 24 = 106; in a bar of 200 the 94 left over move the right one from 82-106 to
  // 176-200.
  const int32_t free = int32_t(std::max<int64_t>(0, barWidth - used));
  // Starts at -1 so that the first left panel, after its one-pixel step, begins at 0.
  int32_t right = -1;
  for (int32_t p = 0; p < StatusPanel::Count; ++p) {
    if (!PanelInSet(shown, p)) continue;
    int32_t left = right + (p <= FirstRightPanel ? 1 : 0);
    right = left + widths[size_t(p)];
    TBarRect& r = rects[size_t(p)];
    r = {left, 1, right, barHeight};
    if (p >= FirstRightPanel) {
      r.Left += free;
      r.Right += free;
    }
  }
  return rects;
}

int32_t StatusPanelAt(const TPanelRects& rects, uint32_t shown, int32_t x, int32_t y) {
  for (int32_t p = StatusPanel::Count - 1; p >= 0; --p)
    if (PanelInSet(shown, p) && rects[size_t(p)].Contains(x, y)) return p;
  return StatusPanel::None;
}

// Begins with the gap between the groups and covers panels only while it is too narrow: left ones
// from the gap outwards, then right ones, at last the whole bar. With left panels 0-40 and 41-81
// and a right one 176-200, a need of 90 fits the gap 82-176, 120 gives 41-176, and 190 gives
// 0-200.
TBarSpan ContextPanelSpan(const TPanelRects& rects, uint32_t shown, int32_t barWidth, int32_t needed) {
  int32_t lastLeft = -1;
  for (int32_t p = 0; p < FirstRightPanel; ++p)
    if (PanelInSet(shown, p)) lastLeft = p;
  int32_t firstRight = StatusPanel::Count;
  for (int32_t p = StatusPanel::Count - 1; p >= FirstRightPanel; --p)
    if (PanelInSet(shown, p)) firstRight = p;
  TBarSpan span{0, barWidth};
  if (lastLeft >= 0) span.Left = rects[size_t(lastLeft)].Right + 1;
  if (firstRight < StatusPanel::Count) span.Right = rects[size_t(firstRight)].Left;
  for (int32_t p = lastLeft; span.Right - span.Left < needed && p >= 0; --p)
    if (PanelInSet(shown, p)) span.Left = rects[size_t(p)].Left;
  if (span.Right - span.Left >= needed) return span;
  span.Left = 0;
  for (int32_t p = firstRight; span.Right - span.Left < needed && p < StatusPanel::Count; ++p)
    if (PanelInSet(shown, p)) span.Right = rects[size_t(p)].Right;
  if (span.Right - span.Left >= needed) return span;
  return {0, barWidth};
}

TZoomSliderGeometry ZoomSliderGeometry(const TBarRect& panel, int32_t barHeight, int32_t textHeight, int32_t unit,
                                       int32_t margin, int32_t zoom) {
  TZoomSliderGeometry g;
  const int32_t u = std::max(1, unit);
  g.Unit = u;
  int32_t s = textHeight + 2 * u;
  // Gives the button size the parity of the unit, so a stroke one unit thick can sit exactly in
  // the middle. Text height 13 with unit 2 gives 17, raised to 18.
  if ((s & 1) != (u & 1)) ++s;
  const int32_t top = panel.Top + (barHeight - s - 1) / 2;
  g.Minus = {panel.Left + margin, top, panel.Left + margin + s, top + s};
  g.Plus = {panel.Right - margin - s, top, panel.Right - margin, top + s};
  g.Track = {g.Minus.Right + 4 * u, top + 3 * u, g.Plus.Left - 4 * u, top + s - 3 * u};
  g.Half = std::max(0, g.Track.Width()) / 2;
  int32_t offset = 0;
  if (g.Half > 0) {
    zoom = std::clamp(zoom, 10, 500);
    // Two scales meet at 100 in the middle: 10 to 100 fills the left half, 100 to 500 the right.
    // With Half 50, zoom 55 gives 25 - 50 = -25 and zoom 300 gives 25.
    offset = zoom >= 100 ? MulDiv(g.Half, zoom - 100, 400) : MulDiv(g.Half, zoom - 10, 90) - g.Half;
  }
  const int32_t centre = g.Track.Left + g.Half + offset;
  g.Thumb = {centre - 2 * u, top, centre + 2 * u, top + s};
  return g;
}

int32_t ZoomSliderPartAt(const TZoomSliderGeometry& slider, int32_t x, int32_t y) {
  if (slider.Plus.Contains(x, y)) return ZoomPart::Plus;
  // Tested before the track, which the thumb lies on.
  if (slider.Thumb.Contains(x, y)) return ZoomPart::Thumb;
  if (slider.Track.Contains(x, y)) return ZoomPart::Track;
  if (slider.Minus.Contains(x, y)) return ZoomPart::Minus;
  return ZoomPart::None;
}

int32_t ZoomAtX(const TZoomSliderGeometry& slider, int32_t x) {
  const int32_t half = slider.Half;
  const int32_t fromLeft = x - slider.Track.Left;
  const int32_t d = fromLeft - half;
  // Positions within the thumb's half width of the middle snap to 100. Testing half first also
  // keeps a track without width from reaching the divisions below.
  if (half <= 0 || std::abs(d) <= 2 * slider.Unit) return 100;
  if (fromLeft < half) return RoundToStep(std::max(10, MulDiv(fromLeft, 90, half) + 10), 5);
  // The + 1 lets the position one pixel short of a full half reach 500. With half 50, d = 25 gives
  // 208 + 100 = 308, rounded to 310; on the left, 25 pixels from the start give 55.
  return RoundToStep(std::min(500, MulDiv(d + 1, 400, half) + 100), 10);
}

// Steps by 10 from the current value without aligning it: 55 goes to 65, and 495 stops at 500.
int32_t SteppedZoom(int32_t zoom, bool plus) { return plus ? std::min(500, zoom + 10) : std::max(10, zoom - 10); }

bool ZoomRepeatDue(int32_t repeatCount, int32_t sinceLastStepMs) {
  // The first repeat has its own delay; later ones share the other.
  return sinceLastStepMs >= (repeatCount == 0 ? ZoomRepeatFirstDelay : ZoomRepeatDelay);
}

// Integer division, plus one pixel for even heights: 22 gives 6 + 1 = 7, 23 gives 6.
int32_t ProgressCellSize(int32_t barHeight) { return (barHeight * 3 - 3) / 10 + (barHeight % 2 == 0 ? 1 : 0); }

}  // namespace tessarin
