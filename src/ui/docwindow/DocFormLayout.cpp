/*
 * Turns plain numbers about a document window into placement, scrolling and closing decisions,
 * touching no widget and keeping no state between calls. The layout runs in a fixed order: which
 * rulers and bars show, then their rectangles, then what remains for the text. That text area
 * feeds the conversions between window and document points and the autoscroll of the text. The
 * autoscroll functions report a scroll distance and also change the caller's point, so the
 * caller's next call depends on what it does with that point.
 */
#include "ui/docwindow/DocFormLayout.h"

#include <algorithm>
#include <cstdlib>

#include "document/model/TDocView.h"

namespace tessarin {

namespace {

// Operation kinds that leave a document unchanged as far as closing goes.
constexpr int32_t KindHeaderFooter = 51;
constexpr int32_t KindLockSelection = 65;
constexpr int32_t KindFastNavigation = 67;

constexpr int32_t MaxHeadingChars = 100;
constexpr char16_t Ellipsis = u'\u2026';

}  // namespace

TDocFormLayout LayoutDocForm(const TDocFormLayoutInput& in) {
  TDocFormLayout out;
  const bool fullScreenRulers = !in.FullScreen || (in.FullScreenGui & FullScreenGui::KeepRulers) != 0;
  const bool fullScreenBars = !in.FullScreen || (in.FullScreenGui & FullScreenGui::KeepScrollBars) != 0;
  // While customizing, both rulers and both bars are off, so the text area ends up as the whole
  // client rectangle.
  out.HorzRuler = !in.Customizing && in.HorzRulerOption && fullScreenRulers && in.ViewMode != ViewModes::DraftWrapped;
  out.VertRuler = !in.Customizing && in.VertRulerOption && fullScreenRulers && in.ViewMode == ViewModes::PrintLayout;

  // Wanted and shown differ: a wanted bar with an empty range is hidden, yet its width is still
  // held back from the horizontal bar and from the width test below.
  const bool vertWanted = (in.ScrollBars == ScrollBarOption::Vertical || in.ScrollBars == ScrollBarOption::Both) &&
                          !in.Customizing && fullScreenBars;
  out.VertBar = vertWanted && !in.VertRangeEmpty;
  // The range test relies on the numeric order of the zoom modes; every mode from PageWidth to
  // TwoPages rules out a horizontal bar in Print Layout.
  const bool fitting = in.ViewMode == ViewModes::PrintLayout && in.ZoomMode >= ZoomModes::PageWidth &&
                       in.ZoomMode <= ZoomModes::TwoPages;
  const int32_t textWidth = in.Client.Width() - (out.VertRuler ? in.RulerSize : 0) - (vertWanted ? in.VertBarWidth : 0);
  out.HorzBar = (in.ScrollBars == ScrollBarOption::Horizontal || in.ScrollBars == ScrollBarOption::Both) &&
                !in.Customizing && fullScreenBars && !fitting && in.ContentWidth > textWidth;

  const TRect& c = in.Client;
  const int32_t vertBarWidth = out.VertBar ? in.VertBarWidth : 0;
  const int32_t horzBarHeight = out.HorzBar ? in.HorzBarHeight : 0;
  // With a client 800 wide and a wanted but hidden vertical bar of 17, this bar ends at 783 while
  // the text area still reaches 800.
  if (out.HorzBar)
    out.HorzBarRect = {c.Left, c.Bottom - in.HorzBarHeight, c.Right - (vertWanted ? in.VertBarWidth : 0), c.Bottom};
  if (out.VertBar) out.VertBarRect = {c.Right - in.VertBarWidth, c.Top, c.Right, c.Bottom};
  if (out.HorzRuler) out.HorzRulerRect = {c.Left, c.Top, c.Right - vertBarWidth, c.Top + in.RulerSize};
  if (out.VertRuler) {
    // The horizontal ruler owns the top left corner, so the vertical one starts below it.
    const int32_t top = c.Top + (out.HorzRuler ? in.RulerSize : 0);
    out.VertRulerRect = {c.Left, top, c.Left + in.RulerSize, c.Bottom - horzBarHeight};
  }

  out.TextArea = c;
  if (!in.WholeClientTextArea) {
    if (out.VertRuler) out.TextArea.Left += in.RulerSize;
    if (out.HorzRuler) out.TextArea.Top += in.RulerSize;
    out.TextArea.Right -= vertBarWidth;
    out.TextArea.Bottom -= horzBarHeight;
  }
  return out;
}

int32_t ContentWidthPx(uint8_t viewMode, int32_t widestPageZoomedPx, int32_t draftTextWidthPx, int32_t draftLeftPx) {
  if (viewMode == ViewModes::PrintLayout) return widestPageZoomedPx + 20;
  // Multiplying before dividing keeps the 1.8 in integers, rounded down: a margin of 33 gives 594
  // / 10 = 59.
  return draftTextWidthPx + draftLeftPx * 18 / 10;
}

void ClampDocFormSize(int32_t& width, int32_t& height) {
  width = std::max(width, MinDocFormSide);
  height = std::max(height, MinDocFormSide);
}

TPoint WindowToDocPoint(TPoint window, const TRect& textArea, TPoint scrollOrigin) {
  return {window.X - textArea.Left + scrollOrigin.X, window.Y - textArea.Top + scrollOrigin.Y};
}

TPoint DocToWindowPoint(TPoint doc, const TRect& textArea, TPoint scrollOrigin) {
  return {doc.X + textArea.Left - scrollOrigin.X, doc.Y + textArea.Top - scrollOrigin.Y};
}

// The order matters: customizing refuses even when the drive is going, and the undo checks are
// reached only by a modified document.
TCloseStep CloseQueryStep(const TCloseFacts& facts) {
  if (facts.Customizing) return TCloseStep::Refuse;
  if (facts.DriveRemoved) return TCloseStep::Accept;
  if (!facts.Modified || facts.ClipboardHistory) return TCloseStep::Accept;
  if (facts.UndoCount == 1 && facts.FirstUndoKind == KindHeaderFooter) return TCloseStep::Accept;
  if (facts.AtEntryAfterSavePoint &&
      (facts.KindAfterSavePoint == KindLockSelection || facts.KindAfterSavePoint == KindFastNavigation))
    return TCloseStep::Accept;
  return TCloseStep::Ask;
}

int32_t AutoScrollStep(int32_t distance) {
  const int32_t numerator = distance * 5;
  int32_t quotient = numerator / 9;
  int32_t remainder = numerator % 9;
  // C++ division truncates towards zero, so a negative distance is brought to a floor quotient
  // first: -1 gives quotient -1 and remainder 4, which stays -1. A distance of 10 gives 5
  // remainder 5 and rounds up to 6.
  if (remainder < 0) {
    remainder += 9;
    --quotient;
  }
  // remainder / 9 is never exactly a half, so rounding to the nearest is enough.
  if (remainder * 2 > 9) ++quotient;
  return quotient;
}

TAutoScrollMove TextAutoScroll(const TRect& textArea, TPoint& point, bool draggingText, int64_t elapsedMs) {
  TAutoScrollMove move;
  // Dragged text waits until 200 ms have elapsed; other drags scroll at once.
  if (draggingText && elapsedMs <= 199) return move;
  const TRect inner{textArea.Left + 10, textArea.Top + 5, textArea.Right - 10, textArea.Bottom - 5};
  if (point.X <= inner.Left) {
    const int32_t step = AutoScrollStep(inner.Left - point.X);
    move.DX = -step;
    // Moving the point outwards makes scrolling speed up if the caller passes it back: 9 pixels
    // beyond gives a step of 5, then 14 beyond gives 8.
    point.X -= step;
  } else if (point.X >= inner.Right) {
    const int32_t step = AutoScrollStep(point.X - inner.Right);
    move.DX = step;
    point.X += step;
  }
  if (point.Y <= inner.Top) {
    const int32_t step = AutoScrollStep(inner.Top - point.Y);
    move.DY = -step;
    point.Y -= step;
  } else if (point.Y >= inner.Bottom) {
    const int32_t step = AutoScrollStep(point.Y - inner.Bottom);
    move.DY = step;
    point.Y += step;
  }
  return move;
}

TAutoScrollMove RulerAutoScroll(bool vertical, int32_t length, TPoint& point, int32_t topMarker, int32_t bottomMarker) {
  constexpr int32_t MarkerNearEnd = 20;
  TAutoScrollMove move;
  // References pick the axis once, so the code below serves both rulers and leaves the other
  // coordinate alone.
  int32_t& along = vertical ? point.Y : point.X;
  int32_t& scroll = vertical ? move.DY : move.DX;
  if (along < 0 && (!vertical || topMarker < MarkerNearEnd)) {
    const int32_t step = AutoScrollStep(-along);
    scroll = -step;
    along -= step;
  } else if (along > length && (!vertical || bottomMarker > length - MarkerNearEnd)) {
    const int32_t step = AutoScrollStep(along - length);
    scroll = step;
    along += step;
  }
  return move;
}

std::u16string CutHeadingText(const std::u16string& text) {
  if (text.size() <= size_t(MaxHeadingChars)) return text;
  // The ellipsis comes on top of the limit, so a cut heading has 101 UTF-16 units.
  return text.substr(0, size_t(MaxHeadingChars)) + Ellipsis;
}

std::u16string PageHintText(int32_t pageNumber, const std::u16string (&levels)[9], int32_t screenWidth,
                            const std::function<int32_t(const std::u16string&)>& measure) {
  std::u16string text;
  if (pageNumber > 0) {
    const std::string page = "Page " + std::to_string(pageNumber);
    text.assign(page.begin(), page.end());
  }
  const int32_t limit = screenWidth * 2 / 5;
  int32_t shown = 0;
  for (const std::u16string& level : levels) {
    if (level.empty()) continue;
    // Indentation counts the headings shown, not their levels: with only levels 1 and 3 found,
    // level 3 is indented by 7 spaces.
    std::u16string line = std::u16string(size_t(7 * shown), u' ') + CutHeadingText(level);
    // An ellipsis from an earlier cut is removed together with the character before it, so the
    // line shrinks each round and never carries two. Stopping at one character keeps both removals
    // valid and ends the loop even if nothing fits.
    while (line.size() > 1 && measure(line) + 6 > limit) {
      if (line.back() == Ellipsis) line.pop_back();
      line.pop_back();
      line += Ellipsis;
    }
    text += u'\r';
    text += line;
    ++shown;
  }
  // Without a page number the first heading would begin with its separator.
  if (!text.empty() && text.front() == u'\r') text.erase(0, 1);
  return text;
}

int32_t PageUnderMiddle(const std::vector<int32_t>& rowCentres, int32_t middle) {
  if (rowCentres.empty()) return -1;
  int32_t row = 0;
  int32_t distance = std::abs(rowCentres[0] - middle);
  for (size_t i = 1; i < rowCentres.size(); ++i) {
    const int32_t next = std::abs(rowCentres[i] - middle);
    // Stopping at the first row that is no nearer needs centres in order from the top. A tie keeps
    // the upper row: centres 100 and 300 with middle 200 give row 0.
    if (next >= distance) break;
    distance = next;
    row = int32_t(i);
  }
  return row;
}

TPoint PreviewBitmapSize(int32_t pageWidthPx, int32_t pageHeightPx, int32_t screenWidth, int32_t screenHeight) {
  // Each side is capped separately, so proportions may change: a page of 800 x 1100 on a 1920 x
  // 1080 screen gives 820 x 1080.
  return {std::min(pageWidthPx + 20, screenWidth), std::min(pageHeightPx + 20, screenHeight)};
}

}  // namespace tessarin
