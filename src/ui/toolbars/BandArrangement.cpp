/*
 * Works out plain numbers for a band of toolbars and its popup, touching no widget and keeping no
 * state of its own. The arranging function turns bar lengths and a shown mask into places and,
 * when the bars do not fit, a settled first index from which a scroll click steps on. The hover
 * stepper keeps its waits in the caller's ticks, so the same ticks must come back on each call.
 * The last two functions give a banner its caption and rectangle.
 */
#include "ui/toolbars/BandArrangement.h"

#include <algorithm>
#include <cstdio>

#include "foundation/CommandTexts.h"

namespace tessarin {

namespace {

// The range test comes first, so an index outside the toolbars is never used as a shift count.
bool IsShown(uint32_t shown, int32_t i) { return i >= 0 && i < ToolbarCount && (shown >> i & 1u) != 0; }

std::string Format(const char* pattern, int32_t a, int32_t b = 0) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, pattern, a, b);
  return buffer;
}

}  // namespace

TBandArrangement ArrangeBandBars(const TBandArrangeInput& in) {
  TBandArrangement out;
  int32_t count = 0;
  // Each shown bar adds its length less the shared border pixel, so lengths 100 and 50 give 1 + 99
  // + 49 = 149.
  int32_t total = 1;
  int32_t firstShownBar = -1;
  for (int32_t i = 0; i < ToolbarCount; ++i) {
    if (!IsShown(in.Shown, i)) continue;
    ++count;
    total += in.Lengths[size_t(i)] - 1;
    if (firstShownBar < 0) firstShownBar = i;
  }
  int32_t first = std::clamp(in.FirstShownIndex, std::max(firstShownBar, 0), ToolbarCount - 1);
  int32_t available = in.BandLength - 2 * in.Margin;
  out.Scrolling = count > 1 && total > available;
  int32_t start = in.Margin;
  // Reads available by reference: once scrolling takes away the buttons' room below, bars are cut
  // to the smaller space.
  const auto cut = [&](int32_t i) { return std::min(in.Lengths[size_t(i)], std::max(available, 0)); };
  if (out.Scrolling) {
    const int32_t s = in.ScrollButtonSize + in.Margin + (in.Vertical ? 1 : 0);
    available -= 2 * s;
    start = s;
    while (first > 0 && !IsShown(in.Shown, first)) --first;
    int32_t used = 1;
    for (int32_t i = first; i < ToolbarCount; ++i)
      if (IsShown(in.Shown, i)) used += cut(i) - 1;
    // Pulls whole earlier bars back in while they fit, so scrolling to the end leaves no avoidable
    // gap.
    while (first > 0 && used < available) {
      int32_t previous = first - 1;
      while (previous >= 0 && !IsShown(in.Shown, previous)) --previous;
      if (previous < 0 || used + cut(previous) - 1 > available) break;
      first = previous;
      used += cut(previous) - 1;
    }
    out.BackEnabled = first > firstShownBar;
    out.ForwardEnabled = used > available;
    out.BackPos = in.Margin + (in.Vertical ? 1 : 0);
    out.ForwardPos = in.BandLength - in.ScrollButtonSize - in.Margin - (in.Vertical ? 1 : 0);
  } else {
    first = 0;
  }
  out.FirstShownIndex = first;
  int32_t pos = start;
  const int32_t end = start + available;
  for (int32_t j = 0; j < ToolbarCount; ++j) {
    TBandBarPlace& place = out.Bars[size_t(j)];
    place.SizedAtNearEdge = in.Vertical ? in.DockedRight
                                        : (!out.Scrolling && j == DocumentBarIndex && IsShown(in.Shown, HelpToolbarIndex));
    if (!IsShown(in.Shown, j) || j < first) continue;
    const int32_t length = cut(j);
    if (pos + length > end) {
      // Moving pos to the end keeps a shorter later bar from slipping in after one that did not
      // fit.
      pos = end;
      continue;
    }
    place.Visible = true;
    place.Pos = pos;
    place.Length = length;
    pos += length - 1;
    if (!in.Vertical && j == HelpToolbarIndex && !out.Scrolling) {
      // The Help toolbar takes the room left over, its buttons staying at the band's right end.
      const int32_t extra = std::max(available - total, 0);
      place.Length += extra;
      place.ItemShift = extra;
      pos += extra;
    }
  }
  return out;
}

int32_t ScrollBandIndex(int32_t firstShownIndex, uint32_t shown, bool forward) {
  // Back may land on a hidden toolbar, because ArrangeBandBars walks down to a shown one. Forward
  // has to skip hidden ones itself, or that walk would return to the old bar.
  if (!forward) return std::max(firstShownIndex - 1, 0);
  int32_t index = firstShownIndex + 1;
  while (index < ToolbarCount - 1 && !IsShown(shown, index)) ++index;
  return std::min(index, ToolbarCount - 1);
}

TOverflowAction StepOverflowHover(TOverflowTicks& ticks, const TOverflowHoverInput& in) {
  if (in.Inside) {
    ticks.ClosePending = 0;
    if (in.PopupOpen || !in.InsideShrunk) return TOverflowAction::None;
    // A tick of 0 means that no wait is running. A wait begun at 1000 opens the popup at 1501, not
    // yet at 1500, and it keeps running while MayOpen is false.
    if (ticks.OpenPending == 0) {
      ticks.OpenPending = in.Now;
      return TOverflowAction::None;
    }
    if (in.Now - ticks.OpenPending > OverflowOpenDelay && in.MayOpen) return TOverflowAction::Open;
    return TOverflowAction::None;
  }
  if (!in.PopupOpen) {
    ticks.OpenPending = 0;
    return TOverflowAction::None;
  }
  // Hold wins over a foreign menu and leaves a close wait that has already begun running.
  if (in.Hold) return TOverflowAction::None;
  if (in.ForeignMenu) return TOverflowAction::Close;
  if (ticks.ClosePending == 0) {
    ticks.ClosePending = in.Now;
    return TOverflowAction::None;
  }
  return in.Now - ticks.ClosePending > OverflowCloseDelay ? TOverflowAction::Close : TOverflowAction::None;
}

std::string BannerCaption(int32_t toolbar, const std::optional<TBannerCounts>& counts) {
  std::string name =
      toolbar >= 0 && toolbar < int32_t(CommandBarCategories.size()) ? std::string(CommandBarCategories[size_t(toolbar)]) : "";
  if (!counts) return name;
  const TBannerCounts& c = *counts;
  switch (toolbar) {
    case 11: return c.Hyperlinks >= 2 ? Format("Hyperlinks (%d)", c.Hyperlinks) : name;
    case 16: return c.OutlineList ? "Bulleted\rOutline List" : name;
    case 17: return c.OutlineList ? "Numbered\rOutline List" : name;
    case 20: return c.Pictures >= 2 ? Format("Pictures (%d)", c.Pictures) : name;
    case 21: return c.HorizontalLines >= 2 ? Format("Horizontal\rLines (%d)", c.HorizontalLines) : name;
    case 22: return c.Footnotes >= 2 ? Format("Footnotes (%d)", c.Footnotes) : name;
    case 23: return c.Endnotes >= 2 ? Format("Endnotes (%d)", c.Endnotes) : name;
    // Both counts appear here even when they are 0 or 1.
    case 24: return Format("Footnotes (%d) &\rEndnotes (%d)", c.Footnotes, c.Endnotes);
    default: return name;
  }
}

QRect PlaceBannerBelow(const QRect& popup, QSize textSize, const QRect& workArea) {
  int32_t left = popup.left();
  const int32_t top = popup.bottom() + 1;
  int32_t right = std::max(left + textSize.width() + 12, popup.right() + 1);
  const int32_t bottom = top + textSize.height() + 8;
  const int32_t workRight = workArea.right() + 1;
  // A banner spanning 900 to 1099 in a work area ending at 999 moves to 800 to 999. If its left
  // side then passes the work area's edge, it is narrowed.
  if (right > workRight) {
    left -= right - workRight;
    right = workRight;
  }
  left = std::max(left, workArea.left());
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace tessarin
