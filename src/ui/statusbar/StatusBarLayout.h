// StatusBarLayout.h — where the status bar's panels stand and what a point of the zoom slider
// means: plain arithmetic that the bar widget and its tests share. Rectangles are half-open
// (Right and Bottom lie outside), in the bar's pixels.
#pragma once
#include <array>
#include <cstdint>

namespace tessarin {

namespace StatusPanel {
enum : int32_t {
  PageSection = 0,
  LineColumn = 1,
  Modified = 2,
  InsertMode = 3,
  StatusIcons = 4,
  Language = 5,
  Spellcheck = 6,
  CharsWithoutSpaces = 7,
  CharsWithSpaces = 8,
  Words = 9,
  FileSize = 10,
  WritingTime = 11,
  WritingSpeed = 12,
  WritingTarget = 13,
  DraftView = 14,
  DraftWrappedView = 15,
  PrintLayoutView = 16,
  ZoomSlider = 17,
  Zoom = 18,
  Count = 19,
  None = 255,
};
}  // namespace StatusPanel

// The first panel of the group that stands at the bar's right edge and is never dropped.
constexpr int32_t FirstRightPanel = StatusPanel::DraftView;
// Panels 0, 2, 4, 5, 6, 14-18.
constexpr uint32_t DefaultStatusPanels = 0x7C075;

// The name the customization dialog lists.
const char* StatusPanelName(int32_t panel);
// At 96 dpi, before ScaleUI.
int32_t StatusPanelMinWidth(int32_t panel);
// Whether a click on the panel runs something (the Modified panel only while Save is enabled;
// the zoom slider handles its own clicks).
bool StatusPanelClickable(int32_t panel, bool saveEnabled);

struct TBarRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(int32_t x, int32_t y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  friend bool operator==(const TBarRect&, const TBarRect&) = default;
};

using TPanelWidths = std::array<int32_t, StatusPanel::Count>;
using TPanelRects = std::array<TBarRect, StatusPanel::Count>;

inline bool PanelInSet(uint32_t set, int32_t panel) { return (set >> panel & 1u) != 0; }

// The enabled panels left out for want of room: from panel 13 downwards until the rest fits.
uint32_t FitStatusPanels(const TPanelWidths& widths, uint32_t enabled, int32_t barWidth);
// Shown panels from the left edge with a one-pixel separator after each of 0-13, and the right
// group pushed against the right edge; panels not shown get an empty rectangle.
TPanelRects StatusPanelRects(const TPanelWidths& widths, uint32_t shown, int32_t barWidth, int32_t barHeight);
// The shown panel holding the point, searched from the last panel down; StatusPanel::None.
int32_t StatusPanelAt(const TPanelRects& rects, uint32_t shown, int32_t x, int32_t y);

// Where the message about the selected text's instances stands: in the free space between the
// groups, else over the left group's panels from panel 13 down, then over the right group's
// from panel 14 on, else over the whole bar. Left and right edges.
struct TBarSpan {
  int32_t Left = 0, Right = 0;
  friend bool operator==(const TBarSpan&, const TBarSpan&) = default;
};
TBarSpan ContextPanelSpan(const TPanelRects& rects, uint32_t shown, int32_t barWidth, int32_t needed);

namespace ZoomPart {
enum : int32_t { Minus = 0, Track = 1, Thumb = 2, Plus = 3, None = 255 };
}  // namespace ZoomPart

struct TZoomSliderGeometry {
  TBarRect Minus, Plus, Track, Thumb;
  int32_t Half = 0;  // half the track's width: the 100 % mark stands this far into it
  int32_t Unit = 1;  // ScaleUI(1)
};

// The parts of the slider in a panel rectangle. textHeight is the bar font's, unit ScaleUI(1),
// margin the bar's horizontal text margin.
TZoomSliderGeometry ZoomSliderGeometry(const TBarRect& panel, int32_t barHeight, int32_t textHeight, int32_t unit,
                                       int32_t margin, int32_t zoom);
// Plus before thumb before track before minus, as the thumb may overlap the track's ends.
int32_t ZoomSliderPartAt(const TZoomSliderGeometry& slider, int32_t x, int32_t y);
// The left half of the track maps 10-100 % in steps of 5, the right half 100-500 % in steps of
// 10; a point within two units of the centre is 100 %.
int32_t ZoomAtX(const TZoomSliderGeometry& slider, int32_t x);
// One press of the plus or minus button: 10 % up or down, within 10-500 %.
int32_t SteppedZoom(int32_t zoom, bool plus);

// Auto-repeat of a held zoom button: the first repeat after 350 ms, then every 50 ms.
constexpr int32_t ZoomRepeatFirstDelay = 350;
constexpr int32_t ZoomRepeatDelay = 50;
// Whether a held button is due to step again, given the repeats made so far.
bool ZoomRepeatDue(int32_t repeatCount, int32_t sinceLastStepMs);

// The side of one cell of the progress display for a bar height.
int32_t ProgressCellSize(int32_t barHeight);

}  // namespace tessarin
