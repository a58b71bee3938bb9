/*
 * Follows a picture from its assignment through decoding and unloading to the removal of its file.
 * The image keeps the encoded bytes, in a private temporary file or, for encrypted documents, in
 * memory, and decodes them only on demand; the decoded bytes are counted in a shared budget.
 * AssignFile takes data as it is and the tests then set the kind themselves, while AssignPicture
 * finds the kind from the content and converts some formats. A failed decoding shows only in the
 * image staying unloaded.
 */
#include "document/model/TDocObjectImage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "document/model/PictureFixtures.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TObjectRegistry.h"
#include "foundation/Errors.h"
#include "foundation/TempFiles.h"

namespace tessarin {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::WriteText;

class TDocObjectImageTest : public test::TPictureTest {
protected:
  // Counts the direct entries of the temporary folder; the entry itself is not needed, hence the
  // attribute against the warning.
  static size_t TempFiles() {
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(GetTempFolder())) ++files;
    return files;
  }
  fs::path WriteFile(const std::string& name, const std::vector<uint8_t>& data) {
    const fs::path file = Scratch.Path() / name;
    // The length is passed along because picture data contains zero bytes, at which a plain C
    // string would end.
    WriteText(file, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    return file;
  }
};

TEST_F(TDocObjectImageTest, AGivenFileIsCopiedIntoAPrivateTemporaryFileThatGoesWithTheImage) {
  const fs::path source = WriteFile("photo.png", Png(3, 2));
  // Declared outside the block so that the name outlives the picture and the file's removal can be
  // checked.
  fs::path copy;
  {
    TDocPicture picture(nullptr);
    picture.Image().AssignFile(source);
    copy = picture.Image().FileName();
    EXPECT_NE(copy, source);
    // For a path that ends in a separator, parent_path() removes only the separator, so both sides
    // name the folder itself.
    EXPECT_EQ(copy.parent_path(), GetTempFolder().parent_path());
    EXPECT_EQ(ReadText(copy), ReadText(source));
    struct stat info{};
    ASSERT_EQ(::stat(copy.c_str(), &info), 0);
    // The mask drops the file type bits; 0600 lets only the owner read and write the copy.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(picture.Image().HasFile());
    EXPECT_TRUE(picture.Image().Unloaded()) << "nothing is decoded before it is needed";
  }
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(fs::exists(source));
}

TEST_F(TDocObjectImageTest, WhileFilesAreAdoptedTheImageTakesTheFileOverAndDeletesIt) {
  const fs::path source = WriteFile("download.tmp", Png(1, 1));
  {
    // The guard is declared before the picture and so ends after it: the file is taken over and
    // deleted while adopting is still on. Its end switches adopting off, as checked below.
    TAdoptPictureFiles adopt;
    TDocPicture picture(nullptr);
    picture.Image().AssignFile(source);
    EXPECT_EQ(picture.Image().FileName(), source);
  }
  EXPECT_FALSE(PictureBudget().AdoptFiles());
  EXPECT_FALSE(fs::exists(source));
}

TEST_F(TDocObjectImageTest, AMissingSourceFileIsReportedAndLeavesNoTemporaryFile) {
  TDocPicture picture(nullptr);
  EXPECT_THROW(picture.Image().AssignFile(Scratch.Path() / "gone.png"), TFileError);
  // A failed copy must leave the image as empty as before and take away any temporary file it had
  // begun.
  EXPECT_FALSE(picture.Image().HasFile());
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(GetTempFolder())) ++files;
  EXPECT_EQ(files, 0u);
}

TEST_F(TDocObjectImageTest, RasterPicturesDecodeOnDemandAndCountTheirMemory) {
  TDocPicture picture(nullptr);
  TDocObjectImage& image = picture.Image();
  const auto png = Png(10, 5, 0xFF102030);
  image.AssignFile(png.data(), png.size());
  image.SetKind(ImageKind::Png);
  image.SetUnloaded(false);
  ASSERT_FALSE(image.Unloaded());
  EXPECT_EQ(image.Bitmap().Width, 10);
  // The last pixel of the last row shows that the whole picture was decoded.
  EXPECT_EQ(image.Bitmap().Pixel(9, 4), 0xFF102030u);
  EXPECT_EQ(image.DecodedSize(), 200);  // 10 × 5 pixels of 4 bytes
  EXPECT_EQ(PictureBudget().DecodedBytes(), 200);
  // Asking again for a decoded picture must change nothing; a second count could never be given
  // back by a single unloading.
  image.SetUnloaded(false);
  EXPECT_EQ(PictureBudget().DecodedBytes(), 200) << "a decoded picture is counted once";
  image.SetUnloaded(true);
  EXPECT_TRUE(image.Bitmap().Empty());
  EXPECT_EQ(PictureBudget().DecodedBytes(), 0);
  EXPECT_EQ(image.DecodedSize(), 200) << "the size is remembered for the next decoding";
}

// SetUnloaded(false) is only a request: on bad data it does not throw, and callers have to look at
// Unloaded() afterwards. The kind decides how the bytes are read, so a sound PNG marked as JPEG
// fails as well.
TEST_F(TDocObjectImageTest, APictureThatCannotBeDecodedStaysUnloadedAndCountsNothing) {
  const auto png = Png(4, 4);
  auto truncated = png;
  truncated.resize(png.size() / 2);
  const std::string text = "this is no picture at all";
  const struct {
    const char* name;
    std::vector<uint8_t> data;
    uint8_t kind;
  } cases[] = {
      {"text as PNG", {text.begin(), text.end()}, ImageKind::Png},
      {"cut-off PNG", truncated, ImageKind::Png},
      {"PNG as JPEG", png, ImageKind::Jpeg},
      {"PNG as metafile", png, ImageKind::Metafile},
      {"empty file", {}, ImageKind::Png},
      {"metafile longer than its file", test::SmallEmf(5000), ImageKind::Metafile},
  };
  for (const auto& c : cases) {
    TDocPicture picture(nullptr);
    picture.Image().AssignFile(c.data.data(), c.data.size());
    picture.Image().SetKind(c.kind);
    picture.Image().SetUnloaded(false);
    EXPECT_TRUE(picture.Image().Unloaded()) << c.name;
    EXPECT_EQ(PictureBudget().DecodedBytes(), 0) << c.name;
  }
  // Without a file, or without a decoder, nothing decodes either.
  TDocPicture none(nullptr);
  none.Image().SetKind(ImageKind::Png);
  none.Image().SetUnloaded(false);
  EXPECT_TRUE(none.Image().Unloaded());
  // This removes the decoder for all images, so it has to come after the cases that are meant to
  // fail because of their data.
  SetPictureDecoder(nullptr);
  TDocPicture good(nullptr);
  good.Image().AssignFile(png.data(), png.size());
  good.Image().SetKind(ImageKind::Png);
  good.Image().SetUnloaded(false);
  EXPECT_TRUE(good.Image().Unloaded());
}

TEST_F(TDocObjectImageTest, MetafilesKeepTheirBytesAndArePlayedForPngAndColours) {
  TDocPicture picture(nullptr);
  TDocObjectImage& image = picture.Image();
  auto emf = test::SmallEmf();
  // The metafile itself is 108 bytes long, so 138 are handed over and 108 must remain.
  emf.resize(emf.size() + 30, 0xEE);  // bytes behind the metafile's own length are dropped
  image.AssignPicture(emf.data(), emf.size());
  EXPECT_EQ(image.Kind(), ImageKind::Metafile);
  EXPECT_FALSE(image.IsWindowsMetafile());
  image.SetUnloaded(false);
  ASSERT_FALSE(image.Unloaded());
  EXPECT_EQ(image.MetafileData().size(), 108u);
  EXPECT_EQ(image.DecodedSize(), 108);
  EXPECT_EQ(PictureBudget().DecodedBytes(), 108);
  // An object without a size plays its empty metafile into one white pixel.
  image.MakePngData();
  const TBitmap32 png = Decoder.Decode(image.PngData().data(), image.PngData().size());
  EXPECT_EQ(png.Width, 1);
  EXPECT_EQ(png.Height, 1);
  // The mask leaves out alpha and compares the colour alone.
  EXPECT_EQ(png.Pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.GetColorCount(), 1);

  const auto wmf = test::SmallWmf();
  // The image still holds the decoded first metafile; its 108 bytes must leave the budget before
  // the new data takes its place.
  image.AssignPicture(wmf.data(), wmf.size());
  EXPECT_EQ(PictureBudget().DecodedBytes(), 0) << "a new file unloads the old picture";
  EXPECT_TRUE(image.IsWindowsMetafile());
  image.SetUnloaded(false);
  EXPECT_EQ(image.DecodedSize(), int32_t(wmf.size()));
  image.SetUnloaded(true);
}

// The kind is never set here, so it has to come from the content. The stored bytes are examined
// too, because a converted BMP or GIF must be kept as PNG and not merely be labelled as one.
TEST_F(TDocObjectImageTest, PicturesAreTakenByTheirContentAndBmpAndGifBecomePng) {
  const auto png = Png(2, 2);
  const struct {
    const char* name;
    std::vector<uint8_t> data;
    uint8_t kind;
    uint32_t firstPixel;
  } cases[] = {
      {"PNG", png, ImageKind::Png, 0xFF336699},
      {"BMP", test::SmallBmp(), ImageKind::Png, 0xFFFF0000},
      {"GIF", test::SmallGif(), ImageKind::Png, 0xFFFF0000},
  };
  for (const auto& c : cases) {
    TDocPicture picture(nullptr);
    TDocObjectImage& image = picture.Image();
    image.AssignPicture(c.data.data(), c.data.size());
    EXPECT_EQ(image.Kind(), c.kind) << c.name;
    const auto stored = image.ReadFileData();
    EXPECT_EQ(SniffPictureFormat(stored.data(), stored.size()), TPictureFormat::Png) << c.name;
    image.SetUnloaded(false);
    ASSERT_FALSE(image.Unloaded()) << c.name;
    EXPECT_EQ(image.Bitmap().Width, 2) << c.name;
    EXPECT_EQ(image.Bitmap().Pixel(0, 0), c.firstPixel) << c.name;
    image.SetUnloaded(true);
  }
  TDocPicture picture(nullptr);
  // The text starts like a GIF but lacks the full signature GIF87a. The refusal is an exception,
  // and the image is left without a file.
  const std::string text = "GIF87 is not enough";
  EXPECT_THROW(picture.Image().AssignPicture(reinterpret_cast<const uint8_t*>(text.data()), text.size()), TPictureError);
  EXPECT_FALSE(picture.Image().HasFile());
}

TEST_F(TDocObjectImageTest, ColourCountIsExactUpTo256AndCountsTransparencyAsWhite) {
  // Builds a fresh picture for each bitmap and never asks for decoding, so GetColorCount has to
  // decode by itself. The picture ends with the call and frees its memory for the next one.
  auto count = [&](const TBitmap32& bitmap) {
    TDocPicture picture(nullptr);
    const auto png = Decoder.EncodePng(bitmap);
    picture.Image().AssignFile(png.data(), png.size());
    picture.Image().SetKind(ImageKind::Png);
    const int32_t colors = picture.Image().GetColorCount();
    EXPECT_FALSE(picture.Image().Unloaded()) << "kept while memory is within the limit";
    return colors;
  };
  TBitmap32 three = TBitmap32::Make(3, 3);
  // The colour depends on the column alone: 0x000000, 0x404040 and 0x808080, three in all.
  for (int32_t i = 0; i < 9; ++i) three.SetPixel(i % 3, i / 3, 0xFF000000u | uint32_t(i % 3) * 0x404040);
  EXPECT_EQ(count(three), 3);

  TBitmap32 transparent = TBitmap32::Make(2, 1);
  transparent.SetPixel(0, 0, 0xFFFF0000);
  EXPECT_EQ(count(transparent), 2);  // red, and the transparent pixel as white
  TBitmap32 withWhite = TBitmap32::Make(3, 1);
  withWhite.SetPixel(0, 0, 0xFFFF0000);
  // White is present here as a pixel of its own, and the transparent third pixel must not add
  // another colour to red and white.
  withWhite.SetPixel(1, 0, 0xFFFFFFFF);
  EXPECT_EQ(count(withWhite), 2);

  TBitmap32 many = TBitmap32::Make(20, 20);
  // All 400 pixels differ. With 20 new colours per row, 12 rows give 240 and the thirteenth passes
  // 256 with 260, so the result says only that there are more than 256.
  for (int32_t i = 0; i < 400; ++i) many.SetPixel(i % 20, i / 20, 0xFF000000u | uint32_t(i));
  const int32_t manyColors = count(many);
  EXPECT_GT(manyColors, 256);
  EXPECT_LT(manyColors, 400) << "counting stops after the row that passes 256";

  // Over the limit, the picture decoded for counting is unloaded again.
  PictureBudget().SetLimit(30);  // the 3 × 3 picture takes 36 bytes
  TDocPicture picture(nullptr);
  const auto png = Decoder.EncodePng(three);
  picture.Image().AssignFile(png.data(), png.size());
  picture.Image().SetKind(ImageKind::Png);
  EXPECT_EQ(picture.Image().GetColorCount(), 3);
  EXPECT_TRUE(picture.Image().Unloaded());
}

// Whether picture data may go to disk depends on the document that holds the object, so the object
// is registered with the encrypted document before it receives any data.
TEST_F(TDocObjectImageTest, PicturesOfAnEncryptedDocumentNeverReachTheDiskYetReadAndCopyAsFiles) {
  const auto png = Png(3, 2, 0xFF0000FF);
  const fs::path source = WriteFile("photo.png", png);
  TDoc secret(true);
  // The format has to be set before the first assignment; data assigned earlier would be treated
  // as a plain document's.
  secret.SetFormat(TDocFormat::Encrypted);
  TDocObject& object = secret.ObjectRegistry().RegisterObject(std::make_unique<TDocPicture>(nullptr));
  TDocObjectImage& image = object.Image();
  // Each lambda has a type of its own, so both are wrapped in std::function to form one list.
  // AssignPicture comes first and sets the kind; the test sets none for AssignFile.
  const auto assignments = {
      std::function<void()>([&] { image.AssignPicture(png.data(), png.size()); }),
      std::function<void()>([&] { image.AssignFile(source); }),
  };
  for (const auto& assign : assignments) {
    assign();
    EXPECT_TRUE(image.InMemory());
    EXPECT_EQ(TempFiles(), 0u) << "nothing of the picture went to a temporary file";
    EXPECT_EQ(image.ReadFileData(), png);
    image.SetUnloaded(false);
    ASSERT_FALSE(image.Unloaded());
    EXPECT_EQ(image.Bitmap().Pixel(2, 1), 0xFF0000FFu);
    // Unloading makes the second round decode again instead of showing the pixels of the first.
    image.SetUnloaded(true);
  }
  EXPECT_TRUE(fs::exists(source)) << "a given file is copied, not taken";

  // A copy inside the document stays in memory; the same data given to a plain document's
  // picture goes to its temporary file as before.
  TDocObject& clone = secret.ObjectRegistry().CloneObject(object);
  EXPECT_TRUE(clone.Image().InMemory());
  EXPECT_EQ(clone.Image().ReadFileData(), png);
  EXPECT_EQ(TempFiles(), 0u);
  TDoc plain(true);
  TDocObject& copy = plain.ObjectRegistry().RegisterObject(std::make_unique<TDocPicture>(nullptr));
  // A picture held in memory still has a file name, and AssignFile can read from it as from a real
  // file.
  copy.Image().AssignFile(image.FileName());
  EXPECT_FALSE(copy.Image().InMemory());
  EXPECT_EQ(copy.Image().ReadFileData(), png);
  // The one file belongs to the plain document's copy; the encrypted document still has none.
  EXPECT_EQ(TempFiles(), 1u);
}

}  // namespace
}  // namespace tessarin
