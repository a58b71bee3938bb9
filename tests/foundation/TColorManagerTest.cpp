/*
 * Pins down how a colour scheme is stored as text, how an item without a colour of its own is
 * resolved, and how the manager offers painters two palettes. A scheme holds 14 colours by
 * position, saved as eight hex digits each, with -1 for an item left at its default. Some defaults
 * come from the system colours, which the fixture replaces with a fake while a test runs.
 * SchemeChanged carries a scheme into the scheme palette and has the documents laid out again,
 * while the print palette has colours of its own.
 */
#include "foundation/TColorManager.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/FormatRecords.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

// Red sits in the lowest byte, so Rgb(200, 223, 247) is 0x00F7DFC8, and the saved text reads blue,
// green, red.
constexpr int32_t Rgb(int32_t r, int32_t g, int32_t b) { return r | g << 8 | b << 16; }

class TFakeSystemColors : public ISystemColors {
public:
  int32_t Window = Rgb(255, 255, 250);
  int32_t WindowText = Rgb(10, 20, 30);
  // 5 and 8 are the Windows indices of the window and window text colours; another index gives -1,
  // which no expected colour equals.
  int32_t SysColor(int32_t index) const override { return index == 5 ? Window : index == 8 ? WindowText : -1; }
};

class TCountingRelayout : public IDocRelayout {
public:
  int Calls = 0;
  void RelayoutAllDocs() override { ++Calls; }
};

class TColorManagerTest : public testing::Test {
protected:
  // The manager's code is handed a pointer to a member of the fixture, so TearDown has to take it
  // back before the fixture dies.
  void SetUp() override { SetSystemColors(&FSystem); }
  void TearDown() override { SetSystemColors(nullptr); }
  TFakeSystemColors FSystem;
};

}  // namespace

TEST_F(TColorManagerTest, SaveToStringDropsTrailingDefaults) {
  TColorScheme scheme;
  EXPECT_EQ(scheme.SaveToString(), "");
  // Item 0 is still at its default but must be written, since a group's position is what tells its
  // item.
  scheme.Colors[1] = Rgb(200, 223, 247);
  EXPECT_EQ(scheme.SaveToString(), "FFFFFFFF00F7DFC8");
  scheme.Colors[13] = AutoColor;
  EXPECT_EQ(scheme.SaveToString().size(), 14u * 8);
  EXPECT_EQ(scheme.SaveToString().substr(13 * 8), "FF000000");
}

TEST_F(TColorManagerTest, LoadFromStringReadsWholeGroupsOnly) {
  // 20 digits make two whole groups and the four left over are ignored; a fifteenth group has no
  // item to go to.
  const struct { std::string text; int32_t setItems; } cases[] = {
      {std::string(14 * 8, '0'), 14},
      {std::string(9 * 8, '0'), 9},
      {std::string(20, '0'), 2},
      {"0000000", 0},
      {"", 0},
      {std::string(15 * 8, '0'), 14},
  };
  for (const auto& c : cases) {
    TColorScheme scheme;
    // Filled with another colour first, so a -1 found later was set by the load and not left from
    // construction.
    scheme.Colors.fill(Rgb(1, 1, 1));
    scheme.LoadFromString(c.text);
    for (int32_t i = 0; i < ColorItemCount; ++i)
      EXPECT_EQ(scheme.Colors[size_t(i)], i < c.setItems ? 0 : -1) << "length " << c.text.size() << " item " << i;
  }
  TColorScheme damaged;
  // The unreadable second group gives the default without shifting the third, and lower-case
  // digits are accepted.
  damaged.LoadFromString("00FFCC9900ZZ99FF0000ff00");
  EXPECT_EQ(damaged.Colors[0], Rgb(0x99, 0xCC, 0xFF));
  EXPECT_EQ(damaged.Colors[1], -1);
  EXPECT_EQ(damaged.Colors[2], Rgb(0, 0xFF, 0));
}

TEST_F(TColorManagerTest, BuiltInSchemesSurviveALoadSaveRoundTrip) {
  const auto schemes = BuiltInColorSchemes();
  ASSERT_EQ(schemes.size(), size_t(BuiltInColorSchemeCount));
  EXPECT_STREQ(schemes[0].Name, "Standard");
  EXPECT_STREQ(schemes[8].Name, "Sleepwalker's Fantasy");
  for (const auto& builtIn : schemes) {
    std::string expected = builtIn.Colors;
    while (expected.size() >= 8 && expected.substr(expected.size() - 8) == "FFFFFFFF") expected.resize(expected.size() - 8);
    TColorScheme scheme;
    scheme.LoadFromString(builtIn.Colors);
    EXPECT_EQ(scheme.SaveToString(), expected) << builtIn.Name;
  }
  TColorScheme coconut;
  coconut.LoadFromString(schemes[13].Colors);
  EXPECT_EQ(coconut.Colors[0], Rgb(0x99, 0xCC, 0xFF));
  EXPECT_EQ(coconut.Colors[9], -1);
}

TEST_F(TColorManagerTest, GetColorFallsBackToTheItemsDefault) {
  TColorScheme standard;
  const struct { int32_t item, color; } cases[] = {
      {13, Rgb(255, 0, 0)}, {1, Rgb(200, 223, 247)}, {3, FSystem.Window}, {0, FSystem.WindowText},
      {9, FSystem.Window},  {12, Rgb(160, 160, 160)}, {8, Rgb(192, 192, 192)},
  };
  for (const auto& c : cases) EXPECT_EQ(standard.GetColor(c.item), c.color) << ColorItemName(c.item);
  standard.Colors[3] = Rgb(1, 2, 3);
  EXPECT_EQ(standard.GetColor(3), Rgb(1, 2, 3));
  // Item 0 needs the system's text colour and throws without it, whereas item 13 has a fixed
  // default and still answers.
  SetSystemColors(nullptr);
  EXPECT_THROW(standard.GetColor(0), TNotAvailable);
  EXPECT_EQ(standard.GetColor(13), Rgb(255, 0, 0));
}

TEST_F(TColorManagerTest, AssignAndSameColorsIgnoreTheName) {
  TColorScheme a, b;
  a.Name = "Mine";
  a.Colors[4] = Rgb(9, 9, 9);
  b.Name = "Other";
  EXPECT_FALSE(TColorManager::SameColors(a, b));
  b.Assign(a);
  EXPECT_EQ(b.Name, "Other");
  EXPECT_TRUE(TColorManager::SameColors(a, b));
}

TEST_F(TColorManagerTest, PaintersSwitchBetweenSchemeAndPrintPalettes) {
  TColorManager manager;
  TCountingRelayout relayout;
  manager.SetDocRelayout(&relayout);
  TColorScheme scheme;
  scheme.LoadFromString(BuiltInColorSchemes()[1].Colors);
  manager.SchemeChanged(scheme);
  EXPECT_EQ(relayout.Calls, 1);
  EXPECT_EQ(manager.ActivePalette().Color(TColorItem::AutoText), scheme.Colors[0]);
  EXPECT_EQ(manager.ActivePalette().Color(TColorItem::RulerNewTabPosition), Rgb(255, 0, 0));

  manager.UseDefaultPalette();
  // Held by reference across the second SchemeChanged, to show that the same palette object is
  // refilled.
  const TColorPalette& print = manager.ActivePalette();
  EXPECT_EQ(&print, &manager.GetDefaultPalette());
  const struct { TColorItem item; int32_t color; } printColors[] = {
      {TColorItem::AutoText, 0},         {TColorItem::Selection, Rgb(168, 205, 241)},
      {TColorItem::PageBackground, Rgb(255, 255, 255)}, {TColorItem::InterpageSpace, Rgb(128, 128, 128)},
      {TColorItem::PageBorder, 0},       {TColorItem::RulerBackground, Rgb(240, 240, 240)},
      {TColorItem::RulerCore, FSystem.Window},
  };
  for (const auto& c : printColors) EXPECT_EQ(print.Color(c.item), c.color) << ColorItemName(int32_t(c.item));

  // A change of the system colours reaches the print palette too, while it stays the active one.
  FSystem.Window = Rgb(30, 30, 30);
  manager.SchemeChanged(scheme);
  EXPECT_EQ(&manager.ActivePalette(), &print);
  EXPECT_EQ(manager.ActivePalette().Color(TColorItem::RulerCore), Rgb(30, 30, 30));
  manager.UseSchemePalette();
  EXPECT_EQ(&manager.ActivePalette(), &manager.SchemePalette());
  // Two scheme changes and two palette switches make two relayouts in all.
  EXPECT_EQ(relayout.Calls, 2);
}

TEST_F(TColorManagerTest, ColourNamesAreAutoNamedOrRgb) {
  const struct { int32_t color; const char* name; } cases[] = {
      {AutoColor, "Auto"},          {Rgb(1, 2, 3), "RGB(1,2,3)"}, {Rgb(139, 0, 0), "Dark Red"},
      {Rgb(255, 255, 255), "White"}, {Rgb(255, 0, 0), "Red"},     {AnyHighlight, "RGB(0,0,0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(TColorManager::GetColorName(c.color), c.name);
}

}  // namespace tessarin
