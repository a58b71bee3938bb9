/*
 * Paints font previews and style samples into images and judges them by counting coloured pixels
 * and measuring where they lie. PixelsWhere gathers the pixels that pass a colour test into a
 * TPixelBox, whose count and edges the tests then compare. Font previews start from a bare
 * character format, while style samples come from styles that AddSampleStyle puts into a real
 * document. The last tests follow the same samples into the style box preview and the rows of the
 * styles panel. Each test runs inside its own document window environment.
 */
#include "ui/dialogs/format/FontPreviewDocument.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>

#include <algorithm>
#include <memory>

#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/UndefValue.h"
#include "ui/dialogs/format/FontFormatRules.h"
#include "ui/dialogs/styles/StylePanel.h"
#include "ui/docwindow/DocWindowTestFixture.h"
#include "ui/toolbars/ToolbarCombo.h"

namespace tessarin::test {
namespace {

// COLORREF keeps red in the lowest byte, so 0x0000FF is red and 0x00FFFF is red plus green,
// yellow.
constexpr int32_t Red = 0x0000FF;  // COLORREF
constexpr int32_t Yellow = 0x00FFFF;

struct TPixelBox {
  // The edges start inverted so that the first Add sets all four. With Count at 0 they mean
  // nothing, so check the count before using them.
  int32_t Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1, Count = 0;
  void Add(int32_t x, int32_t y) {
    Left = std::min(Left, x), Top = std::min(Top, y), Right = std::max(Right, x), Bottom = std::max(Bottom, y);
    ++Count;
  }
};

// Pixels inside the frame of a kind of colour.
template <class Test>
TPixelBox PixelsWhere(const QImage& image, Test test) {
  TPixelBox box;
  // The outermost row and column on each side are left out, so a border line does not count as
  // ink.
  for (int32_t y = 1; y < image.height() - 1; ++y)
    for (int32_t x = 1; x < image.width() - 1; ++x)
      if (test(image.pixelColor(x, y))) box.Add(x, y);
  return box;
}
// Thresholds instead of exact colours let the softened edges of glyphs count. IsRed needs red
// above 180 and IsDark all channels below 150, so no pixel is both.
bool IsRed(const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }
bool IsYellow(const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() < 90; }
bool IsDark(const QColor& c) { return std::max({c.red(), c.green(), c.blue()}) < 150; }

class FontPreviewDocumentTest : public ::testing::Test {
protected:
  // Built anew for each test and released in TearDown, so documents and forms local to a test body
  // are gone before it.
  void SetUp() override { FEnvironment = std::make_unique<TDocWindowEnvironment>(); }
  void TearDown() override { FEnvironment.reset(); }

  static QImage Paint(const TCharFormat& format, const std::u16string& sample) {
    // A new QImage has undefined contents; the colour checks depend on the painter covering the
    // whole picture.
    QImage image(420, 64, QImage::Format_RGB32);
    PaintFontPreviewDocument(image, format, FontPreviewLine(sample));
    return image;
  }

private:
  std::unique_ptr<TDocWindowEnvironment> FEnvironment;
};

TEST_F(FontPreviewDocumentTest, TheSampleAloneTakesTheFormatAndTheLineIsCentred) {
  TCharFormat format = UndefCharFormat();
  format[CharValue::FontColor] = Red;
  format[CharValue::Size] = 28;
  const QImage image = Paint(format, u"Sample");
  const TPixelBox red = PixelsWhere(image, IsRed);
  // Stops here when too little red was found, since the edges compared below would be meaningless.
  ASSERT_GT(red.Count, 20);
  // The rules keep the document's default colour on either side of the sample.
  const TPixelBox black = PixelsWhere(image, IsDark);
  ASSERT_GT(black.Count, 10);
  EXPECT_LT(black.Left, red.Left);
  EXPECT_GT(black.Right, red.Right);
  // Centring is checked on the midpoint between the outer edges: 210 for this width of 420, give
  // or take 4 pixels.
  EXPECT_NEAR((black.Left + black.Right) / 2, image.width() / 2, 4);
  EXPECT_NEAR((red.Left + red.Right) / 2, image.width() / 2, 4);
}

TEST_F(FontPreviewDocumentTest, HighlightIsPaintedExceptTheSearchOnlyAnyValue) {
  const struct {
    // Only a real colour may leave yellow in the picture; AnyHighlight and an undefined value must
    // paint none.
    int32_t Highlight;
    bool Shown;
  } cases[] = {{Yellow, true}, {AnyHighlight, false}, {UndefValue, false}};
  for (const auto& c : cases) {
    TCharFormat format = UndefCharFormat();
    format[CharValue::Highlight] = c.Highlight;
    EXPECT_EQ(PixelsWhere(Paint(format, u"Marked"), IsYellow).Count > 50, c.Shown) << std::hex << c.Highlight;
  }
}

TEST_F(FontPreviewDocumentTest, AnUnderlineOfATallSampleStaysInsideThePicture) {
  TCharFormat format = UndefCharFormat();
  format[CharValue::FontColor] = Red;
  // 144 half points are 72 points, about 96 pixels at 96 dpi, more than the 64 pixels of the
  // picture, so the sample cannot fit at its plain size.
  format[CharValue::Size] = 144;
  format[CharValue::Underline] = 1;
  const QImage image = Paint(format, u"Tall");
  const TPixelBox red = PixelsWhere(image, IsRed);
  ASSERT_GT(red.Count, 20);
  // The underline: a red run across the whole sample in one of the lowest rows painted red.
  int32_t longest = 0;
  for (int32_t y = red.Bottom - 4; y <= red.Bottom; ++y) {
    int32_t run = 0;
    // Adds up the red pixels of the row, gaps included, so descenders or softened spots do not
    // break the measure.
    for (int32_t x = red.Left; x <= red.Right; ++x) run += IsRed(image.pixelColor(x, y));
    longest = std::max(longest, run);
  }
  // Letters alone seldom fill a row this far: for a sample 200 pixels wide more than 160 must be
  // red.
  EXPECT_GT(longest, (red.Right - red.Left) * 8 / 10);
  EXPECT_LT(red.Bottom, image.height() - 1);
}

// A style of the document with the character colour and highlight, the left indent and the
// list given; its index.
int32_t AddSampleStyle(TDoc& doc, const char* name, int32_t color, int32_t highlight, int32_t indent, const TAutoList* list) {
  std::unique_ptr<TStyle> style = doc.Styles().NewStyle();
  style->Name = name;
  // One shown name, so that the pictures differ only by what the style adds.
  style->DisplayName = "Sample";
  style->CharFormat[CharValue::FontColor] = color;
  style->CharFormat[CharValue::Highlight] = highlight;
  style->ParFormat[ParValue::LeftIndent] = indent;
  if (list) {
    // The style refers to the list by its tag, so the list must already belong to the document.
    style->ParFormat[ParValue::AutoList] = list->TagRef();
    style->ParFormat[ParValue::ListLevel] = 0;
  }
  return doc.Styles().Add(std::move(style));
}

TEST_F(FontPreviewDocumentTest, AStyleSampleIsTheStylesParagraphAsTheDocumentShowsIt) {
  TDoc doc(true);
  doc.CompleteSetup();
  auto owned = std::make_unique<TAutoList>();
  owned->Kind = ListKind::Simple;
  owned->Level(0).NumberKind = 0;
  // The null character marks where the number of level 0 goes, giving "1.". It is built by count
  // because a null inside a literal would end the string early.
  owned->Level(0).LevelText = std::u16string(1, char16_t(0)) + u".";
  const TAutoList& list = doc.AddList(std::move(owned));
  // Taken after the test's own list was added, so that any further list left behind by painting
  // shows up as a difference.
  const int32_t listsBefore = doc.ListCount();
  const int32_t plain = AddSampleStyle(doc, "Plain", AutoColor, UndefValue, 0, nullptr);
  const struct {
    const char* Name;
    int32_t Style;
    bool Red, Yellow, Label;
    // Expected start of the name in pixels: the indent of 1440 twips is one inch, 96 pixels at 96
    // dpi.
    int32_t IndentPx;
  } cases[] = {
      {"plain", plain, false, false, false, 0},
      {"red", AddSampleStyle(doc, "Red", Red, UndefValue, 0, nullptr), true, false, false, 0},
      {"highlighted", AddSampleStyle(doc, "Marked", AutoColor, Yellow, 0, nullptr), false, true, false, 0},
      {"indented", AddSampleStyle(doc, "Indented", AutoColor, UndefValue, 1440, nullptr), false, false, false, 96},
      {"numbered", AddSampleStyle(doc, "Numbered", AutoColor, UndefValue, 0, &list), false, false, true, 0},
  };
  TStyleSampleRequest request;
  request.Text = u"Sample";
  const TStyleSample reference = PaintStyleSample(doc, plain, request);
  ASSERT_FALSE(reference.Image.isNull());
  // Width of the name alone, from its start to the right edge. As all the styles show the same
  // name, each sample must come out at this width within 2 pixels.
  const int32_t nameWidth = reference.Image.width() - reference.TextStart;
  for (const auto& c : cases) {
    const TStyleSample sample = PaintStyleSample(doc, c.Style, request);
    ASSERT_FALSE(sample.Image.isNull()) << c.Name;
    EXPECT_EQ(PixelsWhere(sample.Image, IsRed).Count > 10, c.Red) << c.Name;
    EXPECT_EQ(PixelsWhere(sample.Image, IsYellow).Count > 50, c.Yellow) << c.Name;
    EXPECT_EQ(sample.LabelWidth > 0, c.Label) << c.Name;
    // The label "1." and its gap stand in front of the name; an indent moves it right.
    if (c.Label) EXPECT_GT(sample.TextStart, sample.Indent + 5) << c.Name;
    else EXPECT_NEAR(sample.TextStart, c.IndentPx, 2) << c.Name;
    EXPECT_NEAR(sample.Image.width() - sample.TextStart, nameWidth, 2) << c.Name;
  }
  // The style's list was only lent: the document keeps its own lists as they were.
  EXPECT_EQ(doc.ListCount(), listsBefore);
  // An index just past the last style gives an empty image.
  EXPECT_TRUE(PaintStyleSample(doc, doc.Styles().Count(), request).Image.isNull());
}

TEST_F(FontPreviewDocumentTest, TheStyleBoxPreviewIsTheLaidOutSample) {
  TDoc doc(true);
  doc.CompleteSetup();
  const int32_t marked = AddSampleStyle(doc, "Marked", AutoColor, Yellow, 0, nullptr);
  // A highlight only shows when the name is laid out and painted as text of the document.
  EXPECT_GT(PixelsWhere(StylePreviewImage(doc, marked), IsYellow).Count, 50);
}

// The rightmost column of dark ink inside the rectangle; -1 for none.
int32_t RightmostInk(const QImage& image, const QRect& rect) {
  // Scans columns from the right and stops at the first dark pixel. Three pixels along each edge
  // are skipped so that row borders and focus lines are not taken for text.
  for (int32_t x = rect.right() - 3; x >= rect.left() + 3; --x)
    for (int32_t y = rect.top() + 3; y <= rect.bottom() - 3; ++y)
      if (IsDark(image.pixelColor(x, y))) return x;
  return -1;
}

TEST_F(FontPreviewDocumentTest, TheStylesPageShowsTheListNumberOfAListStyle) {
  TDoc doc(true);
  doc.CompleteSetup();
  auto owned = std::make_unique<TAutoList>();
  owned->Kind = ListKind::Simple;
  owned->Level(0).NumberKind = 0;
  owned->Level(0).LevelText = std::u16string(1, char16_t(0)) + u".";
  const TAutoList& list = doc.AddList(std::move(owned));
  const int32_t plain = AddSampleStyle(doc, "Plain", AutoColor, UndefValue, 0, nullptr);
  const int32_t numbered = AddSampleStyle(doc, "Numbered", AutoColor, UndefValue, 0, &list);
  // Declared after the document, so the panel that points to it is destroyed first.
  TStylePanel panel;
  panel.resize(320, 600);
  panel.SetDoc(&doc);
  panel.show();
  // Lets the pending layout and paint events run before rows are measured and grabbed.
  QApplication::processEvents();
  // Rows are found by the style index in their user data, not by position, as the panel decides
  // the order and may list other styles too.
  const auto rowOf = [&](int32_t style) -> QListWidgetItem* {
    for (int32_t row = 0; row < panel.List->count(); ++row)
      if (panel.List->item(row)->data(Qt::UserRole).toInt() == style) return panel.List->item(row);
    return nullptr;
  };
  QListWidgetItem* plainRow = rowOf(plain);
  QListWidgetItem* numberedRow = rowOf(numbered);
  ASSERT_NE(plainRow, nullptr);
  ASSERT_NE(numberedRow, nullptr);
  // The viewport is grabbed, not the whole list, because visualItemRect gives viewport
  // coordinates.
  const QImage shown = panel.List->viewport()->grab().toImage();
  const int32_t plainEnd = RightmostInk(shown, panel.List->visualItemRect(plainRow));
  const int32_t numberedEnd = RightmostInk(shown, panel.List->visualItemRect(numberedRow));
  // RightmostInk gives -1 for a blank row, which would let the comparison below pass without any
  // name shown.
  ASSERT_GT(plainEnd, 0);
  // The same name, pushed right by the number "1." in front of it.
  EXPECT_GT(numberedEnd, plainEnd + 5);
}

}  // namespace
}  // namespace tessarin::test
