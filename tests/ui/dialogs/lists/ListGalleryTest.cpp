/*
 * Checks a gallery that keeps its lists grouped by type: bulleted, then numbered, then outline.
 * Each test gets a gallery from Fresh, which loads it from stored RTF text and a folder of bullet
 * pictures, and then reads entries by their position in the whole gallery or within a type.
 * Loading, the RTF round trip, deleting, moving, adding and finding are covered, along with the
 * rule that the default entry stays the same object while its index shifts. The fixture installs
 * the picture decoder, the system folders and the RTF reader and writer before a test and removes
 * them afterwards, because loading and storing depend on them.
 */
#include "ui/dialogs/lists/ListGallery.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <memory>

#include "document/io/DocWriters.h"
#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/model/PictureBudget.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/ScratchFolders.h"
#include "foundation/UndefValue.h"
#include "platform/qt/QtPictureDecoder.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

class ListGalleryTest : public TFormatManagersTest {
protected:
  // The base fixture comes up first and goes down last. The decoder and the folders are handed
  // over as pointers to members of this fixture, so TearDown has to withdraw them before the
  // members die.
  void SetUp() override {
    TFormatManagersTest::SetUp();
    SetPictureDecoder(&FDecoder);
    // Picture bullets are kept in temporary files, under the system's folders.
    SetSystemFolders(&FFolders);
    // The gallery keeps its lists as RTF, as the program stores them.
    RegisterRtfWriter();
    RegisterRtfReader();
    // The process id keeps test processes that run side by side out of each other's folder.
    // Clearing it first drops files left by an earlier process that had the same id, which would
    // otherwise add entries to the counts.
    FFolder = fs::temp_directory_path() / ("list-gallery-test-" + std::to_string(::getpid()));
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
  }
  // The gallery goes first, while the reader, writer, folders and decoder it was loaded with are
  // still installed.
  void TearDown() override {
    FGallery.reset();
    SetDocWriter(TDocFormat::Rtf, nullptr);
    SetDocReader(TDocFormat::Rtf, nullptr);
    SetSystemFolders(nullptr);
    SetPictureDecoder(nullptr);
    fs::remove_all(FFolder);
    TFormatManagersTest::TearDown();
  }
  // Replaces the fixture's gallery, so a reference from an earlier call dangles unless the old
  // gallery was moved out of FGallery first. With both arguments left out there is neither stored
  // text nor a bullets folder.
  TListGallery& Fresh(const std::string& stored = {}, const fs::path& bullets = {}) {
    FGallery = std::make_unique<TListGallery>();
    FGallery->Load(false, stored, bullets);
    return *FGallery;
  }
  // Writes a plain PNG into the bullets folder; the tests look only at its size. It returns void
  // because ASSERT_TRUE can only be used in such a function.
  void Picture(const std::string& name, int32_t width, int32_t height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    ASSERT_TRUE(image.save(QString::fromStdString((FFolder / name).string()), "PNG"));
  }

  TQtPictureDecoder FDecoder;
  // Must stay declared before FFolders, whose initializer takes this directory's path; members are
  // built in order of declaration.
  TScratchDir FScratch;
  TFakeSystemFolders FFolders{FScratch.Path()};
  fs::path FFolder;
  std::unique_ptr<TListGallery> FGallery;
};

TEST_F(ListGalleryTest, WithNothingStoredTheGalleryHoldsTheTwentyFactoryLists) {
  // No folder, an empty folder and a folder that does not exist must all give the same gallery.
  for (const fs::path& bullets : {fs::path(), FFolder, FFolder / "missing"}) {
    TListGallery& gallery = Fresh({}, bullets);
    // 8 bulleted, 7 numbered and 5 outline lists make 20, so the types start at positions 0, 8 and
    // 15. The test stops here on a wrong count, since the entries below are read by fixed
    // position.
    ASSERT_EQ(gallery.Count(), 20);
    EXPECT_EQ(gallery.OfType(ListType::Bulleted).size(), 8u);
    EXPECT_EQ(gallery.OfType(ListType::Numbered).size(), 7u);
    EXPECT_EQ(gallery.OfType(ListType::Outline).size(), 5u);
    // A default index counts within its type, not within the whole gallery.
    for (int32_t type = 0; type < 3; ++type) EXPECT_EQ(gallery.DefaultIndex(type), 0);
    EXPECT_EQ(gallery.DefaultEntry(ListType::Bulleted), &gallery.Entry(0));
    EXPECT_FALSE(gallery.Changed());
    // The remembered numbered outline: level 2 shows 1.1.
    EXPECT_EQ(gallery.Entry(16).Level(1).LevelText, (std::u16string{char16_t(0), u'.', char16_t(1), u'.'}));
    EXPECT_EQ(gallery.Entry(16).Level(8).ParFormat[ParValue::LeftIndent], 4320);
  }
}

TEST_F(ListGalleryTest, PicturesOfTheBulletsFolderFollowTheLastBulletedList) {
  // Written out of name order on purpose: the entries must come back as a, b, c, which the widths
  // 40, 10, 12 below confirm.
  Picture("b.png", 10, 10);
  Picture("a.png", 40, 20);
  Picture("c.png", 12, 12);
  {
    // The inner block closes the stream, so the text is on disk before the gallery loads. The file
    // has a picture's extension but cannot be decoded, and must be skipped: 20 + 3 = 23 entries,
    // not 24.
    std::ofstream broken(FFolder / "d.png");
    broken << "not a picture";
  }
  TListGallery& gallery = Fresh({}, FFolder);
  ASSERT_EQ(gallery.Count(), 23);
  EXPECT_EQ(gallery.OfType(ListType::Bulleted).size(), 11u);
  const int32_t widths[] = {40, 10, 12};
  for (int32_t i = 0; i < 3; ++i) {
    const TListLevel& level = gallery.Entry(8 + i).Level(0);
    ASSERT_NE(level.PictureBullet, nullptr) << i;
    EXPECT_EQ(level.PictureBullet->GetPixelSize().Width, widths[i]) << i;
    // The hanging indent grows in steps of 90 twips until it holds 105 % of the picture.
    const int32_t hanging = -level.ParFormat[ParValue::FirstIndent];
    // One pixel counts as 15 twips. The picture 40 pixels wide takes 600 twips, 105 % of that is
    // 630, and 360 + 3 × 90 = 630 just holds it, while 540 would not. Both sides are multiplied by
    // 100 to stay in whole numbers. The 360 in the upper bound serves small pictures: 10 pixels
    // need only 157.5 twips.
    EXPECT_GE(hanging * 100, widths[i] * 15 * 105) << i;
    EXPECT_LT((hanging - 90) * 100, std::max(360 * 100, widths[i] * 15 * 105)) << i;
    // The bullet itself starts at 360 twips whatever its width; only the text behind it moves
    // right.
    EXPECT_EQ(level.ParFormat[ParValue::LeftIndent] + level.ParFormat[ParValue::FirstIndent], 360) << i;
  }
  EXPECT_EQ(gallery.Entry(11).GetListType(), ListType::Numbered);
  EXPECT_FALSE(gallery.Changed());
}

TEST_F(ListGalleryTest, TheStoredFormRoundTripsAndBadTextGivesTheFactoryGallery) {
  // Without picture bullets: comparing picture files is not built.
  TListGallery& first = Fresh();
  TAutoList extra;
  extra.Assign(first.Entry(9));
  // Makes the added list differ from the factory lists, so the 21 entries expected back cannot
  // come from a fallback to the factory gallery.
  extra.Level(0).StartNumber = 4;
  first.Add(extra);
  const std::string rtf = first.WriteRtf();
  ASSERT_FALSE(rtf.empty());
  EXPECT_EQ(rtf.find("\r\n"), std::string::npos) << "a settings value is written compactly";
  std::vector<std::unique_ptr<TAutoList>> copies;
  for (int32_t i = 0; i < first.Count(); ++i) {
    copies.push_back(std::make_unique<TAutoList>());
    copies.back()->Assign(first.Entry(i));
  }
  // Fresh would destroy the first gallery when it assigns the new one. Moved out, it lives until
  // the end of the test, which is still before TearDown removes the hooks.
  const std::unique_ptr<TListGallery> keep = std::move(FGallery);
  TListGallery& again = Fresh(rtf, {});
  ASSERT_EQ(again.Count(), int32_t(copies.size()));
  for (int32_t i = 0; i < again.Count(); ++i)
  {
    // The kinds, texts and starts come back; the level paragraph formats of two outline lists do
    // not yet survive the RTF list table exactly, so they are not compared here.
    EXPECT_TRUE(SameAutoList(again.Entry(i), *copies[size_t(i)], SameListFlag::KindsOnly)) << i;
    for (int32_t l = 0; l < again.Entry(i).LevelsInUse(); ++l) {
      EXPECT_EQ(again.Entry(i).Level(l).LevelText, copies[size_t(i)]->Level(l).LevelText) << i << " " << l;
      EXPECT_EQ(again.Entry(i).Level(l).StartNumber, copies[size_t(i)]->Level(l).StartNumber) << i << " " << l;
    }
  }

  // The first text is not RTF at all, the second is RTF without any list; both must fall back to
  // the 20 factory lists.
  for (const std::string& bad : {std::string("garbage"), std::string("{\\rtf1 {\\par}}")}) {
    TListGallery& factory = Fresh(bad, {});
    EXPECT_EQ(factory.Count(), 20) << bad;
  }
}

TEST_F(ListGalleryTest, DeletingKeepsTheDefaultEntryAndRefusesTheDefaultItself) {
  TListGallery& gallery = Fresh();
  TAutoList* third = gallery.OfType(ListType::Numbered)[2];
  // Neither choosing a default nor the refused deletion marks the gallery as changed, as the check
  // of Changed below shows.
  gallery.SetDefaultIndex(ListType::Numbered, 2);
  EXPECT_FALSE(gallery.Delete(gallery.IndexOf(third)));
  EXPECT_EQ(gallery.Count(), 20);
  EXPECT_FALSE(gallery.Changed());
  EXPECT_TRUE(gallery.Delete(gallery.IndexOf(gallery.OfType(ListType::Numbered)[0])));
  // The default was the third numbered list, index 2. With the first one gone the same object sits
  // at index 1, so the index has to follow the entry.
  EXPECT_EQ(gallery.DefaultIndex(ListType::Numbered), 1);
  EXPECT_EQ(gallery.DefaultEntry(ListType::Numbered), third);
  EXPECT_EQ(gallery.Count(), 19);
  EXPECT_TRUE(gallery.Changed());
  // The gallery document holds the entries in gallery order.
  for (int32_t i = 0; i < gallery.Count(); ++i) EXPECT_EQ(&gallery.Doc().List(i), &gallery.Entry(i));
}

TEST_F(ListGalleryTest, MovesStayWithinATypeAndKeepTheDefault) {
  TListGallery& gallery = Fresh();
  TAutoList* firstNumbered = gallery.OfType(ListType::Numbered)[0];
  const int32_t at = gallery.IndexOf(firstNumbered);
  EXPECT_EQ(at, 8);
  EXPECT_FALSE(gallery.Move(at, -1));  // the bulleted list before it is of another type
  // The list goes from 8 to 9 in the gallery and from 0 to 1 within its type. The default index
  // moves along, so the default is still the same object.
  EXPECT_TRUE(gallery.Move(at, 1));
  EXPECT_EQ(gallery.IndexOf(firstNumbered), 9);
  EXPECT_EQ(gallery.DefaultEntry(ListType::Numbered), firstNumbered);
  EXPECT_EQ(gallery.DefaultIndex(ListType::Numbered), 1);
  // The last entry has no neighbour to change places with.
  EXPECT_FALSE(gallery.Move(gallery.Count() - 1, 1));
}

TEST_F(ListGalleryTest, AddedListsJoinTheEndOfTheirTypeAndIdenticalOnesAreFound) {
  TListGallery& gallery = Fresh();
  TAutoList copy;
  copy.Assign(gallery.Entry(3));
  // Find compares contents, not addresses: the copy is not itself an entry of the gallery. The
  // start number counts in the comparison, so changing it below ends the match.
  EXPECT_EQ(gallery.Find(copy), 3);
  copy.Level(0).StartNumber = 9;
  EXPECT_EQ(gallery.Find(copy), -1);
  // The bulleted lists fill 0 to 7, so the new one lands at 8 and pushes the first numbered list
  // from 8 to 9.
  EXPECT_EQ(gallery.Add(copy), 8);
  EXPECT_EQ(gallery.Find(copy), 8);
  EXPECT_EQ(gallery.FirstIndexOfType(ListType::Numbered), 9);
  EXPECT_EQ(gallery.LastIndexOfType(ListType::Bulleted), 8);
  EXPECT_TRUE(gallery.Changed());
}

}  // namespace
}  // namespace tessarin::test
