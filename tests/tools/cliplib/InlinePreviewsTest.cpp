/*
 * Checks the small square previews drawn for clips by looking at their pixels. Tests write real
 * picture and RTF files, request a preview from a cache and use InkBox to find where something was
 * drawn. Document clips need RTF loading and a text measurer, so SetUp installs both and TearDown
 * takes them away again. Most tests use the fixture's own cache; the last one uses the shared
 * cache, because that is the one a library rescan clears of changed clips.
 */
#include "tools/cliplib/InlinePreviews.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "../../document/io/rtf/RtfTestSupport.h"
#include "../../document/model/PictureFixtures.h"
#include "document/layout/LineBreakingServices.h"
#include "platform/qt/QtFontSystem.h"
#include "platform/qt/QtTextMeasurer.h"
#include "tools/cliplib/ClipLibrary.h"

namespace tessarin::test {
namespace {

constexpr uint32_t WhitePixel = 0xFFFFFF;
// Opaque and clearly not white, so InkBox sees each pixel of the picture.
constexpr uint32_t PictureArgb = 0xFF336699;

class TInlinePreviewsTest : public TPictureTest {
protected:
  void SetUp() override {
    TPictureTest::SetUp();
    BeginRtfLoading(Fonts, &Boxes);
    Root = Scratch.Path() / "Clip Library";
    // The measurer is a shared service. It is saved and put back in TearDown, since the one
    // installed here dies with the fixture.
    SavedMeasurer = LineBreakingServices().Measurer;
    LineBreakingServices().Measurer = &Measurer;
  }
  void TearDown() override {
    Cache.Clear();
    LineBreakingServices().Measurer = SavedMeasurer;
    FreeClipLibrary();
    EndRtfLoading();
    TPictureTest::TearDown();
  }
  std::filesystem::path Write(const std::filesystem::path& relative, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path file = Root / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
  }
  std::filesystem::path Write(const std::filesystem::path& relative, const std::string& text) {
    return Write(relative, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // Rescans first so that files written just before are in the tree. The returned folder belongs
  // to the library, and is null if the path does not exist.
  TClipLibFolder* Folder(const std::filesystem::path& relative) {
    ClipLibrary().Rescan(Root);
    return ClipLibrary().Root()->FindByPath(Root / relative);
  }
  // Drops the alpha byte, so colours compare equal whatever their opacity.
  static uint32_t Rgb(const TBitmap32& bitmap, int32_t x, int32_t y) { return bitmap.Pixel(x, y) & 0xFFFFFF; }
  // The box of the pixels that are not white, as "left,top,right,bottom" (exclusive), or "".
  // With centre, the middle of that box as "x,y".
  static std::string InkBox(const TBitmap32& bitmap, bool centre = false) {
    // The box starts inside out, with left and top at the far edges, so the first inked pixel sets
    // all four sides.
    int32_t left = bitmap.Width, top = bitmap.Height, right = 0, bottom = 0;
    for (int32_t y = 0; y < bitmap.Height; ++y)
      for (int32_t x = 0; x < bitmap.Width; ++x)
        if (Rgb(bitmap, x, y) != WhitePixel) {
          left = std::min(left, x);
          top = std::min(top, y);
          right = std::max(right, x + 1);
          bottom = std::max(bottom, y + 1);
        }
    // Any ink makes right at least 1, because the edge is exclusive, so zero can only mean an
    // all-white bitmap.
    if (right == 0) return "";
    if (centre) return std::to_string((left + right) / 2) + "," + std::to_string((top + bottom) / 2);
    return std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," + std::to_string(bottom);
  }

  TFixtureFontSystem Fonts;
  TQuietBoxes Boxes;
  TQtFontSystem QtFonts;
  TQtTextMeasurer Measurer{QtFonts};
  ITextMeasurer* SavedMeasurer = nullptr;
  TInlinePreviewCache Cache;
  std::filesystem::path Root;
};

TEST_F(TInlinePreviewsTest, APictureIsShrunkToFitCentredAndItsHintGivesHeightThenWidth) {
  // The square is 40 pixels. A 400x200 picture becomes 40x20 with 10 rows free above and below; in
  // Symbols it gets only 30 pixels of width, so 30x15 starts at 5,12. The 10x6 picture is not
  // enlarged, only centred: (40-10)/2 = 15 and (40-6)/2 = 17.
  const struct {
    std::filesystem::path File;
    int32_t Width, Height;
    std::string Box;
  } cases[] = {
      {"Images/wide.png", 400, 200, "0,10,40,30"},
      {"Symbols/wide.png", 400, 200, "5,12,35,27"},
      {"Images/tall.png", 100, 400, "15,0,25,40"},
      {"Images/small.png", 10, 6, "15,17,25,23"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path file = Write(c.File, Png(c.Width, c.Height, PictureArgb));
    TBitmap32 preview;
    Cache.GetPreview(file, Folder(c.File.parent_path()), preview);
    ASSERT_EQ(preview.Width, InlinePreviewSize) << c.File;
    ASSERT_EQ(preview.Height, InlinePreviewSize) << c.File;
    EXPECT_EQ(InkBox(preview), c.Box) << c.File;
    // The middle pixel lies inside each expected box, so it must have the picture's colour.
    EXPECT_EQ(Rgb(preview, 20, 20), PictureArgb & 0xFFFFFF) << c.File;
    EXPECT_TRUE(Cache.IsCached(file)) << c.File;
    if (c.Width == 400) {
      // The hint gives the file name, a carriage return and the size in its original pixels, width
      // first, not the size of the preview.
      EXPECT_EQ(Cache.GetHint(file), u"wide.png\rSize: 400x200 pixels") << c.File;
    }
  }
  // Two of the files are called wide.png, so a count of four shows that entries are kept by full
  // path rather than by name.
  EXPECT_EQ(Cache.Count(), 4);
}

TEST_F(TInlinePreviewsTest, WhatCannotBeDrawnIsAWhiteSquareThatIsTriedAgain) {
  // A valid PNG signature followed by rubbish: the file is recognised as a picture but cannot be
  // decoded. The length of 16 takes in the literal's closing zero.
  const std::filesystem::path damaged = Write("Images/damaged.png", std::string("\x89PNG\r\n\x1a\nnothing", 16));
  const std::filesystem::path empty = Write("empty.rtf", "{\\rtf1\\ansi\\par}");
  const std::filesystem::path missing = Root / "gone.rtf";
  for (const auto& file : {damaged, empty, missing}) {
    TBitmap32 preview;
    Cache.GetPreview(file, nullptr, preview);
    ASSERT_EQ(preview.Width, InlinePreviewSize) << file;
    EXPECT_EQ(InkBox(preview), "") << file;
    // A failure still yields a white square of full size, but is not stored, which is what makes
    // the next request try again.
    EXPECT_FALSE(Cache.IsCached(file)) << file;
    EXPECT_EQ(Cache.GetHint(file), u"") << file;
  }
  // Mended on disk, the picture is drawn at the next request.
  Write("Images/damaged.png", Png(8, 8, PictureArgb));
  TBitmap32 preview;
  Cache.GetPreview(damaged, nullptr, preview);
  EXPECT_TRUE(Cache.IsCached(damaged));
  // Eight pixels centred in 40 leave (40-8)/2 = 16 on each side, so the box runs from 16 to 24.
  EXPECT_EQ(InkBox(preview), "16,16,24,24");
}

TEST_F(TInlinePreviewsTest, ADocumentClipShowsItsFirstCharacterAndABlankForATab) {
  // The tab case has an x after the tab: a blank result shows that the search does not move on to
  // the next visible character. Unlike a file that cannot be read, this blank is a proper result
  // and is cached.
  const struct {
    std::string Name;
    std::string Rtf;
    bool Ink;
  } cases[] = {
      {"heart.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 \\u9829?\\par}", true},
      {"letter.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\b W and more\\par}", true},
      {"tab.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 \\tab x\\par}", false},
  };
  for (const auto& c : cases) {
    const std::filesystem::path file = Write("Symbols/" + c.Name, c.Rtf);
    TBitmap32 preview;
    Cache.GetPreview(file, Folder("Symbols"), preview);
    ASSERT_EQ(preview.Width, InlinePreviewSize) << c.Name;
    EXPECT_EQ(!InkBox(preview).empty(), c.Ink) << c.Name << " " << InkBox(preview);
    if (c.Ink) {
      const std::string centre = InkBox(preview, true);
      // stoi stops at the comma, so this reads the x of a text such as "20,21"; the next line
      // reads what follows the comma.
      const int32_t x = std::stoi(centre);
      const int32_t y = std::stoi(centre.substr(centre.find(',') + 1));
      EXPECT_NEAR(x, InlinePreviewSize / 2, 3) << c.Name << " ink " << InkBox(preview);
      EXPECT_NEAR(y, InlinePreviewSize / 2, 4) << c.Name << " ink " << InkBox(preview);
    }
    EXPECT_TRUE(Cache.IsCached(file)) << c.Name;
    EXPECT_EQ(Cache.GetHint(file), u"") << c.Name << ": a document has no pixel size";
  }
}

TEST_F(TInlinePreviewsTest, OnlyTheClipsThatChangedOnDiskAreDrawnAgain) {
  CreateInlinePreviewCache();
  TInlinePreviewCache& cache = *InlinePreviewCache();
  const std::filesystem::path kept = Write("Images/kept.png", Png(8, 8, PictureArgb));
  const std::filesystem::path changed = Write("Images/changed.png", Png(8, 8, PictureArgb));
  ClipLibrary().Rescan(Root);
  TBitmap32 preview;
  cache.GetPreview(kept, nullptr, preview);
  cache.GetPreview(changed, nullptr, preview);
  ASSERT_EQ(cache.Count(), 2);

  Write("Images/changed.png", Png(16, 16, PictureArgb));
  // Two writes in quick succession can get the same file time, so it is pushed on by 61 seconds to
  // make the change certain to show.
  std::filesystem::last_write_time(changed, std::filesystem::last_write_time(changed) + std::chrono::seconds(61));
  EXPECT_EQ(ClipLibrary().Rescan(Root), ClipRescan::FilesChanged);
  // The rescan drops just the changed clip. Clearing the whole cache would also give the right
  // pictures but would draw each one again.
  EXPECT_TRUE(cache.IsCached(kept));
  EXPECT_FALSE(cache.IsCached(changed));
  cache.GetPreview(changed, nullptr, preview);
  EXPECT_EQ(cache.GetHint(changed), u"changed.png\rSize: 16x16 pixels");

  cache.Clear();
  EXPECT_EQ(cache.Count(), 0);
  // TearDown clears only the fixture's own cache, so the shared one is freed here.
  FreeInlinePreviewCache();
}

}  // namespace
}  // namespace tessarin::test
