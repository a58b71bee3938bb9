/*
 * Checks how marked-up text is split into links and rows, and how a point is traced back to a
 * link. Box supplies a fixed character measure, line height and top margin, so the expected widths
 * and positions can be worked out by hand. The text carries its formatting as control bytes, which
 * stay in Data; rows and links refer to it by offset. Links are collected by CollectLinks, rows
 * are laid by LayRows, and the scrolling and hit tests go through FormatText.
 */
#include "controls/HyperBoxLayout.h"

#include <gtest/gtest.h>

namespace tessarin {

namespace {

// Every character 6 pixels wide (7 in bold), a blank 3.
THyperBoxLayout Box(std::string data) {
  THyperBoxLayout box;
  box.Data = std::move(data);
  box.Measure = [](uint8_t ch, bool bold) { return ch == ' ' ? 3 : bold ? 7 : 6; };
  // With a top margin of 4 and lines of 10, row 0 covers y 4 to 13 and row 1 covers 14 to 23.
  box.LineHeight = 10;
  box.TopMargin = 4;
  return box;
}

std::vector<std::string> RowTexts(const THyperBoxLayout& box) {
  std::vector<std::string> rows;
  // A row's text includes its control bytes, so the expected strings in the tests have to list
  // them too.
  for (const THyperBoxLine& row : box.Rows()) rows.push_back(box.Data.substr(size_t(row.Start), size_t(row.Length)));
  return rows;
}

}  // namespace

TEST(HyperBoxLayoutTest, LinksCarryTheirIdsAndHints) {
  // The literals are split after some escapes because a hex escape swallows the hex digits behind
  // it: "\x02" directly followed by 7 would become one character.
  THyperBoxLayout box = Box(MakeHyperBoxLink(12, "Styles") + " and \x01\x02" "7:3\x03\x04" "the hint\x04" "Cap\x01" +
                            " \x05\x02-4\x03passive\x05");
  box.CollectLinks();
  ASSERT_EQ(box.Links().size(), 3u);
  const THyperBoxHLink& first = box.Links()[0];
  EXPECT_EQ(first.Id, 12);
  EXPECT_EQ(first.Id2, 0);
  EXPECT_EQ(first.Hint, "");
  // Stop is the offset of the closing control byte and is not part of the link, so LinkAt finds
  // the link at Start but nothing at Stop.
  EXPECT_EQ(box.Data[size_t(first.Stop)], '\x01');
  const THyperBoxHLink& second = box.Links()[1];
  EXPECT_EQ(second.Id, 7);
  EXPECT_EQ(second.Id2, 3);
  EXPECT_EQ(second.Hint, "the hint");
  EXPECT_FALSE(second.Passive);
  EXPECT_EQ(box.Links()[2].Id, -4);
  EXPECT_TRUE(box.Links()[2].Passive);
  EXPECT_EQ(box.LinkAt(first.Start), &first);
  EXPECT_EQ(box.LinkAt(first.Stop), nullptr);
}

TEST(HyperBoxLayoutTest, RowsWrapAtTheLastBlankOrBeforeTheCharacterThatDoesNotFit) {
  // At 45 pixels "aaa bbb " takes 18 + 3 + 18 + 3 = 42 and the next letter would make 48, so the
  // row ends after the blank. At 30 exactly five letters fit. In the bold case 4 * 7 + 6 = 34
  // exceeds 33; measured as plain text, one "b" would still have fitted.
  const struct {
    std::string data;
    int32_t available;
    std::vector<std::string> rows;
  } cases[] = {
      {"aaa bbb ccc", 45, {"aaa bbb ", "ccc"}},
      {"abcdefghij", 30, {"abcde", "fghij"}},
      {"ab\rcd", 100, {"ab\r", "cd"}},
      {"ab\x11" "cd", 100, {"ab", "\x11", "cd"}},      // a rule stands on a row of its own
      {"\x0c" "aaaa\x0c" "bb", 33, {"\x0c" "aaaa\x0c", "bb"}},  // bold is measured wider
      {"ab", 3, {"a", "b"}},                              // a row takes at least one character
      {"\x0e" "255\x0e" "abc", 18, {"\x0e" "255\x0e" "abc"}},   // colour codes take no room
      {"\x07 x \x08", 100, {"\x07 x \x08"}},
  };
  for (const auto& c : cases) {
    THyperBoxLayout box = Box(c.data);
    box.LayRows(c.available);
    EXPECT_EQ(RowTexts(box), c.rows) << "available " << c.available;
  }
}

TEST(HyperBoxLayoutTest, RowsKeepTheStateAtTheirStart) {
  THyperBoxLayout box = Box("\x10" "255\x10" "\x14" "one\r\x0c" "two\r\x10\x10" "three");
  box.LayRows(200);
  ASSERT_EQ(box.Rows().size(), 3u);
  EXPECT_EQ(box.Rows()[0].State.BackColor, 255);
  EXPECT_TRUE(box.Rows()[0].State.Indent1);
  // The indent takes 12 pixels and is still in force on the next row. There the text is bold, 3 *
  // 7 = 21, though the row's own state is not: the bold code comes after the row's start.
  EXPECT_EQ(box.Rows()[0].Width, 12 + 18);
  EXPECT_FALSE(box.Rows()[1].State.Bold);
  EXPECT_EQ(box.Rows()[1].Width, 12 + 21);
  EXPECT_TRUE(box.Rows()[2].State.Bold);
  EXPECT_EQ(box.Rows()[2].State.BackColor, box.BackColor) << "16 16 is the box's own background";
}

TEST(HyperBoxLayoutTest, AScrollBarAppearsWhenRowsExceedTheVisibleOnes) {
  THyperBoxLayout box = Box("1\r2\r3\r4\r5\r6\r7\r8");
  box.VisibleRows = 5;
  // A top row beyond the end is pulled back to the last one that fills the view: 8 rows less 5
  // visible gives 3. Once all 8 are visible it becomes 0.
  int32_t top = 9;
  box.FormatText(100, top);
  EXPECT_EQ(box.Rows().size(), 8u);
  EXPECT_TRUE(box.NeedsScrollBar());
  EXPECT_EQ(top, 3);
  EXPECT_EQ(box.LayoutWidth(), 100 - 16 - box.ScrollBarWidth);
  box.VisibleRows = 8;
  box.FormatText(100, top);
  EXPECT_EQ(top, 0);
  EXPECT_FALSE(box.NeedsScrollBar());
}

TEST(HyperBoxLayoutTest, HitTestFindsTheLinkUnderThePoint) {
  // Row 0: "go " then the link; row 1: a passive link after a centred start.
  THyperBoxLayout box = Box("go " + MakeHyperBoxLink(5, "there") + "\r\x05\x02" "9\x03" "drag\x05");
  int32_t top = 0;
  box.FormatText(200, top);
  // Text starts at x 8 and "go " takes 6 + 6 + 3 = 15, so the five letters of the link cover x 23
  // to 52.
  const struct {
    int32_t x, y, id;  // -1: no link
  } cases[] = {
      {8 + 2, 5, -1},        // on "go"
      {8 + 15 + 1, 5, 5},    // the first letter of "there"
      {8 + 15 + 29, 5, 5},   // its last pixel
      {8 + 15 + 30, 5, -1},  // beyond it
      {9, 15, 9},            // the passive link is found too
      {9, 3, -1},            // in the top margin
      {9, 25, -1},           // below the rows
  };
  for (const auto& c : cases) {
    const THyperBoxHLink* link = box.HitTest(c.x, c.y, top);
    EXPECT_EQ(link ? link->Id : -1, c.id) << c.x << "," << c.y;
  }
  // Scrolling by -10 moves the text to the left, so the link's first letter is now found 10 pixels
  // further left.
  box.ScrollX = -10;
  EXPECT_EQ(box.HitTest(8 + 15 + 1 - 10, 5, top)->Id, 5);
}

}  // namespace tessarin
