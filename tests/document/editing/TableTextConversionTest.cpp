#include "document/editing/TableTextConversion.h"

#include <gtest/gtest.h>

#include <string>

#include "EditTestHelpers.h"
#include "document/editing/TableQueries.h"
#include "document/model/TTableRow.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

// Selects from the start of `first` to the end of `last` (before its paragraph mark).
void SelectPars(TDoc& doc, int32_t first, int32_t last) {
  doc.Selection().SetRange(first, 0, last, doc.Par(last).Length() - 1);
  doc.Caret() = TDocPos{first, 0, 0, 0};
}

TEST(TableTextConversionTest, GuessesTheSeparatorTheLinesShareAndCountsColumnsAndRows) {
  const struct {
    const char* Text;
    int32_t Separator, Columns, Rows;
  } cases[] = {
      {"a{tab}b{tab}c\nd{tab}e{tab}f\ng{tab}h{tab}i\n", 9, 3, 3},
      // Commas differ from line to line and nothing else is shared: one column per paragraph.
      {"a,b,c\nd,e\nf,g\n", 2, 1, 3},
      {"a,b\nc,d\n", 44, 2, 2},
      // The en dash counts as a hyphen.
      {"one-two\nthree{endash}four\n", '-', 2, 2},
      // A tab on every line wins over commas that are there too.
      {"a,b{tab}c\nd{tab}e,f\n", 9, 2, 2},
  };
  for (const auto& c : cases) {
    TDocBuilder builder;
    auto doc = builder.Build(c.Text);
    SelectPars(*doc, 0, doc->StoryLastPar(0));
    const int32_t separator = GuessCellSeparator(*doc);
    EXPECT_EQ(separator, c.Separator) << c.Text;
    const int32_t columns = TextTableColumns(*doc, separator);
    EXPECT_EQ(columns, c.Columns) << c.Text;
    EXPECT_EQ(TextTableRows(*doc, separator, columns), c.Rows) << c.Text;
  }
}

TEST(TableTextConversionTest, ParagraphMarksFillRowsByTheChosenColumnsAndColumnsNeverPassTheRowLimit) {
  TDocBuilder builder;
  auto doc = builder.Build("a\nb\nc\nd\ne\n");
  SelectPars(*doc, 0, 4);
  EXPECT_EQ(TextTableRows(*doc, TextSeparator::ParagraphMarks, 2), 3);
  EXPECT_EQ(TextTableRows(*doc, TextSeparator::ParagraphMarks, 5), 1);
  EXPECT_EQ(TextTableRows(*doc, TextSeparator::Comma, 2), 5);

  std::string many;
  for (int i = 0; i < 80; ++i) many += "x,";
  auto wide = builder.Build(many + "\n" + many + "\n");
  SelectPars(*wide, 0, 1);
  EXPECT_EQ(TextTableColumns(*wide, TextSeparator::Comma), MaxTableCells);
}

TEST(TableTextConversionTest, OnlyTheSelectedPartOfTheEndParagraphsCounts) {
  TDocBuilder builder;
  auto doc = builder.Build("x{tab}a{tab}b\nc{tab}d{tab}y\n");
  // From behind the first tab of the first line to before the last tab of the second.
  doc->Selection().SetRange(0, 2, 1, 3);
  EXPECT_EQ(GuessCellSeparator(*doc), TextSeparator::Tab);
  EXPECT_EQ(TextTableColumns(*doc, TextSeparator::Tab), 2);
}

TEST(TableTextConversionTest, AFieldSpanningParagraphsIsCutWhenItStartsOrEndsInTheSelection) {
  const struct {
    const char* Text;
    bool Cut;
  } cases[] = {
      {"a{<f}b\nc{>f}d\ne\n", true},        // starts and ends inside
      {"a{<f}b\nc\nd{>f}e\nf\n", true},      // ends in the selection's last paragraph
      {"{<f}a\nb\nc\nd{>f}\n", false},        // wraps the selection with paragraphs to spare
      {"a{<f}b{>f}c\nd\n", false},            // within one paragraph
  };
  for (const auto& c : cases) {
    TDocBuilder builder;
    auto doc = builder.Build(c.Text);
    const bool wraps = std::string(c.Text).rfind("{<f}a", 0) == 0;
    if (wraps) SelectPars(*doc, 1, 2);
    else SelectPars(*doc, 0, 1);
    EXPECT_EQ(SelectionCutsComplexField(*doc), c.Cut) << c.Text;
  }
}

TEST(TableTextConversionTest, ASplitThatWouldGiveARowMoreThanSixtyThreeCellsIsRefused) {
  TTableBuilder tables;
  std::vector<int32_t> edges;
  std::string row;
  for (int32_t c = 1; c <= 62; ++c) {
    edges.push_back(c * 100);
    row += "{cell}";
  }
  tables.Row("wide", edges);
  auto doc = tables.Build("[[" + row + "{row wide}]]After\n");
  doc->Selection().SetRange(0, 0, 1, 1);  // the first two cells
  doc->Caret() = TDocPos{};
  EXPECT_TRUE(SplitExceedsColumnLimit(*doc, 2));  // 62 + 1 + 1
  EXPECT_FALSE(SplitExceedsColumnLimit(*doc, 1));
  doc->Selection().SetRange(0, 0, 0, 1);  // one cell
  EXPECT_FALSE(SplitExceedsColumnLimit(*doc, 2));  // 63
  EXPECT_TRUE(SplitExceedsColumnLimit(*doc, 3));
}

}  // namespace
}  // namespace tessarin::test
