/*
 * Loads picture files into a document, fits pictures to an area, and copies paragraphs with their
 * styles from one document to another. The picture tests write small files into a temporary
 * folder, load them, and check the kind, the size and the number of registered objects. The
 * fixture installs message boxes that record their text, so a failed load can be checked by what
 * the user would be told. The last test records a copy as one operation and takes it through undo
 * and redo.
 */
#include "document/editing/InsertDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../model/UndoTestHelpers.h"
#include "document/editing/EditPrimitives.h"
#include "document/model/TAutoList.h"
#include "document/io/IMessageBoxes.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDocObject.h"
#include "document/model/TOperation.h"
#include "foundation/TStyleManager.h"
#include "platform/qt/QtPictureDecoder.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

// Builds the start of a PNG file, the signature and the header chunk, without image data, which
// serves where just the kind and size are read. PNG numbers have the high byte first, so a width
// of 200 is written as 0, 0, 0, 200.
std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height) {
  std::vector<uint8_t> bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (const uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(v >> shift));
  for (const uint8_t b : {8, 6, 0, 0, 0, 0, 0, 0, 0}) bytes.push_back(b);
  return bytes;
}

// Builds a JPEG that has a frame header but no image data. The frame holds the height before the
// width, each with the high byte first, so 40 by 30 is written as 0, 30, 0, 40.
std::vector<uint8_t> JpegHeader(uint16_t width, uint16_t height) {
  std::vector<uint8_t> bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  const std::vector<uint8_t> frame{0xFF, 0xC0, 0, 11, 8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8),
                                   uint8_t(width), 1, 1, 0x11, 0};
  bytes.insert(bytes.end(), frame.begin(), frame.end());
  bytes.push_back(0xFF);
  bytes.push_back(0xD9);
  return bytes;
}

class TInsertDocumentTest : public TUndoFixture {
protected:
  TInsertDocumentTest() {
    SetMessageBoxes(&Boxes);
    Folder = ProcessTempPath("insert-document-test");
    std::filesystem::create_directories(Folder);
  }
  // Boxes is a member and dies with the fixture, so the global pointer to it is cleared first. The
  // error code form of remove_all reports a failure instead of throwing, as an exception leaving a
  // destructor would end the program.
  ~TInsertDocumentTest() override {
    SetMessageBoxes(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }

  // The stream is closed on return, so the bytes are written out before the caller opens the path
  // it gets.
  std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path file = Folder / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
  }

  // Answers at once instead of waiting for a user. Plain messages are recorded and answered with
  // Ok; optional ones are answered with No and leave no trace in Shown.
  class TRecordingBoxes final : public IMessageBoxes {
  public:
    int32_t ShowMessageBox(const std::u16string& text, int32_t, int32_t) override {
      // Each UTF-16 unit is narrowed to one char, so the recorded text matches the original for
      // ASCII messages and paths.
      Shown.push_back(std::string(text.begin(), text.end()));
      return ModalResult::Ok;
    }
    int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override { return ModalResult::No; }
    std::vector<std::string> Shown;
  };

  TRecordingBoxes Boxes;
  std::filesystem::path Folder;
};

// The scale is a whole percentage taken from the tighter side, rounded and held to 100 at most. A
// picture of 3000 by 9000 in an area of 9000 by 3000 allows 300 and 33.3 percent and gives 33,
// while 2000 of 3000 is 66.7 and gives 67.
TEST(TFitScaleTest, PicturesOnlyShrinkToTheAvailableArea) {
  const struct {
    int32_t Width, Height;
    TAvailableArea Area;
    int32_t Scale;
  } cases[] = {
      {6000, 4000, {3000, 4000}, 50},
      {1000, 800, {9000, 12000}, 100},
      {3000, 9000, {9000, 3000}, 33},
      {3000, 3000, {2000, 3000}, 67},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FitScale(c.Width, c.Height, c.Area), c.Scale) << c.Width << "x" << c.Height;
}

TEST_F(TInsertDocumentTest, APictureFileIsToldByItsContentNotItsName) {
  TDoc doc(true);
  const TDocPicture* jpeg = LoadPictureFile(doc, Write("picture.png", JpegHeader(40, 30)), 0);
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->Image().Kind(), ImageKind::Jpeg);
  // Picture sizes are kept at 15 units per pixel, so 40 pixels become 600 units here and 200
  // pixels become 3000 below.
  EXPECT_EQ(jpeg->FormatParams().Width, 40 * 15);
  EXPECT_EQ(jpeg->FormatParams().Height, 30 * 15);
  const TDocPicture* png = LoadPictureFile(doc, Write("picture.jpg", PngHeader(200, 100)), 0);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->Image().Kind(), ImageKind::Png);
  EXPECT_EQ(png->FormatParams().Width, 3000);
  EXPECT_EQ(doc.ObjectRegistry().Count(), 2);
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(TInsertDocumentTest, AMissingOrUnreadablePictureFileIsToldAndRegistersNothing) {
  TDoc doc(true);
  const std::filesystem::path missing = Folder / "gone.png";
  const std::filesystem::path garbage = Write("garbage.png", {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(LoadPictureFile(doc, missing, 0), nullptr);
  EXPECT_EQ(LoadPictureFile(doc, garbage, 0), nullptr);
  // Fails like the call before it, but the Quiet flag keeps the message back. That is why three
  // failed loads leave just two texts.
  EXPECT_EQ(LoadPictureFile(doc, garbage, PictureFileFlag::Quiet), nullptr);
  EXPECT_EQ(Boxes.Shown, (std::vector<std::string>{"Cannot open file \"" + missing.string() + "\".",
                                                   "Error opening picture \"" + garbage.string() + "\"."}));
  EXPECT_EQ(doc.ObjectRegistry().Count(), 0);
}

TEST_F(TInsertDocumentTest, TiffPcxAndTargaFilesInsertAsPngPictures) {
  TQtPictureDecoder decoder;
  // The decoder is a local handed over by pointer, so the end of the test sets the global pointer
  // back to null.
  SetPictureDecoder(&decoder);
  TDoc doc(true);
  std::ifstream in(TestDataDir() / "pictures" / "rgb-lzw-predictor.tif", std::ios::binary);
  const std::vector<uint8_t> tiff((std::istreambuf_iterator<char>(in)), {});
  // A PCX of 2 × 1 pixels, one 8-bit plane, with its palette at the end.
  std::vector<uint8_t> pcx(128, 0);
  pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 1, pcx[65] = 1, pcx[66] = 2;
  pcx.insert(pcx.end(), {1, 2, 12});
  // Palette entry i has red i and no green or blue. The first pixel has index 1, which is why
  // 0xFF010000 is expected for it.
  for (int32_t i = 0; i < 256; ++i) pcx.insert(pcx.end(), {uint8_t(i), 0, 0});
  // A Targa of 3 × 1 pixels in 24 bits.
  std::vector<uint8_t> tga(18, 0);
  tga[2] = 2, tga[12] = 3, tga[14] = 1, tga[16] = 24;
  // Targa stores blue, green and red in that order, so the first three bytes make a red pixel,
  // expected as 0xFFFF0000.
  tga.insert(tga.end(), {0, 0, 255, 0, 255, 0, 255, 0, 0});
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t width, height;
    uint32_t firstPixel;
  } cases[] = {{"scan.dat", tiff, 37, 23, 0xFF0000FF}, {"paint.PCX", pcx, 2, 1, 0xFF010000}, {"render.tga", tga, 3, 1, 0xFFFF0000}};
  for (const auto& c : cases) {
    const TDocPicture* picture = LoadPictureFile(doc, Write(c.name, c.bytes), 0);
    ASSERT_NE(picture, nullptr) << c.name;
    EXPECT_EQ(picture->Image().Kind(), ImageKind::Png) << c.name;
    EXPECT_EQ(picture->FormatParams().Width, c.width * 15) << c.name;
    EXPECT_EQ(picture->FormatParams().Height, c.height * 15) << c.name;
    const std::vector<uint8_t> kept = picture->Image().ReadFileData();
    // The stored PNG is decoded again to compare its top left pixel. Setting the alpha bits to
    // full leaves the colour alone to decide.
    EXPECT_EQ(decoder.Decode(kept.data(), kept.size()).Pixel(0, 0) | 0xFF000000u, c.firstPixel) << c.name;
  }
  // A damaged one is told like any unreadable picture.
  const std::filesystem::path damaged = Write("broken.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 9, 0, 24, 0, 1});
  EXPECT_EQ(LoadPictureFile(doc, damaged, 0), nullptr);
  EXPECT_EQ(Boxes.Shown, (std::vector<std::string>{"Error opening picture \"" + damaged.string() + "\"."}));
  SetPictureDecoder(nullptr);
}

// Copied paragraphs bring the styles the document lacks; the import is part of the caller's
// operation, so one undo takes back the text and the style together and redo brings both.
TEST_F(TInsertDocumentTest, StylesImportedWithCopiedParagraphsAreOneUndoStepWithThem) {
  CreateStyleManager(0);
  auto doc = BuildRecordingDoc(Builder, TStoryTexts{"Body\n", {}, {}, {}});
  TDocBuilder other;
  auto source = other.Build("Quoted\n");
  auto quote = std::make_unique<TStyle>(&source->Styles());
  quote->Name = "Quote";
  source->Par(0).Format()[ParValue::Style] = source->Styles().Add(std::move(quote));
  const std::vector<std::string> before = Snapshot(Builder.Pars(), *doc);
  const int32_t styles = doc->Styles().Count();

  TDocumentContent content;
  std::vector<TAutoList*> lists;
  // The first call fills content and the two after it use it, so their order is fixed. All three
  // run inside one recorded operation, which is what lets a single undo take back the style and
  // the text.
  ASSERT_NE(Record(*doc, [&] {
    CopySourcePars(*doc, *source, 0, 0, true, content, lists);
    AdoptContentObjects(*doc, content);
    InsertFragment(*doc, content.Stream, TDocPos{0, 0, 0, 0}, 0, Story::Main, content.ParBreaks, {});
  }), nullptr);
  // An empty undo list has index -1, as the check after the undo shows, so 0 means that one
  // operation was recorded.
  EXPECT_EQ(doc->UndoIndex(), 0) << "one step";
  const int32_t imported = doc->Styles().IndexOfName("Quote");
  ASSERT_GE(imported, 0);
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Style], imported);
  const std::vector<std::string> after = Snapshot(Builder.Pars(), *doc);

  doc->Undo(false);
  EXPECT_EQ(doc->UndoIndex(), -1);
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
  EXPECT_EQ(doc->Styles().Count(), styles);
  EXPECT_LT(doc->Styles().IndexOfName("Quote"), 0);
  doc->Redo();
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), after);
  // Paragraphs refer to a style by its index, so redo has to bring the style back at the same
  // place for the restored text to keep it.
  EXPECT_EQ(doc->Styles().IndexOfName("Quote"), imported);
  FreeStyleManager();
}

}  // namespace
}  // namespace tessarin::test
