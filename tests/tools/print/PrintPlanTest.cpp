/*
 * Checks the arithmetic behind a print job without any printer: reading page ranges, picking
 * pages, storing two-sided settings, arranging booklets and putting sheets in order. MakePrintPlan
 * turns the job's settings into passes, each a run of steps for the printer, and the helpers write
 * these as short texts that are easy to compare. Pages are numbered from one in what the user
 * types and from zero everywhere else.
 */
#include "tools/print/PrintPlan.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarin {
namespace {

// A pass as text: entries by number, "_" for an empty cell, "B" for a blank sheet, "*" after a
// slot whose side gets cut lines.
std::string Describe(const TPrintPass& pass, int32_t entries) {
  std::string text;
  for (const TPrintStep& step : pass.Steps) {
    if (!text.empty()) text += ' ';
    if (step.Kind == TPrintStep::TKind::BlankSheet) {
      // A blank sheet has no entry and no cut lines, so the rest of the loop does not apply to it.
      text += 'B';
      continue;
    }
    // An entry number at or past the count is padding: three entries on sides of two read "0 1 2
    // _".
    text += step.Entry >= entries ? "_" : std::to_string(step.Entry);
    if (step.CutLines) text += '*';
  }
  return text;
}

std::vector<std::string> Passes(const TPrintPlan& plan, int32_t entries) {
  std::vector<std::string> texts;
  for (const TPrintPass& pass : plan.Passes) texts.push_back(Describe(pass, entries));
  return texts;
}

TEST(PrintPlanTest, PageRangesAcceptNumbersAndRangesAndRefuseAnythingOutside) {
  const auto ranges = ParsePageRanges("1, 3; 5-6", 6);
  ASSERT_TRUE(ranges);
  // Typed pages count from one and the result from zero with both ends included, so "5-6" becomes
  // {4, 5}. Comma and semicolon both separate.
  EXPECT_EQ(*ranges, (std::vector<TPageRange>{{0, 0}, {2, 2}, {4, 5}}));
  // Blank text is valid and gives an empty list, which differs from the missing result for bad
  // text below.
  EXPECT_TRUE(ParsePageRanges("  ", 6)->empty());
  for (const char* bad : {"3-2", "0", "7", "-4", "a", "1,,2", "2-x"}) EXPECT_FALSE(ParsePageRanges(bad, 6)) << bad;
}

TEST(PrintPlanTest, PageListTakesTheSubsetAndTheOrder) {
  // Odd and even go by the page number, one more than the index: indexes 1, 3 and 7 are the even
  // pages 2, 4 and 8, reversed in the last case.
  const std::vector<TPageRange> ranges{{0, 4}, {7, 7}};
  EXPECT_EQ(ExpandPageList(ranges, TPageSubset::All, false), (std::vector<int32_t>{0, 1, 2, 3, 4, 7}));
  EXPECT_EQ(ExpandPageList(ranges, TPageSubset::Odd, false), (std::vector<int32_t>{0, 2, 4}));
  EXPECT_EQ(ExpandPageList(ranges, TPageSubset::Even, true), (std::vector<int32_t>{7, 3, 1}));
}

TEST(PrintPlanTest, TwoSidedRecordsRoundTripAndShortTextsReadAsZero) {
  EXPECT_EQ(EncodeTwoSidedInfo({0, 1, 1}), "011");
  EXPECT_EQ(DecodeTwoSidedInfo("103"), (TTwoSidedPrinterInfo{1, 0, 3}));
  // A text that is too short is dropped as a whole: the leading 1 is not kept.
  EXPECT_EQ(DecodeTwoSidedInfo("1"), TTwoSidedPrinterInfo{});
  TTwoSidedPrinterList list = TTwoSidedPrinterList::FromStored("Office||011||Lab||100");
  EXPECT_EQ(list.Find("LAB"), (TTwoSidedPrinterInfo{1, 0, 0}));
  EXPECT_FALSE(list.Find("Home"));
  // Setting a name that differs only in case replaces the old record, takes over the new spelling
  // and moves it to the front.
  list.Set("lab", {0, 0, 2});
  EXPECT_EQ(list.ToStored(), "lab||002||Office||011");
}

TEST(PrintPlanTest, BookletSizesAreStoredAsMultiplesOfFourOrMax) {
  EXPECT_EQ(NormalizeBookletSize(MaxBookletSize), MaxBookletSize);
  // Sizes are rounded down to a multiple of four, the pages on one folded sheet, but never below
  // four.
  EXPECT_EQ(NormalizeBookletSize(18), 16);
  EXPECT_EQ(NormalizeBookletSize(65), 64);
  EXPECT_EQ(NormalizeBookletSize(1), 4);
}

TEST(PrintPlanTest, BookletOfFivePagesFoldsIntoEightSlots) {
  // Five pages are padded to eight, so slots 5, 6 and 7 are empty. The outer sheet carries 7 and 0
  // on its front and 1 and 6 on its back, the inner sheet 5 and 2, then 3 and 4.
  EXPECT_EQ(ImposeBooklets(5, MaxBookletSize, 2), (std::vector<int32_t>{7, 0, 1, 6, 5, 2, 3, 4}));
  // Booklets of four pages each: the second one holds pages 5..8 of the nine, the third page 9.
  const std::vector<int32_t> three = ImposeBooklets(9, 4, 2);
  EXPECT_EQ(std::vector<int32_t>(three.begin(), three.begin() + 8), (std::vector<int32_t>{3, 0, 1, 2, 7, 4, 5, 6}));
  // The ninth page still takes a whole sheet, so the total stays a multiple of four.
  EXPECT_EQ(three.size() % 4, 0u);
}

TEST(PrintPlanTest, BookletSidesOfFourTakeTheirPairsFromTwoStreams) {
  const std::vector<int32_t> pairs = ImposeBooklets(8, MaxBookletSize, 4);
  // Front: top half (7,0), bottom half (5,2); back: (1,6) over (3,4): cut in two, stacked.
  EXPECT_EQ(BookletSlots(pairs, 8, 4, 2), (std::vector<int32_t>{7, 0, 5, 2, 1, 6, 3, 4}));
}

TEST(PrintPlanTest, PathsOrderSlotsAndBlankSheets) {
  struct TCase {
    const char* name;
    TPrintPlanInput in;
    std::vector<std::string> passes;
    std::vector<int32_t> prompts;  // sheets asked before each pass, -1 for none
  };
  const auto input = [](int32_t n, int32_t copies, bool collate, bool twoSided, uint8_t flags, int32_t p = 1,
                        int32_t columns = 1) {
    TPrintPlanInput in;
    in.Entries = n;
    in.Copies = in.TypedCopies = copies;
    in.Collate = collate;
    in.TwoSided = twoSided;
    in.Printer.Flags = flags;
    in.PagesPerSide = p;
    in.Columns = columns;
    return in;
  };
  TPrintPlanInput duplex = input(2, 2, true, true, 0);
  duplex.Printer.Duplex = 1;
  TPrintPlanInput booklet = input(5, 1, true, true, 1, 2, 2);
  booklet.Booklets = true;
  // Keeps the booklet settings and changes only the printer, the pages per side and the number of
  // entries.
  TPrintPlanInput duplexBooklet = booklet;
  duplexBooklet.Printer.Duplex = 1;
  duplexBooklet.PagesPerSide = 4;
  duplexBooklet.Entries = 8;
  // By hand, one side of each sheet is printed, then the stack goes back in for the other. The
  // booklet of five has slots 7 0 1 6 5 2 3 4: the fronts 7 0 5 2 print as "_ 0 _ 2", then the
  // backs with the sheets reversed, 3 4 1 6, as "3* 4* 1* _*". Its eight slots at four to a sheet
  // make the two sheets asked for.
  const TCase cases[] = {
      {"one-sided collated", input(3, 2, true, false, 0), {"0 1 2 0 1 2"}, {-1}},
      {"one-sided not collated", input(2, 2, false, false, 0), {"0 0 1 1"}, {-1}},
      {"copies start a sheet of their own", input(3, 2, true, false, 0, 2, 2), {"0 1 2 _ 0 1 2 _"}, {-1}},
      {"duplex printer: a document per copy", duplex, {"0 1", "0 1"}, {-1, -1}},
      {"one page two-sided: no prompt", input(1, 3, true, true, 1), {"0 0 0"}, {-1}},
      {"three pages, front side up", input(3, 1, true, true, 1), {"0 2 B", "1"}, {2, 2}},
      {"three pages, reverse side", input(3, 1, true, true, 0), {"B 2 0", "1"}, {2, 2}},
      {"four pages, not collated", input(4, 2, false, true, 2), {"1 1 3 3", "2 2 0 0"}, {4, 4}},
      {"sides of two, five pages", input(5, 1, true, true, 1, 2, 2), {"0 1 4 _ B", "2 3"}, {2, 2}},
      {"sides of two fit one side", input(2, 1, true, true, 1, 2, 2), {"0 1"}, {-1}},
      {"booklet of five, manual", booklet, {"_ 0 _ 2", "3* 4* 1* _*"}, {2, 2}},
      {"booklet of eight, duplex", duplexBooklet, {"7* 0* 5* 2* 1 6 3 4"}, {-1}},
  };
  for (const TCase& c : cases) {
    const TPrintPlan plan = MakePrintPlan(c.in);
    EXPECT_EQ(Passes(plan, c.in.Entries), c.passes) << c.name;
    std::vector<int32_t> prompts;
    // A negative PromptStep means the pass starts without asking, so its sheet count is not looked
    // at.
    for (const TPrintPass& pass : plan.Passes) prompts.push_back(pass.PromptStep < 0 ? -1 : pass.PromptSheets);
    EXPECT_EQ(prompts, c.prompts) << c.name;
  }
}

TEST(PrintPlanTest, BookletsOfAnOddColumnCountAreRefused) {
  TPrintPlanInput in;
  in.Entries = 4;
  in.TwoSided = in.Booklets = true;
  in.PagesPerSide = 2;
  in.Columns = 1;
  // Booklet pages lie in pairs side by side, which one column cannot hold. The refusal is told by
  // a flag and leaves no passes, so nothing would be printed.
  const TPrintPlan plan = MakePrintPlan(in);
  EXPECT_TRUE(plan.BookletRefused);
  EXPECT_TRUE(plan.Passes.empty());
}

}  // namespace
}  // namespace tessarin
