// The shipped command tables and the constant tables of the command numbering, checked against
// the counts and orders they are known to have.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "foundation/Resources.h"
#include "support/TestPaths.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/CommandTextTable.h"

namespace tessarin {

// Points resource lookup at the shipped tables in the source tree and resets it afterwards,
// because the folder setting outlives a single test. The CommandNumbersTest cases below load no
// table and need no such setup.
class CommandDataTest : public ::testing::Test {
protected:
  void SetUp() override { SetResourceFolder(test::SourceDir() / "resources"); }
  void TearDown() override { SetResourceFolder({}); }
};

TEST_F(CommandDataTest, NameTableHoldsEveryBlockWithItsCount) {
  const TCommandTextTable names = LoadCommandTextTable(CommandNamesTable);
  EXPECT_EQ(names.Count(), 532u);
  std::map<TCommandBlock, int> perBlock;
  for (const auto& entry : names.Entries()) ++perBlock[CommandBlockOf(int32_t(entry.Id))];
  const std::map<TCommandBlock, int> expected = {
      {TCommandBlock::File, 71},      {TCommandBlock::Edit, 194},   {TCommandBlock::View, 45},
      {TCommandBlock::Paragraph, 84}, {TCommandBlock::Font, 38},    {TCommandBlock::Objects, 51},
      {TCommandBlock::Window, 22},    {TCommandBlock::Help, 10},    {TCommandBlock::Pseudo, 12},
      {TCommandBlock::ParamView, 1},  {TCommandBlock::ParamParagraph, 2}, {TCommandBlock::ParamFont, 2},
  };
  // Comparing whole maps also catches a block that should have no names: one ParamFile entry would
  // add a key and fail. The expected counts add up to the 532 above, so a new name changes both
  // places.
  EXPECT_EQ(perBlock, expected);
  EXPECT_EQ(names.Find(100), "Create a new document");
  EXPECT_EQ(names.Find(9520), "Associate style \"%s\" with highlighted list format");
  EXPECT_EQ(names.Find(212200), "Font size");
  // Shared names are read through their sibling, so the table has no line of their own.
  EXPECT_FALSE(names.Contains(4537));
  EXPECT_FALSE(names.Contains(5301));
}

TEST_F(CommandDataTest, ExtendedHintsNameTopicsOfTheHelpIndex) {
  const TCommandTextTable hints = LoadCommandTextTable(CommandExtHintsTable);
  const TCommandTextTable names = LoadCommandTextTable(CommandNamesTable);
  const TCommandTextTable help = LoadCommandTextTable(HelpIndexTable);
  EXPECT_EQ(hints.Count(), 403u);
  int withTopic = 0;
  for (const auto& entry : hints.Entries()) {
    // StripHelpContext shortens the string it is given and returns the topic number, so it needs a
    // copy and not the table's own text.
    std::string text = entry.Text;
    const int32_t context = StripHelpContext(text);
    // Checked after stripping, so a hint that consists of nothing but a topic number fails.
    EXPECT_FALSE(text.empty()) << entry.Id;
    // 660 takes its name from the installation, not from the table.
    EXPECT_TRUE(names.Contains(entry.Id) || entry.Id == 660) << entry.Id;
    // 0 means that the hint names no topic. That holds for 231 of the 403 hints and leaves the 172
    // counted below.
    if (context == 0) continue;
    ++withTopic;
    EXPECT_TRUE(help.Contains(uint32_t(context))) << entry.Id << " names topic " << context;
  }
  EXPECT_EQ(withTopic, 172);
  std::string save(hints.Find(180));
  EXPECT_EQ(StripHelpContext(save), 204000);
  EXPECT_NE(hints.Find(212200).find("8%5"), std::string_view::npos);
}

TEST_F(CommandDataTest, HelpIndexHoldsItsPages) {
  const TCommandTextTable help = LoadCommandTextTable(HelpIndexTable);
  EXPECT_EQ(help.Count(), 155u);
  // Checking the first and last entry pins the order of the table as well as its size.
  EXPECT_EQ(help.Entries().front(), (TCommandTextTable::TEntry{2500, "_doc_formats.htm"}));
  EXPECT_EQ(help.Entries().back(), (TCommandTextTable::TEntry{300000, "hotkeys_cursor.htm"}));
  // Several topic numbers may share one page, so a page name does not identify a single topic.
  EXPECT_EQ(help.Find(4000), "_page_settings.htm");
  EXPECT_EQ(help.Find(4001), "_page_settings.htm");
  EXPECT_EQ(help.Find(4002), "_page_settings.htm");
  EXPECT_EQ(help.Find(15010), "lists_2.htm#_2_3");
}

TEST_F(CommandDataTest, AMissingTableIsReportedByName) {
  // Replaces the folder chosen in SetUp; TearDown resets it as usual. A table that cannot be found
  // must throw, not load as an empty one.
  SetResourceFolder(test::TestDataDir());
  EXPECT_THROW(LoadCommandTextTable(CommandNamesTable), TResourceNotFound);
}

TEST(CommandNumbersTest, BlocksFollowTheNumber) {
  // The numbers sit on both sides of block edges, such as 2999 and 3000. Parameter commands repeat
  // the plain layout 200000 higher: 212200 less 200000 is 12200, which lies in Font, so the answer
  // is ParamFont. Pseudo commands form separate small ranges, which is why 150102 is None between
  // two Pseudo numbers.
  const struct {
    int32_t id;
    TCommandBlock block;
  } cases[] = {
      {99, TCommandBlock::None},           {100, TCommandBlock::File},         {2999, TCommandBlock::File},
      {3000, TCommandBlock::Edit},         {5999, TCommandBlock::Edit},        {6000, TCommandBlock::View},
      {9000, TCommandBlock::Paragraph},    {12000, TCommandBlock::Font},       {15000, TCommandBlock::Objects},
      {17999, TCommandBlock::Objects},     {18000, TCommandBlock::None},       {90000, TCommandBlock::Window},
      {92999, TCommandBlock::Window},      {93000, TCommandBlock::None},       {100000, TCommandBlock::Help},
      {102999, TCommandBlock::Help},       {150100, TCommandBlock::Pseudo},    {150101, TCommandBlock::Pseudo},
      {150102, TCommandBlock::None},       {150213, TCommandBlock::Pseudo},    {150239, TCommandBlock::Pseudo},
      {150333, TCommandBlock::Pseudo},     {151209, TCommandBlock::Pseudo},    {151210, TCommandBlock::None},
      {200000, TCommandBlock::ParamFile},  {203000, TCommandBlock::ParamEdit}, {206100, TCommandBlock::ParamView},
      {209050, TCommandBlock::ParamParagraph}, {212200, TCommandBlock::ParamFont},
      {217999, TCommandBlock::ParamObjects},   {218000, TCommandBlock::None},  {-1, TCommandBlock::None},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandBlockOf(c.id), c.block) << c.id;
}

TEST(CommandNumbersTest, CategoryRowsHoldTheirCommandsInOrder) {
  // One length for each row. Entries left out of the list would be zero, so a row added to the
  // table without a length here is expected to be empty.
  const int expectedLengths[CommandCategoryCount] = {41, 65, 42, 41, 49, 48, 25, 0, 0, 0, 3, 7, 7, 6, 6,
                                                     9,  12, 11, 6,  14, 6,  3,  6, 6, 7, 4, 2, 2, 11, 0};
  for (int32_t row = 0; row < CommandCategoryCount; ++row) {
    EXPECT_EQ(int(CommandCategoryRow(row).size()), expectedLengths[row]) << "row " << row;
  }
  EXPECT_EQ(CommandCategoryRow(0).front(), 100);
  EXPECT_EQ(CommandCategoryRow(0).back(), 360);
  EXPECT_EQ(CommandCategoryRow(1).back(), 3485);
  EXPECT_EQ(CommandCategoryRow(28).back(), 640);
  // Row 30 lies behind the 30 lengths listed above; asking for it must give an empty row and not
  // read past the table.
  EXPECT_TRUE(CommandCategoryRow(30).empty());

  EXPECT_EQ(CommandCategoryName(10), "Hyperlink History");
  EXPECT_EQ(CommandCategoryName(15), "Header & Footer");
  EXPECT_EQ(CommandCategoryName(27), "Print Preview");
  // Row 7 holds no commands, yet it still has a name.
  EXPECT_EQ(CommandCategoryName(7), "Custom 1");

  // The first row that holds a command names its category.
  const struct {
    int32_t id, row;
  } cases[] = {{3510, 2}, {12310, 0}, {1311, 0}, {640, 6}, {5074, 22}, {703, 5}, {4546, 10}, {9999, -1}};
  // Command 640 shows the rule: it closes row 28 but is also in row 6, so the answer is 6. A
  // number in no row, such as 9999, gives -1.
  for (const auto& c : cases) EXPECT_EQ(CommandCategoryOf(c.id), c.row) << c.id;
}

TEST(CommandNumbersTest, FormatBrushAndUnderlineTables) {
  EXPECT_EQ(FormatBrushCommands.size(), 43u);
  // A set drops duplicates, so an equal size proves that no command is listed twice.
  EXPECT_EQ(std::set<int32_t>(FormatBrushCommands.begin(), FormatBrushCommands.end()).size(), 43u);
  EXPECT_EQ(FormatBrushCommands.front(), 702);
  EXPECT_EQ(FormatBrushCommands.back(), 212500);
  EXPECT_TRUE(IsFormatBrushCommand(12285));
  EXPECT_FALSE(IsFormatBrushCommand(9320));

  const int32_t kinds[] = {1, 2, 3, 4, 7, 9, 11, 39, 43, 27};
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(UnderlineKindOfCommand(12160 + i), kinds[i]) << 12160 + i;
  // A number outside 12160 to 12169 falls back to 27, the same kind as the last command of the
  // range.
  EXPECT_EQ(UnderlineKindOfCommand(5), 27);
}

}  // namespace tessarin
