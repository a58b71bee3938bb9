/*
 * Checks that the picture-processing operation lowers the colour count of the selected pictures
 * and that undo and redo treat them as one step. The tests write generated PNG files to a
 * temporary folder, put the pictures in a paragraph, select them and run the operation through the
 * document, then compare file names, colour counts or file bytes. The decoder, the picture budget
 * and the operation body are shared beyond one document, so the fixture sets them up and resets
 * them around each test.
 */
#include "document/editing/PictureColorReduction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../model/PictureFixtures.h"
#include "EditTestHelpers.h"
#include "document/editing/InsertDocument.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TUndoList.h"
#include "platform/qt/QtPictureDecoder.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

class PictureColorReductionTest : public TUndoFixture {
protected:
  void SetUp() override {
    TUndoFixture::SetUp();
    // The decoder is registered by address, so TearDown has to clear the registration before this
    // fixture and its member go away.
    SetPictureDecoder(&Decoder);
    PictureBudget().SetLimit(1 << 22);
    PictureBudget().SetAdoptFiles(false);
    RegisterPictureColorReductionBody();
    Folder = ProcessTempPath("color-reduction-test");
    fs::create_directories(Folder);
  }
  void TearDown() override {
    RegisterOperationBody(otProcessPictures, nullptr);
    SetPictureDecoder(nullptr);
    PictureBudget().SetLimit(0);
    std::error_code ignored;
    fs::remove_all(Folder, ignored);
    TUndoFixture::TearDown();
  }

  // A picture of 32 × 16 pixels whose colours step through `colors` distinct values.
  TDocPicture* Picture(TDoc& doc, const std::string& name, int32_t colors) {
    TBitmap32 bitmap = TBitmap32::Make(32, 16);
    bitmap.Opaque = true;
    for (int32_t y = 0; y < bitmap.Height; ++y)
      for (int32_t x = 0; x < bitmap.Width; ++x) {
        // Pixels are numbered row by row and wrapped at `colors`, so every value occurs only while
        // `colors` lies between 1 and 32 × 16 = 512.
        const uint32_t k = uint32_t((y * bitmap.Width + x) % colors);
        // Red alone separates the values below 256, because 7 is odd and k * 7 % 256 does not
        // repeat there. From 256 on red and blue start over and green tells the values apart: k =
        // 0 gives green 0, k = 256 gives 97 + 1 = 98.
        bitmap.SetPixel(x, y, 0xFF000000u | (k * 7 % 256) << 16 | (k / 256 * 97 + k % 3) << 8 | (k * 29 % 256));
      }
    return AddPngPicture(doc, Builder.Pars(), Folder, name, bitmap, Decoder);
  }

  TQtPictureDecoder Decoder;
  fs::path Folder;
};

TEST_F(PictureColorReductionTest, ReducesOnlyPicturesAboveTheTargetInOneUndoStep) {
  auto doc = Builder.Build("x\n");
  doc->SetState(EditState::Hidden, false);
  TDocPicture* many = Picture(*doc, "many", 300);
  TDocPicture* more = Picture(*doc, "more", 40);
  // Sixteen colours is the edge case: equal to the target, not above it.
  TDocPicture* few = Picture(*doc, "few", 16);
  ASSERT_TRUE(many && more && few);
  Builder.Pars().Fill(doc->Par(0), "a{pic many}b{pic more}c{pic few}d{par}");
  NormalizeParContent(doc->Par(0));  // marks the paragraph as holding pictures
  SetSelection(*doc, 0, 0, 0, 7, 0);
  const fs::path manyFile = many->Image().FileName(), moreFile = more->Image().FileName(),
                 fewFile = few->Image().FileName();
  const std::vector<uint8_t> manyData = many->Image().ReadFileData(), moreData = more->Image().ReadFileData();
  EXPECT_GT(many->Image().GetColorCount(), 256);
  const int32_t undoBefore = doc->UndoList().Count();

  // The value is one less than the bits per pixel: 3 gives 4 bits or 16 colours, 7 gives 256 and 0
  // gives 2.
  uint8_t depth = 3;  // 16 colours
  doc->PerformOperation(otProcessPictures, {&depth});

  EXPECT_EQ(doc->UndoList().Count(), undoBefore + 1) << "one step for every picture";
  for (TDocPicture* reduced : {many, more}) {
    EXPECT_NE(reduced->Image().FileName(), reduced == many ? manyFile : moreFile);
    EXPECT_EQ(reduced->Image().Kind(), ImageKind::Png);
    EXPECT_GT(reduced->Image().GetColorCount(), 0);
    EXPECT_LE(reduced->Image().GetColorCount(), 16);
  }
  EXPECT_EQ(few->Image().FileName(), fewFile) << "a picture of 16 colours is skipped";
  EXPECT_EQ(RangesText(doc->Selection()), "0,0-0,7") << "the selection stays";

  doc->Undo(false);
  EXPECT_EQ(many->Image().FileName(), manyFile);
  EXPECT_EQ(more->Image().FileName(), moreFile);
  EXPECT_EQ(many->Image().ReadFileData(), manyData) << "undo gives the very picture back";
  EXPECT_EQ(more->Image().ReadFileData(), moreData);
  doc->Redo();
  EXPECT_LE(many->Image().GetColorCount(), 16);
}

TEST_F(PictureColorReductionTest, TwoColoursMakeAOneBitPictureAndNothingToReduceLeavesNoStep) {
  auto doc = Builder.Build("x\n");
  doc->SetState(EditState::Hidden, false);
  TDocPicture* picture = Picture(*doc, "pic", 100);
  ASSERT_NE(picture, nullptr);
  Builder.Pars().Fill(doc->Par(0), "{pic pic}{par}");
  NormalizeParContent(doc->Par(0));  // marks the paragraph as holding pictures
  SetSelection(*doc, 0, 0, 0, 1, 0);

  uint8_t depth = 7;  // 256 colours: the picture has fewer
  doc->PerformOperation(otProcessPictures, {&depth});
  EXPECT_FALSE(doc->CanUndo()) << "nothing changed, nothing recorded";

  depth = 0;
  doc->PerformOperation(otProcessPictures, {&depth});
  ASSERT_TRUE(doc->CanUndo());
  EXPECT_EQ(picture->Image().GetColorCount(), 2);
  const std::vector<uint8_t> png = picture->Image().ReadFileData();
  // A PNG starts with 8 signature bytes, then the header chunk's length, name, width and height at
  // 4 bytes each. That puts the bit depth at byte 24 and the colour type at byte 25, so both must
  // exist before they are read.
  ASSERT_GT(png.size(), 25u);
  EXPECT_EQ(png[24], 1) << "the PNG keeps one bit per pixel";
  EXPECT_EQ(png[25], 3) << "as a palette picture";
}

}  // namespace
}  // namespace tessarin::test
