/*
 * Checks start-up and shutdown of the objects the program shares: CreateSharedObjects makes
 * managers, buffers, bitmaps and lists and sets the language defaults, and FreeSharedObjects takes
 * them back. The fixture puts fake folders, a fixed Russian locale and a fake font system in
 * place, so that results do not depend on the machine. The tests go through repeated, doubled,
 * failed and portable starts and look at the state each leaves. The last test stands apart and
 * checks how page-coloured margins are trimmed from a bitmap.
 */
#include "foundation/SharedObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "foundation/CodePages.h"
#include "foundation/FormatRecords.h"
#include "foundation/Paths.h"
#include "foundation/Resources.h"
#include "foundation/ScratchFolders.h"
#include "foundation/SharedGlyphs.h"
#include "foundation/TCaretBitmap.h"
#include "foundation/TLangManager.h"
#include "foundation/TLayoutManager.h"
#include "foundation/TServiceBitmap.h"
#include "platform/IPictureDecoder.h"
#include "platform/TBitmap32.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/TKerningManager.h"
#include "foundation/TMemory.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"
#include "platform/ILocaleInfo.h"

namespace tessarin {

namespace {

// Reports a language tag chosen by the test, so that code page, charset and language id can be
// compared with fixed values.
class TFixedLocaleInfo final : public ILocaleInfo {
public:
  explicit TFixedLocaleInfo(std::string userTag) : FUserTag(std::move(userTag)) {}
  std::string UserLanguageTag() const override { return FUserTag; }
  std::u16string LanguageName(std::string_view) const override { return {}; }
  std::u16string UserName() const override { return {}; }

private:
  std::string FUserTag;
};

// Throws as soon as the faces are listed, which makes CreateSharedObjects fail part of the way
// through.
class TBrokenFontSystem final : public IFontSystem {
public:
  std::vector<TFontFaceInfo> EnumerateFaces() override { throw std::runtime_error("no fonts"); }
  std::string FontTable(const TFontRequest&, uint32_t) override { return {}; }
  std::vector<std::filesystem::path> InstalledFontFiles() override { return {}; }
  bool AddFontFile(const std::filesystem::path&) override { return false; }
  void RemoveFontFile(const std::filesystem::path&) override {}
  void Refresh() override {}
};

class SharedObjectsTest : public test::TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    // Must be in place before CreateSharedObjects runs, which derives the default code page,
    // charset and text language from it.
    SetLocaleInfo(std::make_unique<TFixedLocaleInfo>("ru-RU"));
    const int32_t scalable = PitchVector | PitchTrueType | PitchVariable;
    Fonts.Faces = {{"Arial", CharsetAnsi, scalable}, {"Times New Roman", CharsetAnsi, scalable},
                   {"Symbol", CharsetSymbol, scalable}};
  }
  void TearDown() override {
    // Freed first, while the locale, the folders and the font system still stand, because freeing
    // also takes added font files back out of Fonts. A test that has already freed everything does
    // no harm, since the call may be repeated.
    FreeSharedObjects();
    SetLocaleInfo(nullptr);
    TFakeFoldersTest::TearDown();
  }

  // True if even one of them is left, so a false result after freeing covers the whole group.
  static bool AnyManagerExists() {
    return FontManagerExists() || ColorManagerExists() || KerningManagerExists() || StyleManagerExists() ||
           TabManagerExists() || LayoutManagerExists() || LangManagerExists() || ServiceBitmapExists() ||
           CaretBitmapExists();
  }

  TFakeFontSystem Fonts;
};

// The Windows charset number that goes with code page 1251.
constexpr int32_t RussianCharset = 204;

// Counts before it throws, so that a call shows up in Calls even if the exception is caught on the
// way.
class TFailingDecoder final : public IPictureDecoder {
public:
  TBitmap32 Decode(const uint8_t*, size_t) override {
    ++Calls;
    throw std::runtime_error("not expected");
  }
  std::vector<uint8_t> EncodePng(const TBitmap32&) override { return {}; }
  int32_t Calls = 0;
};

}  // namespace

// Every round must start from the same state: a manager or buffer left from the round before
// would carry its font table, caches or counts into the next one.
TEST_F(SharedObjectsTest, CreatingAndFreeingTwiceLeavesNothingBehind) {
  int32_t firstFontCount = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CreateSharedObjects(Fonts);
    ASSERT_TRUE(SharedObjectsExist());
    EXPECT_TRUE(FontManagerExists() && ColorManagerExists() && KerningManagerExists() && StyleManagerExists() &&
                TabManagerExists());
    EXPECT_EQ(DefaultCodePage(), 1251);
    EXPECT_EQ(DefaultCharset(), RussianCharset);
    EXPECT_EQ(FontManager().Font(FontManager().ArialIndex()).Name, "Arial");
    EXPECT_EQ(FontManager().Font(FontManager().ArialIndex()).Charset, RussianCharset);
    EXPECT_EQ(KerningManager().TableCount(), 0);
    // Buffers start out empty except the wave-line one, which has its full size from the start. A
    // count left over from round 0 would show here in round 1.
    for (int32_t i = 0; i < SharedBufferCount; ++i) {
      EXPECT_EQ(SharedBuffer(i).Count(), i == WaveLineBufferIndex ? WaveLineBufferSize : 0) << "buffer " << i;
    }
    // Round 0 changes the state on purpose: an unknown face adds one font entry and buffer 0 grows
    // to 100. Round 1 must find the first font count and the starting buffer sizes again.
    if (round == 0) {
      firstFontCount = FontManager().FontCount();
      FontManager().GetFontIndex("Some Other Face", CharsetAnsi, false);
      SharedBuffer(0).SetCount(100);
    }
    EXPECT_EQ(FontManager().FontCount(), firstFontCount + (round == 0 ? 1 : 0));

    FreeSharedObjects();
    EXPECT_FALSE(SharedObjectsExist());
    EXPECT_FALSE(AnyManagerExists());
    EXPECT_THROW(SharedBuffer(0), std::logic_error);
    EXPECT_EQ(DefaultCodePage(), 1252);
    EXPECT_EQ(DefaultCharset(), CharsetAnsi);
  }
  FreeSharedObjects();  // freeing again is harmless
  // std::out_of_range is itself a std::logic_error, so this passes only if the index is checked
  // before the existence of the buffers.
  EXPECT_THROW(SharedBuffer(SharedBufferCount), std::out_of_range);
}

// New text takes the user's language from start-up on; a program that never started, and one
// that has shut down, keep the records as they were.
TEST_F(SharedObjectsTest, StartUpGivesTheDefaultRecordsTheUsersLanguage) {
  constexpr int32_t Russian = 1049;
  const int32_t before = DefCharFormat()[CharValue::Language];
  // If the record already held Russian, the checks below would prove nothing.
  ASSERT_NE(before, Russian);
  CreateSharedObjects(Fonts);
  EXPECT_EQ(DefCharFormat()[CharValue::Language], Russian);
  EXPECT_EQ(MarkCharFormat()[CharValue::Language], Russian);
  EXPECT_EQ(LabelCharFormat()[CharValue::Language], Russian);
  // The plain record is the exception: its language stays 0 even after start-up.
  EXPECT_EQ(PlainCharFormat()[CharValue::Language], 0);
  FreeSharedObjects();
  EXPECT_EQ(DefCharFormat()[CharValue::Language], before);
}

TEST_F(SharedObjectsTest, CreatingAgainWhileTheyExistIsRefused) {
  CreateSharedObjects(Fonts);
  TFontManager* fonts = &FontManager();
  EXPECT_THROW(CreateSharedObjects(Fonts), std::logic_error);
  // The refused call must leave the running objects alone, so the font manager is still the same
  // one and the tab manager is still there.
  EXPECT_EQ(&FontManager(), fonts);
  EXPECT_TRUE(TabManagerExists());
}

// A start-up that fails half-way must not leave the buffers and the default code page of a
// program that never finished starting.
TEST_F(SharedObjectsTest, AFailedStepFreesWhatWasMade) {
  TBrokenFontSystem broken;
  EXPECT_THROW(CreateSharedObjects(broken), std::runtime_error);
  EXPECT_FALSE(SharedObjectsExist());
  EXPECT_FALSE(AnyManagerExists());
  EXPECT_THROW(SharedBuffer(0), std::logic_error);
  EXPECT_EQ(DefaultCodePage(), 1252);
  // The failed attempt must not count as a finished start, or this call would be refused with
  // std::logic_error.
  CreateSharedObjects(Fonts);
  EXPECT_TRUE(StyleManagerExists());
}

TEST_F(SharedObjectsTest, PortableModeUsesTheFontsBesideTheProgramUntilFreed) {
  MakePortable();
  // Comes after MakePortable because it works out the program's place from the folders installed
  // there.
  InitProgramLocation();
  EXPECT_TRUE(PortableMode());
  EXPECT_EQ(ProgramFile(), Folders.ProgramFile());
  const auto font = ProgramFolder() / "fonts" / "Extra.ttf";
  test::WriteText(font, "not really a font");
  // Lies beside the program but not in its fonts folder, so it must not turn up in AddedFiles.
  test::WriteText(ProgramFolder() / "readme.txt", "text");

  CreateSharedObjects(Fonts);
  EXPECT_EQ(Fonts.AddedFiles, (std::vector<std::filesystem::path>{font}));
  FreeSharedObjects();
  EXPECT_TRUE(Fonts.AddedFiles.empty());
}

// The managers of the foundation come and go together, the bitmaps and the layout manager with
// them; a glyph strip that is not among the resources leaves the glyphs empty, not the program
// unstarted.
TEST_F(SharedObjectsTest, BitmapsLayoutsListsAndGlyphsLiveWithTheSharedObjects) {
  // This folder holds no glyph strip, so start-up has nothing to decode and the call count of the
  // decoder stays 0.
  SetResourceFolder(Folders.ProgramFile().parent_path());
  TFailingDecoder decoder;
  CreateSharedObjects(Fonts, TSharedObjectsSetup{800, 600, &decoder, nullptr});
  ASSERT_TRUE(ServiceBitmapExists());
  // The bitmap is wider than the 800 asked for by a fixed margin.
  EXPECT_EQ(ServiceBitmap().Width(), 800 + TServiceBitmap::Margin);
  EXPECT_TRUE(ServiceBitmap().Allocated());
  EXPECT_TRUE(CaretBitmapExists());
  EXPECT_TRUE(LayoutManagerExists());
  EXPECT_TRUE(LayoutManager().Layouts().empty());  // loaded by those who need it
  EXPECT_TRUE(SharedList(0).empty() && SharedList(1).empty());
  EXPECT_TRUE(SharedGlyphs().Empty());
  EXPECT_EQ(decoder.Calls, 0);
  // Asked for before freeing, so that the check below covers the language manager as well.
  GetLangManager();
  FreeSharedObjects();
  EXPECT_FALSE(AnyManagerExists());
  EXPECT_THROW(SharedList(0), std::logic_error);
  // As with the buffers, a bad index is reported as such even when the lists are gone.
  EXPECT_THROW(SharedList(SharedListCount), std::out_of_range);
  SetResourceFolder({});
}

// Five pixels stay around the ink, but never beyond the bitmap: ink in columns 40 to 60 gives 35
// to 65, while ink that reaches 0 and 100 leaves no margin to cut.
TEST(TrimBackgroundMarginsTest, MarginsOfThePageColourAreCutDownToFivePixels) {
  constexpr uint32_t white = 0xFFFFFF;
  const struct {
    const char* name;
    TRect ink;  // black pixels on a white 100 x 60 bitmap
    TRect result;
  } cases[] = {
      {"a block in the middle", {40, 20, 60, 30}, {35, 15, 65, 35}},
      {"ink at the edges keeps everything", {0, 0, 100, 60}, {0, 0, 100, 60}},
      {"a line across", {0, 30, 100, 31}, {0, 25, 100, 36}},
  };
  for (const auto& c : cases) {
    TBitmap32 bitmap = TBitmap32::Make(100, 60);
    for (int32_t y = 0; y < 60; ++y) {
      for (int32_t x = 0; x < 100; ++x) {
        // Right and Bottom are exclusive, so ink from 30 to 31 is a single row, which the trimming
        // widens to 25 to 36.
        const bool ink = x >= c.ink.Left && x < c.ink.Right && y >= c.ink.Top && y < c.ink.Bottom;
        bitmap.SetPixel(x, y, ink ? 0xFF000000 : 0xFFFFFFFF);
      }
    }
    TRect rect;
    // The page colour is given without alpha while the pixels are opaque white, so the top byte
    // must not count in the comparison.
    TrimBackgroundMargins(bitmap, rect, white);
    EXPECT_EQ(rect, c.result) << c.name;
  }
  // A bitmap of the page colour alone shrinks to the least that remains.
  TBitmap32 blank = TBitmap32::Make(100, 60);
  for (int32_t y = 0; y < 60; ++y) {
    for (int32_t x = 0; x < 100; ++x) blank.SetPixel(x, y, 0xFFFFFFFF);
  }
  TRect rect;
  TrimBackgroundMargins(blank, rect, white);
  EXPECT_EQ(rect.Height(), 5);
  EXPECT_EQ(rect.Width(), 10);
}

}  // namespace tessarin
