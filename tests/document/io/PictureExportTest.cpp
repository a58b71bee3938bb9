/*
 * Checks how a picture in a document becomes a file, from the bytes up to the whole save command.
 * PictureFileData is tested first, for which kinds are copied, converted or refused, and for the
 * form of the converted data. SavePictureToFile is then tested for leaving the disk unchanged when
 * it fails, and SavePictures for naming a series after one dialog. The fixture's fakes supply the
 * dialog answers, message boxes and disk space and record what was shown, so answers have to be
 * set before each call.
 */
#include "document/io/PictureExport.h"

#include <gtest/gtest.h>

#include <cstring>

#include "PictureSaveFakes.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "document/model/TObjectRegistry.h"
#include "document/pictures/TiffPictures.h"
#include "platform/qt/QtPictureDecoder.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

class PictureExportTest : public TPictureSaveTest {
protected:
  // The registry takes ownership of the new picture, so the returned reference is good only while
  // the document keeps it.
  TDocObject& Picture(TDoc& doc, const std::vector<uint8_t>& data) {
    TDocObject& object = doc.ObjectRegistry().RegisterObject(std::make_unique<TDocPicture>(nullptr));
    object.Image().AssignPicture(data.data(), data.size());
    return object;
  }
  // Selects the whole first paragraph.
  static void SelectFirstPar(TDoc& doc) { doc.Selection().SetRange(0, 0, 0, doc.Par(0).Length() - 1); }
};

// What a written file is, told from its first bytes.
std::string KindOf(const std::vector<uint8_t>& file) {
  // TIFF is told here by its two byte orders, II for little-endian and MM for big-endian. The size
  // is tested first so that memcmp does not read past a short file.
  if (file.size() >= 4 && (std::memcmp(file.data(), "II*\0", 4) == 0 || std::memcmp(file.data(), "MM\0*", 4) == 0))
    return "TIFF";
  switch (SniffPictureFormat(file.data(), file.size())) {
    case TPictureFormat::Png: return "PNG";
    case TPictureFormat::Jpeg: return "JPEG";
    case TPictureFormat::Bmp: return "BMP";
    case TPictureFormat::Emf: return "EMF";
    case TPictureFormat::Wmf: return "WMF";
    default: return "?";
  }
}

TEST_F(PictureExportTest, EachStoredKindIsCopiedConvertedOrRefusedForEveryWrittenKind) {
  TDoc& doc = Document("Pictures\n", Folder / "pictures.rtf");
  // The order must match the rows of the table below, as one index picks both the source and its
  // expectations.
  const std::vector<uint8_t> sources[] = {Png(0xFF336699), EncodeJpeg(TBitmap32::Make(4, 4)), SmallEmf(),
                                          SmallWmf()};
  // By kind: BMP, EMF, WMF, JPEG, GIF, PNG, TIFF; "copy" is the stored file byte for byte, "-" a
  // refusal.
  const struct {
    const char* Stored;
    const char* Written[WrittenPictureKinds];
  } cases[] = {
      {"PNG", {"BMP", "EMF", "-", "JPEG", "-", "copy", "TIFF"}},
      {"JPEG", {"BMP", "EMF", "-", "copy", "-", "PNG", "TIFF"}},
      {"EMF", {"BMP", "copy", "-", "JPEG", "-", "PNG", "TIFF"}},
      {"WMF", {"BMP", "-", "copy", "JPEG", "-", "PNG", "TIFF"}},
  };
  for (size_t s = 0; s < std::size(cases); ++s) {
    TDocObject& picture = Picture(doc, sources[s]);
    for (int32_t kind = 0; kind < WrittenPictureKinds; ++kind) {
      const std::string expected = cases[s].Written[kind];
      const std::string label = std::string(cases[s].Stored) + " as kind " + std::to_string(kind);
      if (expected == "-") {
        EXPECT_THROW(PictureFileData(picture, kind), TPictureError) << label;
        continue;
      }
      const std::vector<uint8_t> file = PictureFileData(picture, kind);
      if (expected == "copy") {
        EXPECT_EQ(file, picture.Image().ReadFileData()) << label;
      } else {
        EXPECT_EQ(KindOf(file), expected) << label;
      }
    }
    // Once every kind has been written, the picture may stay loaded only while the picture budget
    // is within its limit.
    EXPECT_TRUE(picture.Image().Unloaded() || !PictureBudget().OverLimit()) << cases[s].Stored;
  }
  // The count itself is the first number past the loop above, so this checks the upper bound.
  EXPECT_THROW(PictureFileData(Picture(doc, sources[0]), WrittenPictureKinds), TPictureError) << "PCD is not written";
}

TEST_F(PictureExportTest, FewColoursAreWrittenWithAPaletteAndTiffByOurWriter) {
  TDoc& doc = Document("Pictures\n", Folder / "pictures.rtf");
  TDocObject& picture = Picture(doc, EncodeJpeg(TBitmap32::Make(4, 4)));
  const std::vector<uint8_t> bmp = PictureFileData(picture, PictureFileKind::Bmp);
  ASSERT_EQ(KindOf(bmp), "BMP");
  // Byte 28 holds the bits per pixel: the file header takes 14 bytes and the field lies 14 bytes
  // into the info header. A value of 8 or less means a palette.
  EXPECT_LE(bmp[28], 8) << "bits per pixel";
  const std::vector<uint8_t> png = PictureFileData(picture, PictureFileKind::Png);
  ASSERT_EQ(KindOf(png), "PNG");
  // Byte 25 is the colour type: 8 bytes of signature, 8 of chunk length and name, 4 each of width
  // and height, and 1 of bit depth come before it.
  EXPECT_EQ(png[25], 3) << "palette colour type";
  const std::vector<uint8_t> tiff = PictureFileData(picture, PictureFileKind::Tiff);
  const TBitmap32 back = ReadTiff(tiff.data(), tiff.size());
  const TBitmap32 shown = Coder.Decode(png.data(), png.size());
  ASSERT_EQ(back.Width, 4);
  // The decoded PNG pixel is made opaque before comparing, so a difference in its alpha alone does
  // not fail the test.
  EXPECT_EQ(back.Pixel(2, 2), shown.Pixel(2, 2) | 0xFF000000u);
}

TEST_F(PictureExportTest, ARefusedOrFailedWriteLeavesNoFileAndAnEarlierFileAsItWas) {
  TDoc& doc = Document("Pictures\n", Folder / "pictures.rtf");
  TDocObject& picture = Picture(doc, Png(0xFF00FF00));
  const fs::path fresh = Folder / "fresh.gif";
  const fs::path existing = Folder / "existing.bmp";
  WriteText(existing, "old contents");

  Boxes.Answers = {ModalResult::Ok, ModalResult::Ok};
  EXPECT_FALSE(SavePictureToFile(picture, fresh, PictureFileKind::Gif));
  EXPECT_FALSE(fs::exists(fresh));
  // A DiskSpace of 10 makes this write fail; with -1 further down the same picture and path
  // succeed, so the space alone decides.
  Files.DiskSpace = 10;
  EXPECT_FALSE(SavePictureToFile(picture, existing, PictureFileKind::Bmp));
  EXPECT_EQ(ReadText(existing), "old contents");
  ASSERT_EQ(Boxes.Asked.size(), 2u);
  EXPECT_NE(Boxes.Asked[0].Text.find("cannot be saved as GIF files"), std::string::npos) << Boxes.Asked[0].Text;
  EXPECT_EQ(Boxes.Asked[1].Text, "Cannot write file \"" + existing.string() + "\".");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Folder)) ++files;
  EXPECT_EQ(files, 1u) << "no half-written replacement stays behind";

  Files.DiskSpace = -1;
  EXPECT_TRUE(SavePictureToFile(picture, existing, PictureFileKind::Bmp));
  EXPECT_EQ(KindOf(Bytes(existing)), "BMP");
  EXPECT_TRUE(SaveHost.Log.empty()) << "outside the clip library nobody is told";
  const fs::path clip = ClipLibrary / "Images" / "flower.png";
  fs::create_directories(clip.parent_path());
  EXPECT_TRUE(SavePictureToFile(picture, clip, PictureFileKind::Png));
  EXPECT_EQ(SaveHost.Log, std::vector<std::string>{"clip library"});
}

TEST_F(PictureExportTest, PicturesAfterTheFirstFollowItsNumberedNameSkippingNamesThatExist) {
  const auto red = Png(0xFFFF0000), green = Png(0xFF00FF00), blue = Png(0xFF0000FF);
  TDoc& doc = DocWithPictures("Three # pictures # here #\n", {red, green, blue});
  SelectFirstPar(doc);
  const fs::path out = Folder / "out";
  fs::create_directories(out);
  WriteText(out / "Holiday08.png", "taken");
  Pictures.Pictures = Folder / "My Pictures";
  Pictures.State.FilterIndex = 6;
  // The dialog's filter index is one more than the written kind: 6 is PNG, kind 5. From Holiday07
  // the count goes to 08, which exists, so green gets 09 and blue 10, and 11 is stored as the next
  // number with a width of 2.
  Pictures.Answers = {std::make_pair(out / "Holiday07.png", 6)};
  SavePictures(doc, Pictures);

  ASSERT_EQ(Pictures.Shown.size(), 1u);
  EXPECT_EQ(Pictures.Shown[0].FileName, Folder / "My Pictures" / "Picture001.png");
  EXPECT_EQ(Bytes(out / "Holiday07.png"), red);
  EXPECT_EQ(ReadText(out / "Holiday08.png"), "taken");
  EXPECT_EQ(Bytes(out / "Holiday09.png"), green);
  EXPECT_EQ(Bytes(out / "Holiday10.png"), blue);
  EXPECT_EQ(SaveHost.Log, (std::vector<std::string>{"begin 3 Saving pictures...", "at 1", "at 2", "end completed"}));
  EXPECT_EQ(Pictures.State.FileName, out / "Holiday10.png") << "the dialog goes on from the last name";
  EXPECT_EQ(Options().Internal.SavePict_Template, "Holiday%s.%s");
  EXPECT_EQ(Options().Internal.SavePict_Index, 11);
  EXPECT_EQ(Options().Internal.SavePict_Digits, 2);

  // A "%" in the chosen name stays text through the stored pattern; without digits in it
  // the count starts again.
  SaveHost.Log.clear();
  // This name has no digits at its end, so it is used as it is for the first picture and the next
  // ones get 2 and 3. They are written 02 and 03 because the width of 2 from the last run is kept.
  Pictures.Answers = {std::make_pair(out / "50% off.jpg", 4)};
  SavePictures(doc, Pictures);
  EXPECT_EQ(Pictures.Shown.back().FileName, out / "Holiday11.png") << "the folder and kind of the last run";
  EXPECT_TRUE(fs::exists(out / "50% off.jpg"));
  EXPECT_TRUE(fs::exists(out / "50% off02.jpg"));
  EXPECT_TRUE(fs::exists(out / "50% off03.jpg"));
  EXPECT_EQ(Options().Internal.SavePict_Template, "50% off%s.%s");
}

TEST_F(PictureExportTest, CancellingTheFirstPictureSavesNoneAndARefusalStopsTheRest) {
  TDoc& doc = DocWithPictures("# and #\n", {Png(0xFF112233), Png(0xFF445566)});
  SelectFirstPar(doc);
  Pictures.State.FileName = Folder / "start.png";
  Pictures.State.FilterIndex = 6;
  Pictures.Answers = {std::nullopt};
  SavePictures(doc, Pictures);
  // A plain "end", not "end completed", shows that the progress was closed although nothing was
  // saved.
  EXPECT_EQ(SaveHost.Log, (std::vector<std::string>{"begin 2 Saving pictures...", "end"}));
  EXPECT_EQ(Options().Internal.SavePict_Index, 1) << "the naming is as it was";

  // GIF cannot be written: one message, not one per picture.
  SaveHost.Log.clear();
  Pictures.Answers = {std::make_pair(Folder / "anim1.gif", 5)};
  Boxes.Answers = {ModalResult::Ok};
  SavePictures(doc, Pictures);
  EXPECT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(SaveHost.Log, (std::vector<std::string>{"begin 2 Saving pictures...", "end"}));
  EXPECT_FALSE(fs::exists(Folder / "anim1.gif"));
  EXPECT_FALSE(fs::exists(Folder / "anim2.gif"));
}

}  // namespace
}  // namespace tessarin::test
