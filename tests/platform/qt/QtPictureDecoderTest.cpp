/*
 * Pictures are encoded with Qt or taken from small fixtures, then run through the decoder to check
 * size, stride and pixels. PNG output is decoded again to show that the round trip keeps every
 * pixel. Damaged copies are made by cutting valid files or overwriting their size fields, and each
 * must raise TPictureError. Pixels are compared as 0xAARRGGBB values.
 */
#include "platform/qt/QtPictureDecoder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cstdlib>

#include "document/model/PictureFixtures.h"

namespace tessarin {
namespace {

// A quality of -1 selects Qt's default. A failed save is recorded without stopping the test, so
// the caller then goes on with whatever bytes were written.
std::vector<uint8_t> Saved(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format, quality));
  return {bytes.begin(), bytes.end()};
}

// Channels are compared one by one so that a difference in one cannot carry into the next:
// 0xFF808080 and 0xFF848080 are near at tolerance 4 but not at 3.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16, 24})
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
  return true;
}

class QtPictureDecoderTest : public ::testing::Test {
protected:
  TQtPictureDecoder Decoder;
};

TEST_F(QtPictureDecoderTest, EachRasterKindDecodesTo32BitPixels) {
  QImage halves(16, 8, QImage::Format_RGB32);
  halves.fill(QColor(255, 0, 0));
  for (int y = 0; y < 8; ++y)
    for (int x = 8; x < 16; ++x) halves.setPixel(x, y, qRgb(0, 0, 255));
  QImage gray(8, 8, QImage::Format_Grayscale8);
  gray.fill(128);
  const struct {
    const char* name;
    std::vector<uint8_t> data;
    int32_t width, height;
    uint32_t left, right;
    int tolerance;
  } cases[] = {
      {"PNG", Saved(halves, "PNG"), 16, 8, 0xFFFF0000, 0xFF0000FF, 0},
      {"JPEG", Saved(halves, "JPG", 95), 16, 8, 0xFFFF0000, 0xFF0000FF, 12},
      {"grey JPEG", Saved(gray, "JPG", 95), 8, 8, 0xFF808080, 0xFF808080, 4},
      {"BMP", test::SmallBmp(), 2, 2, 0xFFFF0000, 0xFF00FF00, 0},
      {"GIF", test::SmallGif(), 2, 1, 0xFFFF0000, 0xFF0000FF, 0},
  };
  for (const auto& c : cases) {
    const TBitmap32 b = Decoder.Decode(c.data.data(), c.data.size());
    // A wrong width ends the test here, before Pixel is asked for a column the bitmap may not
    // have.
    ASSERT_EQ(b.Width, c.width) << c.name;
    EXPECT_EQ(b.Height, c.height) << c.name;
    // Rows are packed at four bytes a pixel without padding, so 16 pixels give 64.
    EXPECT_EQ(b.Stride, c.width * 4) << c.name;
    EXPECT_TRUE(Near(b.Pixel(0, 0), c.left, c.tolerance)) << c.name << std::hex << " " << b.Pixel(0, 0);
    EXPECT_TRUE(Near(b.Pixel(c.width - 1, 0), c.right, c.tolerance)) << c.name << std::hex << " " << b.Pixel(c.width - 1, 0);
  }
}

TEST_F(QtPictureDecoderTest, EncodedPngKeepsThePixelsAndDropsAlphaWhenOpaque) {
  TBitmap32 b = TBitmap32::Make(3, 2);
  // The largest index gives 5 * 0x102030 = 0x50A0F0, so no channel overflows into its neighbour
  // and all six colours differ.
  for (int32_t i = 0; i < 6; ++i) b.SetPixel(i % 3, i / 3, 0xFF000000u | uint32_t(i) * 0x102030);
  const std::vector<uint8_t> png = Decoder.EncodePng(b);
  // Colour type 2 (truecolour without alpha) in the header.
  ASSERT_GT(png.size(), 26u);
  // Offset 25 follows the 8-byte signature, chunk length and type (8), width and height (8) and
  // the bit depth (1).
  EXPECT_EQ(png[25], 2);
  const TBitmap32 back = Decoder.Decode(png.data(), png.size());
  EXPECT_EQ(back.Pixels, b.Pixels);

  // One translucent pixel is enough to need an alpha channel, colour type 6. Its red must come
  // back as full 0xFF, not scaled by the alpha.
  b.SetPixel(0, 0, 0x80FF0000);
  const std::vector<uint8_t> withAlpha = Decoder.EncodePng(b);
  EXPECT_EQ(withAlpha[25], 6);
  EXPECT_EQ(Decoder.Decode(withAlpha.data(), withAlpha.size()).Pixel(0, 0), 0x80FF0000u);
  EXPECT_THROW(Decoder.EncodePng(TBitmap32{}), TPictureError);
}

// Damaged and hostile pictures end in an error, never in a crash or a huge allocation.
TEST_F(QtPictureDecoderTest, DamagedOrOversizedPicturesAreRefused) {
  QImage small(16, 16, QImage::Format_RGB32);
  small.fill(Qt::green);
  const auto png = Saved(small, "PNG");
  const auto jpeg = Saved(small, "JPG");

  auto hugeJpeg = jpeg;
  // The bound keeps the writes up to i + 8 inside the data. Both sizes are big-endian, and 0xEA60
  // is 60000.
  for (size_t i = 0; i + 8 < hugeJpeg.size(); ++i) {
    if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {  // start of frame: height, width at +5
      hugeJpeg[i + 5] = hugeJpeg[i + 7] = 0xEA;
      hugeJpeg[i + 6] = hugeJpeg[i + 8] = 0x60;
      break;
    }
  }
  auto hugeBmp = test::SmallBmp();
  // Width starts at byte 18 and height at 22, both little-endian: A0 86 01 00 reads as 0x186A0.
  // The fourth byte of each is left as the fixture has it and must be zero.
  hugeBmp[18] = hugeBmp[22] = 0xA0;  // 100000 pixels each way
  hugeBmp[19] = hugeBmp[23] = 0x86;
  hugeBmp[20] = hugeBmp[24] = 0x01;
  auto gifCut = test::SmallGif();
  // Thirteen bytes are the 6-byte signature and the 7-byte screen descriptor, so no image block
  // follows.
  gifCut.resize(13);

  const struct {
    const char* name;
    std::vector<uint8_t> data;
  } cases[] = {
      {"PNG cut in half", {png.begin(), png.begin() + long(png.size() / 2)}},
      {"PNG signature only", {png.begin(), png.begin() + 8}},
      {"JPEG header only", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}},
      {"JPEG of 60000 × 60000 pixels", hugeJpeg},
      {"JPEG garbage", {0xFF, 0xD8, 0xFF, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {"BMP of 100000 × 100000 pixels", hugeBmp},
      {"GIF without image", gifCut},
      {"enhanced metafile", test::SmallEmf()},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
  };
  for (const auto& c : cases) EXPECT_THROW(Decoder.Decode(c.data.data(), c.data.size()), TPictureError) << c.name;
  EXPECT_THROW(DecodeJpeg(jpeg.data(), 3), TPictureError);
}

}  // namespace
}  // namespace tessarin
