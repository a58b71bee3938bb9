/*
 * Checks the contents of drop-down menus as plain data, so no menu has to be opened. The item
 * builders return lists whose captions, tags, defaults, check marks and column breaks are compared
 * directly. For the split into columns, one function works out columns and rows from the room
 * around the control, and a second marks the items at which a new column starts.
 */
#include "ui/toolbars/DropDownContents.h"

#include <gtest/gtest.h>

#include "foundation/DateFormats.h"

namespace tessarin {
namespace {

// Shows a separator as "-", so that comparing the list also checks where the separators stand.
std::vector<QString> Captions(const std::vector<TMenuDropItem>& items) {
  std::vector<QString> result;
  for (const TMenuDropItem& item : items) result.push_back(item.Separator ? QStringLiteral("-") : item.Caption);
  return result;
}

TEST(DropDownContentsTest, KeyboardLayoutPairsWithTheDefaultFromTheCurrentToThePrevious) {
  EXPECT_TRUE(KeyboardLayoutItems({"English"}, 0).empty());

  const std::vector<TMenuDropItem> two = KeyboardLayoutItems({"A", "B"}, 0);
  EXPECT_EQ(Captions(two), (std::vector<QString>{"A >>> B", "B >>> A"}));
  EXPECT_TRUE(two[0].Default);
  EXPECT_FALSE(two[1].Default);
  // A tag packs the pair as from * 256 + to: A >>> B is 0 * 256 + 1 and B >>> A is 1 * 256 + 0.
  // Layout 0 is current and has none before it, so the default wraps round to the last one, B.
  EXPECT_EQ(two[0].Tag, 1);
  EXPECT_EQ(two[1].Tag, 256);

  const std::vector<TMenuDropItem> three = KeyboardLayoutItems({"A", "B", "C"}, 1);
  EXPECT_EQ(Captions(three), (std::vector<QString>{"A >>> B", "A >>> C", "-", "B >>> A", "B >>> C", "-", "C >>> A",
                                                   "C >>> B"}));
  // Current B, the one before it A.
  for (const TMenuDropItem& item : three) EXPECT_EQ(item.Default, item.Tag == 0 + 256 * 1) << item.Tag;
}

TEST(DropDownContentsTest, LongLayoutListsBreakColumnsAtTheFirstTarget) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < 8; ++i) names.push_back(std::string(1, char('A' + i)));
  const std::vector<TMenuDropItem> items = KeyboardLayoutItems(names, 0);
  int32_t breaks = 0, run = 0;
  for (const TMenuDropItem& item : items) {
    if (item.Separator) continue;
    if (item.ColumnBreak) {
      // A remainder of 0 means the target is the first layout. The run holds the pairs before this
      // item: four groups of 7 give 28, the first multiple of 7 above 25.
      EXPECT_EQ(item.Tag % 256, 0) << "a column starts only at a pair to the first layout";
      EXPECT_GT(run, 25);
      ++breaks;
      run = 0;
    }
    ++run;
  }
  EXPECT_EQ(breaks, 1);  // 56 pairs: one break after the fourth group
}

// Dates with a time print the same here, so of them only the first stays.
class TFakeDateLocale final : public IDateLocale {
public:
  int32_t UserDefaultLanguage() const override { return 1033; }
  std::u16string FormatDateTime(std::string_view picture, int32_t, std::chrono::system_clock::time_point) const override {
    // Pictures with both a day and a time collapse into one text, while pure times keep distinct
    // ones and so lose nothing as duplicates. The ampersand added below must come back doubled.
    if (picture.find(':') != std::string_view::npos && picture.find("dd") != std::string_view::npos) return u"same";
    return std::u16string(picture.begin(), picture.end()) + u" &";
  }
};

TEST(DropDownContentsTest, DatesFoldIntoTwoColumnsAndTimesNever) {
  TFakeDateLocale locale;
  const TLangDateTimeFormatInfo info(2057, 4, 19, 4, "", 1033);  // not the user's language
  const std::vector<TMenuDropItem> dates = DateTimeFormatItems(info, true, &locale, {});
  ASSERT_EQ(dates.size(), 9u);
  // Nine dates split into rows 0 to 3 and 4 to 8, so only item 4 starts a column.
  for (size_t i = 0; i < dates.size(); ++i) EXPECT_EQ(dates[i].ColumnBreak, i == 4) << i;
  EXPECT_EQ(dates[0].Tag, FirstDateTimeFormatCommand + 2);
  EXPECT_EQ(dates[0].Caption, QString("dd MMMM yyyy &&")) << "an ampersand is no access key";
  for (const TMenuDropItem& item : dates) EXPECT_EQ(item.Default, item.Tag == FirstDateTimeFormatCommand + 4);

  const std::vector<TMenuDropItem> times = DateTimeFormatItems(info, false, &locale, {});
  ASSERT_EQ(times.size(), 4u);
  for (const TMenuDropItem& item : times) EXPECT_FALSE(item.ColumnBreak);
  EXPECT_TRUE(times[1].Default);
}

TEST(DropDownContentsTest, UnderlineKindsInMenuOrderWithTheCurrentChecked) {
  const std::vector<TMenuDropItem> items = UnderlineKindItems(3);
  ASSERT_EQ(items.size(), 18u);
  // The kinds are not numbered in sequence, so a tag can't be worked out from the item's position.
  EXPECT_EQ(items[1].Tag, 2);
  EXPECT_EQ(items[17].Tag, 43);
  for (const TMenuDropItem& item : items) {
    EXPECT_EQ(item.Checked, item.Tag == 3);
    EXPECT_TRUE(item.Caption.isEmpty());
  }
}

TEST(DropDownContentsTest, RecentFilesDoubleAmpersandsAndShortenToTheMenuWidth) {
  const std::vector<TMenuDropItem> items = RecentFileItems(
      {"/home/u/R&D/a.png", "/b.png"}, [](const std::string& path) { return QString::fromStdString("<" + path + ">"); });
  EXPECT_EQ(Captions(items), (std::vector<QString>{"</home/u/R&&D/a.png>", "</b.png>"}));
  EXPECT_EQ(items[1].Tag, 1);
  // The width is half of the given one, held between 300 and 800: 200 rises to 300, 640 stays,
  // 1920 drops to 800.
  EXPECT_EQ(RecentFileMenuWidth(400), 300);
  EXPECT_EQ(RecentFileMenuWidth(1280), 640);
  EXPECT_EQ(RecentFileMenuWidth(3840), 800);
}

TEST(DropDownContentsTest, MenuColumnsFollowTheRoomBesideTheControl) {
  struct Case {
    int32_t Items, Below, Above, Height;
    int32_t Columns, PerColumn;
  } cases[] = {
      {10, 1000, 0, 28, 1, 10},    // room for 35 rows, at most 12
      {30, 1000, 0, 28, 3, 10},
      {30, 100, 300, 28, 3, 10},   // the room above is larger: 10 rows
      {7, 150, 0, 50, 4, 2},       // two rows fit
      {5, 0, 0, 50, 5, 1},         // no room at all still gives one row
  };
  for (const Case& c : cases) {
    // The 6 comes off the room before rows are counted: (150 - 6) / 50 gives 2 rows, where 150 /
    // 50 would give 3. Rows are then evened out: 30 items at 12 per column need 3 columns, which
    // hold 10 each.
    const TMenuColumns columns = ArrangeMenuColumns(c.Items, c.Below, c.Above, c.Height, 6);
    EXPECT_EQ(columns.Columns, c.Columns) << c.Items << " " << c.Below;
    EXPECT_EQ(columns.PerColumn, c.PerColumn) << c.Items << " " << c.Below;
  }
  std::vector<TMenuDropItem> items(7);
  // Seven items fill the columns as 3, 3 and 1. The first item never carries a break.
  MarkColumnBreaks(items, {3, 3});
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].ColumnBreak, i == 3 || i == 6) << i;
}

}  // namespace
}  // namespace tessarin
