// Pixel tests of line painting: lines broken on the fake measurer (a 12-point character is 8
// pixels wide, a plain line 16 pixels high) and painted into the service bitmap, whose glyphs
// come from the installed Liberation faces. The tests check where colours land, not glyph shapes.
#include "document/layout/EngineServices.h"
#include "document/layout/LinePaint.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "document/layout/LineLayoutFixture.h"
#include "document/layout/LinePaintState.h"
#include "document/layout/TBox.h"
#include "document/model/ModelFakes.h"
#include "document/model/TDocSelection.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TServiceBitmap.h"
#include "support/TextRecorder.h"
#include "platform/ISystemColors.h"

namespace tessarin::test {
namespace {

// The margin of 10 pixels leaves room to see what is drawn left of or above the line, such as the
// index marker that begins at X0 - 4.
constexpr int32_t X0 = 10;  // where the lines are painted
constexpr int32_t Y0 = 10;
constexpr uint32_t White = 0xFFFFFF;
// A COLORREF keeps red in its lowest byte, while the bitmap's pixels keep it in the highest of the
// three. The texts therefore ask for 0x0000FF and the checks look for 0xFF0000; green is the same
// in both.
constexpr uint32_t RedColor = 0x0000FF;  // COLORREF values
constexpr uint32_t RedPixel = 0xFF0000;
constexpr uint32_t GreenColor = 0x00FF00;
constexpr uint32_t GreenPixel = 0x00FF00;

class TWindowColors final : public ISystemColors {
public:
  int32_t SysColor(int32_t index) const override { return index == 8 ? 0 : 0xFFFFFF; }
};

// Answers the painter's questions from plain fields that a test may change between two paintings.
// Selection rectangles are collected in Added, not merged into a region, so they can be counted
// and measured. FontSystem has to be set before Fonts is called, which SetUp does.
class TFakePaintHost final : public ILinePaintHost {
public:
  bool Symbols = false;
  bool Touches = true;
  int32_t Version = 1;
  IFontSystem* FontSystem = nullptr;
  std::vector<std::pair<int32_t, TRect>> Added;

  bool SpecialSymbolsMode(TDoc&) override { return Symbols; }
  bool TouchesPaintRegion(TDoc&, const TRect&) override { return Touches; }
  void AddToSelectionRegion(TDoc&, int32_t pass, const TRect& rect) override { Added.emplace_back(pass, rect); }
  bool SpotlightSettingsOpen() override { return false; }
  int32_t CellBackground(TBox&) override { return AutoColor; }
  int32_t FieldListVersion(TDoc&) override { return Version; }
  IFontSystem& Fonts() override { return *FontSystem; }
};

// Counts the requested checks but finds no mistakes itself, so the spelling marks in a paragraph
// are just those the test has added.
class TFakeSpelling final : public ILineSpelling {
public:
  bool AsYouType = false;
  int32_t Checks = 0;
  bool CheckAsYouType() override { return AsYouType; }
  bool UnderlineMisspellings() override { return true; }
  bool BackgroundFlag() override { return false; }
  int32_t Generation() override { return 1; }
  bool InitialState(TDoc&) override { return false; }
  void RunSpellcheck(TDoc&, int32_t, const TDocRange&) override { ++Checks; }
  bool TakeSpellingChanged(TDoc&) override { return false; }
  void RefreshMainWindow() override {}
};

class TLinePaintTest : public TLineLayoutTest {
protected:
  // The order matters: the options must exist before the scheme is stored in them, and the colour
  // manager before it is told of the scheme. Black automatic text on a white page gives the pixel
  // tests fixed colours to look for.
  void SetUp() override {
    TLineLayoutTest::SetUp();
    CreateOptionsHolder();
    SetSystemColors(&FSystemColors);
    CreateColorManager();
    TColorScheme scheme;
    scheme.Colors[size_t(TColorItem::AutoText)] = 0;
    scheme.Colors[size_t(TColorItem::PageBackground)] = int32_t(White);
    Options().Colors.ColorScheme = scheme;
    ColorManager().SchemeChanged(scheme);
    ColorManager().UseSchemePalette();
    FHost.FontSystem = &FFontSystem;
    SetLinePaintHost(&FHost);
    SetLineSpelling(&FSpelling);
    // 200 by 40 pixels hold a line of 16 pixels painted at 10, 10 with space around it. The bitmap
    // is filled with white because the checks take any other colour as something painted.
    CreateServiceBitmap(200, 40);
    ServiceBitmap().Canvas().FillRect({0, 0, ServiceBitmap().Width(), ServiceBitmap().Height()}, White);
  }

  // Undoes SetUp backwards; the base class comes last, as it came first there.
  void TearDown() override {
    FreeServiceBitmap();
    SetLineSpelling(nullptr);
    SetLinePaintHost(nullptr);
    FreeColorManager();
    SetSystemColors(nullptr);
    FreeOptionsHolder();
    TLineLayoutTest::TearDown();
  }

  // The scheme gives the formatting marks a colour of their own.
  void SetSymbolColor(uint32_t color) {
    // Tests make the marks green so that their pixels can be told from the black text.
    Options().Colors.ColorScheme.Colors[size_t(TColorItem::SpecialSymbol)] = int32_t(color);
    ColorManager().SchemeChanged(Options().Colors.ColorScheme);
  }

  // The line measured for the screen, so that its widths can be read.
  TLine& Lay(std::string_view text) {
    // Build replaces the document of an earlier call, so a line returned before must not be used
    // after the next Lay. Forty characters of width keep the short texts of these tests on one
    // line, unless a {line} code ends it.
    Build(text);
    TLine& line = *Break(0, Chars(40)).Lines()[0];
    // Called for its effect, not its result: asking for an x makes the line measure itself for the
    // screen.
    line.CharIndexToX(0);
    return line;
  }
  void PaintLine(TLine& line) { line.Paint(ServiceBitmap().Canvas(), X0, Y0); }

  // The mask drops the top byte, which is no part of the colour.
  uint32_t At(int32_t x, int32_t y) const { return ServiceBitmap().Bitmap().Pixel(x, y) & 0xFFFFFF; }
  // The x of the pixels of that colour in a row.
  std::vector<int32_t> ColumnsOf(uint32_t pixel, int32_t y) const {
    // Collected from left to right, so the result can be compared directly with Range.
    std::vector<int32_t> columns;
    for (int32_t x = 0; x < ServiceBitmap().Width(); ++x)
      if (At(x, y) == pixel) columns.push_back(x);
    return columns;
  }
  // Right and bottom of the area are excluded. Comparing whole sets checks the shape and also that
  // nothing of that colour lies elsewhere in the area.
  std::set<std::pair<int32_t, int32_t>> PixelsOf(uint32_t pixel, const TRect& area) const {
    std::set<std::pair<int32_t, int32_t>> found;
    for (int32_t y = area.Top; y < area.Bottom; ++y)
      for (int32_t x = area.Left; x < area.Right; ++x)
        if (At(x, y) == pixel) found.insert({x, y});
    return found;
  }
  bool AllWhite() const {
    for (int32_t y = 0; y < ServiceBitmap().Height(); ++y)
      for (int32_t x = 0; x < ServiceBitmap().Width(); ++x)
        if (At(x, y) != White) return false;
    return true;
  }
  // The darkest green channel in the area: 0 for black ink, 0xC0 for silver.
  uint32_t DarkestGreen(const TRect& area) const {
    // Starts at the lightest value, so an area without ink yields 0xFF. Smoothed glyph edges are
    // lighter than the ink itself, and the minimum is therefore the ink's own shade.
    uint32_t darkest = 0xFF;
    for (int32_t y = area.Top; y < area.Bottom; ++y)
      for (int32_t x = area.Left; x < area.Right; ++x) darkest = std::min(darkest, (At(x, y) >> 8) & 0xFF);
    return darkest;
  }
  // The end is excluded: Range(10, 12) is 10 and 11, as a run of pixels from 10 up to 12 covers
  // them.
  static std::vector<int32_t> Range(int32_t from, int32_t to) {
    std::vector<int32_t> values;
    for (int32_t v = from; v < to; ++v) values.push_back(v);
    return values;
  }
  // Offsets in paragraph 0, with the finish behind the last selected character; equal values make
  // a caret.
  void Select(int32_t start, int32_t finish) { Doc().Selection().SetRange(0, start, 0, finish); }

  TWindowColors FSystemColors;
  TFakePaintHost FHost;
  TFakeSpelling FSpelling;
};

TEST_F(TLinePaintTest, ALineOutsideThePaintRegionDrawsNothingAndSelectsNothing) {
  // Highlight, underline and a selection together would each leave a trace if the line were
  // painted.
  TLine& line = Lay("{hl0x00FFFF}{ul1}abc{par}");
  Select(0, 2);
  FHost.Touches = false;
  PaintLine(line);
  EXPECT_TRUE(AllWhite());
  EXPECT_TRUE(FHost.Added.empty());
  // Leaving early must not leave the flag set, or the line would look as if it were still being
  // painted.
  EXPECT_FALSE(line.HasFlag(LineFlag::Painting));

  FHost.Touches = true;
  PaintLine(line);
  EXPECT_FALSE(AllWhite());
  EXPECT_EQ(FHost.Added.size(), 1u);
}

TEST_F(TLinePaintTest, HighlightFillsTheStretchOfItsCharacters) {
  // Characters are 8 pixels wide: "cd" covers 16 to 32 and "g" 48 to 56. The value -16777216 ends
  // the highlight, so "ef" stays bare between the two colours.
  TLine& line = Lay("ab{hl0x00FFFF}cd{hl-16777216}ef{hl0x00FF00}g{par}");
  PaintLine(line);
  // The top row of the line holds no glyph ink.
  EXPECT_EQ(ColumnsOf(0xFFFF00, Y0), Range(X0 + 16, X0 + 32));
  EXPECT_EQ(ColumnsOf(GreenPixel, Y0), Range(X0 + 48, X0 + 56));
  EXPECT_EQ(ColumnsOf(0xFFFF00, Y0 + 15), Range(X0 + 16, X0 + 32)) << "over the whole line height";
  // The rows just above and just below the 16 rows of the line.
  EXPECT_EQ(At(X0 + 16, Y0 - 1), White);
  EXPECT_EQ(At(X0 + 16, Y0 + 16), White);
}

TEST_F(TLinePaintTest, SelectedPartsOfTheLineBecomeSelectionRectangles) {
  TLine& line = Lay("abcdef{par}");
  // Seven characters with the mark make 56 pixels. The last case runs to offset 40, far past the
  // end, and is cut at the line's end.
  const struct {
    int32_t start, finish;
    TRect expected;
  } cases[] = {
      {1, 3, {X0 + 8, Y0, X0 + 24, Y0 + 16}},
      {0, 7, {X0, Y0, X0 + 56, Y0 + 16}},  // the paragraph mark counts
      {4, 40, {X0 + 32, Y0, X0 + 56, Y0 + 16}},
  };
  for (const auto& c : cases) {
    // The host only ever appends, so rectangles of the previous case have to go first.
    FHost.Added.clear();
    Select(c.start, c.finish);
    PaintLine(line);
    ASSERT_EQ(FHost.Added.size(), 1u) << c.start;
    EXPECT_EQ(FHost.Added[0].first, 0);
    const TRect& r = FHost.Added[0].second;
    EXPECT_EQ((std::vector<int32_t>{r.Left, r.Top, r.Right, r.Bottom}),
              (std::vector<int32_t>{c.expected.Left, c.expected.Top, c.expected.Right, c.expected.Bottom}))
        << c.start << ".." << c.finish;
  }
  FHost.Added.clear();
  Select(2, 2);
  PaintLine(line);
  EXPECT_TRUE(FHost.Added.empty()) << "a caret selects nothing";
}

TEST_F(TLinePaintTest, AZeroWidthSelectedCharacterStillGivesTwoPixels) {
  TLine& line = Lay("ab{opthy}cd{par}");
  ASSERT_EQ(line.ScreenWidths()[2], 0) << "an optional hyphen inside a line takes no room";
  // The hyphen is character 2 and lies at 2 * 8 = 16. Its rectangle is widened from nothing to
  // 16..18, since an empty one could not be seen.
  Select(2, 3);
  PaintLine(line);
  ASSERT_EQ(FHost.Added.size(), 1u);
  EXPECT_EQ(FHost.Added[0].second.Left, X0 + 16);
  EXPECT_EQ(FHost.Added[0].second.Right, X0 + 18);
}

TEST_F(TLinePaintTest, SelectionRangesOfALineAreFoundAmongMany) {
  Build("abcdef{par}ghijkl{par}mnopqr{par}");
  // Ranges name paragraphs by number, so the paragraphs are given theirs before the line is
  // compared with them.
  for (int32_t k = 0; k < 3; ++k) Doc().Par(k).SetIndex(k);
  TLine& line = *Break(1, Chars(40)).Lines()[0];
  TCompoundFragment& selection = Doc().Selection();
  // A range is start paragraph, start offset, finish paragraph, finish offset; the line tested is
  // all of paragraph 1. In the last case range 0 stops at 1:0, before the first character, while
  // range 1 starts at 1:6 and so covers the paragraph mark. Only range 1 is found.
  const struct {
    std::vector<std::array<int32_t, 4>> ranges;
    int32_t first, last;
  } cases[] = {
      {{{0, 1, 0, 2}, {1, 1, 1, 2}, {1, 4, 1, 5}, {2, 0, 2, 1}}, 1, 2},
      {{{0, 1, 2, 3}}, 0, 0},
      {{{0, 1, 0, 2}, {2, 1, 2, 2}}, -1, -1},
      {{{0, 0, 1, 0}, {1, 6, 2, 0}}, 1, 1},  // ends touching the line share no character with it
  };
  for (const auto& c : cases) {
    // The count comes first, because GetRange hands out the slot that MakeDocRange fills.
    selection.SetCount(int32_t(c.ranges.size()));
    for (size_t k = 0; k < c.ranges.size(); ++k)
      MakeDocRange(c.ranges[k][0], c.ranges[k][1], c.ranges[k][2], c.ranges[k][3], selection.GetRange(int32_t(k)));
    // Neither starts at -1, so the case without a hit proves that the call writes both.
    int32_t first = 0;
    int32_t last = 0;
    EXPECT_EQ(line.GetSelectionRanges(first, last), c.first >= 0) << c.ranges.size();
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

TEST_F(TLinePaintTest, AdjacentUnderlinedRunsShareOneUnbrokenUnderline) {
  TLine& line = Lay("{ul1}{ulcol0x0000FF}ab{b1}cd{b0}ef{ul0}gh{par}");
  PaintLine(line);
  // A run here is 16 pixels wide, so more than 30 red pixels in a row need at least two runs. The
  // glyphs are black and add none. A thicker stroke under the bold part would make a second such
  // row.
  std::vector<int32_t> rows;
  for (int32_t y = Y0; y < Y0 + 20; ++y)
    if (ColumnsOf(RedPixel, y).size() > 30) rows.push_back(y);
  ASSERT_EQ(rows.size(), 1u) << "one thin line: the bold part does not make it thick";
  EXPECT_EQ(ColumnsOf(RedPixel, rows[0]), Range(X0, X0 + 48));
}

TEST_F(TLinePaintTest, UnderlineKindsLieBelowTheBaselineAndPatternsKeepTheirPhase) {
  // The font's ascent is 12: the underline y is the baseline, 10 + 12.
  const int32_t base = Y0 + 12;
  // The run starts at x = 10, in the middle of the step that begins at 8: 8 and 9 are on, 10 and
  // 11 off. The first dot is thus at 12. Counting from the canvas and not from the run lets
  // neighbouring runs continue one pattern.
  const std::vector<int32_t> dots{12, 13, 16, 17, 20, 21, 24, 25};  // 2 on, 2 off, from x = 0
  // Kind 3 has a free row between its two strokes, whereas the two rows of kind 6 touch and form
  // one thick stroke.
  const struct {
    int32_t kind;
    std::vector<int32_t> rows;
    std::vector<int32_t> columns;  // of the first row
  } cases[] = {
      {1, {base + 1}, Range(X0, X0 + 16)},
      {3, {base + 1, base + 3}, Range(X0, X0 + 16)},
      {6, {base + 1, base + 2}, Range(X0, X0 + 16)},
      {4, {base + 1}, dots},
  };
  for (const auto& c : cases) {
    // Red pixels of the case before would be counted again without this.
    ServiceBitmap().Canvas().FillRect({0, 0, 200, 40}, White);
    PaintLine(Lay("{ul" + std::to_string(c.kind) + "}{ulcol0x0000FF}ab{par}"));
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < 40; ++y)
      if (!ColumnsOf(RedPixel, y).empty()) rows.push_back(y);
    EXPECT_EQ(rows, c.rows) << "kind " << c.kind;
    if (!rows.empty()) {
      EXPECT_EQ(ColumnsOf(RedPixel, rows[0]), c.columns) << "kind " << c.kind;
    }
  }
  ServiceBitmap().Canvas().FillRect({0, 0, 200, 40}, White);
  PaintLine(Lay("{ul11}{ulcol0x0000FF}abcd{par}"));
  int32_t waveRows = 0;
  for (int32_t y = base; y < base + 6; ++y) waveRows += ColumnsOf(RedPixel, y).empty() ? 0 : 1;
  EXPECT_GE(waveRows, 2) << "a wave goes up and down";
  for (int32_t y = 0; y < 40; ++y)
    for (const int32_t x : ColumnsOf(RedPixel, y)) {
      EXPECT_TRUE(x >= X0 && x < X0 + 32) << "the wave stays over its run: " << x << "," << y;
    }
}

TEST_F(TLinePaintTest, WordsOnlyUnderlineLeavesSpacesAndTabsBare) {
  TLine& line = Lay("{ul2}{ulcol0x0000FF}ab cd{tab}ef{par}");
  PaintLine(line);
  // The tab's width depends on the tab stops, so its end is read from the line. Character 6 is the
  // "e" behind "ab cd" and the tab.
  const int32_t tabEnd = X0 + line.CharIndexToX(6);
  std::vector<int32_t> expected = Range(X0, X0 + 16);
  for (const int32_t x : Range(X0 + 24, X0 + 40)) expected.push_back(x);
  for (const int32_t x : Range(tabEnd, tabEnd + 16)) expected.push_back(x);
  // Rows without red are skipped, so the loop alone would also pass if no underline were drawn.
  bool found = false;
  for (int32_t y = Y0; y < Y0 + 20; ++y) {
    if (ColumnsOf(RedPixel, y).empty()) continue;
    EXPECT_EQ(ColumnsOf(RedPixel, y), expected) << "row " << y;
    found = true;
  }
  EXPECT_TRUE(found);
}

TEST_F(TLinePaintTest, TheParagraphMarkIsNeitherUnderlinedNorStruck) {
  SetSymbolColor(GreenColor);
  FHost.Symbols = true;  // the mark is drawn, and has a width
  // Text, underline and strike-through are red and the mark is green. Red to the right of the two
  // letters can then only be a line that ran on under or through the mark.
  TLine& line = Lay("{ul1}{ulcol0x0000FF}{s1}{col0x0000FF}ab{par}");
  ASSERT_GT(line.ScreenWidths()[2], 0);
  PaintLine(line);
  for (int32_t y = Y0; y < Y0 + 20; ++y) {
    const std::vector<int32_t> red = ColumnsOf(RedPixel, y);
    // Just the rows filled over both letters (16 pixels) count, which picks out the underline and
    // the strike-through; rows with glyph ink alone hold fewer.
    if (red.size() >= 16) {
      EXPECT_EQ(red.back(), X0 + 15) << "row " << y;
    }
  }
}

TEST_F(TLinePaintTest, StrikeThroughRunsOverTheTextAtSeventyPercentOfTheAscent) {
  TLine& line = Lay("a{s1}{col0x0000FF}bcd{s0}e{par}");
  PaintLine(line);
  std::vector<int32_t> rows;
  // The letters are red too, so a row counts only if it is red over all 24 columns of "bcd" and
  // nowhere else.
  for (int32_t y = Y0; y < Y0 + 16; ++y)
    if (ColumnsOf(RedPixel, y) == Range(X0 + 8, X0 + 32)) rows.push_back(y);
  ASSERT_EQ(rows.size(), 1u);
  // The text top is the line's top (baseline 12, font ascent 12); 70 % of the ascent below it.
  EXPECT_EQ(rows[0], Y0 + 8);
}

TEST_F(TLinePaintTest, TabArrowAndLineBreakArrowAreDrawnInTheSymbolColour) {
  SetSymbolColor(GreenColor);
  FHost.Symbols = true;
  TLine& line = Lay("a{tab}b{line}c{par}");
  PaintLine(line);
  const int32_t tabLeft = X0 + 8;
  const int32_t tabWidth = line.ScreenWidths()[1];
  // The arrow is centred in the tab as if it were 10 pixels wide, rounded down.
  const int32_t arrowLeft = tabLeft + (tabWidth - 10) / 2;
  const int32_t arrowTop = Y0 + (12 - 5) / 2;  // centred on the font's ascent
  std::set<std::pair<int32_t, int32_t>> arrow;
  // A bar is left, top, width and height from the arrow's corner: a shaft one pixel high, then
  // columns that get shorter towards the tip at the right. Bars may overlap, as the set keeps a
  // pixel once.
  for (const auto& bar : {std::array<int32_t, 4>{0, 2, 6, 1}, {6, 0, 2, 5}, {8, 1, 2, 3}, {9, 2, 3, 1}})
    for (int32_t y = bar[1]; y < bar[1] + bar[3]; ++y)
      for (int32_t x = bar[0]; x < bar[0] + bar[2]; ++x) arrow.insert({arrowLeft + x, arrowTop + y});
  EXPECT_EQ(PixelsOf(GreenPixel, {tabLeft, Y0 - 2, tabLeft + tabWidth, Y0 + 16}), arrow);

  // Character 3 is the line break. Its arrow starts at the character's left edge and is 7 rows
  // high, so its top is (12 - 7) / 2 = 2 pixels below the line's.
  const int32_t breakX = X0 + line.CharIndexToX(3);
  const int32_t breakTop = Y0 + (12 - 7) / 2;
  std::set<std::pair<int32_t, int32_t>> bent;
  // The bars are listed as for the tab: the shaft, the two steps of a head that points left, and
  // the upright piece at the right end.
  for (const auto& bar : {std::array<int32_t, 4>{0, 4, 9, 1}, {1, 3, 2, 3}, {2, 2, 2, 5}, {9, 0, 1, 4}})
    for (int32_t y = bar[1]; y < bar[1] + bar[3]; ++y)
      for (int32_t x = bar[0]; x < bar[0] + bar[2]; ++x) bent.insert({breakX + x, breakTop + y});
  EXPECT_EQ(PixelsOf(GreenPixel, {breakX, Y0 - 2, breakX + 11, Y0 + 16}), bent);

  FHost.Symbols = false;
  ServiceBitmap().Canvas().FillRect({0, 0, 200, 40}, White);
  PaintLine(line);
  EXPECT_TRUE(PixelsOf(GreenPixel, {0, 0, 200, 40}).empty()) << "no marks outside the special-symbols view";
}

TEST_F(TLinePaintTest, MarksReplaceCharactersOnlyWhileTheLineIsPainted) {
  SetSymbolColor(GreenColor);
  FHost.Symbols = true;
  TLine& line = Lay("a b{nbsp}c{par}");
  // A copy, not a pointer: the painter puts glyph codes into the paragraph's own bytes while it
  // draws and has to restore them, or the text itself would be changed.
  const std::vector<uint8_t> plain(Par().Plain().Data(), Par().Plain().Data() + Par().Length());
  PaintLine(line);
  EXPECT_EQ(std::vector<uint8_t>(Par().Plain().Data(), Par().Plain().Data() + Par().Length()), plain);
  // The space is character 1, at 8 to 16; the paragraph mark is character 5, at 40 to 48.
  EXPECT_FALSE(PixelsOf(GreenPixel, {X0 + 8, Y0 - 2, X0 + 16, Y0 + 16}).empty()) << "the space shows a dot";
  EXPECT_FALSE(PixelsOf(GreenPixel, {X0 + 40, Y0 - 2, X0 + 48, Y0 + 16}).empty()) << "the paragraph mark";
}

TEST_F(TLinePaintTest, AZeroWidthOptionalHyphenDrawsNothingOutsideTheSymbolView) {
  TLine& plainLine = Lay("ab{opthy}cd{par}");
  PaintLine(plainLine);
  // Copied because the same bitmap is wiped and used for the second text. All pixels are compared,
  // so the hyphen may neither draw nor shift "cd".
  const TBitmap32 withHyphen = ServiceBitmap().Bitmap();
  ServiceBitmap().Canvas().FillRect({0, 0, 200, 40}, White);
  TLine& other = Lay("abcd{par}");
  PaintLine(other);
  EXPECT_EQ(ServiceBitmap().Bitmap().Pixels, withHyphen.Pixels);

  SetSymbolColor(GreenColor);
  FHost.Symbols = true;
  ServiceBitmap().Canvas().FillRect({0, 0, 200, 40}, White);
  TLine& marked = Lay("ab{opthy}cd{par}");
  PaintLine(marked);
  // The hyphen has no width, so its mark is placed on the border between "b" and "c", at 2 * 8.
  const int32_t centre = X0 + 16;
  EXPECT_EQ(At(centre, Y0 + 2), GreenPixel) << "the bar starts 2 pixels below the text top";
  EXPECT_EQ(At(centre, Y0 + 1), White);
  EXPECT_EQ(At(centre + 1, Y0 + 1), GreenPixel) << "the tick right of its top";
}

TEST_F(TLinePaintTest, ADimmedLineIsSilverOrGrayWhenHighlightedInSilver) {
  // Stands for a header or footer being edited. The line is outside it and is therefore dimmed.
  TField area;
  const struct {
    const char* text;
    bool dimmed;
    uint32_t darkest;
  } cases[] = {
      {"HHHH{par}", false, 0x00},
      {"HHHH{par}", true, 0xC0},
      {"{hl0xC0C0C0}HHHH{par}", true, 0x80},
  };
  for (const auto& c : cases) {
    TLine& line = Lay(c.text);
    // Set after Lay, since that builds a new document each time, and taken back below once the
    // line is painted.
    Doc().SetEditedHeaderFooter(c.dimmed ? &area : nullptr, 0);
    ServiceBitmap().Canvas().FillRect({0, 0, 200, 40}, White);
    PaintLine(line);
    // Silver text on a silver highlight would vanish, so the third case expects gray, 0x80.
    EXPECT_EQ(DarkestGreen({X0, Y0, X0 + 32, Y0 + 16}), c.darkest) << c.text << " dimmed " << c.dimmed;
    Doc().SetEditedHeaderFooter(nullptr, 0);
  }
}

TEST_F(TLinePaintTest, KeptParagraphsShowASquareBeforeTheirFirstLine) {
  SetSymbolColor(GreenColor);
  FHost.Symbols = true;
  // Switches off two kinds of marks, the paragraph ends and the tabs, so that the green pixels
  // left are those of the square.
  Options().View.SpecSymbTypesEx = uint8_t(255 & ~SymbolChoice::ParagraphEnds & ~SymbolChoice::Tabs);
  Build("{tab}aaaa bbbb{par}");
  Par().Format()[ParValue::KeepWithNext] = 1;
  // The tab takes 6 characters and "aaaa " 5 more, so "bbbb" no longer fits into 12 and starts the
  // second line.
  TPar& par = Break(0, Chars(12));
  ASSERT_EQ(par.LineCount(), 2);
  PaintLine(*par.Lines()[0]);
  // A side of 60 twips (4 pixels), at least 2 pixels into the line, centred on the text height.
  std::set<std::pair<int32_t, int32_t>> square;
  // The text height is 16 pixels, so a square of 4 begins (16 - 4) / 2 = 6 below the top.
  for (int32_t y = Y0 + 6; y < Y0 + 10; ++y)
    for (int32_t x = X0 + 2; x < X0 + 6; ++x) square.insert({x, y});
  EXPECT_EQ(PixelsOf(GreenPixel, {0, 0, X0 + 48, 40}), square) << "in front of the tab";

  ServiceBitmap().Canvas().FillRect({0, 0, 200, 40}, White);
  PaintLine(*par.Lines()[1]);
  EXPECT_TRUE(PixelsOf(GreenPixel, {0, 0, X0 + 8, 40}).empty()) << "only the first line";
}

TEST_F(TLinePaintTest, BarTabsInvertAColumnOverTheLineHeight) {
  TLine& line = Lay("ab{par}");
  // Set after the line was broken: the painter reads the stops when it paints, and the bar is not
  // a place the text moves to. 1440 twips are 96 pixels.
  SetTabs(Par(), {PackTabStop(1440, int32_t(TTabKind::Bar), 0)});
  PaintLine(line);
  const int32_t x = X0 + 96;
  EXPECT_EQ(ColumnsOf(0x000000, Y0 + 5), (std::vector<int32_t>{x})) << "white inverted to black";
  EXPECT_EQ(At(x, Y0 + 15), 0x000000u);
  EXPECT_EQ(At(x, Y0 + 16), White);
}

TEST_F(TLinePaintTest, BookmarkBracketsAndIndexMarkersSpanTheTextHeight) {
  SetSymbolColor(GreenColor);
  FHost.Symbols = true;
  // Only the marks under test, apart from each other: tabs of 48 pixels between them.
  Options().View.SpecSymbTypesEx = uint8_t(255 & ~SymbolChoice::ParagraphEnds & ~SymbolChoice::Tabs);
  TLine& line = Lay("{<xe}{>xe}{tab}{<bm}{tab}{>bm}{par}");
  // The builder makes the fields while it builds the text, so their kinds can be set only after
  // Lay. Painting reads them.
  FBuilder.Field("xe").Type = FieldType::IndexEntry;
  FBuilder.Field("bm").Class = FieldClass::Bookmark;
  PaintLine(line);
  std::set<std::pair<int32_t, int32_t>> expected;
  // Adds a filled rectangle whose right and bottom are excluded.
  const auto add = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x) expected.insert({x, y});
  };
  const int32_t bottom = Y0 + 16;  // ascent 13 and descent 3
  // The index marker is 8 pixels wide and centred on the field's place, here the start of the
  // line.
  const int32_t marker = X0 - 4;
  // Two strokes run towards each other: in row 0 they cover columns 0-1 and 6-7, in row 3 both
  // cover 3-4. A stem and a foot of 8 by 2 pixels complete the marker.
  for (int32_t row = 0; row < 4; ++row) {
    add(marker + row, Y0 + row, marker + row + 2, Y0 + row + 1);
    add(marker + 6 - row, Y0 + row, marker + 8 - row, Y0 + row + 1);
  }
  add(marker + 3, Y0 + 4, marker + 5, bottom - 2);
  add(marker, bottom - 2, marker + 8, bottom);
  // The bookmark opens behind the first tab, at 48, and closes behind the second, at 96. Each
  // bracket has two arms of 5 by 2 pixels and an upright 2 pixels wide: at the left side of the
  // opening one, at the right side of the closing one.
  const int32_t open = X0 + 48 - 1;
  add(open, Y0, open + 5, Y0 + 2);
  add(open, bottom - 2, open + 5, bottom);
  add(open, Y0, open + 2, bottom);
  const int32_t close = X0 + 96 - 4;
  add(close, Y0, close + 5, Y0 + 2);
  add(close, bottom - 2, close + 5, bottom);
  add(close + 3, Y0, close + 5, bottom);
  EXPECT_EQ(PixelsOf(GreenPixel, {0, 0, 200, 40}), expected);

  // The bookmark becomes internal and index entries are switched off, which removes both marks
  // without a new layout.
  FBuilder.Field("bm").Flags = FieldFlags::Internal;
  Options().View.SpecSymbTypesEx =
      uint8_t(255 & ~SymbolChoice::ParagraphEnds & ~SymbolChoice::Tabs & ~SymbolChoice::IndexEntries);
  ServiceBitmap().Canvas().FillRect({0, 0, 200, 40}, White);
  PaintLine(line);
  EXPECT_TRUE(PixelsOf(GreenPixel, {0, 0, 200, 40}).empty()) << "hidden bookmarks and switched-off markers";
}

TEST_F(TLinePaintTest, FieldsAreShadedOnlyWhileTheirStampIsOutOfDate) {
  TLine& line = Lay("a{<f}bc{>f}d{par}");
  FBuilder.Field("f").Type = 3;
  PaintLine(line);
  // The codes around the field take no width: "bc" lies at 8 to 24, right behind "a".
  EXPECT_EQ(ColumnsOf(0xC0C0C0, Y0), Range(X0 + 8, X0 + 24));
  EXPECT_TRUE(line.HasFlag(LineFlag::FieldShading));
  EXPECT_EQ(line.FieldShadingStamp, FHost.Version);

  // The host's version is 1. In mode 2 a stamp of 1 is up to date, and the line repeats what it
  // showed before, shaded or not; a stamp of 0 makes it decide again, and it shades. The other
  // rows all decide again: mode 1 shades only in the special-symbols view and mode 0 not even
  // there.
  const struct {
    uint8_t mode;
    bool symbols, shownBefore;
    int32_t stamp;
    bool shaded;
  } cases[] = {
      {2, false, true, 1, true},   {2, false, false, 0, true},  {2, false, false, 1, false},
      {1, false, true, 0, false},  {1, true, true, 0, true},    {0, true, true, 0, false},
  };
  for (const auto& c : cases) {
    Options().View.FldShading = c.mode;
    FHost.Symbols = c.symbols;
    // Sets the remembered answer by hand, leaving the line's other flags as they are.
    line.Flags = uint8_t(c.shownBefore ? line.Flags | LineFlag::FieldShading : line.Flags & ~LineFlag::FieldShading);
    line.FieldShadingStamp = c.stamp;
    ServiceBitmap().Canvas().FillRect({0, 0, 200, 40}, White);
    PaintLine(line);
    EXPECT_EQ(!ColumnsOf(0xC0C0C0, Y0).empty(), c.shaded)
        << int(c.mode) << " " << c.symbols << " " << c.shownBefore << " " << c.stamp;
  }
}

TEST_F(TLinePaintTest, MisspeltWordsGetAZigzagBelowTheBaseline) {
  TFakeParServices parServices;
  SetParServices(&parServices);
  TLine& line = Lay("ab cd{par}");
  // The marks are added out of text order and in two colours. The red one covers "cd", so the
  // comparison of red pixels below leaves out the blue zigzag under "ab".
  Par().AddSpellMark(3, 5, int32_t(RedColor));
  Par().AddSpellMark(0, 2, DarkBlueMark);
  FSpelling.AsYouType = true;
  PaintLine(line);
  EXPECT_EQ(FSpelling.Checks, 1) << "a line not yet checked is checked when painted";
  // Rows below the baseline, picked by x % 4 on the canvas and not by the distance from the word.
  // The word starts at x = 34, and 34 % 4 = 2, so its first pixel is 3 rows down.
  const int32_t zigzag[] = {1, 2, 3, 2};
  std::set<std::pair<int32_t, int32_t>> expected;
  // Below the baseline without raised text: the line's ascent of 13 pixels.
  for (int32_t x = X0 + 24; x < X0 + 40; ++x) expected.insert({x, Y0 + 13 + zigzag[x % 4]});
  EXPECT_EQ(PixelsOf(RedPixel, {0, 0, 200, 40}), expected);
  // The services are a local of this test and must not stay installed after it.
  SetParServices(nullptr);
}

// Paints into a recorder in place of a bitmap, so that text, font, colour, place and advances can
// be checked call by call without looking at glyphs.
class TLinePaintTextTest : public TLinePaintTest {
protected:
  // The calls are returned by value and outlive the recorder. X0 and Y0 are the same as for the
  // bitmap.
  std::vector<TTextRecorder::TCall> Record(TLine& line) {
    TTextRecorder recorder;
    line.Paint(recorder, X0, Y0);
    return recorder.Calls;
  }
  static std::string Texts(const std::vector<TTextRecorder::TCall>& calls) {
    std::string texts;
    for (const auto& call : calls) texts += (texts.empty() ? "" : "|") + call.Text;
    return texts;
  }
};

TEST_F(TLinePaintTextTest, EachRunIsOneCallAtItsPlaceWithTheMeasuredAdvances) {
  TLine& line = Lay("ab{b1}cd{b0}e{u+263A}{u+263B}f{par}");
  const auto calls = Record(line);
  // A new call starts where boldness changes or wide characters begin or end. The recorder's text
  // shows U+263A and U+263B by their low bytes, 3A and 3B.
  ASSERT_EQ(Texts(calls), std::string("ab|cd|e|") + "\x3A\x3B" + "|f") << "the paragraph mark is not drawn";
  const struct {
    int32_t x;
    bool bold, wide;
  } expected[] = {{X0, false, false}, {X0 + 16, true, false}, {X0 + 32, false, false}, {X0 + 40, false, true},
                  {X0 + 56, false, false}};
  for (size_t k = 0; k < calls.size(); ++k) {
    EXPECT_EQ(calls[k].X, expected[k].x) << k;
    EXPECT_EQ(calls[k].Y, Y0) << k;
    EXPECT_EQ(calls[k].Font.Bold, expected[k].bold) << k;
    EXPECT_EQ(calls[k].Wide, expected[k].wide) << k;
    // One advance of 8 pixels for each character of the call.
    EXPECT_EQ(calls[k].Advances, std::vector<int32_t>(calls[k].Text.size(), 8)) << k;
  }
}

TEST_F(TLinePaintTextTest, CharacterEffectsDrawTheRunSeveralTimesInOrder) {
  using TPlace = std::tuple<int32_t, int32_t, uint32_t>;  // offset x, offset y, colour
  const uint32_t silver = 0xC0C0C0;
  const uint32_t gray = 0x808080;
  // Later calls cover earlier ones, so the order counts as much as the places. An outline is eight
  // copies, one towards each neighbouring pixel, with a white copy on top that leaves just the
  // rim. The shadow then moves from 1 to 2 pixels, since the rim already reaches 1.
  const struct {
    const char* text;
    std::vector<TPlace> places;
  } cases[] = {
      {"{shadow1}ab{par}", {{1, 1, silver}, {0, 0, 0}}},
      {"{shadow1}{outline1}ab{par}",
       {{2, 2, silver}, {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {-1, 1, 0}, {0, 1, 0}, {1, 1, 0},
        {0, 0, White}}},
      {"{emboss1}ab{par}", {{0, 0, gray}, {-1, -1, 0}}},
      {"{engrave1}{col0x0000FF}ab{par}", {{0, 0, gray}, {1, 1, RedColor}}},
  };
  for (const auto& c : cases) {
    // The line lives in the document that Lay has just built, so it lasts until the next case.
    const auto calls = Record(Lay(c.text));
    std::vector<TPlace> places;
    for (const auto& call : calls) places.emplace_back(call.X - X0, call.Y - Y0, call.Color);
    EXPECT_EQ(places, c.places) << c.text;
  }
}

TEST_F(TLinePaintTextTest, CapitalsAreDrawnUpperCasedAndSmallCapitalsInTwoSizes) {
  EXPECT_EQ(Texts(Record(Lay("{caps1}abc{par}"))), "ABC");
  TLine& line = Lay("{scaps1}aBc{par}");
  const auto calls = Record(line);
  ASSERT_EQ(Texts(calls), "A|B|C");
  EXPECT_EQ(calls[0].Font, calls[2].Font);
  // Font heights are negative here, so the sign is turned before sizes are compared.
  EXPECT_LT(-calls[0].Font.Height, -calls[1].Font.Height) << "lower case in the reduced size";
  EXPECT_EQ(calls[1].X, X0 + line.ScreenWidths()[0]) << "the reduced letter kept its measured width";
  // Y is the top of the text: the larger capital has to start higher to end on the same baseline.
  EXPECT_LT(calls[1].Y, calls[0].Y) << "both sizes stand on one baseline";
}

TEST_F(TLinePaintTextTest, ASpaceInASymbolFontShowsTheDotInTheFirstStyleFont) {
  FHost.Symbols = true;
  // The index is asked from the font manager because the text tag names a font by number, not by
  // face.
  const int32_t symbol = FontManager().SymbolIndex();
  TLine& line = Lay("{f" + std::to_string(symbol) + "}a b{par}");
  const auto calls = Record(line);
  ASSERT_EQ(Texts(calls), "a|\xB7|b|\xB6");
  EXPECT_EQ(calls[0].Font.FaceName, "Symbol");
  EXPECT_NE(calls[1].Font.FaceName, "Symbol");
  EXPECT_EQ(calls[2].Font.FaceName, "Symbol") << "the font comes back after the space";
  EXPECT_EQ(calls[1].X, X0 + 8);
}

TEST_F(TLinePaintTextTest, SpecialCharactersGetTheirStandInsOutsideTheSymbolView) {
  TLine& line = Lay("a{nbsp}b{nbhy}c{emdash}d{opthy}e{note}{par}");
  EXPECT_EQ(Texts(Record(line)), "a| |b|-|c|\x97|d|e|?") << "the zero-width optional hyphen draws nothing; a note "
                                                           "reference without its note shows a question mark";
  FHost.Symbols = true;
  EXPECT_EQ(Texts(Record(line)), "a|\xB0|b|\x96|c|\x97|d|e|?|\xB6") << "the view's glyphs";
}

TEST_F(TLinePaintTextTest, ANoteReferenceDrawsItsNotesMarkInItsPlace) {
  TLine& line = Lay("a{<r}{note}{>r}b{par}");
  FBuilder.Field("r").Class = FieldClass::NoteReference;
  FBuilder.Field("r").MarkText = "12";
  // The reference is one character of the paragraph, yet its mark "12" is drawn as two calls. The
  // following "b" still keeps the place that the line's own widths give it.
  const auto calls = Record(line);
  ASSERT_EQ(Texts(calls), "a|1|2|b");
  EXPECT_EQ(calls[1].X, X0 + 8);
  ASSERT_EQ(calls[1].Advances.size(), 1u);
  EXPECT_EQ(calls[2].X, calls[1].X + calls[1].Advances[0]) << "each character moves the next by its width";
  EXPECT_EQ(calls[3].X, X0 + 8 + line.ScreenWidths()[1]);
  EXPECT_EQ(Par().Plain().Data()[1], PlainCode::NoteMark) << "the reference code is put back";

  TField text;
  text.Class = FieldClass::NoteText;
  FBuilder.Field("r").NoteText = &text;
  FBuilder.Field("r").MarkText = "**";
  Par().SetIndex(0);
  // With a note text attached and footnotes numbered by symbols, the two asterisks no longer bring
  // their own widths but split that of the reference.
  Doc().Section(Doc().SectionCount() - 1).Footnotes.NumberFormat = NoteNumberFormat::Symbols;
  const int32_t width = line.ScreenWidths()[1];
  const auto shared = Record(line);
  ASSERT_EQ(Texts(shared), "a|*|*|b");
  // The first asterisk gets the odd pixel: a width of 9 would be split into 5 and 4, and the sum
  // stays the width of the character.
  EXPECT_EQ(shared[1].Advances, (std::vector<int32_t>{width - width / 2}));
  EXPECT_EQ(shared[2].Advances, (std::vector<int32_t>{width / 2})) << "footnote symbols share the reference's width";
}

TEST_F(TLinePaintTextTest, AMarkInANotesTextDrawsTheMarkOfItsReference) {
  TStoryTexts stories;
  stories.Main = "a{<r}{note}{>r}{par}";
  stories.Footnotes = "{<t}{note} b{par}{>t}";
  // Built directly and not through Lay, because this text needs a footnote story beside the main
  // one.
  FDoc = FBuilder.Build(stories);
  TField& reference = FBuilder.Field("r");
  TField& text = FBuilder.Field("t");
  reference.Class = FieldClass::NoteReference;
  reference.Flags = FieldFlags::AutoNumbered;
  // Both directions are linked. The painter starts from the mark in the note's text, whose field
  // leads through NoteRef to the reference and its MarkText, "7".
  reference.NoteText = &text;
  reference.MarkText = "7";
  text.Class = FieldClass::NoteText;
  text.NoteRef = &reference;
  TDocParServices services;
  SetParServices(&services);
  const int32_t note = Doc().StoryFirstPar(Story::Footnotes);
  Doc().Par(note).SetIndex(note);
  TLine& line = *Break(note, Chars(40)).Lines()[0];
  line.CharIndexToX(0);
  const std::string texts = Texts(Record(line));
  // Taken out as soon as the calls are recorded, since the services end with this function.
  SetParServices(nullptr);
  EXPECT_EQ(texts, "7| b") << "not the question mark of a mark without its note";
}

TEST_F(TLinePaintTextTest, AnAutomaticHyphenEndsAtTheLineEnd) {
  Build("aaaa bbbb{par}");
  TLine& line = *Break(0, Chars(6)).Lines()[0];
  ASSERT_EQ(line.CharCount, 5);
  // The flag is set by hand, so no hyphenator and no broken word are needed to see the sign drawn.
  line.Flags = uint8_t(line.Flags | LineFlag::AutoHyphen);
  const auto calls = Record(line);
  ASSERT_EQ(Texts(calls), "aaaa |-");
  // The sign adds no width: the line's five characters end at 40, and a hyphen of 8 pixels is
  // drawn from 32, over the trailing space.
  EXPECT_EQ(calls[1].X, X0 + line.CharIndexToX(5) - 8);
}

TEST_F(TLinePaintTextTest, TabLeadersFillTheTabWithTheirCharacter) {
  Build("a{tab}b{par}");
  // The stops are set before Break because the tab's width comes from them: the stop lies at 48
  // pixels and "a" takes 8, which leaves 40 for the tab, or five dots.
  SetTabs(Par(), {PackTabStop(720, int32_t(TTabKind::Left), int32_t(TTabLeader::Dots))});
  TLine& line = *Break(0, Chars(40)).Lines()[0];
  line.CharIndexToX(0);
  const int32_t width = line.ScreenWidths()[1];
  ASSERT_EQ(width, 40);
  const auto calls = Record(line);
  ASSERT_EQ(Texts(calls), "a|.....|b");
  EXPECT_EQ(calls[1].X, X0 + 8);
  EXPECT_EQ(calls[1].Advances, std::vector<int32_t>(5, 8));
}

TEST_F(TLinePaintTextTest, AListLabelEndsWhereTheTextStarts) {
  Build("text{par}");
  Par().SetIndex(0);
  Par().Format()[ParValue::LeftIndent] = 720;
  TParPtr label = NewPar(&Doc());
  FBuilder.Pars().Fill(*label, "1.{tab}{par}");
  // Labels are laid out in their owner's format, indent included: the label line starts right
  // of its own left edge, which the painter must not add to where the label goes.
  label->Format()[ParValue::LeftIndent] = 720;
  label->IncludeFlags(ParFlag::IsLabel);
  label->SetOwner(&Par());
  // SetLabel takes the paragraph over and leaves the pointer empty, so the reference is taken
  // before.
  TPar& labelPar = *label;
  Par().SetLabel(std::move(label));
  labelPar.RebuildLines(true, Chars(40));
  TLine& line = *Break(0, Chars(40)).Lines()[0];
  ASSERT_TRUE(line.HasListLabel());
  TLine& labelLine = *labelPar.Lines().front();
  // The difference of two positions leaves the label's own indent out of its width.
  const int32_t labelWidth = labelLine.CharIndexToX(labelLine.CharCount) - labelLine.CharIndexToX(0);
  const int32_t textX = line.CharIndexToX(0);  // behind the indent and the label
  // The indent of 720 twips alone is 48 pixels; more than that shows that the label pushes the
  // text.
  ASSERT_GT(textX, 48);
  const auto calls = Record(line);
  ASSERT_EQ(Texts(calls), "1.|text");
  ASSERT_GT(labelLine.CharIndexToX(0), 0);
  EXPECT_EQ(calls[0].X, X0 + textX - labelWidth);
  EXPECT_EQ(calls[1].X, X0 + textX);
  // Drawing the label as part of its owner's line must leave no trace on the label's line.
  EXPECT_EQ(labelLine.Box, nullptr);
  EXPECT_FALSE(labelLine.HasFlag(LineFlag::Painting));

  // In this state the same kind of range, 0 to 1, stands for the label, and the rectangle covers
  // the label's width in place of the first letter.
  Doc().SetState(SelectionState::SelectionMark, true);
  Select(0, 1);
  FHost.Added.clear();
  Record(line);
  ASSERT_EQ(FHost.Added.size(), 1u) << "a list-label selection shows the label, not the text";
  EXPECT_EQ(FHost.Added[0].second.Left, X0 + textX - labelWidth);
  EXPECT_EQ(FHost.Added[0].second.Right, X0 + textX);
}

TEST(LinePaintUnderlineTest, RunsJoinOnlyWhenTheyTouchAndLookAlike) {
  // Top and ascent grow with the start, so the merged run tells which values it took: a run from 0
  // has 0 and 10, one from 2 has 2 and 12.
  const auto run = [](int32_t start, int32_t finish, std::initializer_list<std::pair<int32_t, int32_t>> values) {
    TUnderlineRun r;
    r.Start = start;
    r.Finish = finish;
    r.Top = start;
    r.Ascent = 10 + start;
    r.Format[CharValue::Underline] = 1;
    for (const auto& [index, value] : values) r.Format[index] = value;
    return r;
  };
  // The first run is always 0..2, bold and at position 0. A raised or superscript neighbour may
  // share its underline, a lowered or subscript one may not.
  const struct {
    const char* name;
    TUnderlineRun second;
    size_t count;
  } cases[] = {
      {"differ only in boldness", run(2, 4, {{CharValue::Bold, 1}}), 1},
      {"raised next to position 0", run(2, 4, {{CharValue::VerticalOffset, 3}}), 1},
      {"lowered next to position 0", run(2, 4, {{CharValue::VerticalOffset, -3}}), 2},
      {"subscript next to plain", run(2, 4, {{CharValue::Script, 2}}), 2},
      {"superscript next to plain", run(2, 4, {{CharValue::Script, 1}}), 1},
      {"another kind", run(2, 4, {{CharValue::Underline, 3}}), 2},
      {"another underline colour", run(2, 4, {{CharValue::UnderlineColor, 0xFF}}), 2},
      {"another font colour", run(2, 4, {{CharValue::FontColor, 0xFF}}), 2},
      {"a gap between", run(3, 4, {}), 2},
  };
  for (const auto& c : cases) {
    const std::vector<TUnderlineRun> merged = MergeUnderlineRuns({run(0, 2, {{CharValue::Bold, 1}}), c.second});
    ASSERT_EQ(merged.size(), c.count) << c.name;
    if (c.count == 1) {
      EXPECT_EQ(merged[0].Finish, 4) << c.name;
      EXPECT_EQ(merged[0].Ascent, 12) << "the larger ascent: " << c.name;
      EXPECT_EQ(merged[0].Top, 2) << c.name;
      // The merged run carries the second run's format. In most cases that one is not bold, so the
      // first run's boldness is gone.
      EXPECT_EQ(merged[0].Format[CharValue::Bold], c.second.Format[CharValue::Bold]) << c.name;
    }
  }
  TUnderlineRun first = run(0, 2, {{CharValue::VerticalOffset, 3}});
  EXPECT_EQ(MergeUnderlineRuns({first, run(2, 4, {{CharValue::VerticalOffset, 4}})}).size(), 2u)
      << "two raised runs at different positions";
}

TEST(LinePaintUnderlineTest, ShapesFollowTheAscentWithTheirMinimums) {
  // With an ascent of 100 the expected offsets and thicknesses read as percentages; ascents of 10
  // and 13 test the smallest strokes.
  const struct {
    int32_t kind, ascent;
    bool bold;
    int32_t offset, thickness, pattern, period;
  } cases[] = {
      {1, 13, false, 2, 1, 0, 0},   {1, 100, true, 12, 11, 0, 0},   {6, 13, false, 1, 2, 0, 0},
      {4, 100, false, 12, 7, 1, 8}, {7, 13, false, 2, 1, 2, 10},     {9, 100, false, 12, 7, 3, 60 + 36},
      {10, 100, true, 12, 9, 4, 60 + 60}, {39, 10, false, 1, 1, 2, 18 + 5}, {55, 100, false, 8, 11, 2, 130 + 35},
  };
  for (const auto& c : cases) {
    const TUnderlineShape shape = UnderlineShape(c.kind, c.ascent, c.bold);
    EXPECT_EQ(shape.Offset, c.offset) << c.kind << "/" << c.ascent;
    EXPECT_EQ(shape.Thickness, c.thickness) << c.kind << "/" << c.ascent;
    EXPECT_EQ(shape.Pattern, c.pattern) << c.kind;
    // The steps are the lengths of the pattern's strokes and gaps, so their sum is the distance
    // after which it repeats: 60 + 36 = 96 for kind 9. A solid line has no steps and gives 0.
    int32_t period = 0;
    for (const int32_t step : UnderlinePatternSteps(shape)) period += step;
    EXPECT_EQ(period, c.period) << c.kind << "/" << c.ascent;
  }
  const TUnderlineShape wave = UnderlineShape(11, 50, false);
  EXPECT_EQ(wave.Pattern, 5);
  EXPECT_EQ(wave.WavePeriod, 10) << "18 % of 50 is 9, rounded up to even";
  EXPECT_EQ(wave.WaveHeight, 3);
  const TUnderlineShape twice = UnderlineShape(3, 100, false);
  EXPECT_TRUE(twice.Double);
  EXPECT_EQ(twice.SecondOffset, 16) << "15.5 % of 100, rounded";
}

}  // namespace
}  // namespace tessarin::test
