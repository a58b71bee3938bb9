/*
 * Works out where the view must scroll so that a rectangle or the caret comes into the window, and
 * tells whether part of a document range is showing. CalcScrollOrigin and CaretAreaForMode are
 * arithmetic on their arguments alone. CalcScrollToRect fills a TScrollRequest from the window and
 * the view and hands it to CalcScrollOrigin. ScrollToCaret shapes the caret area first, returns
 * early when that area is already in view, and otherwise goes through CalcScrollToRect before
 * moving the window. IsRangeVisible never scrolls, but it may paginate further to have lines to
 * test.
 */
#include "document/layout/ScrollIntoView.h"

#include <algorithm>

#include "document/layout/Caret.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/ViewMetrics.h"
#include "document/model/TDoc.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TOptions.h"

namespace tessarin {

namespace {

constexpr uint16_t SpotlightCentreOption = 0x40;

// Spotlight centred vertically moves the view itself; scrolling into view leaves it alone.
bool SpotlightCentred(const TDoc& doc) {
  // OptionsExist has to come before Options(), so that the options are read only once they are
  // there.
  return doc.View().IsSpotlightShown() && OptionsExist() && (Options().View.Spotlight & SpotlightCentreOption) != 0;
}

// Right and bottom edges are exclusive: rectangles that merely touch do not meet.
bool Meets(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The zoomed width of the list label the paragraph's first line carries, 0 for none.
int32_t LabelWidth(TDoc& doc, TPar& par) {
  if (par.Lines().empty() || !par.Lines().front()->HasListLabel()) return 0;
  TPar* label = par.Label();
  if (!label || label->Lines().empty()) return 0;
  TLine& line = *label->Lines().front();
  return doc.View().ScaleByZoom(line.CharIndexToX(line.CharCount) - line.CharIndexToX(0));
}

}  // namespace

// Settles X, then Y, then the anticipatory extra, and cuts to the view last, so that no earlier
// step can push the origin past the view's end.
TPoint CalcScrollOrigin(const TScrollRequest& in) {
  TPoint origin = in.Origin;
  TRect r = in.Rect;
  const int32_t w = in.TextArea.Width;
  const int32_t h = in.TextArea.Height;

  if (r.Left < origin.X) {
    origin.X = r.Left;
    // With a text area 1000 wide and a rectangle starting at 300, the origin becomes 100, leaving
    // a fifth of the window free on the left.
    if (in.Mode == ScrollMode::FifthBeside && !in.TextWidthZoom) origin.X -= PercentOf(w, 20);
  } else if (r.Right > origin.X + w) {
    // A rectangle that fits moves the view just far enough to show its right edge; a wider one
    // shows its left edge instead.
    if (r.Width() < w) {
      origin.X += r.Right - (origin.X + w);
      if (in.Mode == ScrollMode::FifthBeside) origin.X += PercentOf(w, 20);
    } else {
      origin.X = r.Left;
    }
  }

  // Raising the top also makes the rectangle taller, so the height tests below count the band's
  // overlap as part of it.
  r.Top -= in.BandOverlap;

  const int32_t startY = origin.Y;
  if (r.Top < origin.Y) {
    origin.Y = r.Top;
  } else if (in.Mode == ScrollMode::HalfWindow || in.Mode == ScrollMode::NearTop) {
    // The rectangle's bottom may lie at most this far below the window's top. With h = 600,
    // HalfWindow gives 300, so a bottom at 1000 puts the origin at 700. NearTop gives 30 or the
    // rectangle's height if that is larger, which keeps its top from being cut off.
    int32_t room = PercentOf(h, in.Mode == ScrollMode::HalfWindow ? 50 : 5);
    if (in.Mode == ScrollMode::NearTop) room = std::max(room, r.Height());
    if (r.Bottom > origin.Y + room) origin.Y = r.Bottom - room;
  } else if (r.Bottom > origin.Y + h) {
    if (r.Height() < h) {
      origin.Y += r.Bottom - (origin.Y + h);
    } else {
      origin.Y = r.Top;
    }
  }

  // The extra is a third of the height the rectangle leaves free: 180 for a rectangle 60 high in a
  // window of 600. Going down it applies only when the bottom has reached the window's lower edge,
  // so a downward HalfWindow or NearTop move, which ends higher up, gets none.
  if (in.Anticipatory && r.Height() < h) {
    const int32_t third = (h - r.Height()) / 3;
    if (origin.Y < startY) {
      origin.Y -= third;
    } else if (r.Bottom >= origin.Y + h) {
      origin.Y += third;
    }
  }

  // X is limited only from above and turns negative when the view is narrower than the text area;
  // Y is held at 0 or more.
  origin.X = std::min(origin.X, in.Extent.Width - w);
  origin.Y = std::max(0, std::min(origin.Y, in.Extent.Height - h));
  return origin;
}

TRect CaretAreaForMode(TRect r, int32_t mode, int32_t textAreaHeight, int32_t paddedBorderWidth) {
  const int32_t top = r.Top;
  const int32_t bottom = r.Bottom;
  // Six caret heights, or what the window has left beside the caret if that is less. A caret from
  // 100 to 120 in a text area of 600 gives min(580, 120) = 120.
  const int32_t room = std::min(textAreaHeight + top - bottom, 6 * (bottom - top));
  switch (mode) {
    case ScrollMode::TwiceAround:
      // Adds two caret heights on each side: 100 to 120 becomes 60 to 160.
      r.Top = 3 * top - 2 * bottom;
      r.Bottom = 3 * bottom - 2 * top;
      break;
    case ScrollMode::RoomAbove:
      r.Top -= room;
      break;
    case ScrollMode::RoomBelow:
      r.Bottom += room;
      break;
    case ScrollMode::AtBottom:
      // The area becomes exactly as tall as the window, so scrolling to its top puts the caret's
      // bottom on the window's lower edge.
      r.Top = bottom - textAreaHeight;
      break;
    default:
      r.Bottom += paddedBorderWidth + 4;
      break;
  }
  return r;
}

void TDoc::CalcScrollToRect(const TRect& rect, int32_t mode, int32_t& x, int32_t& y, bool bandFlag) {
  const TPoint current = FView.ScrollOrigin();
  // The current origin is the answer for every early return, which callers read as no movement.
  x = current.X;
  y = current.Y;
  ICaretWindow* window = CaretWindowOf(*this);
  if (!window || SpotlightCentred(*this)) return;
  TScrollRequest request;
  request.Rect = rect;
  request.Mode = mode;
  request.Origin = current;
  request.TextArea = window->TextAreaSize();
  request.Extent = FView.Extent();
  request.TextWidthZoom = FView.ZoomMode() == ZoomModes::TextWidth;
  request.Anticipatory = HasState(CaretState::AnticipatoryScroll);
  // ScrollToCaret passes bandFlag as false because it has already raised the top by the overlap;
  // passing true there would count it twice.
  if (bandFlag && !HasState(CaretState::KeyNavigation)) request.BandOverlap = window->ToolbarBandOverlap();
  const TPoint origin = CalcScrollOrigin(request);
  x = origin.X;
  y = origin.Y;
}

void TDoc::ScrollToCaret(int32_t mode) {
  if (HasState(CaretState::NoCaretScroll)) return;
  if (SpotlightCentred(*this)) {
    // Only the pending state is recorded here; the view does not move in this call.
    SetState(CaretState::SpotlightCentrePending, true);
    return;
  }
  ICaretWindow* window = CaretWindowOf(*this);
  if (!window) return;
  const TPixelSize area = window->TextAreaSize();
  TRect r = CaretAreaForMode(GetCaretRectWithMargin(), mode, area.Height, window->PaddedBorderWidth());

  const TLine* line = FindCaretLine(*this);
  const int32_t ascent = line ? FView.ScaleByZoom(line->Ascent) : 0;
  // The area reaches at least 110 % of the line's zoomed ascent, but no more than 90 % of the
  // window. An ascent of 40 pixels in a window of 600 asks for 44, so an area 20 high grows
  // upwards by 24.
  const int32_t least = std::min(PercentOf(area.Height, 90), PercentOf(ascent, 110));
  if (r.Height() < least) r.Top = r.Bottom - least;
  // At the start of a paragraph the list label left of the text should show too, though it may
  // claim no more than 90 % of the width.
  if (FCaret.Offset == 0 && FCaret.Par >= 0 && FCaret.Par < ParCount())
    r.Left -= std::min(LabelWidth(*this, Par(FCaret.Par)), PercentOf(area.Width, 90));
  if (!HasState(CaretState::KeyNavigation)) r.Top -= window->ToolbarBandOverlap();

  const TPoint origin = FView.ScrollOrigin();
  const bool inView = r.Left >= origin.X && r.Top >= origin.Y && r.Right <= origin.X + area.Width &&
                      r.Bottom <= origin.Y + area.Height;
  // HalfWindow and NearTop ask for a certain place in the window, so being visible is not enough
  // to stop them.
  if (inView && mode != ScrollMode::HalfWindow && mode != ScrollMode::NearTop) return;
  TPoint target;
  CalcScrollToRect(r, mode, target.X, target.Y, false);
  if (target != origin) window->ScrollTo(target);
}

bool TDoc::IsRangeVisible(const TDocRange& range) {
  ICaretWindow* window = CaretWindowOf(*this);
  const TPageArrangement* arrangement = PageArrangement();
  if (!window || !arrangement) return false;
  const TPoint origin = FView.ScrollOrigin();
  const TPixelSize area = window->TextAreaSize();
  const TVisibleWindow visible{origin.Y, area.Height, arrangement->LeadingEmptySlot};
  const int32_t last = GetLastVisiblePage(*arrangement, visible);
  // The window may reach past the pages laid out so far. They are paginated up to its last page,
  // and the arrangement is fetched again because arranging may have replaced it.
  if (last >= PageCount() && !HasState(DocState::PaginationComplete)) {
    const int32_t before = PageCount();
    tessarin::Paginate(*this, before, last);
    if (PageCount() != before) ArrangePages();
    arrangement = PageArrangement();
    if (!arrangement) return false;
  }
  const TRect view{origin.X, origin.Y, origin.X + area.Width, origin.Y + area.Height};
  const int32_t first = GetFirstVisiblePage(*arrangement, visible);
  const int32_t end = std::min(GetLastVisiblePage(*arrangement, visible), PageCount() - 1);
  for (int32_t i = first; i <= end; ++i) {
    for (TLine* line : Page(i).GetLines(AnyStory)) {
      if (!line->Par || !line->Box) continue;
      const int32_t p = line->Par->Index();
      if (p < range.Start.Par || p > range.Finish.Par) continue;
      const int32_t lineStart = line->PlainOffset;
      const int32_t lineEnd = line->PlainOffset + line->CharCount;
      // Offsets limit the range only in its first and last paragraph; lines between count whole. A
      // line at offset 40 with 30 characters and a range from 50 to 200 in the same paragraph give
      // 50 to 70.
      const int32_t from = p == range.Start.Par ? std::max(lineStart, range.Start.Offset) : lineStart;
      const int32_t to = p == range.Finish.Par ? std::min(lineEnd, range.Finish.Offset) : lineEnd;
      if (from >= to) continue;
      const TBox& box = *line->Box;
      const TPoint at = box.GetScreenOrigin({box.PixelInsetLeft, box.PixelInsetTop});
      TRect r{at.X + FView.ScaleByZoom(line->CharIndexToX(from - lineStart)),
              at.Y + FView.TwipsToPixelsY(line->Y),
              at.X + FView.ScaleByZoom(line->CharIndexToX(to - lineStart)), 0};
      r.Bottom = r.Top + line->GetPixelHeight();
      // The piece is shrunk on all sides so that a sliver at the window's edge does not count as
      // visible: 100 by 20 pixels becomes 80 by 12.
      const int32_t dx = std::min(10, r.Width() / 5);
      const int32_t dy = r.Height() / 5;
      r = {r.Left + dx, r.Top + dy, r.Right - dx, r.Bottom - dy};
      if (Meets(r, view)) return true;
    }
  }
  return false;
}

}  // namespace tessarin
