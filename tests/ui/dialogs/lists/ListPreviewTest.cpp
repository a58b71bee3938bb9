/*
 * Checks how a list preview is laid out and drawn. The first tests call the pure calculations for
 * the row frame and the picture bullet size with tables of worked numbers. The others draw into a
 * QImage without any window and judge the result by its pixels or by the info record, which tells
 * whether the preview was cut, how far it is scrolled and how large the complete preview would be.
 * Comparing that full size between two drawings shows the effect of labels, styles and the caret
 * without depending on exact font metrics.
 */
#include "ui/dialogs/lists/ListPreview.h"

#include <QColor>
#include <QImage>

#include <memory>

#include <gtest/gtest.h>

#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "support/DocBuilder.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/UndefValue.h"

namespace tessarin::test {
namespace {

// A one-level list with a hanging number: the first line starts at 720 - 360 = 360 twips and the
// text at 720. In the text, char16_t(0) is the placeholder for the number of the first level.
std::unique_ptr<TAutoList> SimpleList(int32_t kind, std::u16string text) {
  auto made = std::make_unique<TAutoList>();
  TAutoList& list = *made;
  list.Kind = ListKind::Simple;
  list.Level(0).NumberKind = kind;
  list.Level(0).LevelText = std::move(text);
  list.Level(0).ParFormat[ParValue::FirstIndent] = -360;
  list.Level(0).ParFormat[ParValue::LeftIndent] = 720;
  return made;
}

// Each level shows only its own number and a period, and is indented 360 twips more than the one
// above: level 0 at 360, level 8 at 3240.
std::unique_ptr<TAutoList> OutlineList() {
  auto made = std::make_unique<TAutoList>();
  TAutoList& list = *made;
  list.Kind = ListKind::Outline;
  for (int32_t level = 0; level < ListLevelCount; ++level) {
    list.Levels[size_t(level)].LevelText = {char16_t(level), u'.'};
    list.Levels[size_t(level)].ParFormat[ParValue::LeftIndent] = 360 * (level + 1);
  }
  return made;
}

TEST(ListPreviewTest, FrameFitsItemsAndCentresTheCurrentLevel) {
  // The first level is the current one less half the items, kept within the nine levels: 4 - 2 =
  // 2; 8 - 2 = 6 is held at 9 - 5 = 4; 0 - 2 is held at 0. In the last case (1000 - 14) / 32 = 30
  // is capped at 9 items, and the gap (986 - 288) / 18 = 38 splits into 19 and 19. A list that is
  // not an outline starts at 0 whatever the level.
  const struct {
    int32_t height, row, lines;
    bool outline;
    int32_t level;
    int32_t items, above, below, first;
    bool isShort;
  } cases[] = {
      // (200 - 14) / 32 = 5 items; gap (186 - 160) / 10 = 2, split 1 above and 1 below.
      {200, 16, FitPreviewLines, true, 4, 5, 1, 1, 2, false},
      {200, 16, FitPreviewLines, true, 8, 5, 1, 1, 4, false},
      {200, 16, FitPreviewLines, true, 0, 5, 1, 1, 0, false},
      // Too low for two items: still two, starting at the current level.
      {40, 16, FitPreviewLines, true, 6, 2, 0, 0, 6, true},
      {40, 16, FitPreviewLines, false, 6, 2, 0, 0, 0, true},
      // A count given is drawn whatever the height.
      {40, 16, 3, false, 0, 3, 0, 0, 0, false},
      {1000, 16, FitPreviewLines, true, 5, 9, 19, 19, 0, false},
  };
  for (const auto& c : cases) {
    const TPreviewFrame frame = ComputePreviewFrame(c.height, c.row, c.lines, c.outline, c.level);
    EXPECT_EQ(frame.Items, c.items) << c.height << " " << c.level;
    EXPECT_EQ(frame.Above, c.above) << c.height << " " << c.level;
    EXPECT_EQ(frame.Below, c.below) << c.height << " " << c.level;
    EXPECT_EQ(frame.FirstLevel, c.first) << c.height << " " << c.level;
    EXPECT_EQ(frame.Short, c.isShort) << c.height << " " << c.level;
    // A unit is one item's row with its gaps, for example 1 + 16 + 1 = 18.
    EXPECT_EQ(frame.Unit, c.above + c.row + c.below);
  }
}

// The height is 85 % of the font's pixels and the width follows the picture's proportions; after
// that both shrink together until they fit the box. For 100 × 1000 at 16 pixels the height is
// 13.6, rounded to 14, and the width of about 1.4 is raised to 2. For 1000 × 2000 at 200 pixels
// the natural 85 × 170 becomes 45 × 90.
TEST(ListPreviewTest, PictureBulletsShrinkIntoTheirBoxButNotBelowTwoPixels) {
  const struct {
    int32_t width, height, font, box;
    int32_t wantWidth, wantHeight;
  } cases[] = {
      {2000, 1000, 100, 60, 60, 30},   // 170 × 85 natural, shrunk to 60 wide
      {1000, 1000, 16, 60, 14, 14},    // a 12-point font: 85 % of 16 pixels
      {100, 1000, 16, 60, 2, 14},      // narrow: the width stops at 2
      {1000, 1000, 1, 60, 2, 2},       // tiny
      {1000, 2000, 200, 90, 45, 90},   // the centred box
  };
  for (const auto& c : cases) {
    const auto [width, height] = ScalePictureBullet(c.width, c.height, c.font, c.box, c.box);
    EXPECT_EQ(width, c.wantWidth) << c.width << "x" << c.height << " at " << c.font;
    EXPECT_EQ(height, c.wantHeight) << c.width << "x" << c.height << " at " << c.font;
  }
}

TEST(ListPreviewTest, NoListAndSeveralListsDrawOnlyTheirWordsAndClearTheRecord) {
  for (TAutoList* list : {static_cast<TAutoList*>(nullptr), MixedListMarker()}) {
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    TListPreviewInfo info;
    // Filled with leftovers on purpose: the call has to reset the record even when there is no
    // single list to measure.
    info.Partial = true;
    info.TopOffset = 9;
    DrawListPreview(list, 0, nullptr, image, image.rect(), FitPreviewLines, 0, {}, &info, 0xFFFFFF);
    EXPECT_FALSE(info.Partial);
    EXPECT_EQ(info.TopOffset, 0);
    EXPECT_TRUE(info.FullRect.isNull());
    // The wording and its font may vary, so one pixel that is not white is proof enough that
    // something was drawn.
    bool inked = false;
    for (int32_t y = 0; y < image.height(); ++y)
      for (int32_t x = 0; x < image.width(); ++x) inked = inked || image.pixel(x, y) != QColor(Qt::white).rgb();
    EXPECT_TRUE(inked);
  }
}

TEST(ListPreviewTest, AnOutlineInASmallBoxIsPartialWithTheCurrentLevelsOffset) {
  const std::unique_ptr<TAutoList> made = OutlineList();
  const TAutoList& list = *made;
  QImage image(150, 120, QImage::Format_RGB32);
  TListPreviewInfo info;
  // Level 6 lies too far down for a box 120 pixels high, so the preview must be scrolled to it and
  // the offset is above 0.
  DrawListPreview(&list, 6, nullptr, image, image.rect(), FitPreviewLines, 0, {}, &info, 0xFFFFFF);
  EXPECT_TRUE(info.Partial);
  const int32_t top = info.TopOffset;
  EXPECT_GT(top, 0);
  EXPECT_GT(info.FullRect.height(), 120);
  // The whole outline fits a tall box: not partial, nothing scrolled.
  QImage tall(300, 900, QImage::Format_RGB32);
  // The record of the cut preview is reused, so this call must overwrite its Partial and
  // TopOffset.
  DrawListPreview(&list, 6, nullptr, tall, tall.rect(), FitPreviewLines, 0, {}, &info, 0xFFFFFF);
  EXPECT_FALSE(info.Partial);
  EXPECT_EQ(info.TopOffset, 0);
}

// The x of the first silver pixel on the first item's bar row.
int32_t FirstBarStart(const TAutoList& list) {
  QImage image(200, 100, QImage::Format_RGB32);
  // Exactly two items are asked for, so the box height has no say in their count. The info record
  // is optional and not needed here.
  DrawListPreview(&list, 0, nullptr, image, image.rect(), 2, 0, {}, nullptr, 0xFFFFFF);
  // Rows are scanned from the top and each from the left, so the first hit is the left end of the
  // uppermost bar. The result is -1 if the top 40 rows hold no bar.
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == QColor(0xC0, 0xC0, 0xC0).rgb()) return x;
  return -1;
}

TEST(ListPreviewTest, WithNothingAfterTheNumberTheBarFollowsItDirectly) {
  const std::unique_ptr<TAutoList> made = SimpleList(0, {char16_t(0), u'.'});
  TAutoList& list = *made;
  // Measured with the list's initial follow character. Without one the bar must start exactly 7
  // pixels further left.
  const int32_t withTab = FirstBarStart(list);
  list.Level(0).FollowChar = ListFollowChar::Nothing;
  EXPECT_EQ(FirstBarStart(list), withTab - 7);
}

TEST(ListPreviewTest, LabelsWidenTheCompletePreview) {
  const std::unique_ptr<TAutoList> made = SimpleList(0, {char16_t(0), u'.'});
  const TAutoList& list = *made;
  QImage image(60, 100, QImage::Format_RGB32);
  TListPreviewInfo bare;
  DrawListPreview(&list, 0, nullptr, image, image.rect(), FitPreviewLines, 0, {}, &bare, 0xFFFFFF);
  TGenerateListPreviewOptions options;
  // A label is a text with the level it belongs to, counted from 0.
  options.LevelLabels = {{u"Heading 1", 0}};
  TListPreviewInfo labelled;
  DrawListPreview(&list, 0, nullptr, image, image.rect(), FitPreviewLines, 0, options, &labelled, 0xFFFFFF);
  // FullRect describes the complete preview, so its width can grow although the image stays 60
  // pixels wide.
  EXPECT_GT(labelled.FullRect.width(), bare.FullRect.width());
  options.HideLabels = true;
  TListPreviewInfo hidden;
  DrawListPreview(&list, 0, nullptr, image, image.rect(), FitPreviewLines, 0, options, &hidden, 0xFFFFFF);
  // Hidden labels must take no room at all, hence the exact comparison.
  EXPECT_EQ(hidden.FullRect.width(), bare.FullRect.width());
}

// While a style is edited its labels name styles of the sheet being edited, which the document
// does not know yet: their formats still shape the preview.
TEST(ListPreviewTest, AnEditedStylesLabelsTakeTheFormatsOfTheSheetBeingEdited) {
  // The extra periods make the number's text longer, so its width reacts more clearly to the font
  // size.
  const std::unique_ptr<TAutoList> made = SimpleList(0, {char16_t(0), u'.', u'.', u'.', u'.'});
  TStyleList sheet(nullptr);
  // The sheet takes over the style, and the reference handed back points into the sheet. The test
  // relies on the reference to the first style staying good while the second is added.
  const auto addStyle = [&sheet](const char* name) -> TStyle& {
    std::unique_ptr<TStyle> style = sheet.NewStyle();
    style->Name = style->DisplayName = name;
    style->CharFormat[CharValue::Size] = 20;
    return sheet.Style(sheet.Add(std::move(style)));
  };
  TStyle& other = addStyle("Other");
  TStyle& edited = addStyle("Edited");
  TGenerateListPreviewOptions options;
  options.EditedStyle = &edited;
  options.EditedStyleIndex = sheet.IndexOfName("Edited");
  // The label names the other style, not the edited one, and no document is passed to the drawing.
  // The format can therefore only be found by way of the edited style in the options.
  options.LevelLabels = {{u"Other", 0}};
  QImage image(40, 30, QImage::Format_RGB32);  // too small: the full width is reported
  const auto fullWidth = [&](int32_t otherSize) {
    other.CharFormat[CharValue::Size] = otherSize;
    TListPreviewInfo info;
    DrawListPreview(made.get(), 0, nullptr, image, image.rect(), 2, 0, options, &info, 0xFFFFFF);
    return info.FullRect.width();
  };
  // The two calls may run in either order; each sets the size it needs before drawing.
  EXPECT_GT(fullWidth(36), fullWidth(8)) << "the number in the labelled style's size";
}

// A list about to be made from the selection shows its numbers as the selected paragraph marks
// would carry them.
TEST(ListPreviewTest, WithoutASourceListTheSelectedParagraphMarkGivesTheNumbersFormat) {
  const std::unique_ptr<TAutoList> made = SimpleList(0, {char16_t(0), u'.', u'.', u'.', u'.'});
  TDocBuilder builder;
  // Two paragraphs with very different sizes, 16 and 72, so the caret's paragraph decides how wide
  // the number gets.
  const std::unique_ptr<TDoc> doc = builder.Build("{sz16}Small\n{sz72}Big\n");
  QImage image(40, 30, QImage::Format_RGB32);  // too small: the full width is reported
  const auto fullWidthAtCaret = [&](int32_t par) {
    doc->Caret().Par = par;
    TListPreviewInfo info;
    DrawListPreview(made.get(), 0, doc.get(), image, image.rect(), 2, 0, {}, &info, 0xFFFFFF);
    return info.FullRect.width();
  };
  // Each call places the caret itself, so the order in which the two run does not matter.
  EXPECT_GT(fullWidthAtCaret(1), fullWidthAtCaret(0));
}

}  // namespace
}  // namespace tessarin::test
