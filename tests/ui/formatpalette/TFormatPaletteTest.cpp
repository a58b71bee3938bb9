/*
 * Checks the palette as plain data, without a page: its default items, storing and reading back,
 * naming, moving and the sample text settings. Most tests build a palette of their own and fill it
 * with LoadDefaults, so edits in one do not affect the next. The Changed flag links editing and
 * storage: a palette that still equals the defaults is saved as an empty text, and an edited one
 * as RTF. Stored text that cannot be loaded leads back to the defaults.
 */
#include "ui/formatpalette/TFormatPalette.h"

#include <gtest/gtest.h>

#include "document/io/DocWriters.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "foundation/TStyle.h"
#include "foundation/UndefValue.h"
#include "foundation/Utf8.h"
#include "language/MemorySettings.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

// Begins RTF loading and registers the writers because a palette is read from and saved as RTF.
// Store keeps settings in memory, so nothing is written to the user's own.
class FormatPaletteTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    BeginRtfLoading(Fonts, nullptr, true);
    RegisterDocWriters();
  }
  void TearDown() override {
    FreeFormatPalette();
    EndRtfLoading();
    TOptionsFixture::TearDown();
  }
  // Keeps the item order, so one comparison checks the names, their number and their sequence.
  std::vector<std::string> Names(const TFormatPalette& palette) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < palette.ItemCount(); ++i) names.push_back(palette.Item(i).Name);
    return names;
  }

  TFixtureFontSystem Fonts;
  TMemorySettings Store;
};

TEST_F(FormatPaletteTest, DefaultPaletteHoldsItsTwentyTwoFormats) {
  TFormatPalette palette;
  palette.LoadDefaults();
  EXPECT_FALSE(palette.Changed());
  EXPECT_EQ(Names(palette),
            (std::vector<std::string>{"No formatting", "Bold", "Italic", "Bold Italic", "Bold Red", "Underline",
                                      "Strikethrough", "Arial", "Verdana", "Times New Roman", "Font Size 8pt",
                                      "Font Size 10pt", "Font Size 12pt", "Font Size 14pt", "Condensed", "Expanded",
                                      "Internet Address", "Shadow", "Outline", "Shadow+Outline", "Embossed",
                                      "Engraved"}));
  const auto value = [&](int32_t item, int32_t which) { return palette.Item(item).CharFormat[which]; };
  EXPECT_EQ(value(1, CharValue::Bold), 1);
  EXPECT_EQ(value(1, CharValue::Italic), UndefValue) << "values an item does not set stay unset";
  // Colours hold red in the low byte, so pure red is 0x0000FF and not 0xFF0000.
  EXPECT_EQ(value(4, CharValue::FontColor), 0x0000FF) << "red";
  // Sizes are in half points: 24 is the 12 pt of the item's name.
  EXPECT_EQ(value(12, CharValue::Size), 24) << "a value inside the program's own override group";
  EXPECT_NE(value(9, CharValue::Font), UndefValue);
  EXPECT_EQ(value(14, CharValue::Spacing) < 0, true);
  EXPECT_EQ(value(21, CharValue::Engrave), 1);
  // "No formatting" leaves each character value unset.
  EXPECT_TRUE(std::ranges::all_of(palette.Item(0).CharFormat.Values, [](int32_t v) { return v == UndefValue; }));
}

TEST_F(FormatPaletteTest, StoredOnlyWhenChangedAndReadBack) {
  TFormatPalette palette;
  palette.LoadDefaults();
  palette.Save(Store);
  EXPECT_EQ(Store.LongString(SettingsRootPath, PaletteSettingsName), "");
  // The fallback of -1 tells a count stored as 0 from one that was never written.
  EXPECT_EQ(Store.ReadInteger("Count", 0, 100, -1), 0) << "the default palette is stored as an empty text";
  TCharFormat italic;
  // Marks each value as unset first, so that italic is the only one the new item carries.
  italic.Values.fill(UndefValue);
  italic[CharValue::Italic] = 1;
  palette.AddFormat(&italic);
  palette.Save(Store);
  const std::string rtf = Store.LongString(SettingsRootPath, PaletteSettingsName);
  EXPECT_TRUE(rtf.starts_with("{\\rtf"));
  TFormatPalette again;
  again.LoadFromSettings(Store);
  // A palette read from a stored text counts as changed, so saving it again would write it out and
  // not replace it with the empty text.
  EXPECT_TRUE(again.Changed());
  ASSERT_EQ(again.ItemCount(), 23);
  EXPECT_EQ(again.Item(22).Name, "Format 1");
  EXPECT_EQ(again.Item(22).CharFormat[CharValue::Italic], 1);
}

TEST_F(FormatPaletteTest, UnloadableStoredPaletteGivesTheDefaults) {
  // Neither text starts with the RTF opening: one has none at all, the other has two bytes in
  // front of it.
  for (const char* stored : {"not a palette", "\x01\x02{\\rtf1}"}) {
    Store.SetRootPath(SettingsRootPath);
    Store.WriteLongString(PaletteSettingsName, stored);
    TFormatPalette palette;
    palette.LoadFromSettings(Store);
    EXPECT_EQ(palette.ItemCount(), 22) << stored;
    EXPECT_FALSE(palette.Changed()) << stored;
  }
}

TEST_F(FormatPaletteTest, NewFormatsTakeTheSmallestFreeNumber) {
  TFormatPalette palette;
  palette.LoadDefaults();
  EXPECT_EQ(palette.Item(palette.AddFormat(nullptr)).Name, "Format 1");
  EXPECT_EQ(palette.Item(palette.AddFormat(nullptr)).Name, "Format 2");
  // Item 22 is "Format 1". Once it is gone the number 1 is free again, and the next format takes
  // it although "Format 2" still exists.
  palette.DeleteItem(22);
  EXPECT_EQ(palette.Item(palette.AddFormat(nullptr)).Name, "Format 1");
  // Names 1 and 2 are in use and "format 3" blocks 3 despite its small letter, so the next free
  // number is 4.
  palette.Rename(0, "format 3");
  EXPECT_EQ(palette.Item(palette.AddFormat(nullptr)).Name, "Format 4") << "names compare without letter case";
}

TEST_F(FormatPaletteTest, NamesAreCheckedAgainstTheOtherItems) {
  TFormatPalette palette;
  palette.LoadDefaults();
  // The item index is the one being named and is left out of the comparison, so "bOLD" is fine for
  // item 1, itself called "Bold". An index of -1 leaves out none, as for a format not yet in the
  // list.
  const struct {
    std::string name;
    int32_t item;
    std::u16string error;
  } cases[] = {
      {"", 0, u"Format name cannot be blank."},
      {std::string(255, 'n'), 0, u""},
      {std::string(256, 'n'), 0, u"Format name cannot be longer than 255 characters."},
      {"ITALIC", 1, u"The Format Palette already includes a format with the \"ITALIC\" name.\rPlease choose another name."},
      {"bOLD", 1, u""},
      {"Italic", -1, u"The Format Palette already includes a format with the \"Italic\" name.\rPlease choose another name."},
  };
  for (const auto& c : cases) EXPECT_EQ(palette.ValidateName(c.name, c.item), c.error) << c.name.substr(0, 20);
}

TEST_F(FormatPaletteTest, MovesStayInsideTheList) {
  TFormatPalette palette;
  palette.LoadDefaults();
  // A move past either end returns false and leaves the palette unchanged, so it does not count as
  // an edit.
  EXPECT_FALSE(palette.MoveItem(0, -1));
  EXPECT_FALSE(palette.MoveItem(21, 1));
  EXPECT_FALSE(palette.Changed());
  // Item 1 trades places with item 2, and its formatting travels with its name.
  EXPECT_TRUE(palette.MoveItem(1, 1));
  EXPECT_EQ(palette.Item(1).Name, "Italic");
  EXPECT_EQ(palette.Item(2).Name, "Bold");
  EXPECT_EQ(palette.Item(2).CharFormat[CharValue::Bold], 1);
  EXPECT_TRUE(palette.Changed());
}

TEST_F(FormatPaletteTest, SamplesKeepTheirSizeBetweenFourAndFourteenPoints) {
  TFormatPalette palette;
  palette.LoadDefaults();
  TStyle& item = palette.Item(0);
  // All sizes are half points, so the limits of 4 and 14 points are 8 and 28. A size of 144 drops
  // to 28, 4 rises to 8, 20 stays as it is, and an unset size is sampled at 22, which is 11
  // points.
  const struct {
    int32_t size, sample;
  } cases[] = {{UndefValue, 22}, {144, 28}, {4, 8}, {20, 20}};
  for (const auto& c : cases) {
    item.CharFormat[CharValue::Size] = c.size;
    EXPECT_EQ(PaletteSample(item).HalfPoints, c.sample) << c.size;
  }
  item.CharFormat[CharValue::Font] = FontManager().IndexOfFontName("Symbol");
  // If the font were not found, the sample check below would not be testing a symbol font.
  ASSERT_GE(item.CharFormat[CharValue::Font], 0);
  EXPECT_EQ(PaletteSample(item).FontName, "") << "a symbol font is sampled in the default font";
  item.CharFormat[CharValue::Font] = FontManager().ArialIndex();
  EXPECT_EQ(PaletteSample(item).FontName, "Arial");
}

}  // namespace
}  // namespace tessarin::test
