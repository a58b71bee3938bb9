/*
 * Exercises column blocks, word-wise dragging, block extension line by line and the picking of
 * list items. TFakeBlockLines stands in for layout with line lengths and pixel edges, and
 * TFakeWords finds words in plain strings, so many tests need no document. Ranges are compared as
 * "par:offset-par:offset" text, which makes a failure readable. The fixture-based tests work on a
 * document and look at its selection, caret and anchor. Several tests are sequences in which a
 * call uses the last point, the stored block or the selection left by the call before, so their
 * steps can't be reordered.
 */
#include "document/editing/SelectionHelpers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "EditTestHelpers.h"
#include "document/model/TAutoList.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDocSelection.h"
#include "foundation/TOptions.h"

namespace tessarin::test {
namespace {

TDocRange Range(int32_t sp, int32_t so, int32_t ep, int32_t eo) {
  TDocRange range;
  MakeDocRange(sp, so, ep, eo, range);
  return range;
}

std::string Describe(const TDocRange& r) {
  return std::to_string(r.Start.Par) + ":" + std::to_string(r.Start.Offset) + "-" + std::to_string(r.Finish.Par) +
         ":" + std::to_string(r.Finish.Offset);
}

std::vector<std::string> Describe(const std::vector<TDocRange>& ranges) {
  std::vector<std::string> out;
  for (const TDocRange& r : ranges) out.push_back(Describe(r));
  return out;
}

// Paragraphs of lines of fixed-width characters (10 pixels each, from x 0); a line's boundary
// nearest an x is its character index, the inner one on a tie, and a paragraph's last line
// never offers its mark.
class TFakeBlockLines final : public IBlockLines {
public:
  // With the mark counted, {4, 5} is a paragraph of eight characters broken after the fourth.
  std::vector<std::vector<int32_t>> Lengths;  // per paragraph, per line, marks included
  // SameCell compares nothing but these numbers, so all paragraphs with 0 count as being in the
  // same place.
  std::vector<int32_t> Cells;                  // per paragraph: 0 outside tables, else a cell number
  // The block's pixel edges, in either order. BlockRange reads these and not the TBlockSelInfo, so
  // a test has to set them to match the StartX and EndX it passes.
  int32_t X1 = 0;
  int32_t X2 = 0;

  int32_t LineCount(int32_t par) override { return int32_t(Lengths[size_t(par)].size()); }
  int32_t LineStart(int32_t par, int32_t line) override {
    int32_t start = 0;
    for (int32_t l = 0; l < line; ++l) start += Lengths[size_t(par)][size_t(l)];
    return start;
  }
  int32_t LineLength(int32_t par, int32_t line) override { return Lengths[size_t(par)][size_t(line)]; }
  // The boundaries returned count from the line's start, not the paragraph's; LineStart has to be
  // added to get a paragraph offset.
  bool BlockRange(int32_t par, int32_t line, int32_t& first, int32_t& last) override {
    first = last = 0;
    if (X1 == X2) return false;
    const bool lastLine = line == LineCount(par) - 1;
    // The last line's length includes the paragraph mark, which must not become part of a block.
    const int32_t chars = LineLength(par, line) - (lastLine ? 1 : 0);
    // Adding 5 on the left and 4 on the right sends ties inwards: an edge at 35 gives 4 as the
    // left boundary but 3 as the right one. Edges 30 and 62 give 3 and 6. The clamp to the line's
    // characters makes both ends equal on a line that stops short of the block.
    first = std::min(chars, (std::min(X1, X2) + 5) / 10);
    last = std::min(chars, (std::max(X1, X2) + 4) / 10);
    return first < last;
  }
  bool SameCell(int32_t a, int32_t b) override { return Cells[size_t(a)] == Cells[size_t(b)]; }
};

// First and Last stay at their defaults here, because BuildColumnBlock fills them in.
TBlockSelInfo Block(TBlockPos start, TBlockPos finish, int32_t startX, int32_t endX) {
  TBlockSelInfo info;
  info.Start = start;
  info.Finish = finish;
  info.StartX = startX;
  info.EndX = endX;
  return info;
}

TEST(SelectionHelpersTest, ColumnBlockTakesOneRangePerLineAndNotesShortLines) {
  TFakeBlockLines lines;
  lines.Lengths = {{8, 2, 8, 9}};  // the second line ends before the block's left edge
  lines.Cells = {0};
  lines.X1 = 30;
  lines.X2 = 62;
  // Start lies below Finish and StartX right of EndX, so both directions have to be put in order.
  TBlockSelInfo info = Block({0, 33, 3}, {0, 4, 0}, 62, 30);  // dragged upwards
  const TColumnBlock block = BuildColumnBlock(info, lines);
  EXPECT_EQ(Describe(block.Ranges), (std::vector<std::string>{"0:3-0:6", "0:13-0:16", "0:21-0:24"}));
  EXPECT_EQ(block.EmptyLines, (std::vector<int32_t>{1}));
  EXPECT_EQ(info.First, (TBlockPos{0, 0, 0}));
  // First and Last cover whole lines: the last one starts at 18 and holds 9 with its mark, which
  // ends it at 27.
  EXPECT_EQ(info.Last, (TBlockPos{0, 27, 3}));
  TCompoundFragment fragment;
  AssignColumnBlock(block, fragment);
  EXPECT_EQ(fragment.Count(), 3);
  EXPECT_TRUE(fragment.ColumnFlag());
}

TEST(SelectionHelpersTest, ColumnBlockWithoutWidthSelectsNothing) {
  TFakeBlockLines lines;
  lines.Lengths = {{8, 8}, {5}};
  lines.Cells = {0, 0};
  lines.X1 = lines.X2 = 40;
  TBlockSelInfo info = Block({0, 4, 0}, {1, 4, 0}, 40, 40);
  const TColumnBlock block = BuildColumnBlock(info, lines);
  EXPECT_TRUE(block.Ranges.empty());
  // Three lines give three zeros. Line numbers would read 0, 1, 0, so an entry fits the number of
  // ranges collected before the empty line: none here, one in the test above.
  EXPECT_EQ(block.EmptyLines, (std::vector<int32_t>{0, 0, 0}));
  TCompoundFragment fragment;
  AssignColumnBlock(block, fragment);
  EXPECT_TRUE(fragment.IsSingleEmpty());
  EXPECT_FALSE(fragment.ColumnFlag());
}

TEST(SelectionHelpersTest, ColumnBlockStartedInACellStaysInThatCell) {
  TFakeBlockLines lines;
  lines.Lengths = {{9}, {9, 9}, {9}, {9}};
  lines.Cells = {0, 1, 2, 0};
  lines.X1 = 10;
  lines.X2 = 40;
  TBlockSelInfo info = Block({1, 2, 1}, {3, 2, 0}, 10, 40);
  const TColumnBlock block = BuildColumnBlock(info, lines);
  EXPECT_EQ(Describe(block.Ranges), (std::vector<std::string>{"1:10-1:13"}));
  info = Block({0, 2, 0}, {3, 2, 0}, 10, 40);
  // Started outside the cells, the same block skips paragraphs 1 and 2, whose cell numbers differ
  // from the start's.
  EXPECT_EQ(Describe(BuildColumnBlock(info, lines).Ranges), (std::vector<std::string>{"0:1-0:4", "3:1-3:4"}));
}

// Paragraphs of text whose words are runs of letters; the word at a position contains it or
// ends at it.
class TFakeWords final : public IWordExtendQueries {
public:
  std::vector<std::string> Pars;

  int32_t ParLength(int32_t par) override { return int32_t(Pars[size_t(par)].size()); }
  bool InTable(int32_t) override { return false; }
  TDocRange WordAt(const TDocPos& pos) override {
    const std::string& text = Pars[size_t(pos.Par)];
    // The bounds check lets the scans below run past either end of the text, including index -1.
    const auto letter = [&](int32_t i) { return i >= 0 && i < int32_t(text.size()) && std::isalpha(uint8_t(text[size_t(i)])); };
    int32_t start = pos.Offset;
    // Between two non-letters there is no word, and the answer is an empty range at the position.
    if (!letter(start) && !letter(start - 1)) return Range(pos.Par, start, pos.Par, start);
    // Here the position is just behind a word, so the scan starts from that word's last letter.
    if (!letter(start)) --start;
    while (letter(start - 1)) --start;
    int32_t end = start;
    while (letter(end)) ++end;
    return Range(pos.Par, start, pos.Par, end);
  }
};

TWordExtendResult Step(TFakeWords& words, TDocPos anchor, TDocPos pos, std::optional<TDocPos> last,
                       const TDocRange& current) {
  // ExtendByWords gets a pointer to this local selection, which lives just for the call.
  TCompoundFragment selection;
  selection.GetRange(0) = current;
  return ExtendByWords({anchor, pos, false, {}, last, &selection}, words);
}

TEST(SelectionHelpersTest, WordDragWidensToWholeWordsThenFollowsTheMouseBack) {
  TFakeWords words;
  words.Pars = {"hello world again"};
  const TDocPos anchor{0, 2};
  TWordExtendResult r = Step(words, anchor, {0, 8}, std::nullopt, Range(0, 2, 0, 2));
  EXPECT_EQ(Describe(r.Range), "0:0-0:11");
  const struct {
    // Each step feeds in the last point and range of the one before. Going back from 8 to 7 puts
    // the end at the mouse, and 9 and 10 stay exact because they are still in "world". At 14 the
    // drag enters "again", which is taken whole up to 17. The start stays widened at 0 throughout.
    int32_t pos;
    const char* range;
  } steps[] = {{7, "0:0-0:7"}, {9, "0:0-0:9"}, {10, "0:0-0:10"}, {14, "0:0-0:17"}};
  for (const auto& s : steps) {
    r = Step(words, anchor, {0, s.pos}, r.LastPoint, r.Range);
    EXPECT_EQ(Describe(r.Range), s.range) << "to " << s.pos;
  }
  EXPECT_EQ(r.LastPoint->Offset, 14);
}

TEST(SelectionHelpersTest, WordDragEdgeCases) {
  TFakeWords words;
  words.Pars = {"hello world", "next line"};
  // Each case is a first step, with no last point and an empty current range, so the result
  // depends on anchor and position alone.
  const struct {
    TDocPos anchor, pos;
    const char* range;
    bool before;
  } cases[] = {
      {{0, 5}, {0, 8}, "0:5-0:11", false},   // from a word's end forward: that word stays out
      {{0, 8}, {0, 2}, "0:0-0:11", true},    // backward widens both words
      {{0, 1}, {0, 3}, "0:1-0:3", false},    // inside one word: characters
      {{0, 11}, {1, 7}, "1:0-1:9", false},   // the mark the drag started behind stays out
      {{1, 7}, {0, 11}, "1:0-1:9", true},    // and the one it ended behind
  };
  for (const auto& c : cases) {
    const TWordExtendResult r = Step(words, c.anchor, c.pos, std::nullopt, Range(0, 0, 0, 0));
    EXPECT_EQ(Describe(r.Range), c.range) << Describe(TDocRange{c.anchor, c.pos});
    EXPECT_EQ(r.PositionBeforeAnchor, c.before) << Describe(TDocRange{c.anchor, c.pos});
  }
}

TEST(SelectionHelpersTest, WordUnitDragKeepsTheDoubleClickedWord) {
  TFakeWords words;
  words.Pars = {"one two three"};
  TCompoundFragment selection;
  // The double click took "two", 4 to 7. Dragging to 10 adds the whole of "three", 8 to 13, while
  // the clicked word stays in.
  selection.GetRange(0) = Range(0, 4, 0, 7);
  const TWordExtendResult r =
      ExtendByWords({{0, 5}, {0, 10}, true, Range(0, 4, 0, 7), TDocPos{0, 9}, &selection}, words);
  EXPECT_EQ(Describe(r.Range), "0:4-0:13");
  EXPECT_EQ(r.LastPoint->Offset, 9);  // not moved for a word drag
}

using SelectionHelpersDocTest = TEditFixture;

TEST_F(SelectionHelpersDocTest, ExtendingByWordsLeavesTheAnchorAlone) {
  auto doc = Doc("hello world again\n");
  // This flag makes ExtendSelectionTo widen to words; with it cleared below, the same drag selects
  // plain characters.
  Options().Edit.Flags |= 0x10;
  TFakeWords words;
  words.Pars = {"hello world again"};
  doc->Anchor() = TDocPos{0, 2};
  TMouseSelectState state;
  TDocPos caret = ExtendSelectionTo(*doc, {0, 8}, false, state, words);
  EXPECT_EQ(Describe(doc->Selection().GetRange(0)), "0:0-0:11");
  EXPECT_EQ(caret.Offset, 11);
  EXPECT_EQ(doc->Anchor().Offset, 2);
  // The same state goes into both calls, which is how this one knows that the mouse came back
  // within the word.
  caret = ExtendSelectionTo(*doc, {0, 7}, false, state, words);
  EXPECT_EQ(Describe(doc->Selection().GetRange(0)), "0:0-0:7");
  EXPECT_EQ(caret.Offset, 7);
  EXPECT_EQ(doc->Anchor().Offset, 2);

  Options().Edit.Flags &= ~0x10u;
  // A fresh state starts a new drag. The range begins at 2 again, since the anchor never took on
  // the widened start.
  state = {};
  caret = ExtendSelectionTo(*doc, {0, 8}, false, state, words);
  EXPECT_EQ(Describe(doc->Selection().GetRange(0)), "0:2-0:8");
  EXPECT_EQ(caret.Offset, 8);
}

TEST_F(SelectionHelpersDocTest, LineSelectionRebuildsOnlyWhenTheEndMoves) {
  auto doc = Doc("abcdefgh\n");
  TFakeBlockLines lines;
  lines.Lengths = {{4, 5}};
  lines.Cells = {0};
  lines.X1 = 10;
  lines.X2 = 30;
  TBlockSelInfo stored = Block({0, 1, 0}, {0, 1, 0}, 10, 10);
  std::vector<int32_t> empty;
  TDocRange repaint;
  ASSERT_TRUE(ExtendLineSelection(*doc, stored, Block({0, 1, 0}, {0, 7, 1}, 10, 30), lines, empty, &repaint));
  EXPECT_EQ(doc->Selection().Count(), 2);
  EXPECT_TRUE(doc->Selection().ColumnFlag());
  // The second line starts at 4, and edges 10 and 30 give boundaries 1 and 3, hence 5 to 7.
  EXPECT_EQ(Describe(doc->Selection().GetRange(1)), "0:5-0:7");
  EXPECT_EQ(Describe(repaint), "0:0-0:9");
  // The first call stored the new end, so the same block again changes nothing and returns false.
  EXPECT_FALSE(ExtendLineSelection(*doc, stored, Block({0, 1, 0}, {0, 7, 1}, 10, 30), lines, empty));
}

class SelectListItemsTest : public TEditFixture {
protected:
  // Paragraphs 0 "a" plain, 1..4 in one list at levels 0, 1, 0, 1, 5 plain.
  TDoc& Make() {
    FDoc = Doc("a\nb\nc\nd\ne\nf\n");
    List = &FDoc->AddList(std::make_unique<TAutoList>());
    const int32_t levels[] = {0, 1, 0, 1};
    for (int32_t p = 1; p <= 4; ++p) {
      FDoc->Par(p).Format()[ParValue::AutoList] = List->TagRef();
      FDoc->Par(p).Format()[ParValue::ListLevel] = levels[p - 1];
    }
    return *FDoc;
  }
  std::vector<int32_t> SelectedPars() {
    std::vector<int32_t> pars;
    const TCompoundFragment& s = FDoc->Selection();
    // An empty selection still holds one empty range, which the loop would otherwise report as a
    // chosen paragraph.
    if (s.IsSingleEmpty()) return pars;
    for (int32_t r = 0; r < s.Count(); ++r) {
      // A chosen item is a range of its own over the whole paragraph, mark included.
      EXPECT_EQ(s.GetRange(r).Start.Offset, 0);
      EXPECT_EQ(s.GetRange(r).Finish.Offset, FDoc->Par(s.GetRange(r).Start.Par).Length());
      pars.push_back(s.GetRange(r).Start.Par);
    }
    return pars;
  }
  std::unique_ptr<TDoc> FDoc;
  TAutoList* List = nullptr;
};

TEST_F(SelectListItemsTest, ModesPickTheClickedParagraphItsLevelOrItsList) {
  TDoc& doc = Make();
  const struct {
    int32_t mode;
    std::vector<int32_t> pars;
  } cases[] = {{ListSelectMode::Clicked, {3}}, {ListSelectMode::SameLevel, {1, 3}}, {ListSelectMode::WholeList, {1, 2, 3, 4}}};
  for (const auto& c : cases) {
    // Without this, a case would start from the items chosen by the one before.
    ClearSelection(doc, 0);
    EXPECT_TRUE(SelectListItems(doc, {3, 0}, c.mode, -1, false)) << c.mode;
    EXPECT_EQ(SelectedPars(), c.pars) << c.mode;
    EXPECT_EQ(doc.Caret().Par, 3);
  }
}

TEST_F(SelectListItemsTest, CtrlClickTogglesOneParagraph) {
  TDoc& doc = Make();
  SelectListItems(doc, {1, 0}, ListSelectMode::SameLevel, -1, false);
  ASSERT_EQ(SelectedPars(), (std::vector<int32_t>{1, 3}));
  EXPECT_TRUE(SelectListItems(doc, {2, 0}, ListSelectMode::Clicked, 2, true));
  // Paragraph 2 lands between 1 and 3, so the ranges stay in document order and not in click
  // order.
  EXPECT_EQ(SelectedPars(), (std::vector<int32_t>{1, 2, 3}));
  SelectListItems(doc, {1, 0}, ListSelectMode::Clicked, 1, true);
  SelectListItems(doc, {2, 0}, ListSelectMode::Clicked, 2, true);
  // The result tells whether items are still chosen: removing the last one gives false and leaves
  // one empty range.
  EXPECT_FALSE(SelectListItems(doc, {3, 0}, ListSelectMode::Clicked, 3, true));  // the last one off
  EXPECT_TRUE(doc.Selection().IsSingleEmpty());
}

// The caret alone chooses no item: a click on a label with the caret in another item takes the
// clicked one only, and the document then paints the labels alone until the items are left.
TEST_F(SelectListItemsTest, TheCaretsItemIsNoPartOfAClickAndTheItemStateFollowsTheSelection) {
  TDoc& doc = Make();
  const struct {
    int32_t mode;
    std::vector<int32_t> pars;
  } cases[] = {{ListSelectMode::Clicked, {3}}, {ListSelectMode::SameLevel, {1, 3}}};
  for (const auto& c : cases) {
    ClearSelection(doc, 0);
    doc.Caret() = {2, 0, 0, 0};  // in an item at the other level
    EXPECT_TRUE(SelectListItems(doc, {3, 0}, c.mode, -1, false));
    EXPECT_EQ(SelectedPars(), c.pars) << c.mode;
    EXPECT_TRUE(doc.HasState(SelectionState::SelectionMark)) << c.mode;
  }
  // This goes on from the last case, which left 1 and 3 chosen; the click takes 1 off.
  EXPECT_TRUE(SelectListItems(doc, {1, 0}, ListSelectMode::Clicked, 1, true));
  EXPECT_EQ(SelectedPars(), (std::vector<int32_t>{3}));
  EXPECT_FALSE(SelectListItems(doc, {3, 0}, ListSelectMode::Clicked, 3, true));
  EXPECT_FALSE(doc.HasState(SelectionState::SelectionMark));
}

}  // namespace
}  // namespace tessarin::test
