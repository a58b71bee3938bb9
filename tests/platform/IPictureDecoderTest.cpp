/*
 * Checks two tests that need no decoding: SniffPictureFormat tells the kind of a picture from its
 * leading bytes, and PictureSizeAllowed decides whether its dimensions are acceptable.
 */
#include "platform/IPictureDecoder.h"

#include <gtest/gtest.h>

#include <string>

#include "document/model/PictureFixtures.h"

namespace tessarin {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The placeable header takes 22 bytes; what follows starts with the metafile's own header, which
// must be enough to recognise it.
std::vector<uint8_t> WmfWithoutPlaceableHeader() {
  const std::vector<uint8_t> wmf = test::SmallWmf();
  return {wmf.begin() + 22, wmf.end()};
}

TEST(IPictureDecoderTest, TheKindIsToldByTheContentAlone) {
  // Near misses stand beside the real signatures. Seven of the eight PNG bytes are not enough, nor
  // are the two bytes of a JPEG marker, and text that happens to begin with "BM" is no bitmap.
  const struct {
    const char* name;
    std::vector<uint8_t> data;
    TPictureFormat format;
  } cases[] = {
      {"PNG signature", Bytes(std::string("\x89PNG\r\n\x1A\n", 8) + "rest"), TPictureFormat::Png},
      {"PNG signature cut short", Bytes(std::string("\x89PNG\r\n\x1A", 7)), TPictureFormat::Unknown},
      {"JPEG start of image", {0xFF, 0xD8, 0xFF, 0xE0}, TPictureFormat::Jpeg},
      {"JPEG marker alone", {0xFF, 0xD8}, TPictureFormat::Unknown},
      {"GIF 87a", Bytes("GIF87a...."), TPictureFormat::Gif},
      {"GIF 89a", test::SmallGif(), TPictureFormat::Gif},
      {"GIF of another version", Bytes("GIF90a...."), TPictureFormat::Unknown},
      {"BMP", test::SmallBmp(), TPictureFormat::Bmp},
      {"BM and text", Bytes("BMW drivers handbook"), TPictureFormat::Unknown},
      {"enhanced metafile", test::SmallEmf(), TPictureFormat::Emf},
      {"placeable Windows metafile", test::SmallWmf(), TPictureFormat::Wmf},
      {"Windows metafile without placeable header", WmfWithoutPlaceableHeader(), TPictureFormat::Wmf},
      {"text named picture.png", Bytes("just some text"), TPictureFormat::Unknown},
      {"empty", {}, TPictureFormat::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(SniffPictureFormat(c.data.data(), c.data.size()), c.format) << c.name;
  // A null pointer is answered before anything is read, even when the length claims ten bytes.
  EXPECT_EQ(SniffPictureFormat(nullptr, 10), TPictureFormat::Unknown);
}

// The side and the number of pixels are limited separately: the longest side passes with 4096
// across it but not with itself. Zero and negative sides are refused.
TEST(IPictureDecoderTest, SizesBeyondTheLimitsAreRefused) {
  EXPECT_TRUE(PictureSizeAllowed(1, 1));
  EXPECT_TRUE(PictureSizeAllowed(MaxPictureSide, 4096));
  EXPECT_FALSE(PictureSizeAllowed(MaxPictureSide, MaxPictureSide));  // too many pixels
  EXPECT_FALSE(PictureSizeAllowed(MaxPictureSide + 1, 1));
  EXPECT_FALSE(PictureSizeAllowed(0, 10));
  EXPECT_FALSE(PictureSizeAllowed(10, -1));
}

}  // namespace
}  // namespace tessarin
