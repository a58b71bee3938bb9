#include "document/editing/InsertDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../model/UndoTestHelpers.h"
#include "document/io/IMessageBoxes.h"
#include "document/model/TDocObject.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height) {
  std::vector<uint8_t> bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (const uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(v >> shift));
  for (const uint8_t b : {8, 6, 0, 0, 0, 0, 0, 0, 0}) bytes.push_back(b);
  return bytes;
}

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
  ~TInsertDocumentTest() override {
    SetMessageBoxes(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }

  std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path file = Folder / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
  }

  class TRecordingBoxes final : public IMessageBoxes {
  public:
    int32_t ShowMessageBox(const std::u16string& text, int32_t, int32_t) override {
      Shown.push_back(std::string(text.begin(), text.end()));
      return ModalResult::Ok;
    }
    int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override { return ModalResult::No; }
    std::vector<std::string> Shown;
  };

  TRecordingBoxes Boxes;
  std::filesystem::path Folder;
};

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
  EXPECT_EQ(LoadPictureFile(doc, garbage, PictureFileFlag::Quiet), nullptr);
  EXPECT_EQ(Boxes.Shown, (std::vector<std::string>{"Cannot open file \"" + missing.string() + "\".",
                                                   "Error opening picture \"" + garbage.string() + "\"."}));
  EXPECT_EQ(doc.ObjectRegistry().Count(), 0);
}

}  // namespace
}  // namespace tessarin::test
