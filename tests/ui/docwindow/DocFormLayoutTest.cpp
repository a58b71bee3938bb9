/*
 * Checks the pure arithmetic behind the document window: which rulers and bars show and where they
 * lie, content and preview sizes, the close decision, auto-scroll steps and the page hint. No
 * window is opened, since plain values go in and come back as plain results. Most tests walk a
 * table whose rows change a few fields of a default input through a small function, then compare
 * the result with literal numbers. The auto-scroll calls also move the point handed to them, so a
 * caller that passes the same point again gets a growing step.
 */
#include "ui/docwindow/DocFormLayout.h"

#include <gtest/gtest.h>

#include <string>

#include "document/model/TDocView.h"

namespace tessarin::test {
namespace {

// Gives a rectangle as one string, so a table can hold the expected place as text and a failure
// prints all four edges at once.
std::string Describe(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

// An 800 by 600 client with rulers 24 pixels thick and bars 17 pixels thick; the content is
// wider than the text area unless a case says otherwise.
TDocFormLayoutInput Input() {
  TDocFormLayoutInput in;
  in.Client = {0, 0, 800, 600};
  in.ContentWidth = 2000;
  return in;
}

TEST(DocFormLayoutTest, RulersAndBarsShowAsViewModeOptionsAndFullScreenSay) {
  const struct {
    const char* name;
    // The lambdas in the rows capture nothing, which is what lets them convert to this plain
    // function pointer. A case that needed outside state would not compile here.
    void (*set)(TDocFormLayoutInput&);
    bool horzRuler, vertRuler, horzBar, vertBar;
  } cases[] = {
      {"Print Layout with everything on", [](TDocFormLayoutInput&) {}, true, true, true, true},
      {"Draft hides the vertical ruler", [](TDocFormLayoutInput& in) { in.ViewMode = ViewModes::Draft; }, true, false,
       true, true},
      {"Draft wrapped hides both rulers",
       [](TDocFormLayoutInput& in) { in.ViewMode = ViewModes::DraftWrapped; }, false, false, true, true},
      {"rulers switched off",
       [](TDocFormLayoutInput& in) {
         in.HorzRulerOption = false;
         in.VertRulerOption = false;
       },
       false, false, true, true},
      {"toolbar customization hides everything", [](TDocFormLayoutInput& in) { in.Customizing = true; }, false,
       false, false, false},
      {"full screen without its keep bits", [](TDocFormLayoutInput& in) { in.FullScreen = true; }, false, false,
       false, false},
      {"full screen keeping rulers",
       [](TDocFormLayoutInput& in) {
         // Full screen hides rulers and bars together, and a keep value brings back just its own
         // pair: KeepRulers leaves the bars hidden, KeepScrollBars the rulers.
         in.FullScreen = true;
         in.FullScreenGui = FullScreenGui::KeepRulers;
       },
       true, true, false, false},
      {"full screen keeping bars",
       [](TDocFormLayoutInput& in) {
         in.FullScreen = true;
         in.FullScreenGui = FullScreenGui::KeepScrollBars;
       },
       false, false, true, true},
      {"page width zoom never shows the horizontal bar",
       [](TDocFormLayoutInput& in) { in.ZoomMode = ZoomModes::PageWidth; }, true, true, false, true},
      {"two pages zoom likewise", [](TDocFormLayoutInput& in) { in.ZoomMode = ZoomModes::TwoPages; }, true, true,
       false, true},
      {"a fitting zoom mode in Draft keeps it",
       [](TDocFormLayoutInput& in) {
         // The fitting zoom modes take the horizontal bar away in Print Layout but not in Draft.
         // The vertical ruler is missing here because of Draft, not because of the zoom.
         in.ViewMode = ViewModes::Draft;
         in.ZoomMode = ZoomModes::PageWidth;
       },
       true, false, true, true},
      {"content narrower than the text area", [](TDocFormLayoutInput& in) { in.ContentWidth = 700; }, true, true,
       false, true},
      {"content just wider than the text area", [](TDocFormLayoutInput& in) { in.ContentWidth = 760; }, true, true,
       true, true},
      {"bar option horizontal only",
       [](TDocFormLayoutInput& in) { in.ScrollBars = ScrollBarOption::Horizontal; }, true, true, true, false},
      {"bar option vertical only", [](TDocFormLayoutInput& in) { in.ScrollBars = ScrollBarOption::Vertical; }, true,
       true, false, true},
      {"bar option none", [](TDocFormLayoutInput& in) { in.ScrollBars = ScrollBarOption::None; }, true, true, false,
       false},
      {"an empty vertical range", [](TDocFormLayoutInput& in) { in.VertRangeEmpty = true; }, true, true, true, false},
  };
  // Each row starts from a fresh Input(), so no setting leaks into the next one. The two content
  // width rows sit around the text area's width, 800 - 24 for the ruler - 17 for the bar = 759:
  // 700 fits and needs no horizontal bar, 760 is one pixel too wide and gets one.
  for (const auto& c : cases) {
    TDocFormLayoutInput in = Input();
    c.set(in);
    const TDocFormLayout out = LayoutDocForm(in);
    EXPECT_EQ(out.HorzRuler, c.horzRuler) << c.name;
    EXPECT_EQ(out.VertRuler, c.vertRuler) << c.name;
    EXPECT_EQ(out.HorzBar, c.horzBar) << c.name;
    EXPECT_EQ(out.VertBar, c.vertBar) << c.name;
  }
}

// The horizontal ruler starts at the left edge and the vertical one begins below it at 24, so the
// corner belongs to the horizontal ruler. The vertical bar runs the full height and the horizontal
// bar stops at 800 - 17 = 783. A hidden bar comes back as an all-zero rectangle. With
// WholeClientTextArea just the text area changes; rulers and bars keep their places and overlap
// it.
TEST(DocFormLayoutTest, PlacesRulersBarsAndTheTextArea) {
  const struct {
    const char* name;
    void (*set)(TDocFormLayoutInput&);
    const char *horzRuler, *vertRuler, *horzBar, *vertBar, *textArea;
  } cases[] = {
      {"everything", [](TDocFormLayoutInput&) {}, "0,0,783,24", "0,24,24,583", "0,583,783,600", "783,0,800,600",
       "24,24,783,583"},
      {"no bars", [](TDocFormLayoutInput& in) { in.ScrollBars = ScrollBarOption::None; }, "0,0,800,24",
       "0,24,24,600", "0,0,0,0", "0,0,0,0", "24,24,800,600"},
      // The horizontal bar leaves room for a vertical one that is wanted but has no range.
      {"a wanted vertical bar without range", [](TDocFormLayoutInput& in) { in.VertRangeEmpty = true; },
       "0,0,800,24", "0,24,24,583", "0,583,783,600", "0,0,0,0", "24,24,800,583"},
      {"previews use the whole client area", [](TDocFormLayoutInput& in) { in.WholeClientTextArea = true; },
       "0,0,783,24", "0,24,24,583", "0,583,783,600", "783,0,800,600", "0,0,800,600"},
  };
  for (const auto& c : cases) {
    TDocFormLayoutInput in = Input();
    c.set(in);
    const TDocFormLayout out = LayoutDocForm(in);
    EXPECT_EQ(Describe(out.HorzRulerRect), c.horzRuler) << c.name;
    EXPECT_EQ(Describe(out.VertRulerRect), c.vertRuler) << c.name;
    EXPECT_EQ(Describe(out.HorzBarRect), c.horzBar) << c.name;
    EXPECT_EQ(Describe(out.VertBarRect), c.vertBar) << c.name;
    EXPECT_EQ(Describe(out.TextArea), c.textArea) << c.name;
  }
}

TEST(DocFormLayoutTest, ContentWidthAndMinimumSize) {
  // Print Layout takes the first width plus 20: 816 + 20 = 836. The draft modes start from the
  // second width and add nine fifths of the last argument: 600 + 72 = 672 for 40, 600 + 81 = 681
  // for 45.
  EXPECT_EQ(ContentWidthPx(ViewModes::PrintLayout, 816, 600, 40), 836);
  EXPECT_EQ(ContentWidthPx(ViewModes::Draft, 816, 600, 40), 672);
  EXPECT_EQ(ContentWidthPx(ViewModes::DraftWrapped, 816, 600, 45), 681);

  const struct {
    // Width and height are raised to 100 independently, without keeping proportions: 640 by 30
    // becomes 640 by 100. A side of exactly 100 stays.
    int32_t w, h, clampedW, clampedH;
  } sizes[] = {{50, 50, 100, 100}, {99, 400, 100, 400}, {100, 100, 100, 100}, {640, 30, 640, 100}};
  for (const auto& s : sizes) {
    // ClampDocFormSize changes its arguments in place, so it works on copies and the row still
    // holds the original size for the message.
    int32_t w = s.w;
    int32_t h = s.h;
    ClampDocFormSize(w, h);
    EXPECT_EQ(w, s.clampedW) << s.w << "x" << s.h;
    EXPECT_EQ(h, s.clampedH) << s.w << "x" << s.h;
  }

  const TRect area{24, 24, 783, 583};
  // The area's top left corner shows the scroll origin, so a window point loses the corner and
  // gains the origin: 24 - 24 + 300 = 300. The way back is the reverse: 100 - 10 + 24 = 114 and
  // 400 - 300 + 24 = 124.
  EXPECT_EQ(WindowToDocPoint({24, 24}, area, {0, 300}), (TPoint{0, 300}));
  EXPECT_EQ(DocToWindowPoint({100, 400}, area, {10, 300}), (TPoint{114, 124}));
}

// Customizing refuses before the other facts count, modified or not. A modified document normally
// asks, but a removed drive, the clipboard history or a harmless undo state lets it close without
// a question.
TEST(DocFormLayoutTest, TheCloseQueryAsksOnlyForRealChanges) {
  const struct {
    const char* name;
    void (*set)(TCloseFacts&);
    TCloseStep step;
  } cases[] = {
      {"not modified", [](TCloseFacts&) {}, TCloseStep::Accept},
      {"modified", [](TCloseFacts& f) { f.Modified = true; }, TCloseStep::Ask},
      {"customizing toolbars",
       [](TCloseFacts& f) {
         f.Customizing = true;
         f.Modified = true;
       },
       TCloseStep::Refuse},
      {"customizing refuses even an unmodified one", [](TCloseFacts& f) { f.Customizing = true; },
       TCloseStep::Refuse},
      {"the program's drive is going",
       [](TCloseFacts& f) {
         f.Modified = true;
         f.DriveRemoved = true;
       },
       TCloseStep::Accept},
      {"the clipboard history",
       [](TCloseFacts& f) {
         f.Modified = true;
         f.ClipboardHistory = true;
       },
       TCloseStep::Accept},
      {"only a header or footer was opened",
       [](TCloseFacts& f) {
         f.Modified = true;
         f.UndoCount = 1;
         f.FirstUndoKind = 51;
       },
       TCloseStep::Accept},
      {"a header opened and more",
       [](TCloseFacts& f) {
         f.Modified = true;
         // Kind 51 excuses the document just when it is the sole undo entry. With a second entry
         // there may be a real change, so the answer turns from Accept to Ask.
         f.UndoCount = 2;
         f.FirstUndoKind = 51;
       },
       TCloseStep::Ask},
      {"a locked selection right after the save",
       [](TCloseFacts& f) {
         f.Modified = true;
         f.UndoCount = 3;
         // The kind after the save point counts here together with this flag: 65 and 67 are
         // accepted, while kind 1 in the last row asks.
         f.AtEntryAfterSavePoint = true;
         f.KindAfterSavePoint = 65;
       },
       TCloseStep::Accept},
      {"a fast-navigation mark right after the save",
       [](TCloseFacts& f) {
         f.Modified = true;
         f.AtEntryAfterSavePoint = true;
         f.KindAfterSavePoint = 67;
       },
       TCloseStep::Accept},
      {"typing right after the save",
       [](TCloseFacts& f) {
         f.Modified = true;
         f.AtEntryAfterSavePoint = true;
         f.KindAfterSavePoint = 1;
       },
       TCloseStep::Ask},
  };
  for (const auto& c : cases) {
    TCloseFacts facts;
    c.set(facts);
    EXPECT_EQ(CloseQueryStep(facts), c.step) << c.name;
  }
}

TEST(DocFormLayoutTest, AutoScrollStepsGrowWithTheDistance) {
  const struct {
    // The expected steps are five ninths of the distance, rounded to the nearest whole: 2 gives
    // 1.1 and so 1, 3 gives 1.7 and so 2, 100 gives 55.6 and so 56. Even one pixel therefore
    // moves.
    int32_t distance, step;
  } steps[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {9, 5}, {10, 6}, {30, 17}, {100, 56}};
  for (const auto& s : steps) EXPECT_EQ(AutoScrollStep(s.distance), s.step) << s.distance;

  // Still 30 pixels below the text area (25 below the inner zone): faster and faster.
  const TRect area{0, 0, 400, 300};
  // The point is changed by the call and must live outside the loop. Every step pushes it further
  // out, which is what speeds up the scrolling while the mouse rests.
  TPoint point{200, 330};
  int32_t previous = 0;
  for (int i = 0; i < 4; ++i) {
    const TAutoScrollMove move = TextAutoScroll(area, point, false, 0);
    EXPECT_EQ(move.DX, 0);
    EXPECT_GT(move.DY, previous) << "step " << i;
    previous = move.DY;
  }
  // The numbers fit a zone ending at 295, 5 pixels inside the area. The distances are then 35, 54,
  // 84 and 131, whose steps are 19, 30, 47 and 73, leaving the point at 499.
  EXPECT_EQ(point.Y, 330 + 19 + 30 + 47 + 73);

  // Left and above at once; inside the zone nothing moves.
  TPoint corner{5, 0};
  // X = 5 is still inside the area and scrolls all the same, so the zone's left edge lies further
  // in than its top edge. Both axes step in the same call.
  const TAutoScrollMove both = TextAutoScroll(area, corner, false, 0);
  EXPECT_EQ(both.DX, -3);
  EXPECT_EQ(both.DY, -3);
  TPoint inside{200, 150};
  const TAutoScrollMove none = TextAutoScroll(area, inside, false, 0);
  EXPECT_EQ(none.DX, 0);
  EXPECT_EQ(none.DY, 0);
}

TEST(DocFormLayoutTest, DraggedTextWaitsTwoHundredMillisecondsBeforeScrolling) {
  const TRect area{0, 0, 400, 300};
  const struct {
    int64_t elapsed;
    bool scrolls;
  } cases[] = {{0, false}, {150, false}, {199, false}, {200, true}, {400, true}};
  for (const auto& c : cases) {
    // A new point for each row, because a call that scrolls would move it and spoil the next case.
    TPoint point{200, 310};
    const TAutoScrollMove move = TextAutoScroll(area, point, true, c.elapsed);
    EXPECT_EQ(move.DY != 0, c.scrolls) << c.elapsed;
  }
  // Without the drag flag there is no waiting: selecting scrolls even at 0 milliseconds elapsed.
  TPoint selecting{200, 310};
  EXPECT_NE(TextAutoScroll(area, selecting, false, 0).DY, 0);
}

// A ruler scrolls along its own length only, from its ends; the vertical one only while the
// page's end is near its own end (else there is nothing more to bring into view that way).
TEST(DocFormLayoutTest, ARulerDragScrollsAlongTheRulerFromItsEnds) {
  const struct {
    const char* Name;
    bool Vertical;
    TPoint Point;
    int32_t Top, Bottom;  // the vertical ruler's top and bottom markers
    int32_t DX, DY;
  } cases[] = {
      {"left of the horizontal ruler", false, {-30, 50}, 0, 0, -17, 0},
      {"right of it", false, {530, -40}, 0, 0, 17, 0},
      {"over it, above or below", false, {200, -40}, 0, 0, 0, 0},
      {"above the vertical ruler, its top marker near", true, {5, -10}, 19, 380, 0, -6},
      {"above, its top marker far down", true, {5, -10}, 20, 380, 0, 0},
      {"below, its bottom marker near the end", true, {5, 420}, 0, 381, 0, 11},
      {"below, its bottom marker well inside", true, {5, 420}, 0, 380, 0, 0},
  };
  for (const auto& c : cases) {
    TPoint point = c.Point;
    // The distance counts from the ruler's very end, with no inner zone: 530 - 500 = 30 gives 17,
    // and 420 - 400 = 20 gives 11. A marker is near when it is less than 20 pixels from its end,
    // so 19 scrolls and 20 does not at the top, and 381 scrolls and 380 does not at the bottom.
    const int32_t length = c.Vertical ? 400 : 500;
    const TAutoScrollMove move = RulerAutoScroll(c.Vertical, length, point, c.Top, c.Bottom);
    EXPECT_EQ(move.DX, c.DX) << c.Name;
    EXPECT_EQ(move.DY, c.DY) << c.Name;
    EXPECT_EQ(point.X, c.Point.X + c.DX) << c.Name << ": the point moves out with the step";
    EXPECT_EQ(point.Y, c.Point.Y + c.DY) << c.Name;
  }
}

TEST(DocFormLayoutTest, PageHintTextAndTheRowUnderTheMiddle) {
  const std::u16string longHeading(130, u'x');
  // The cut leaves 100 characters and adds the ellipsis, 101 in all. A heading of exactly 100 is
  // left alone.
  EXPECT_EQ(CutHeadingText(longHeading), std::u16string(100, u'x') + u"\u2026");
  EXPECT_EQ(CutHeadingText(std::u16string(100, u'y')), std::u16string(100, u'y'));

  // Ten pixels for each character stand in for real font measuring, so the expected lengths can be
  // worked out by hand.
  const auto width = [](const std::u16string& text) { return int32_t(text.size()) * 10; };
  std::u16string levels[9];
  levels[0] = u"Chapter";
  levels[2] = u"Section";
  // The empty level between the two headings leaves no blank line. Page number 0 in the next call
  // drops the page line altogether.
  EXPECT_EQ(PageHintText(3, levels, 2000, width), u"Page 3\rChapter\r       Section");
  EXPECT_EQ(PageHintText(0, levels, 2000, width), u"Chapter\r       Section");
  // Two fifths of a 1000-pixel screen: a line with its 6 pixels of margin stays within 400.
  std::u16string wide[9];
  wide[0] = std::u16string(60, u'z');
  const std::u16string shortened = PageHintText(1, wide, 1000, width);
  // Skips the page line; with a single heading the rest is one line.
  const std::u16string line = shortened.substr(shortened.find(u'\r') + 1);
  EXPECT_LE(width(line) + 6, 400);
  EXPECT_EQ(line.back(), u'\u2026');
  // Two fifths of 1000 is 400, less the margin of 6 leaves 394, room for 39 characters of 10
  // pixels. The ellipsis is one of them, so 38 letters remain.
  EXPECT_EQ(line.size(), 39u);

  // 650 lies between 400 and 700 and gives the index of 700. Positions beyond either end give the
  // first or last index, and an empty list gives -1, which must not be used as an index.
  EXPECT_EQ(PageUnderMiddle({100, 400, 700, 1000}, 650), 2);
  EXPECT_EQ(PageUnderMiddle({100, 400, 700, 1000}, 0), 0);
  EXPECT_EQ(PageUnderMiddle({100, 400, 700, 1000}, 5000), 3);
  EXPECT_EQ(PageUnderMiddle({}, 5000), -1);
}

TEST(DocFormLayoutTest, PreviewBitmapsStayWithinTheScreen) {
  // Each side gets 20 pixels added and is then limited to the screen on its own: 2000 + 20 is cut
  // to 1080 while the width stays 836.
  EXPECT_EQ(PreviewBitmapSize(816, 1056, 1920, 1080), (TPoint{836, 1076}));
  EXPECT_EQ(PreviewBitmapSize(816, 2000, 1920, 1080), (TPoint{836, 1080}));
  EXPECT_EQ(PreviewBitmapSize(3000, 500, 1920, 1080), (TPoint{1920, 520}));
}

}  // namespace
}  // namespace tessarin::test
