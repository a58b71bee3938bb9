#include "document/layout/SelectionQueries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/TableQueries.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

TDocRange Range(int32_t startPar, int32_t startOffset, int32_t finishPar, int32_t finishOffset) {
  TDocRange range;
  MakeDocRange(startPar, startOffset, finishPar, finishOffset, range);
  return range;
}

std::string Describe(const TCompoundFragment& f) {
  std::string out;
  for (int32_t i = 0; i < f.Count(); ++i) {
    const TDocRange& r = f.GetRange(i);
    out += (i ? " " : "") + std::to_string(r.Start.Par) + ":" + std::to_string(r.Start.Offset) + "-" +
           std::to_string(r.Finish.Par) + ":" + std::to_string(r.Finish.Offset);
  }
  return out;
}

void Fill(TCompoundFragment& fragment, const std::vector<TDocRange>& ranges) {
  fragment.SetCount(int32_t(ranges.size()));
  for (size_t i = 0; i < ranges.size(); ++i) fragment.GetRange(int32_t(i)) = ranges[i];
}

// 0 Before | 1 A | 2 B1 | 3 B2 | 4 row end | 5 C | 6 D | 7 row end | 8 After, and a
// footnote paragraph 9.
struct TTableDoc {
  TTableDoc() {
    Tables.Row("r0", {1440, 2880});
    Tables.Row("r1", {1440, 2880});
    Doc = Tables.Build(
        {"Before\n[[A{cell}B1\nB2{cell}{row r0}C{cell}D{cell}{row r1}]]After\n", "Note{par}", "", ""});
  }
  std::string Normalized(const std::vector<TDocRange>& ranges) {
    TFragmentPtr fragment = NewCompoundFragment();
    Fill(*fragment, ranges);
    NormalizeFragment(*Doc, *fragment);
    return Describe(*fragment);
  }
  TTableBuilder Tables;
  std::unique_ptr<TDoc> Doc;
};

TEST(SelectionQueriesTest, CaretAndSelections) {
  TTableDoc t;
  TDoc& doc = *t.Doc;
  doc.Caret() = TDocPos{2, 1, 0, 0};
  EXPECT_FALSE(HasSelection(doc));
  EXPECT_FALSE(HasSingleSelection(doc));
  EXPECT_TRUE(IsSelectionInOneTable(doc));
  EXPECT_TRUE(IsSelectionContinuous(doc));
  doc.Caret() = TDocPos{8, 1, 0, 0};
  EXPECT_FALSE(IsSelectionInOneTable(doc));

  Fill(doc.Selection(), {Range(0, 1, 0, 3)});
  EXPECT_TRUE(HasSelection(doc));
  EXPECT_TRUE(HasSingleSelection(doc));
  EXPECT_TRUE(IsInSelection(doc, TDocPos{0, 1, 0, 0}));
  EXPECT_FALSE(IsInSelection(doc, TDocPos{0, 3, 0, 0}));
  EXPECT_TRUE(IsSelectionContinuous(doc));

  Fill(doc.Selection(), {Range(0, 0, 0, 1), Range(0, 3, 0, 4)});
  EXPECT_FALSE(HasSingleSelection(doc));
  EXPECT_TRUE(IsInSelection(doc, TDocPos{0, 3, 0, 0}));
  EXPECT_FALSE(IsSelectionContinuous(doc));

  Fill(doc.Selection(), {Range(1, 0, 6, 1)});
  EXPECT_TRUE(IsSelectionInOneTable(doc));
  Fill(doc.Selection(), {Range(1, 0, 8, 1)});  // reaches out of the table: a mixed format
  EXPECT_FALSE(IsSelectionInOneTable(doc));
}

TEST(SelectionQueriesTest, NormalizingJoinsWhatBelongsTogether) {
  TTableDoc t;
  const struct {
    std::vector<TDocRange> ranges;
    const char* normalized;
  } cases[] = {
      // Whole paragraphs join; across stories they do not.
      {{Range(9, 0, 9, 5), Range(0, 0, 0, 7)}, "0:0-0:7 9:0-9:5"},
      {{Range(8, 0, 8, 6), Range(9, 0, 9, 5)}, "8:0-8:6 9:0-9:5"},
      // The end of a cell's last paragraph takes in the whole cell.
      {{Range(3, 1, 3, 3)}, "2:0-3:3"},
      // Whole cells of one row join; first cells of two rows stay apart.
      {{Range(1, 0, 1, 2), Range(2, 0, 3, 3)}, "1:0-3:3"},
      {{Range(1, 0, 1, 2), Range(5, 0, 5, 2)}, "1:0-1:2 5:0-5:2"},
      // Paragraphs of one cell join; a whole cell does not join part of the next cell.
      {{Range(2, 0, 2, 3), Range(3, 0, 3, 1)}, "2:0-3:1"},
      {{Range(1, 1, 1, 2), Range(2, 0, 2, 3)}, "1:0-1:2 2:0-2:3"},
      // Whole rows join each other and the text around the table.
      {{Range(1, 0, 4, 1), Range(5, 0, 7, 1)}, "1:0-7:1"},
      {{Range(0, 0, 0, 7), Range(1, 0, 4, 1)}, "0:0-4:1"},
      {{Range(5, 0, 7, 1), Range(8, 0, 8, 3)}, "5:0-8:3"},
      {{Range(0, 0, 0, 7), Range(1, 0, 3, 3)}, "0:0-0:7 1:0-3:3"},  // a row without its end
  };
  for (const auto& c : cases) EXPECT_EQ(t.Normalized(c.ranges), c.normalized) << c.normalized;
}

TEST(SelectionQueriesTest, CellSelectionsAndRowEnds) {
  TTableDoc t;
  TDoc& doc = *t.Doc;
  const struct {
    std::vector<TDocRange> ranges;
    bool cells;
  } cases[] = {
      {{Range(1, 0, 1, 2)}, true},
      {{Range(2, 1, 3, 3)}, true},
      {{Range(2, 0, 3, 2)}, false},  // stops short of the cell's end
      {{Range(1, 0, 6, 1)}, true},   // spans cells
      {{Range(0, 2, 1, 2)}, false},  // starts outside the table
      {{Range(1, 1, 1, 1)}, false},
  };
  for (const auto& c : cases) {
    TFragmentPtr fragment = NewCompoundFragment();
    Fill(*fragment, c.ranges);
    EXPECT_EQ(IsCellSelection(doc, *fragment), c.cells) << Describe(*fragment);
  }

  Fill(doc.Selection(), {Range(4, 0, 4, 1), Range(7, 0, 7, 1)});
  EXPECT_TRUE(SelectionHasOnlyRowEnds(doc));
  EXPECT_TRUE(IsOnlyRowEndSelected(doc));
  Fill(doc.Selection(), {Range(3, 2, 4, 1)});
  EXPECT_FALSE(SelectionHasOnlyRowEnds(doc));
  doc.Selection().Clear();
  doc.Caret() = TDocPos{7, 0, 0, 0};
  EXPECT_FALSE(SelectionHasOnlyRowEnds(doc));
  EXPECT_TRUE(IsOnlyRowEndSelected(doc));
  doc.Caret() = TDocPos{6, 0, 0, 0};
  EXPECT_FALSE(IsOnlyRowEndSelected(doc));
  doc.Caret() = TDocPos{0, 0, 0, 0};
  EXPECT_FALSE(IsOnlyRowEndSelected(doc));
}

}  // namespace
}  // namespace tessarin::test
