/*
 * Computes the geometry of the document tab bar without touching a widget. LayoutDocBar places
 * tabs and scroll buttons as lines or as a list, and its result feeds PageDocBar for scrolling and
 * DocBarDropAt for drag targets. A bar inside a toolbar has its own path: SplitEmbeddedDocBar
 * shares the tabs between two bars, LayoutEmbeddedDocBar places each share and
 * EmbeddedDocBarDropAt finds the drop position. Tab indexes equal document indexes throughout, so
 * hidden tabs keep an empty rectangle.
 */
#include "ui/tabbar/DocBarLayout.h"

#include <algorithm>
#include <cmath>

namespace tessarin {

namespace {

constexpr int32_t RowsTopMargin = 3;
constexpr int32_t RowsMargins = 5;
constexpr int32_t FarOutside = 10;

TRect Rect(int32_t left, int32_t top, int32_t width, int32_t height) {
  return TRect{left, top, left + width, top + height};
}

// Rounds up for a non-negative a: 7 tabs at 3 per row need 3 rows. A divisor of zero or less gives
// 0.
int32_t CeilDiv(int32_t a, int32_t b) { return b > 0 ? (a + b - 1) / b : 0; }

// Scrolls by the least amount that shows the active tab: with 4 visible from index 2, active tab 7
// moves the first to 4.
void MakeActiveVisible(const TDocBarLayoutInput& in, int32_t visible, int32_t& first) {
  if (!in.MakeActiveVisible || in.Active < 0) return;
  if (in.Active < first)
    first = in.Active;
  else if (in.Active >= first + visible)
    first = in.Active - visible + 1;
}

// Rows along the width, or turned columns along the height.
TDocBarLayout LayoutLines(const TDocBarLayoutInput& in, const TDocBarSizes& s) {
  const bool columns = in.Mode == TDocBarMode::Columns;
  TDocBarLayout out;
  const int32_t r = std::clamp(in.Rows, 1, 5);
  const int32_t n = std::max(0, in.Count);
  const int32_t length = columns ? in.Height : in.Width;
  out.BarSize = r * s.Row + RowsMargins;
  const int32_t room = length - 2 * s.Margin;
  // The count rounded up to full lines, with at least one slot per line: 7 tabs in 2 rows take 8
  // slots.
  const int32_t slots = std::max(r, CeilDiv(n, r) * r);
  int32_t t = 0;
  int32_t p = 1;
  int32_t first = in.FirstVisible;
  // Everything fits when each slot can have more than Unit pixels; otherwise the scroll buttons
  // appear.
  if (slots * s.Unit < room * r) {
    t = std::max(1, std::min(s.MaxTab, room / (slots / r)));
    p = std::max(1, std::min(n, room / t));
    // When the tabs need several lines they may grow past MaxTab to fill them: a room of 500 with
    // 3 tabs per row turns 160 into 166.
    if (p < n) t = room / p;
    first = 0;
    out.Visible = n;
  } else {
    const int32_t pagingRoom = length - 2 * s.Scroll - 2 * s.Margin;
    // When the tabs would run to three bar lengths or more, the smaller unit puts more on a page.
    // At length 400, one row and 15 tabs, 1204 / 400 is 3, so the unit is 60; the paging room of
    // 332 then holds 5 tabs of 66.
    const int32_t unit = (slots / r * s.Unit + 4) / std::max(1, length) >= 3 ? s.SmallUnit : s.Unit;
    p = std::max(1, pagingRoom / unit);
    const int32_t visible = std::min(n, r * p);
    p = std::max(1, visible / r);
    t = std::max(1, pagingRoom / p);
    // The order matters: first keep the last page full, then bring in the active tab, and only at
    // the end rule out a negative index.
    first = std::min(first, n - visible);
    MakeActiveVisible(in, visible, first);
    first = std::max(0, first);
    out.Visible = visible;
    out.Paging = true;
    const int32_t across = r * s.Row;
    if (columns) {
      out.Back = Rect(s.Margin, s.Margin, across, s.Scroll);
      out.Forward = Rect(s.Margin, length - s.Margin - s.Scroll, across, s.Scroll);
    } else {
      out.Back = Rect(s.Margin, RowsTopMargin, s.Scroll, across);
      out.Forward = Rect(length - s.Margin - s.Scroll, RowsTopMargin, s.Scroll, across);
    }
    out.BackEnabled = first > 0;
    out.ForwardEnabled = first + visible < n;
  }
  out.FirstVisible = first;
  out.PerRow = p;
  out.TabLength = t;
  // Whole unused lines are left empty before the tabs, not after them: 4 tabs at 4 per row in 3
  // rows give an offset of 2, so they stand in the third row.
  out.RowOffset = std::max(0, r * p - n) / p;
  const int32_t lead = out.Paging ? s.Scroll : 0;
  out.Tabs.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    if (i < first || i >= first + r * p) continue;
    const int32_t k = i - first;
    const int32_t along = lead + s.Margin + (k % p) * t;
    const int32_t line = (k / p + out.RowOffset) * s.Row;
    // For columns the two axes swap: the line number moves the tab sideways and its place in the
    // line moves it down.
    out.Tabs[size_t(i)] = columns ? Rect((in.RightOrLeftEdge ? 1 : 0) + s.Margin + line, along, s.Row, t)
                                  : Rect(along, line + RowsTopMargin, t, s.Row);
  }
  return out;
}

// One column of horizontal tabs, one per line, so PerRow is the page length. BarSize stays 0
// because a list keeps the width it is given.
TDocBarLayout LayoutList(const TDocBarLayoutInput& in, const TDocBarSizes& s) {
  TDocBarLayout out;
  const int32_t n = std::max(0, in.Count);
  const int32_t w = in.Width;
  const int32_t h = in.Height;
  int32_t p = 0;
  int32_t first = in.FirstVisible;
  int32_t lead = 0;
  if (n * s.Row + RowsMargins < h) {
    p = std::max(1, (h - RowsMargins) / s.Row);
    first = 0;
  } else {
    const int32_t room = h - 3 - 2 * s.Scroll - s.Margin;
    p = std::max(1, room / s.Row);
    if (first + p > n) first = n - p;
    MakeActiveVisible(in, p, first);
    first = std::max(0, first);
    // Height left over by whole rows is shared between the two buttons. With the 96 dpi sizes, a
    // height of 300 and 20 tabs, the room is 231: 8 rows leave 23, so the upper button gets 32 +
    // 11 = 43 pixels and the lower one the remaining 44.
    lead = s.Scroll + (std::max(0, room) % s.Row) / 2;
    out.Paging = true;
    out.Back = Rect(s.Margin, RowsTopMargin, w - 2 * s.Margin, lead);
    const int32_t downTop = RowsTopMargin + lead + p * s.Row;
    out.Forward = Rect(s.Margin, downTop, w - 2 * s.Margin, h - RowsTopMargin - s.Margin - lead - p * s.Row);
    out.BackEnabled = first > 0;
    out.ForwardEnabled = first + p < n;
  }
  out.FirstVisible = first;
  out.PerRow = p;
  out.Visible = std::min(n, p);
  out.TabLength = w - 2 * s.Margin - (in.RightOrLeftEdge ? 1 : 0);
  out.Tabs.resize(size_t(n));
  for (int32_t i = first; i < std::min(n, first + p); ++i)
    out.Tabs[size_t(i)] = Rect(s.Margin, lead + s.Margin + (i - first) * s.Row, out.TabLength, s.Row);
  return out;
}

bool OutsideBar(int32_t w, int32_t h, TPoint point) { return point.X < 0 || point.Y < 0 || point.X >= w || point.Y >= h; }

bool FarOutsideBar(int32_t w, int32_t h, TPoint point) {
  return point.X < -FarOutside || point.Y < -FarOutside || point.X >= w + FarOutside || point.Y >= h + FarOutside;
}

// The position before the first candidate whose middle lies beyond the point, else after the last.
TDocBarDrop DropAmong(const std::vector<int32_t>& candidates, const std::vector<TRect>& tabs, bool vertical,
                      TPoint point) {
  TDocBarDrop drop;
  if (candidates.empty()) return drop;
  for (const int32_t i : candidates) {
    const TRect& tab = tabs[size_t(i)];
    // The middle of a tab is the boundary: a point in its first half inserts before it, one in its
    // second half goes on to the next candidate.
    const bool before = vertical ? point.Y < tab.Top + tab.Height() / 2 : point.X < tab.Left + tab.Width() / 2;
    if (before) {
      drop.Tab = i;
      drop.Mark = TPoint{tab.Left, tab.Top};
      return drop;
    }
  }
  const TRect& last = tabs[size_t(candidates.back())];
  // At the end of a line this is the index of the next line's first tab, yet the mark stays at the
  // end of the line under the point.
  drop.Tab = candidates.back() + 1;
  drop.Mark = vertical ? TPoint{last.Left, last.Bottom} : TPoint{last.Right, last.Top};
  return drop;
}

}  // namespace

TDocBarSizes TDocBarSizes::Scaled(int32_t dpi) {
  if (dpi <= 0) dpi = 96;
  TDocBarSizes s;
  // Multiplied before dividing, so that the fraction is lost only once: a row of 26 at 120 dpi
  // becomes 32.
  for (int32_t* size : {&s.MinWidth, &s.Row, &s.Margin, &s.Unit, &s.SmallUnit, &s.MaxTab, &s.Scroll, &s.CaptionLimit,
                        &s.CaptionCut})
    *size = *size * dpi / 96;
  return s;
}

TDocBarMode DocBarModeOf(int32_t align, uint32_t viewFlags) {
  if (align != DocBarAlign::Left && align != DocBarAlign::Right) return TDocBarMode::Rows;
  return (viewFlags & DocBarFlag::SideList) ? TDocBarMode::List : TDocBarMode::Columns;
}

TDocBarLayout LayoutDocBar(const TDocBarLayoutInput& in, const TDocBarSizes& sizes) {
  return in.Mode == TDocBarMode::List ? LayoutList(in, sizes) : LayoutLines(in, sizes);
}

TEmbeddedDocBarSplit SplitEmbeddedDocBar(const TEmbeddedDocBarInput& in) {
  TEmbeddedDocBarSplit split;
  const int32_t barWidth = in.ToolbarWidth - 6;
  // A toolbar of 486 leaves 480, or 4 tabs of 120 per row; 2 rows then hold 8 of 30 documents and
  // 22 remain.
  split.PrimaryPerRow = std::max(1, barWidth / std::max(1, in.TabUnit));
  const int32_t rows = std::clamp(in.Rows, 1, 5);
  split.PrimaryTabs = std::min(rows * split.PrimaryPerRow, std::max(0, in.Count));
  const int32_t remaining = std::max(0, in.Count) - split.PrimaryTabs;
  if (remaining == 0) return split;
  split.SecondaryPerRow = split.PrimaryPerRow;
  split.SecondaryWidth = barWidth;
  // A side toolbar is narrow, so a long remainder gets a popup of double width. In the example 22
  // is at least 16, and 480 is below a third of a 1920 screen, so the popup is 960 wide with 8 per
  // row.
  if (in.SideDocked && remaining >= 2 * split.PrimaryTabs && barWidth < in.ScreenWidth / 3) {
    split.SecondaryPerRow *= 2;
    split.SecondaryWidth *= 2;
  }
  // The popup takes at most 15 rows and about half the screen height: with spacing 4 and button
  // 32, a height of 800 allows 11.
  const int32_t rows2 = std::min(15, in.ScreenHeight / 2 / std::max(1, in.Spacing + in.Button));
  split.SecondaryTabs = std::min(remaining, std::max(0, rows2) * split.SecondaryPerRow);
  split.More = split.PrimaryTabs + split.SecondaryTabs < in.Count;
  return split;
}

TEmbeddedDocBarLayout LayoutEmbeddedDocBar(int32_t width, int32_t perRow, int32_t count, bool primary, bool sideDocked,
                                           bool more, int32_t spacing, int32_t button) {
  TEmbeddedDocBarLayout out;
  const int32_t g = spacing;
  const int32_t b = button;
  const int32_t p = std::max(1, perRow);
  const int32_t t = (width - 2 * g + 4) / p;
  const int32_t top = primary || sideDocked ? g - 2 : 0;
  for (int32_t i = 0; i < count; ++i) out.Tabs.push_back(Rect((i % p) * t + g - 2, (i / p) * (b + g) + top, t, b));
  const int32_t rows = CeilDiv(count, p);
  const int32_t sideTop = sideDocked ? g - 2 : 0;
  if (!primary && more) out.More = Rect(g - 2, rows * (b + g) + sideTop, width - 2 * g + 4, b);
  // Only the secondary bar reports a height, with one more button row when "More..." is shown; a
  // primary bar leaves it 0.
  if (!primary) out.Height = (rows + (more ? 1 : 0)) * (g + b) + sideTop - 2;
  return out;
}

int32_t PageDocBar(const TDocBarLayout& layout, int32_t count, int32_t tag) {
  const int32_t q = layout.Visible;
  // A step is one less than the visible tabs, so that one tab stays in view as a landmark. With 20
  // tabs and 5 visible, forward from 3 goes to 7, and from 14 it stops at 15.
  const int32_t first = std::min(count - q, std::max(0, layout.FirstVisible + tag * std::max(1, q - 1)));
  return std::max(0, first);
}

std::u16string FitDocBarCaption(const std::u16string& name, int32_t tabLength, const TDocBarSizes& sizes,
                                const std::function<int32_t(const std::u16string&)>& textWidth) {
  // The two limits differ to leave room for the dots: at 96 dpi a tab of 160 shows names up to 125
  // wide whole, and cuts longer ones to 115 or less.
  if (textWidth(name) <= tabLength - sizes.CaptionLimit) return name;
  std::u16string cut = name;
  while (!cut.empty() && textWidth(cut) > tabLength - sizes.CaptionCut) cut.pop_back();
  return cut + u"...";
}

TDocBarDrop DocBarDropAt(const TDocBarLayoutInput& in, const TDocBarLayout& layout, const TDocBarSizes& sizes,
                         TPoint point) {
  TDocBarDrop drop;
  // The size across the lines comes from the layout, since the input leaves it undecided for rows
  // and columns.
  const int32_t w = in.Mode == TDocBarMode::Columns ? layout.BarSize : in.Width;
  const int32_t h = in.Mode == TDocBarMode::Rows ? layout.BarSize : in.Height;
  if (OutsideBar(w, h, point)) {
    drop.FarOutside = FarOutsideBar(w, h, point);
    return drop;
  }
  const int32_t n = int32_t(layout.Tabs.size());
  const int32_t r = std::clamp(in.Rows, 1, 5);
  // The tabs of the line under the point, counted from the first visible tab.
  std::vector<int32_t> candidates;
  if (in.Mode == TDocBarMode::List) {
    for (int32_t i = layout.FirstVisible; i < std::min(n, layout.FirstVisible + layout.PerRow); ++i) candidates.push_back(i);
  } else {
    const int32_t across = in.Mode == TDocBarMode::Rows ? point.Y : point.X;
    const int32_t line = std::min(r - 1, std::max(0, CeilDiv(std::max(0, across - sizes.Margin), sizes.Row) - 1));
    // Tab lines are numbered after the empty leading ones, so a point over an empty line counts as
    // the first line with tabs.
    const int32_t visibleLine = std::max(0, line - layout.RowOffset);
    for (int32_t k = visibleLine * layout.PerRow; k < (visibleLine + 1) * layout.PerRow; ++k) {
      const int32_t i = layout.FirstVisible + k;
      if (i < n) candidates.push_back(i);
    }
  }
  return DropAmong(candidates, layout.Tabs, in.Mode != TDocBarMode::Rows, point);
}

TDocBarDrop EmbeddedDocBarDropAt(const std::vector<TRect>& tabs, int32_t visible, int32_t perRow, bool primary,
                                 int32_t spacing, int32_t button, int32_t width, int32_t height, TPoint point) {
  if (OutsideBar(width, height, point)) {
    TDocBarDrop drop;
    drop.FarOutside = FarOutsideBar(width, height, point);
    return drop;
  }
  const int32_t n = std::clamp(visible, 0, int32_t(tabs.size()));
  const int32_t p = std::max(1, perRow);
  const int32_t rows = CeilDiv(n, p);
  const int32_t q = primary ? std::max(0, point.Y - spacing) : std::max(0, point.Y);
  // With spacing 4 and button 32, a point at 50 on a primary bar gives 46, which falls in row 1. A
  // point below the last row counts as that row.
  const int32_t row = std::max(0, std::min(rows, CeilDiv(q, spacing + button)) - 1);
  std::vector<int32_t> candidates;
  for (int32_t i = row * p; i < std::min(n, (row + 1) * p); ++i) candidates.push_back(i);
  return DropAmong(candidates, tabs, false, point);
}

bool IsRefusedDrop(int32_t dragged, int32_t target, bool sorted) {
  // Dragging tab 3 to target 3 or 4 leaves it where it is, as DropIndex maps both to 3.
  return sorted || target < 0 || target == dragged || target == dragged + 1;
}

int32_t DocBarRowsForSize(int32_t d, const TDocBarSizes& sizes) {
  // Rounds to the nearest row, so the count changes halfway: at row size 26, 56 pixels give 2 rows
  // and 70 give 3. The limits 1 to 5 are those the layout applies.
  const int32_t rows = int32_t(std::lround(double(d - 4) / sizes.Row));
  return std::max(1, std::min(5, rows));
}

}  // namespace tessarin
