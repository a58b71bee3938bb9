// Collapsed border widths of borders that draw no line.
#include <gtest/gtest.h>

#include <vector>

#include "document/layout/TableLayout.h"
#include "document/model/TTableRow.h"
#include "foundation/UndefValue.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

// A border that draws nothing takes no room between the cells, whatever width a file gave it:
// rows read without border words would otherwise push their text apart. A header row with only
// bottom lines keeps room for those lines alone.
TEST(TableBordersTest, BordersThatDrawNoLineTakeNoRoom) {
  const struct {
    const char* name;
    int32_t kind;
  } cases[] = {{"not set", 0}, {"none", NoBorder}, {"undefined", UndefValue}};
  for (const auto& c : cases) {
    for (const bool bottomLine : {false, true}) {
      TTableBuilder tables;
      TTableRow& header = tables.Row("h", {1440, 2880});
      TTableRow& body = tables.Row("b", {1440, 2880});
      for (TTableRow* row : {&header, &body})
        for (TCellRecord& cell : row->Format.Cells)
          for (TBorderRecord& border : cell.Borders) border = {90, c.kind, AutoColor, {}};
      if (bottomLine) header.Format.Cells[1].Borders[BorderSide::Bottom] = {15, SingleBorder, AutoColor, {}};
      std::vector<TTableRow*> rows{&header, &body};
      CollapseTableBorders(rows);
      const int32_t between = bottomLine ? 15 : 0;
      for (TTableRow* row : rows) {
        for (int32_t i = 0; i < 2; ++i) {
          const TCellRecord& cell = row->Format.Cells[size_t(i)];
          const std::string where = std::string(c.name) + (bottomLine ? ", bottom line" : "") + ", row " +
                                    (row == &header ? "h" : "b") + " cell " + std::to_string(i);
          EXPECT_EQ(cell.CollapsedLeft, 0) << where;
          EXPECT_EQ(cell.CollapsedRight, 0) << where;
          EXPECT_EQ(cell.CollapsedTop, row == &header ? 0 : between) << where;
          EXPECT_EQ(cell.CollapsedBottom, row == &header ? between : 0) << where;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tessarin::test
