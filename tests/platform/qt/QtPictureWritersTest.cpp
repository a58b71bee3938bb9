/*
 * A bitmap with opaque, transparent and half-transparent pixels is encoded in each writable format
 * and read back through Qt's own reader, independently of the project's decoder. Formats that keep
 * alpha must return it, while the others must show the picture blended onto white. The second test
 * checks that CanEncode and Encode agree on formats without a writer, and that empty bitmaps are
 * refused.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/qt/QtPictureDecoder.h"

namespace tessarin {
namespace {

bool PixelsNear(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16, 24})
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
  return true;
}

// 8 × 8: opaque red on the left half, fully transparent on the right, one half-transparent
// blue pixel in the corner.
TBitmap32 TestBitmap() {
  // Only the left half is filled, so the transparent right half rests on Make starting with zero
  // pixels.
  TBitmap32 bitmap = TBitmap32::Make(8, 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 4; ++x) bitmap.SetPixel(x, y, 0xFFFF0000);
  bitmap.SetPixel(7, 7, 0x800000FF);
  return bitmap;
}

TEST(QtPictureWritersTest, EachWrittenKindReadsBackWithTransparencyOnlyWhereTheKindKeepsIt) {
  TQtPictureDecoder coder;
  const struct {
    TPictureFormat Format;
    const char* QtFormat;  // how the result is read back
    bool KeepsAlpha;
    int Tolerance;
  } cases[] = {
      {TPictureFormat::Png, "png", true, 0},
      {TPictureFormat::Bmp, "bmp", false, 0},
      {TPictureFormat::Jpeg, "jpeg", false, 24},
      {TPictureFormat::Tiff, "tiff", true, 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(coder.CanEncode(c.Format)) << c.QtFormat;
    const std::vector<uint8_t> file = coder.Encode(TestBitmap(), c.Format);
    QImage back;
    ASSERT_TRUE(back.loadFromData(file.data(), int(file.size()), c.QtFormat)) << c.QtFormat;
    // In this layout a picture read from a file without alpha gets alpha 0xFF, so one comparison
    // serves all formats.
    back = back.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(back.width(), 8) << c.QtFormat;
    ASSERT_EQ(back.height(), 8) << c.QtFormat;
    const auto pixel = [&](int x, int y) { return uint32_t(back.pixel(x, y)); };
    EXPECT_TRUE(PixelsNear(pixel(1, 1), 0xFFFF0000, c.Tolerance)) << c.QtFormat;
    if (c.KeepsAlpha) {
      // Only the alpha is compared, as the colour of a fully transparent pixel is left open.
      EXPECT_EQ(pixel(5, 1) >> 24, 0u) << c.QtFormat;
    } else {
      EXPECT_TRUE(PixelsNear(pixel(5, 1), 0xFFFFFFFF, c.Tolerance)) << c.QtFormat << ": transparent shows white";
      // Alpha 0x80 over white leaves 255 - 128 = 127 (0x7F) of red and green, and blue stays 255.
      // The lossless case allows 2 for rounding; JPEG gets far more because a lone pixel is
      // smeared across its 8 × 8 block.
      EXPECT_TRUE(PixelsNear(pixel(7, 7), 0xFF7F7FFF, c.Tolerance == 0 ? 2 : 128))
          << c.QtFormat << ": half blue on white";
    }
  }
  // The first three bytes must be enough to recognise a JPEG. The temporary vector lives until the
  // end of this statement, so its pointer stays valid during the call.
  EXPECT_EQ(SniffPictureFormat(coder.Encode(TestBitmap(), TPictureFormat::Jpeg).data(), 3), TPictureFormat::Jpeg);
}

TEST(QtPictureWritersTest, KindsWithoutAWriterAndEmptyBitmapsAreRefused) {
  TQtPictureDecoder coder;
  // Qt reads GIF pictures but writes none.
  EXPECT_FALSE(coder.CanEncode(TPictureFormat::Gif));
  EXPECT_THROW(coder.Encode(TestBitmap(), TPictureFormat::Gif), TPictureError);
  for (TPictureFormat format : {TPictureFormat::Emf, TPictureFormat::Wmf, TPictureFormat::Unknown}) {
    EXPECT_FALSE(coder.CanEncode(format));
    EXPECT_THROW(coder.Encode(TestBitmap(), format), TPictureError);
  }
  // These formats do have writers, so the refusal comes from the empty bitmap alone.
  for (TPictureFormat format : {TPictureFormat::Png, TPictureFormat::Bmp, TPictureFormat::Jpeg, TPictureFormat::Tiff})
    EXPECT_THROW(coder.Encode(TBitmap32{}, format), TPictureError);
}

}  // namespace
}  // namespace tessarin
