// The menus and the default hot keys the build compiles from resources/menus and resources/hotkeys,
// read the way the program reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "controls/MenuResources.h"
#include "foundation/Resources.h"
#include "support/TestPaths.h"

namespace tessarin {

namespace {

// The menu and hot-key readers take no folder argument, so the folder is set for them before each
// test. An empty path replaces it afterwards, so that it does not stay set for tests that run
// later in the same process.
class ShippedResourcesTest : public ::testing::Test {
protected:
  void SetUp() override { SetResourceFolder(test::CompiledResourceDir()); }
  void TearDown() override { SetResourceFolder({}); }
};

// Counts separators and sub-menu headings as items too. HR has one top-level item with two below
// it, which makes 3.
size_t CountItems(const std::vector<TMenuEntry>& items) {
  size_t count = items.size();
  for (const TMenuEntry& item : items) count += CountItems(item.Items);
  return count;
}

// Visits an item before the items of its sub-menu, at every depth, in menu order.
void ForEachItem(const std::vector<TMenuEntry>& items, const std::function<void(const TMenuEntry&)>& visit) {
  for (const TMenuEntry& item : items) {
    visit(item);
    ForEachItem(item.Items, visit);
  }
}

// Searches depth first and returns the first match, or null when there is none. The pointer leads
// into the given vector, so that vector must outlive it. Search only for numbers that are unique
// in the menu: 0 is shared by many separators and sub-menu headings.
const TMenuEntry* FindByTag(const std::vector<TMenuEntry>& items, int32_t tag) {
  for (const TMenuEntry& item : items) {
    if (item.Command == tag) return &item;
    if (const TMenuEntry* found = FindByTag(item.Items, tag)) return found;
  }
  return nullptr;
}

using Items = std::vector<TMenuEntry>;

}  // namespace

// Every menu is there, with its top-level items and all its items (shared sub-menus included).
TEST_F(ShippedResourcesTest, AllFiftySevenMenusWithTheirItemCounts) {
  // The two counts catch different mistakes: an item that slips into a neighbouring sub-menu can
  // leave the total alone but changes the top level. TBAR has 8 items at the top, and its
  // sub-menus of 2 and 3 bring the total to 13.
  const struct {
    const char* name;
    size_t topItems;
    size_t allItems;
  } menus[] = {
      {"AUTOCORRECT", 1, 1},
      {"BLIST", 1, 18},
      {"CASE", 6, 6},
      {"CBOARD", 3, 15},
      {"CELLALIGN", 9, 9},
      {"CLIPBRD", 9, 15},
      {"DBLDWRD", 8, 12},
      {"DOCBAR", 10, 15},
      {"DOCMAP", 7, 21},
      {"EMAIL", 4, 4},
      {"ENDNOTE", 1, 7},
      {"FAVORITES", 2, 2},
      {"FIELD", 1, 7},
      {"FMTPALEDIT", 4, 4},
      {"FOOTENDNOTE", 1, 8},
      {"FOOTNOTE", 1, 7},
      {"HELP", 6, 6},
      {"HLINK", 1, 8},
      {"HR", 1, 3},
      {"HSCRLBAR", 1, 1},
      {"HYPERBOX", 2, 2},
      {"INDEX", 1, 8},
      {"INSERTTABLEITEM", 7, 7},
      {"INSFILE", 3, 3},
      {"INSPIC", 5, 5},
      {"INSSECTBREAK", 4, 4},
      {"LNGHIST", 4, 4},
      {"MAIN", 7, 249},
      {"MSPLTWRD", 12, 20},
      {"MSPLTWRD_NOSUGG", 13, 19},
      {"NEW", 9, 9},
      {"NLIST", 1, 17},
      {"NOSPELLCHECKER", 6, 12},
      {"OBJ", 1, 15},
      {"OPEN", 3, 3},
      {"PASTEOPTIONS", 6, 6},
      {"REDUCEPICTUREQUALITY", 8, 8},
      {"RULER", 7, 7},
      {"SAVEDOCAS", 13, 13},
      {"SECTBREAK", 4, 4},
      {"SELECT", 6, 6},
      {"SELINSTANCES", 4, 4},
      {"SETTINGS", 8, 8},
      {"SPACEBEFOREAFTER", 3, 3},
      {"STATBAR", 2, 2},
      {"STATBAR_SPLCHCK", 4, 4},
      {"STATBAR_WRITINGDATA", 2, 2},
      {"SYMBOL", 23, 35},
      {"TABLE", 12, 32},
      {"TABLESELECT", 4, 4},
      {"TBAR", 8, 13},
      {"TOC", 1, 9},
      {"TXTFMT", 7, 11},
      {"VERRULER", 3, 3},
      {"VIZARIVEVACOLLECTSDATA", 1, 1},
      {"VSCRLBAR", 1, 1},
      {"WEB", 6, 6}
  };
  ASSERT_EQ(std::size(menus), 57u);
  std::set<std::string> expected;
  for (const auto& menu : menus) {
    const Items items = ParseMenuResource(menu.name);
    EXPECT_EQ(items.size(), menu.topItems) << menu.name;
    EXPECT_EQ(CountItems(items), menu.allItems) << menu.name;
    expected.insert(menu.name);
  }
  // Comparing the sets of names works both ways: it finds a compiled menu that has no row above as
  // well as a row that has no compiled file.
  std::set<std::string> compiled;
  for (const auto& entry : std::filesystem::directory_iterator(test::CompiledResourceDir() / "_MENU")) {
    compiled.insert(entry.path().stem().string());
  }
  EXPECT_EQ(compiled, expected);
}

TEST_F(ShippedResourcesTest, MenusItemByItem) {
  // Each entry is a caption, a command and its sub-menu, and the comparison covers the whole tree.
  // Captions are kept raw, with the & marks, the doubled && and the %s still in them. Separators
  // may carry a number of their own, as 150315 does, and so may a sub-menu heading, such as
  // 151200.
  const struct {
    const char* name;
    Items items;
  } cases[] = {
      {"CASE",
       {{"&Uppercase", 3980, {}}, {"&Lowercase", 4000, {}}, {"&Invert Case", 4020, {}}, {"-", 0, {}},
        {"&Sentence", 4025, {}}, {"&Heading", 4030, {}}}},
      {"TBAR",
       {{"&Show", 6071, {}},
        {"&Hide", 6070, {}},
        {"&Autohide", 6072, {}},
        {"-", 0, {}},
        {"St&yle", 0, {{"Tool &Bands", 6078, {}}, {"&Classic Toolbars", 6079, {}}}},
        {"&Position", 151200, {{"&Top", 6075, {}}, {"&Left", 6076, {}}, {"&Right", 6077, {}}}},
        {"-", 151201, {}},
        {"&Customize...", 645, {}}}},
      {"INSPIC",
       {{"-", 150315, {}}, {"Remove &Obsolete", 349, {}}, {"Remove &All", 350, {}}, {"-", 150320, {}},
        {"Clipart &Gallery...", 3605, {}}}},
      {"SPACEBEFOREAFTER",
       {{"Add/remove spacing &before", 9240, {}}, {"Add/remove spacing &after", 9243, {}},
        {"Add/remove &spacing before && after paragraph", 9246, {}}}},
      {"NOSPELLCHECKER",
       {{"< no spellchecker for %s >", 811, {}},
        {"-", 0, {}},
        {"&Language", 0, {{"-", 820, {}}, {"&More...", 12440, {}}}},
        {"Spellcheck &Options", 0,
         {{"Spellcheck As-You-&Type", 825, {}}, {"&Underline Misspellings", 828, {}}, {"-", 0, {}},
          {"&More Options...", 831, {}}}},
        {"-", 150330, {}},
        {"&Thesaurus...", 880, {}}}},
      {"HR", {{"?", 150201, {{"&Format...", 15110, {}}, {"&Select", 15115, {}}}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMenuResource(c.name), c.items) << c.name;
}

// Captions are stored in code page 1252, whatever the text source's encoding.
TEST_F(ShippedResourcesTest, SignsOutsideAsciiAreStoredInCodePage1252) {
  const Items symbol = ParseMenuResource("SYMBOL");
  // The sign is a single byte in the stored caption. The hex escape in the literal ends at the
  // closing bracket, which is no hex digit; a letter from A to F there would be taken into the
  // number.
  EXPECT_EQ(FindByTag(symbol, 3004)->Caption, "Copyright (\xA9)");
  EXPECT_EQ(FindByTag(symbol, 3005)->Caption, "Registered (\xAE)");
  EXPECT_EQ(FindByTag(symbol, 3006)->Caption, "Trademark (\x99)");
}

TEST_F(ShippedResourcesTest, MainMenuNestsAndSharesThePasteOptions) {
  const Items main = ParseMenuResource("MAIN");
  std::vector<std::string> bar;
  for (const TMenuEntry& item : main) bar.push_back(item.Caption);
  EXPECT_EQ(bar, (std::vector<std::string>{"&File", "&Edit", "F&ormat", "&Insert", "&View", "&Tools", "&Help"}));

  // Reached by position, not by number, so a new item placed before it in the File menu breaks
  // this check.
  const TMenuEntry& fileNew = main[0].Items[0];
  EXPECT_EQ(fileNew.Caption, "&New");
  const Items expectedNew = {
      {"&Document", 100, {}}, {"-", 0, {}}, {"Rich Text Format (&RTF)", 1000, {}}, {"MS Word (D&OC)", 1001, {}},
      {"MS Word (DOC&X)", 1002, {}}, {"&Encrypted (COD)", 1004, {}}, {"&Plain Text (TXT)", 1006, {}}, {"-", 0, {}},
      {"&Create From Template...", 105, {}}, {"-", 0, {}}, {"Forma&ts && Templates...", 643, {}}};
  EXPECT_EQ(fileNew.Items, expectedNew);

  // Insert > Break > Section Break is three levels down.
  const TMenuEntry* sectionBreak = FindByTag(main, 3083);
  ASSERT_NE(sectionBreak, nullptr);
  EXPECT_EQ(sectionBreak->Caption, "&Odd Page");

  const Items pasteOptions = ParseMenuResource("PASTEOPTIONS");
  // The size is settled first, because two empty lists would also compare equal in the loop below.
  ASSERT_EQ(pasteOptions.size(), 6u);
  for (const char* name : {"MAIN", "CLIPBRD"}) {
    const Items menu = ParseMenuResource(name);
    const TMenuEntry* paste = FindByTag(menu, CommandPasteOptions);
    ASSERT_NE(paste, nullptr) << name;
    EXPECT_EQ(paste->Caption, "Pa&ste Options") << name;
    // The item must carry the same six entries as the menu PASTEOPTIONS. They are part of the
    // totals counted above: CLIPBRD has 9 items at the top and 15 in all, and the difference is
    // these six.
    EXPECT_EQ(paste->Items, pasteOptions) << name;
  }
}

// The table menu has its own cell-alignment sub-menu; the shared one is only reached by number,
// which no shipped menu uses.
TEST_F(ShippedResourcesTest, CellAlignmentIsATableSubmenuAndNoMenuUsesTheSharedOne) {
  const Items table = ParseMenuResource("TABLE");
  // The sub-menu is found by its place, the eighth entry, because its command is 0 and cannot tell
  // it from other headings.
  const TMenuEntry& alignment = table[7];
  EXPECT_EQ(alignment.Caption, "Cell Alignment");
  EXPECT_EQ(alignment.Command, 0);
  std::vector<int32_t> tags;
  for (const TMenuEntry& item : alignment.Items) tags.push_back(item.Command);
  // The order matters as much as the numbers: they run in steps of three, 16120, 16123, 16126, and
  // then start again one higher.
  EXPECT_EQ(tags, (std::vector<int32_t>{16120, 16123, 16126, 16121, 16124, 16127, 16122, 16125, 16128}));
  // The table menu's own sub-menu and the separate CELLALIGN menu have to stay equal, so a change
  // to one needs the same change in the other.
  EXPECT_EQ(ParseMenuResource("CELLALIGN"), alignment.Items);

  for (const auto& entry : std::filesystem::directory_iterator(test::CompiledResourceDir() / "_MENU")) {
    const std::string name = entry.path().stem().string();
    // Goes through the sub-menus as well, since the number could stand at any depth. The menu's
    // name is captured to tell which one failed.
    ForEachItem(ParseMenuResource(name), [&name](const TMenuEntry& item) { EXPECT_NE(item.Command, CommandCellAlignment) << name; });
  }
}

// The default hot keys: the three two-stroke prefixes first, then the commands in ascending order,
// 168 chords in all, none twice.
TEST_F(ShippedResourcesTest, DefaultHotKeyTable) {
  const std::string_view data = GetResourceData("HOTKEYTABLE", "HOTKEYTABLE");
  // The table holds 168 chords and 168 item numbers of four bytes each, which makes 1344. The
  // check is fatal because the reads below use fixed indexes and would run past the end of shorter
  // data.
  ASSERT_EQ(data.size(), 1344u);
  // Reads the 32-bit word at the given index, counted in words and not in bytes. The bytes are
  // stored lowest first, so the loop starts at the highest. The cast to uint8_t keeps a byte above
  // 0x7F from being widened as a negative number and filling the upper bits.
  const auto value = [&data](size_t index) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(data[4 * index + size_t(i)]);
    return v;
  };
  constexpr size_t count = 168;
  // A multimap keeps equal keys in the order they were inserted, so the chords of an item come out
  // in table order. The cases below depend on that: those of item 0 are not sorted by value.
  std::multimap<int32_t, uint32_t> chordsOf;
  std::set<uint32_t> chords;
  for (size_t i = 0; i < count; ++i) {
    // The item number of chord i stands 168 words after it.
    const auto item = int32_t(value(count + i));
    if (i > 0) {
      // Equal neighbours are allowed, because an item with several chords has one entry for each
      // of them.
      EXPECT_GE(item, int32_t(value(count + i - 1))) << i;
    }
    // A set refuses a value it already holds, so the flag turns false at the second use of a
    // chord.
    EXPECT_TRUE(chords.insert(value(i)).second) << i;
    chordsOf.emplace(item, value(i));
  }
  // Collects the chords of one item; an item without any gives an empty list.
  const auto of = [&chordsOf](int32_t item) {
    std::vector<uint32_t> result;
    for (auto [it, end] = chordsOf.equal_range(item); it != end; ++it) result.push_back(it->second);
    return result;
  };
  // Chords: modifiers (1 Shift, 2 Alt, 4 Ctrl), the key code << 8, the second stroke << 16.
  const struct {
    // The lower 16 bits of a two-stroke chord are its prefix, and each of the three prefixes of
    // item 0 occurs here: 0x594B04 begins with 0x4B04, 0x434B03 with 0x4B03 and 0x314B05 with
    // 0x4B05.
    int32_t item;
    std::vector<uint32_t> chords;
  } cases[] = {
      {0, {0x4B04, 0x4B05, 0x4B03}},      // Ctrl+K, Ctrl+Shift+K, Shift+Alt+K
      {180, {0x5304, 0x7100}},            // Ctrl+S, F2
      {3003, {0x0900, 0x0905}},           // Tab, Ctrl+Shift+Tab
      {3012, {0xBD04}},                   // Ctrl and the minus key
      {3280, {0x594B04}},                 // Ctrl+K, Y
      {3510, {0x434B03}},                 // Shift+Alt+K, C
      {3740, {0x4104, 0x6504}},           // Ctrl+A, Ctrl+keypad 5
      {3860, {0x5904, 0x5A05, 0x0803}},   // Ctrl+Y, Ctrl+Shift+Z, Shift+Alt+BkSp
      {4120, {0x3D02, 0xBB02}},           // Alt with "=" as key code, Alt and the plus key
      {4220, {0x0C02}},                   // Alt+Clear
      {4510, {0x6F04}},                   // Ctrl+keypad /
      {6172, {0x314B05}},                 // Ctrl+Shift+K, 1
      {6195, {0x2807, 0x6D04}},           // Ctrl+Shift+Alt+Down, Ctrl+keypad -
      {12220, {0xDB04}},                  // Ctrl and the "[" key
      {90113, {0x3902}},                  // Alt+9
      {100070, {0x7001}},                 // Shift+F1
  };
  for (const auto& c : cases) EXPECT_EQ(of(c.item), c.chords) << c.item;
  // Without the three prefixes, 168 - 3 leaves 165 chords that belong to commands.
  EXPECT_EQ(chordsOf.size() - of(0).size(), 165u);
}

}  // namespace tessarin
