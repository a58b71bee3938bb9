#include "ui/dialogs/format/FontPreviewDocument.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>

#include "foundation/UndefValue.h"
#include "ui/dialogs/format/FontFormatRules.h"
#include "ui/docwindow/DocWindowTestFixture.h"

namespace tessarin::test {
namespace {

constexpr int32_t Red = 0x0000FF;  // COLORREF
constexpr int32_t Yellow = 0x00FFFF;

struct TPixelBox {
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
  for (int32_t y = 1; y < image.height() - 1; ++y)
    for (int32_t x = 1; x < image.width() - 1; ++x)
      if (test(image.pixelColor(x, y))) box.Add(x, y);
  return box;
}
bool IsRed(const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }
bool IsYellow(const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() < 90; }
bool IsDark(const QColor& c) { return std::max({c.red(), c.green(), c.blue()}) < 150; }

class FontPreviewDocumentTest : public ::testing::Test {
protected:
  void SetUp() override { FEnvironment = std::make_unique<TDocWindowEnvironment>(); }
  void TearDown() override { FEnvironment.reset(); }

  static QImage Paint(const TCharFormat& format, const std::u16string& sample) {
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
  ASSERT_GT(red.Count, 20);
  // The rules keep the document's default colour on either side of the sample.
  const TPixelBox black = PixelsWhere(image, IsDark);
  ASSERT_GT(black.Count, 10);
  EXPECT_LT(black.Left, red.Left);
  EXPECT_GT(black.Right, red.Right);
  EXPECT_NEAR((black.Left + black.Right) / 2, image.width() / 2, 4);
  EXPECT_NEAR((red.Left + red.Right) / 2, image.width() / 2, 4);
}

TEST_F(FontPreviewDocumentTest, HighlightIsPaintedExceptTheSearchOnlyAnyValue) {
  const struct {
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
  format[CharValue::Size] = 144;
  format[CharValue::Underline] = 1;
  const QImage image = Paint(format, u"Tall");
  const TPixelBox red = PixelsWhere(image, IsRed);
  ASSERT_GT(red.Count, 20);
  // The underline: a red run across the whole sample in one of the lowest rows painted red.
  int32_t longest = 0;
  for (int32_t y = red.Bottom - 4; y <= red.Bottom; ++y) {
    int32_t run = 0;
    for (int32_t x = red.Left; x <= red.Right; ++x) run += IsRed(image.pixelColor(x, y));
    longest = std::max(longest, run);
  }
  EXPECT_GT(longest, (red.Right - red.Left) * 8 / 10);
  EXPECT_LT(red.Bottom, image.height() - 1);
}

}  // namespace
}  // namespace tessarin::test
