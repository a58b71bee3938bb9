// PictureFixtures.h — tiny pictures made in code for the embedded-object tests, and a fixture
// with private temporary files, the real picture decoder and a picture budget of its own size.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/editing/InsertDocument.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDocObject.h"
#include "foundation/ScratchFolders.h"
#include "platform/qt/QtPictureDecoder.h"
#include "support/ParBuilder.h"

namespace tessarin::test {

inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A 24-bit bottom-up BMP of 2 × 2 pixels: red, green on the top row; blue, white below.
inline std::vector<uint8_t> SmallBmp() {
  std::vector<uint8_t> b{'B', 'M'};
  Put32(b, 54 + 16);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, 2);
  Put32(b, 2);
  Put16(b, 1);
  Put16(b, 24);
  for (int i = 0; i < 6; ++i) Put32(b, i == 1 ? 16 : 0);
  // Rows bottom first, pixels as blue, green, red, each row padded to 4 bytes.
  const uint8_t rows[] = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
  b.insert(b.end(), std::begin(rows), std::end(rows));
  return b;
}

// A GIF of 2 × 1 pixels, red then blue: a two-colour table and the LZW codes clear, 0, 1, end.
inline std::vector<uint8_t> SmallGif() {
  return {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF,
          0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x44, 0x0A, 0, 0x3B};
}

// An enhanced metafile: its 88-byte header record (whose nBytes says length) and an end record.
inline std::vector<uint8_t> SmallEmf(uint32_t declaredLength = 108) {
  std::vector<uint8_t> b;
  Put32(b, 1);
  Put32(b, 88);
  while (b.size() < 40) Put32(b, 0);
  Put32(b, 0x464D4520);  // " EMF"
  Put32(b, 0x10000);
  Put32(b, declaredLength);
  while (b.size() < 88) Put32(b, 0);
  Put32(b, 14);
  Put32(b, 20);
  Put32(b, 0);
  Put32(b, 16);
  Put32(b, 20);
  return b;
}

// A placeable Windows metafile header followed by a standard header and its end record.
inline std::vector<uint8_t> SmallWmf() {
  std::vector<uint8_t> b;
  Put32(b, 0x9AC6CDD7);
  while (b.size() < 22) Put16(b, 0);
  for (uint32_t v : {1u, 9u, 0x300u, 12u, 0u, 0u, 3u, 0u, 0u}) Put16(b, v);
  Put32(b, 3);
  Put16(b, 0);
  return b;
}

// The bitmap as a PNG file in the folder, loaded into the document as a picture that the
// notation names "{pic name}"; nullptr when it could not be loaded.
inline TDocPicture* AddPngPicture(TDoc& doc, TParBuilder& pars, const std::filesystem::path& folder, const std::string& name,
                                  const TBitmap32& bitmap, TQtPictureDecoder& decoder) {
  const std::vector<uint8_t> png = decoder.EncodePng(bitmap);
  const std::filesystem::path file = folder / (name + ".png");
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  TDocPicture* picture = LoadPictureFile(doc, file, PictureFileFlag::Quiet);
  if (picture) pars.Name(name, *picture);
  return picture;
}

class TPictureTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    SetPictureDecoder(&Decoder);
    PictureBudget().SetLimit(1 << 20);
    PictureBudget().SetAdoptFiles(false);
    PictureBudget().SetLastDrawn(nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(PictureBudget().DecodedBytes(), 0) << "every decoded picture was given back";
    SetPictureDecoder(nullptr);
    PictureBudget().SetLimit(0);
    TFakeFoldersTest::TearDown();
  }

  // A PNG of one colour (0xAARRGGBB).
  std::vector<uint8_t> Png(int32_t width, int32_t height, uint32_t argb = 0xFF336699) {
    TBitmap32 bitmap = TBitmap32::Make(width, height);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) bitmap.SetPixel(x, y, argb);
    return Decoder.EncodePng(bitmap);
  }

  TQtPictureDecoder Decoder;
};

}  // namespace tessarin::test
