/*
 * Tests the arithmetic and wording behind the file preview without opening a window. Pictures and
 * zoom share one idea, a divisor taken from the larger ratio of picture to room, while the other
 * cases cover property lines, wheel steps and the stored mode. The tables hold the values where
 * rounding, clamping or a fallback sets in.
 */
#include "ui/filedialogs/FilePreviewRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/TDoc.h"

namespace tessarin::test {
namespace {

TEST(FilePreviewRulesTest, PicturesShrinkByTheirLargerRatioAndNeverBelowTwoPixels) {
  const struct {
    int32_t width, height, roomWidth, roomHeight;
    TPictureFit expected;
  } cases[] = {
      {2000, 1000, 500, 500, {500, 250, true}},  // scaled by 4
      {1000, 2000, 500, 500, {250, 500, true}},
      {400, 300, 500, 500, {400, 300, false}},  // fits: its own size
      {500, 500, 500, 500, {500, 500, false}},
      {3000, 1, 300, 300, {300, 2, true}},      // at least 2 pixels each way
      {1001, 333, 500, 500, {500, 166, true}},  // 333 / 2.002 rounds to 166
  };
  // Both sides are divided by the larger ratio. For 3000x1 in 300x300 that is 10, so the width
  // becomes 300 and the height, 0.1, is raised to 2.
  for (const auto& c : cases) {
    const TPictureFit fit = FitPicture(c.width, c.height, c.roomWidth, c.roomHeight);
    EXPECT_EQ(fit.Width, c.expected.Width) << c.width << "x" << c.height;
    EXPECT_EQ(fit.Height, c.expected.Height) << c.width << "x" << c.height;
    EXPECT_EQ(fit.Scaled, c.expected.Scaled) << c.width << "x" << c.height;
  }
}

// A fixed date formatter, so that the expected lines do not depend on the locale. Any value but
// 2.5 reads as day three.
std::u16string Day(double value) { return value == 2.5 ? u"day two" : u"day three"; }

TEST(FilePreviewRulesTest, PropertyLinesShowNoneForEmptyValuesAndModificationOnlyWhenItDiffers) {
  TDocProps props;
  props.Author = u"Ann";
  props.Created = 2.5;
  props.Modified = 2.5;
  // Bob must stay hidden while Modified equals Created, since the last author is shown only along
  // with a differing modification time.
  props.LastAuthor = u"Bob";
  std::vector<TPropertyLine> lines = PropertyLines(props, Day);
  const std::vector<TPropertyLine> same = {{u"Title:", u"(None)", true},    {u"Subject:", u"(None)", true},
                                           {u"Author:", u"Ann", false},     {u"Keywords:", u"(None)", true},
                                           {u"Comment:", u"(None)", true},  {u"Created on:", u"day two", false}};
  EXPECT_EQ(lines, same);

  props.Modified = 3.5;
  lines = PropertyLines(props, Day);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[6], (TPropertyLine{u"Last modified on:", u"day three", false}));
  EXPECT_EQ(lines[7], (TPropertyLine{u"Last modified by:", u"Bob", false}));

  props.LastAuthor.clear();
  lines = PropertyLines(props, Day);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines.back().Label, u"Last modified on:");

  // A modification time that is not set shows nothing either.
  props.Modified = 0;
  EXPECT_EQ(PropertyLines(props, Day).size(), 6u);
}

TEST(FilePreviewRulesTest, PictureWindowZoomAndCaptions) {
  EXPECT_EQ(PictureCaption(640, 480, "12 KB"), u" (640x480), 12 KB");
  // A picture smaller than the room is shown at its size: 100 %.
  EXPECT_DOUBLE_EQ(PictureWindowFactor(300, 200, 1000, 700), 1.0);
  EXPECT_EQ(PictureWindowCaption(300, 300), u"Preview (zoom: 100%)");
  // The factor divides the picture's size, and the larger ratio counts: 2000 / 1000 beats 700 /
  // 700, so 2.0 means half size.
  EXPECT_DOUBLE_EQ(PictureWindowFactor(2000, 700, 1000, 700), 2.0);
  EXPECT_DOUBLE_EQ(PictureWindowFactor(500, 1400, 1000, 700), 2.0);
  EXPECT_EQ(PictureWindowCaption(1000, 2000), u"Preview (zoom: 50%)");
  // 667 of 2000 is 33.35 %, shown as a whole number.
  EXPECT_EQ(PictureWindowCaption(667, 2000), u"Preview (zoom: 33%)");
}

TEST(FilePreviewRulesTest, WheelMovesBySmallStepsPerLineWithinTheRange) {
  const struct {
    int32_t position, delta, expected;
  } cases[] = {
      {100, -120, 130},  // one notch towards the end: 3 lines of 10
      {100, 120, 70},
      {100, -360, 190},
      {10, 240, 0},      // not before the start
      {690, -120, 700},  // not past maximum − page
      {100, 60, 100},    // less than a notch
  };
  // A notch is a delta of 120 and moves 3 x 10 = 30. The last position is 1000 - 300 = 700, so 690
  // + 30 stops there.
  for (const auto& c : cases)
    EXPECT_EQ(WheelScrollPosition(c.position, c.delta, 3, 10, 1000, 300), c.expected) << c.position << " " << c.delta;
}

TEST(FilePreviewRulesTest, ModesAreReadBackWithinTheirRange) {
  EXPECT_EQ(PreviewModeNames().size(), size_t(PreviewModeCount));
  EXPECT_EQ(PreviewModeNames()[2], u"Page layout preview");
  EXPECT_EQ(PreviewModeOf(3, TPreviewMode::Readable), TPreviewMode::Properties);
  // Past the last mode, 3, and below 0 the second argument comes back unchanged.
  EXPECT_EQ(PreviewModeOf(4, TPreviewMode::PageLayout), TPreviewMode::PageLayout);
  EXPECT_EQ(PreviewModeOf(-1, TPreviewMode::Readable), TPreviewMode::Readable);
}

}  // namespace
}  // namespace tessarin::test
