/*
 * Checks how text with ^ codes is broken into rows and how the viewer widget uses that layout. The
 * layout tests pass Measure to LayoutViewerText, so the expected rows depend on no real font, and
 * Rows cuts the source text at the Start and Length of each line to show where the breaks fell.
 * The last test goes through TRichViewer and real fonts, so it compares row counts rather than
 * exact breaks.
 */
#include "controls/RichViewerLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/TRichViewer.h"

namespace tessarin {

namespace {

// Every character is 10 pixels wide, 12 in bold, so widths can be counted by hand.
int32_t Measure(const TViewerFormat& format, std::u16string_view text) {
  return int32_t(text.size()) * (format.Bold ? 12 : 10);
}

// The rows as the texts they take, markup included.
std::vector<std::u16string> Rows(std::u16string_view text, int32_t width) {
  std::vector<std::u16string> rows;
  for (const TMessageLine& line : LayoutViewerText(text, width, TViewerFormat{}, Measure)) {
    rows.emplace_back(text.substr(size_t(line.Start), size_t(line.Length)));
  }
  return rows;
}

}  // namespace

TEST(RichViewerLayoutTest, RowsBreakAtWordsParagraphsAndLongWords) {
  // The first two cases sit on either side of an exact fit: "ab " is 30, bold "cd" 24, the blank
  // 10 and "ef" 20, which makes 84 pixels. The ^b pairs add nothing.
  const struct {
    const char* name;
    std::u16string text;
    int32_t width;
    std::vector<std::u16string> rows;
  } cases[] = {
      {"markup takes no space", u"ab ^bcd^b ef", 84, {u"ab ^bcd^b ef"}},
      {"one pixel less moves the last word", u"ab ^bcd^b ef", 83, {u"ab ^bcd^b ", u"ef"}},
      {"a word that does not fit moves down", u"one two three", 80, {u"one two ", u"three"}},
      {"^p^p leaves an empty row", u"one^p^ptwo", 200, {u"one^p", u"^p", u"two"}},
      {"a long word stands alone, overflowing", u"a verylongword b", 50, {u"a ", u"verylongword ", u"b"}},
      {"a text without blanks is one word", u"abcdefghij", 30, {u"abcdefghij"}},
      {"a comma after a closing pair hangs on the row", u"^bword^b, next", 50, {u"^bword^b, ", u"next"}},
      {"a long word before ^p ends its row at the ^p", u"a^pverylongword^pb", 50, {u"a^p", u"verylongword^p", u"b"}},
      {"an unknown code is dropped with its letter", u"a^xb", 100, {u"a^xb"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Rows(c.text, c.width), c.rows) << c.name;
}

TEST(RichViewerLayoutTest, BoldTogglesAndRowsStartWithTheirFormat) {
  TViewerFormat format;
  const TViewerFormat defaults;
  EXPECT_TRUE(ApplyViewerCode(u'b', format, defaults));
  EXPECT_TRUE(ApplyViewerCode(u'R', format, defaults));
  EXPECT_EQ(format, (TViewerFormat{1, 0, 0, 0, ViewerColor::Red}));
  EXPECT_TRUE(ApplyViewerCode(u'b', format, defaults));
  // Only bold is switched off here; the red stays until the d code below restores every default.
  EXPECT_EQ(format.Bold, 0);
  EXPECT_FALSE(ApplyViewerCode(u'x', format, defaults));
  EXPECT_TRUE(ApplyViewerCode(u'd', format, defaults));
  EXPECT_EQ(format, defaults);

  // Bold words are measured bold: "xxxx " is 60 pixels bold, 50 plain, so only one fits in 100.
  const std::u16string text = u"^bxxxx yyyy^b zz";
  const std::vector<TMessageLine> lines = LayoutViewerText(text, 100, defaults, Measure);
  ASSERT_EQ(lines.size(), 2u);
  // A row's start format is the one in force before its own codes, so the first row is plain
  // although it opens with ^b. The second row has no opening code and is bold only through its
  // start format.
  EXPECT_EQ(lines[0].StartFormat.Bold, 0);
  EXPECT_EQ(lines[1].StartFormat.Bold, 1);
  EXPECT_EQ(text.substr(size_t(lines[1].Start), size_t(lines[1].Length)), u"yyyy^b zz");
  EXPECT_EQ(ViewerPlainText(text), u"xxxx yyyy zz");
}

TEST(RichViewerLayoutTest, TheViewerLaysOutToItsWidthAndPaints) {
  TRichViewer viewer;
  viewer.SetMargin(4);
  viewer.SetFontSize(8);
  viewer.show();  // a hidden widget gets its resize events only when shown
  viewer.resize(120, 100);
  viewer.SetText(u"^bCaution!^d Some words that will need more than one row of this narrow viewer.");
  EXPECT_TRUE(viewer.LaidOut());
  EXPECT_GT(viewer.LineHeight(), 0);
  const size_t narrowRows = viewer.Lines().size();
  EXPECT_GT(narrowRows, 2u);
  viewer.resize(1000, 100);
  // The text is not set again, so the resize alone must have caused the new layout.
  EXPECT_EQ(viewer.Lines().size(), 1u);
  EXPECT_FALSE(viewer.grab().isNull());
}

}  // namespace tessarin
