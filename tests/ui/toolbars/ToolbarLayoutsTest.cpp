/*
 * Checks how a toolbar layout gets its defaults, is stored as bytes and read back, and yields
 * widths and row counts. A stored value is a run of records, each a 16-bit tag, a 16-bit byte
 * length and that many bytes of 32-bit integers. A layout starts from the defaults of its mode and
 * loading lays the accepted records over them. The helpers build and split such values by hand, so
 * that loading and saving are tested apart as well as in a round trip. Sizes depend on the global
 * screen, which the fixture fixes and then resets.
 */
#include "ui/toolbars/ToolbarLayouts.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/TSettingsStorage.h"

namespace tessarin {

namespace {

// Strings and integers by "section\name", enough for binary values.
class TMapStorage final : public TSettingsStorage {
public:
  // The section stays current for later reads and writes, so it has to be opened before a name is
  // used.
  void OpenSection(const std::string& section) override { FSection = section; }
  int32_t ReadInteger(const std::string& name, int32_t minimum, int32_t maximum, int32_t defaultValue) override {
    const auto found = Values.find(Key(name));
    if (found == Values.end()) return defaultValue;
    // A stored number outside the bounds moves to the nearer bound; a missing one gives
    // defaultValue without clamping.
    return std::clamp(std::stoi(found->second), minimum, maximum);
  }
  void WriteInteger(const std::string& name, int32_t value) override { Values[Key(name)] = std::to_string(value); }
  std::string ReadString(const std::string& name, const std::string& defaultValue) override {
    const auto found = Values.find(Key(name));
    return found == Values.end() ? defaultValue : found->second;
  }
  void WriteString(const std::string& name, const std::string& value) override { Values[Key(name)] = value; }

  std::map<std::string, std::string> Values;

private:
  std::string Key(const std::string& name) const { return FSection + "\\" + name; }
  std::string FSection;
};

// One record of a stored value; Data is what follows the 4-byte header.
struct TRecord {
  uint16_t Tag;
  std::vector<uint8_t> Data;
};

// Tag and length are read low byte first: 70, 0, 8, 0 starts record 70 with 8 bytes of data, and
// the next record begins 12 bytes on. The value must be whole, as SaveToBytes writes it, because
// each length is taken as it stands.
std::vector<TRecord> Records(const std::vector<uint8_t>& value) {
  std::vector<TRecord> result;
  for (size_t at = 0; at + 4 <= value.size();) {
    const uint16_t tag = uint16_t(value[at] | value[at + 1] << 8), length = uint16_t(value[at + 2] | value[at + 3] << 8);
    result.push_back({tag, std::vector<uint8_t>(value.begin() + long(at) + 4, value.begin() + long(at) + 4 + length)});
    at += 4 + length;
  }
  return result;
}

// Reads whole 32-bit integers only; one to three bytes left over at the end are passed over.
std::vector<int32_t> Ints(const std::vector<uint8_t>& data) {
  std::vector<int32_t> result;
  for (size_t at = 0; at + 4 <= data.size(); at += 4) result.push_back(ReadInt32(data.data() + at));
  return result;
}

// Appends one record to value. The length counts bytes, not integers, so three integers give 12;
// as it has 16 bits, a record holds at most 16383 integers.
void AddRecord(std::vector<uint8_t>& value, uint16_t tag, const std::vector<int32_t>& ints) {
  const uint16_t length = uint16_t(ints.size() * 4);
  value.insert(value.end(), {uint8_t(tag), uint8_t(tag >> 8), uint8_t(length), uint8_t(length >> 8)});
  for (int32_t v : ints) {
    uint8_t b[4];
    WriteInt32(b, v);
    value.insert(value.end(), b, b + 4);
  }
}

class ToolbarLayoutsTest : public ::testing::Test {
protected:
  // Dots per inch, screen width and scroll-bar width. The combo box limits below rest on them: 2 ×
  // 17 = 34 at least and 1280 / 4 = 320 at most.
  void SetUp() override { SetToolbarScreen({96, 1280, 17}); }
  void TearDown() override { SetToolbarScreen({}); }

  static std::unique_ptr<TToolbarSettings> Layout(uint8_t mode) {
    auto settings = std::make_unique<TToolbarSettings>();
    // Set before the reset, which picks brightness, rows, background and disabled toolbars by
    // mode.
    settings->Mode = mode;
    settings->ResetToDefaults();
    return settings;
  }
};

TEST_F(ToolbarLayoutsTest, AnUnchangedLayoutIsStoredEmptyAndAnEmptyValueGivesTheDefaults) {
  auto layout = Layout(ToolBandMode);
  TMapStorage storage;
  storage.OpenSection("Internal");
  // Customized is still false, so an empty value is written in place of the defaults.
  layout->SaveToStorage(storage, "Toolbars");
  EXPECT_TRUE(storage.ReadBinary("Toolbars").empty());

  auto loaded = Layout(ToolBandMode);
  loaded->LoadFromStorage(storage, "Toolbars");
  EXPECT_FALSE(loaded->Customized);
  EXPECT_EQ(loaded->IconBrightness, 1);
  EXPECT_EQ(loaded->CommandRows, 3);
  EXPECT_EQ(loaded->DisabledToolbars, (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(loaded->BackgroundColor, 0xFFFFFFu);
  // 1280 pixels at 96 dpi is not above 1300, so the small buttons.
  EXPECT_EQ(loaded->ButtonSize, 0);

  auto classic = Layout(ClassicMode);
  EXPECT_EQ(classic->IconBrightness, 4);
  EXPECT_EQ(classic->CommandRows, 2);
  EXPECT_TRUE(classic->DisabledToolbars.empty());
  EXPECT_EQ(classic->BackgroundColor, 0xC0C0C0u);
}

TEST_F(ToolbarLayoutsTest, ACustomizedLayoutWithEmptyListsWritesOnlyTheFixedRecords) {
  auto layout = Layout(ClassicMode);
  layout->Customized = true;
  const auto records = Records(layout->SaveToBytes());
  std::vector<uint16_t> tags;
  for (const auto& r : records) tags.push_back(r.Tag);
  // Tag 40, the disabled toolbars, is written even when the list is empty, as a bare header. Tags
  // 70, 75, 80, 100 and 110 are missing because no width, row count, command list or combo width
  // has been set.
  EXPECT_EQ(tags, (std::vector<uint16_t>{5, 10, 20, 30, 35, 40, 50, 60, 90}));
  for (const auto& r : records) EXPECT_EQ(r.Data.size(), r.Tag == 40 ? 0u : 4u) << "tag " << r.Tag;
  EXPECT_EQ(Ints(records[8].Data), (std::vector<int32_t>{0xC0C0C0}));
}

TEST_F(ToolbarLayoutsTest, TheDisabledListIsWrittenInIndexOrderUnderStoredIdentifiers) {
  auto layout = Layout(ToolBandMode);
  layout->Customized = true;
  layout->DisabledToolbars = {26, 13, 21, 2};
  const auto records = Records(layout->SaveToBytes());
  // The indexes are sorted before they become identifiers: 2 is stored as 3, 13 as 28, 21 as 29
  // and 26 as 30. Saving also leaves the layout's own list sorted, as the next check shows.
  EXPECT_EQ(Ints(records[5].Data), (std::vector<int32_t>{3, 28, 29, 30}));
  EXPECT_EQ(layout->DisabledToolbars, (std::vector<int32_t>{2, 13, 21, 26}));

  // Many identifiers are the index plus one, but 27 to 30 go by a table of their own. Index 255
  // means that the identifier names no toolbar, so there is no way back to check for it.
  const struct { uint32_t id; uint8_t index; } ids[] = {{1, 0}, {28, 13}, {29, 21}, {30, 26}, {27, 29}, {31, 255}, {0, 255}};
  for (const auto& c : ids) {
    EXPECT_EQ(ToolbarIdToRowIndex(c.id), c.index) << "id " << c.id;
    if (c.index != 255) {
      EXPECT_EQ(ToolbarRowIndexToId(c.index), c.id);
    }
  }
}

TEST_F(ToolbarLayoutsTest, OutOfRangeValuesAreReplacedOnLoad) {
  const struct {
    uint8_t mode;
    uint16_t tag;
    int32_t value;
    int32_t expected;
  } cases[] = {
      {ToolBandMode, 10, 5, 1}, {ClassicMode, 10, 5, 4}, {ToolBandMode, 10, 3, 3},  // brightness
      {ToolBandMode, 20, 0, 3}, {ToolBandMode, 20, 6, 3}, {ClassicMode, 20, 0, 2},  // rows
      {ClassicMode, 20, 5, 5},  {ToolBandMode, 20, 0x104, 4}, {ToolBandMode, 20, 0x100, 3},  // low byte only
      {ToolBandMode, 35, 7, 2}, {ToolBandMode, 35, 1, 1},                           // button size
      {ToolBandMode, 100, 30, 36}, {ToolBandMode, 100, 200, 200},                   // band width
  };
  // Each value holds a single record, so the other fields keep the defaults of the mode. A bad
  // brightness falls back to the mode's default, 1 or 4, but a bad button size becomes 2, which is
  // not the default here. Rows use the low byte alone: 0x104 is 4, while 0x100 is 0 and so becomes
  // 3. A band width of 30 is raised to 36.
  for (const auto& c : cases) {
    auto layout = Layout(c.mode);
    std::vector<uint8_t> value;
    AddRecord(value, c.tag, {c.value});
    layout->LoadFromBytes(value);
    const int32_t got = c.tag == 10 ? layout->IconBrightness
                        : c.tag == 20 ? layout->CommandRows
                        : c.tag == 35 ? layout->ButtonSize
                                      : layout->ToolBandWidth;
    EXPECT_EQ(got, c.expected) << "mode " << int(c.mode) << " tag " << c.tag << " value " << c.value;
    // Reading a record marks the layout customized even when its value had to be replaced.
    EXPECT_TRUE(layout->Customized);
  }
}

TEST_F(ToolbarLayoutsTest, PairsForUnknownOrHelpToolbarsAndTooSmallValuesAreIgnored) {
  auto layout = Layout(ToolBandMode);
  std::vector<uint8_t> value;
  // File 120 wide, Help 80 wide, Edit 30 wide (below 36), an unknown toolbar 99.
  AddRecord(value, 70, {1, 120, 26, 80, 2, 30, 99, 100});
  // Row counts come as pairs of identifier and count: 3 sets index 2 to four rows, the Help pair
  // is dropped, and 4 with a count of 0 leaves index 3 at 0.
  AddRecord(value, 75, {3, 4, 26, 2, 4, 0});
  layout->LoadFromBytes(value);
  EXPECT_EQ(layout->ToolbarWidths[0], 120);
  EXPECT_EQ(layout->ToolbarWidths[1], 0);
  EXPECT_EQ(layout->ToolbarWidths[HelpToolbarIndex], 0);
  EXPECT_EQ(layout->ToolbarRows[2], 4);
  EXPECT_EQ(layout->ToolbarRows[3], 0);
  EXPECT_EQ(layout->ToolbarRows[HelpToolbarIndex], 0);

  // Saving writes the Help toolbar's entries all the same.
  layout->ToolbarWidths[HelpToolbarIndex] = 80;
  const auto records = Records(layout->SaveToBytes());
  for (const auto& r : records)
    if (r.Tag == 70) {
      // The Edit and unknown pairs are gone, since loading never put them into the layout.
      EXPECT_EQ(Ints(r.Data), (std::vector<int32_t>{1, 120, 26, 80}));
    }
}

TEST_F(ToolbarLayoutsTest, TheFirstCustomListOfAToolbarWinsAndDamagedRecordsEndTheScan) {
  auto layout = Layout(ToolBandMode);
  std::vector<uint8_t> value;
  AddRecord(value, 80, {5, 3420, 3340});
  AddRecord(value, 80, {5, 100});
  AddRecord(value, 80, {77, 100});        // names no toolbar
  AddRecord(value, 999, {1, 2, 3});       // unknown tag, passed over
  AddRecord(value, 40, {31, 27, 8});      // unknown id and the Document Bar are skipped
  AddRecord(value, 110, {1, 212100, 90, 7});  // not a multiple of 12
  AddRecord(value, 110, {1, 212100, 90});
  AddRecord(value, 90, {0x505050});
  value.insert(value.end(), {50, 0, 8, 0, 1, 0, 0, 0});  // banners, running past the end
  layout->LoadFromBytes(value);
  ASSERT_TRUE(layout->CustomCommands[4].has_value());
  // Identifier 5 is index 4, and the second list for it did not replace the first.
  EXPECT_EQ(*layout->CustomCommands[4], (std::vector<int32_t>{3420, 3340}));
  // Only identifier 8 is left, as index 7. The stored list replaces the default 7, 8, 9 rather
  // than adding to it.
  EXPECT_EQ(layout->DisabledToolbars, (std::vector<int32_t>{7}));
  // Count is in bytes: one entry of toolbar, command and width takes 3 × 4 = 12. The 16-byte
  // record before it added nothing.
  EXPECT_EQ(layout->ComboWidths.Count(), 12);
  EXPECT_EQ(layout->BackgroundColor, 0x505050u);
  EXPECT_TRUE(layout->Banners);
}

TEST_F(ToolbarLayoutsTest, ACustomizedLayoutComesBackAsItWasSaved) {
  auto layout = Layout(ToolBandMode);
  layout->Customized = true;
  layout->CustomizeContext = true;
  layout->IconBrightness = 2;
  layout->CompactSpacing = false;
  layout->ButtonSize = 2;
  layout->DisabledToolbars = {5};
  layout->AdvancedTooltips = false;
  layout->ToolbarWidths[3] = 200;
  layout->ToolbarRows[19] = 4;
  // An empty list is a value of its own and must come back as one, unlike toolbar 1, which has no
  // list at all.
  layout->CustomCommands[7] = std::vector<int32_t>{};
  layout->CustomCommands[0] = std::vector<int32_t>{100, 150100, 120};
  layout->BackgroundColor = 0x123456;
  layout->ToolBandWidth = 180;
  SetComboBoxWidth(*layout, 2, 212100, 140);

  TMapStorage storage;
  storage.OpenSection("Internal");
  layout->SaveToStorage(storage, "Toolbars");
  storage.OpenSection("Internal");
  auto loaded = Layout(ToolBandMode);
  loaded->LoadFromStorage(storage, "Toolbars");
  // Comparing the bytes covers every stored field at once; the checks after it name the ones with
  // special cases.
  EXPECT_EQ(loaded->SaveToBytes(), layout->SaveToBytes());
  EXPECT_TRUE(loaded->CustomizeContext);
  EXPECT_EQ(loaded->ButtonSize, 2);
  EXPECT_EQ(loaded->DisabledToolbars, (std::vector<int32_t>{5}));
  EXPECT_EQ(loaded->CustomCommands[7], std::vector<int32_t>{});
  EXPECT_FALSE(loaded->CustomCommands[1].has_value());
  EXPECT_EQ(GetComboBoxWidth(*loaded, 2, 212100), 140);

  auto copy = Layout(ClassicMode);
  // Assign takes over the mode too, so this classic layout becomes a tool band one and the reset
  // below uses that mode.
  copy->Assign(*loaded);
  EXPECT_EQ(copy->Mode, ToolBandMode);
  EXPECT_EQ(copy->SaveToBytes(), layout->SaveToBytes());
  copy->ResetToDefaults();
  EXPECT_FALSE(copy->Customized);
  EXPECT_FALSE(copy->CustomCommands[0].has_value());
  EXPECT_EQ(copy->ComboWidths.Count(), 0);
}

TEST_F(ToolbarLayoutsTest, EveryCutOfAStoredValueKeepsTheRecordsBeforeTheCut) {
  auto layout = Layout(ToolBandMode);
  layout->Customized = true;
  layout->IconBrightness = 3;
  layout->CustomCommands[1] = std::vector<int32_t>{3840, 3860};
  layout->BackgroundColor = 0x404040;
  const std::vector<uint8_t> whole = layout->SaveToBytes();
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    auto loaded = Layout(ToolBandMode);
    loaded->LoadFromBytes(std::span(whole.data(), cut));
    // A single byte is enough to mark the layout customized, even though a cut of 1 to 3 holds no
    // whole header.
    EXPECT_EQ(loaded->Customized, cut > 0);
    // Brightness is the second record, 8 bytes in; the colour the last.
    EXPECT_EQ(loaded->IconBrightness, cut >= 16 ? 3 : 1) << "cut " << cut;
    EXPECT_EQ(loaded->BackgroundColor, cut == whole.size() ? 0x404040u : 0xFFFFFFu) << "cut " << cut;
  }
}

TEST_F(ToolbarLayoutsTest, ComboWidthsAreClampedAndFallBackToTheBuiltInWidths) {
  auto layout = Layout(ToolBandMode);
  layout->ButtonSize = 1;
  layout->CompactSpacing = true;
  EXPECT_EQ(GetComboBoxWidth(*layout, 2, 212100), 93);
  // 3420 is no combo box, so it has no width.
  EXPECT_EQ(GetComboBoxWidth(*layout, 2, 3420), 0);
  SetComboBoxWidth(*layout, 2, 212100, 5);
  EXPECT_EQ(GetComboBoxWidth(*layout, 2, 212100), 34);  // twice the scroll-bar width
  SetComboBoxWidth(*layout, 2, 212100, 2000);
  // Setting a width again replaces the entry, so there is still one of 12 bytes.
  EXPECT_EQ(layout->ComboWidths.Count(), 12);
  EXPECT_EQ(GetComboBoxWidth(*layout, 2, 212100), 320);  // a quarter of 1280
  EXPECT_EQ(GetComboBoxWidth(*layout, 3, 212100), 93);   // another toolbar keeps its own
  // Zero removes the stored entry and brings the built-in width back.
  SetComboBoxWidth(*layout, 2, 212100, 0);
  EXPECT_EQ(layout->ComboWidths.Count(), 0);
  EXPECT_EQ(GetComboBoxWidth(*layout, 2, 212100), 93);
}

TEST_F(ToolbarLayoutsTest, WidthsFollowTheSizeColumnTheStoredWidthAndTheWidestItem) {
  auto layout = Layout(ToolBandMode);
  // Buttons are 30 wide and 2 apart, a split button's arrow adds 11, and commands 100 and 120 are
  // the split ones.
  const TBarMeasures measures{30, 2, 11, [](int32_t command) { return command == 100 || command == 120; }};
  const struct { uint8_t size; bool compact; int32_t file, band; } columns[] = {
      {0, false, 138, 146}, {0, true, 118, 126}, {1, false, 153, 163},
      {1, true, 134, 143},  {2, false, 171, 181}, {2, true, 151, 161}};
  for (const auto& c : columns) {
    layout->ButtonSize = c.size;
    layout->CompactSpacing = c.compact;
    EXPECT_EQ(GetToolbarWidth(*layout, 0, measures), c.file) << int(c.size) << c.compact;
    EXPECT_EQ(GetToolBandWidth(*layout), c.band) << int(c.size) << c.compact;
  }
  layout->ButtonSize = 1;
  layout->CompactSpacing = true;
  // The File toolbar's widest item is a split button: 30 + 11, plus 2 × 2 + 2.
  EXPECT_EQ(GetToolbarMinWidth(*layout, 0, measures), 47);
  // The Font toolbar holds the Font box, 93 wide: a stored 60 gives way to it.
  layout->ToolbarWidths[2] = 60;
  EXPECT_EQ(GetToolbarWidth(*layout, 2, measures), 93 + 2 * 2 + 2);
  layout->ToolbarWidths[2] = 250;
  EXPECT_EQ(GetToolbarWidth(*layout, 2, measures), 250);
  // The classic toolbar's width comes from the metrics.
  auto classic = Layout(ClassicMode);
  // Twenty button widths, fifteen arrow widths, 26 gaps and 2 more: 600 + 165 + 52 + 2 = 819.
  EXPECT_EQ(GetDefaultToolbarWidth(*classic, ClassicToolbarIndex, measures), 20 * 30 + 15 * 11 + 26 * 2 + 2);
  // No rows are stored yet, so the built-in count answers; a stored count then takes its place.
  EXPECT_EQ(GetToolbarRowCount(*layout, 0), 3);
  layout->ToolbarRows[0] = 5;
  EXPECT_EQ(GetToolbarRowCount(*layout, 0), 5);
}

TEST_F(ToolbarLayoutsTest, PixelConstantsAreScaledToTheScreen) {
  SetToolbarScreen({144, 2560, 17});
  auto layout = Layout(ToolBandMode);
  EXPECT_EQ(layout->ButtonSize, 1);  // 2560 × 96 / 144 = 1706 is above 1300
  layout->CompactSpacing = false;
  const TBarMeasures measures;
  // Size 1 without compact spacing is 153 at 96 dpi, as in the columns above; at 144 dpi it is 153
  // × 3 / 2 = 229, rounded down.
  EXPECT_EQ(GetDefaultToolbarWidth(*layout, 0, measures), 153 * 3 / 2);
  EXPECT_EQ(GetComboBoxWidth(*layout, 0, 206100), 68 * 3 / 2);
  EXPECT_EQ(LeastToolbarWidth(), 54);
  EXPECT_EQ(ComboBoxListExtra(212100), 18);
  SetToolbarScreen({144, 2560, 17});
  EXPECT_EQ(LeastToolbarWidth(), 54);  // never scaled twice
}

}  // namespace

}  // namespace tessarin
