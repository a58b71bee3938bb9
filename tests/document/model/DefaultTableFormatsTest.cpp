/*
 * Loads the default table formats with and without an installed reader and checks how the rows are
 * tied to the caller's buffer. The cells hold pointers into that buffer, not formats of their own,
 * so the buffer has to outlive the rows and must not be resized while they are used. Without a
 * reader the built-in table is given; the fixture installs a fake reader to supply other tables.
 */
#include "document/model/DefaultTableFormats.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/ScratchFolders.h"

namespace tessarin {
namespace {

TEST(DefaultTableFormatsTest, TheBuiltInTableLoadsWithItsCellFormats) {
  // Without a buffer there is nowhere to keep the cell formats, so the cell pointers stay null.
  const std::vector<TRowFormat> plain = LoadDefaultTableFormats(nullptr);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0].CellCount, 3);
  EXPECT_EQ(plain[0].Cells[0].DefaultParFormat, nullptr);

  std::vector<TDefaultCellFormat> buffer;
  std::vector<TRowFormat> rows = LoadDefaultTableFormats(&buffer);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(buffer.size(), 8u);  // six cell paragraphs and two row ends
  // The slot runs on across rows and does not step over a row end: with three cells a row, the
  // second row starts at slot 3, and slots 6 and 7 belong to no cell.
  size_t slot = 0;
  for (const TRowFormat& row : rows) {
    for (int32_t i = 0; i < row.CellCount; ++i, ++slot) {
      const TCellRecord& cell = row.Cells[size_t(i)];
      EXPECT_EQ(cell.DefaultParFormat, &buffer[slot].ParFormat);
      EXPECT_EQ(cell.DefaultCharFormat, &buffer[slot].CharFormat);
      EXPECT_EQ(*cell.DefaultParFormat, DefTableParFormat());
      EXPECT_EQ(*cell.DefaultCharFormat, DefCharFormat());
      EXPECT_EQ(cell.Borders[BorderSide::Top].Kind, SingleBorder);
      EXPECT_EQ(cell.Borders[BorderSide::Top].Width, 10);
    }
  }

  // New tables fit the evenly spaced edges to their width.
  std::vector<TTableRow> table(rows.size());
  // The table has its full size before addresses are taken, so these pointers stay valid.
  std::vector<TTableRow*> pointers;
  for (size_t i = 0; i < rows.size(); ++i) {
    table[i].Format = rows[i];
    pointers.push_back(&table[i]);
  }
  ScaleRowCellWidths(pointers, 9000, false);
  // Right edges are cumulative: three equal cells in 9000 end at 3000, 6000 and 9000.
  EXPECT_EQ(table[1].Format.Cells[0].RightEdge, 3000);
  EXPECT_EQ(table[1].Format.Cells[2].RightEdge, 9000);
}

// Hands out whatever Table holds, where an unset value means no table was found, and remembers the
// path it was asked for.
class TFakeTableReader final : public IDefaultTableReader {
public:
  std::optional<TDefaultTable> Table;
  std::filesystem::path AskedFor;
  std::optional<TDefaultTable> ReadDefaultTable(const std::filesystem::path& file) override {
    AskedFor = file;
    return Table;
  }
};

class DefaultTableFormatsReaderTest : public test::TFakeFoldersTest {
protected:
  void SetUp() override {
    test::TFakeFoldersTest::SetUp();
    SetDefaultTableReader(&Reader);
  }
  void TearDown() override {
    // The installed reader is a member of this fixture, so the global pointer must be cleared
    // before the fixture is destroyed; it also brings the built-in table back for other tests.
    SetDefaultTableReader(nullptr);
    test::TFakeFoldersTest::TearDown();
  }
  TFakeTableReader Reader;
};

// An installed reader that finds nothing does not lead back to the built-in table.
TEST_F(DefaultTableFormatsReaderTest, AReaderWithoutATableGivesAnEmptyList) {
  std::vector<TDefaultCellFormat> buffer(3);
  EXPECT_TRUE(LoadDefaultTableFormats(&buffer).empty());
  EXPECT_EQ(Reader.AskedFor.filename(), "Default Table.rtf");
}

TEST_F(DefaultTableFormatsReaderTest, ReadCountsThatDisagreeGiveSlotsOnlyAsFarAsTheyReach) {
  TDefaultTable table;
  TRowFormat row;
  row.CellCount = 4;
  static const TParFormat stray{};
  row.Cells[3].DefaultParFormat = &stray;  // whatever the reader left there is not kept
  table.Rows = {row, row};
  TDefaultCellFormat first;
  first.CharFormat[0] = 7;
  table.CellFormats = {first, {}, {}, {}, {}};
  // Eight cells meet five formats and a count of three, and the smallest number wins: cells 0 to 2
  // of the first row get slots, the remaining cells get null.
  table.ParagraphCount = 3;
  Reader.Table = table;

  std::vector<TDefaultCellFormat> buffer;
  const std::vector<TRowFormat> rows = LoadDefaultTableFormats(&buffer);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(buffer.size(), 3u);
  EXPECT_EQ(buffer[0].CharFormat[0], 7);
  EXPECT_EQ(rows[0].Cells[2].DefaultCharFormat, &buffer[2].CharFormat);
  EXPECT_EQ(rows[0].Cells[3].DefaultParFormat, nullptr);
  EXPECT_EQ(rows[1].Cells[0].DefaultParFormat, nullptr);

  // A negative count acts as zero and empties the buffer filled above. The earlier rows pointed
  // into it, so they are not read after this.
  table.ParagraphCount = -5;
  Reader.Table = table;
  const std::vector<TRowFormat> none = LoadDefaultTableFormats(&buffer);
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(none[0].Cells[0].DefaultParFormat, nullptr);
}

}  // namespace
}  // namespace tessarin
