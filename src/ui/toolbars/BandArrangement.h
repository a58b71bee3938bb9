// BandArrangement.h — the decisions of the command band that need no widget: where the shown
// toolbars go and when the band scrolls, when a bar's overflow popup opens and closes as the
// mouse rests and leaves, the banner's caption and where the banner goes.
#pragma once
#include <QRect>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin {

struct TBandArrangeInput {
  bool Vertical = false;      // docked at a side
  bool DockedRight = false;
  int32_t BandLength = 0;     // width, or height when vertical
  int32_t Margin = 0;         // kept free at both ends (the sizing frame in bare full screen)
  int32_t ScrollButtonSize = 24;
  uint32_t Shown = 0;         // bit i: toolbar i is shown
  std::array<int32_t, ToolbarCount> Lengths{};  // width, or height when vertical
  int32_t FirstShownIndex = 0;
};

struct TBandBarPlace {
  bool Visible = false;
  int32_t Pos = 0;            // left, or top when vertical
  int32_t Length = 0;         // the bar's width when horizontal (its height stays when vertical)
  int32_t ItemShift = 0;      // the stretched Help toolbar moves its items right by this much
  bool SizedAtNearEdge = false;
};

struct TBandArrangement {
  bool Scrolling = false;
  int32_t FirstShownIndex = 0;
  bool BackEnabled = false;
  bool ForwardEnabled = false;
  int32_t BackPos = 0;        // along the band; the buttons are centred across it
  int32_t ForwardPos = 0;
  std::array<TBandBarPlace, ToolbarCount> Bars{};
};

// Neighbouring bars share a border pixel; a bar wider than the band alone is cut to it, while
// two that do not fit make the band scroll by whole toolbars.
TBandArrangement ArrangeBandBars(const TBandArrangeInput& input);

// The first shown index after a click on a scroll button.
int32_t ScrollBandIndex(int32_t firstShownIndex, uint32_t shown, bool forward);

// The overflow popup's timing, one per bar.
struct TOverflowTicks {
  int64_t OpenPending = 0;
  int64_t ClosePending = 0;
};
struct TOverflowHoverInput {
  bool Inside = false;        // the mouse is over the bar, its open popup or its banner, or a
                              // drop-down of the bar is open
  bool InsideShrunk = false;  // over the bar less the button spacing on every side
  bool PopupOpen = false;
  bool MayOpen = true;        // no foreign menu, no mouse capture, no mouse operation
  bool Hold = false;          // a control holds the mouse or the focus is in the popup
  bool ForeignMenu = false;   // a menu that is not the bar's is open
  int64_t Now = 0;            // milliseconds, never 0
};
enum class TOverflowAction { None, Open, Close };
constexpr int64_t OverflowOpenDelay = 500;
constexpr int64_t OverflowCloseDelay = 200;
TOverflowAction StepOverflowHover(TOverflowTicks& ticks, const TOverflowHoverInput& input);

// What the document at the selection holds, for the captions of some context toolbars.
struct TBannerCounts {
  int32_t Hyperlinks = 0;
  bool OutlineList = false;
  int32_t Pictures = 0;
  int32_t HorizontalLines = 0;
  int32_t Footnotes = 0;
  int32_t Endnotes = 0;
};
// The toolbar's name (a carriage return breaks its line), or the counts where they apply; no
// counts while customizing or without an active document.
std::string BannerCaption(int32_t toolbar, const std::optional<TBannerCounts>& counts);

// The banner's rectangle under the popup, for a caption whose word-wrapped text took textSize
// starting at the popup's bottom left.
QRect PlaceBannerBelow(const QRect& popup, QSize textSize, const QRect& workArea);

}  // namespace tessarin
