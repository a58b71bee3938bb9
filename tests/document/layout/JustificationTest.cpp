/*
 * Checks where alignment, line spacing, paragraph spacing and indents put the characters and edges
 * of broken lines. The tests build a paragraph from tagged text, set its format or applied
 * spacing, break it, then read positions or heights from the lines. That order matters, because
 * breaking uses the format as it stands at that moment. An ordinary character is 64 layout units
 * wide; 15 twips make 8 units, and heights are in pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "document/layout/LineLayoutFixture.h"

namespace tessarin::test {
namespace {

TEST_F(TLineLayoutTest, AlignmentMovesTheLineInItsWidth) {
  const struct {
    const char* name;
    const char* text;
    int32_t alignment;
    int32_t width;
    int32_t line;
    // Character boundaries in layout units, with the paragraph mark as the last character.
    // Centring "abc" in 640 units leaves 448 free and starts at 224, so the mark is not counted.
    // In "aa bb cc " the visible 512 leave 128: the two inner spaces grow by 64 each and the
    // trailing one hangs from 640 to 704.
    std::vector<int32_t> positions;
  } cases[] = {
      {"left", "abc{par}", 0, Chars(10), 0, {0, 64, 128, 192, 256}},
      {"centred", "abc{par}", 1, Chars(10), 0, {224, 288, 352, 416, 480}},
      {"right", "abc{par}", 2, Chars(10), 0, {448, 512, 576, 640, 704}},
      {"centring ignores trailing spaces", "abc  defghijk{par}", 1, Chars(6), 0, {96, 160, 224, 288, 352, 416}},
      {"justified", "aa bb cc dddddd{par}", 3, Chars(10), 0, {0, 64, 128, 256, 320, 384, 512, 576, 640, 704}},
      {"the last line is not justified", "aa bb cc dddddd{par}", 3, Chars(10), 1, {0, 64, 128, 192, 256, 320, 384, 448}},
      {"justified from the last tab", "a b{tab}cc dd{line}x{par}", 3, Chars(20), 0,
       {0, 64, 128, 192, 384, 448, 512, 1152, 1216, 1280, 1368}},
      {"no space after the last tab stays left", "a b{tab}cccc{line}x{par}", 3, Chars(20), 0,
       {0, 64, 128, 192, 384, 448, 512, 576, 640, 728}},
      {"a justified line without spaces stays left", "abcdefghijklmn{par}", 3, Chars(10), 0,
       {0, 64, 128, 192, 256, 320, 384, 448, 512, 576, 640}},
  };
  for (const auto& c : cases) {
    Build(c.text);
    Par().Format()[ParValue::Alignment] = c.alignment;
    const TPar& par = Break(0, c.width);
    EXPECT_EQ(Positions(Line(par, c.line)), c.positions) << c.name;
  }
}

TEST_F(TLineLayoutTest, JustificationSharesTheFreeWidthRoundingHalvesToEven) {
  // Three spaces share 100 layout units: 33, 67 and 100 after them (33.3, 66.7 and 100).
  Build("a b c dd{line}x{par}");
  TPar& par = Par();
  par.Format()[ParValue::Alignment] = 3;
  // The width here is in layout units, not twips as for Break, so the free width can be exactly
  // 100 beyond eight characters of 64.
  FormatParagraphLines(par, 0, 8 * 64 + 100);
  // Rounding the running total rather than each share makes the spaces gain 33, 34 and 33, and the
  // text ends at exactly 612.
  EXPECT_EQ(Positions(Line(par, 0)), (std::vector<int32_t>{0, 64, 161, 225, 323, 387, 484, 548, 612, 700}));
  // Two spaces share 1: half a unit rounds to the even 0 after the first.
  Build("a b cc{line}x{par}");
  Par().Format()[ParValue::Alignment] = 3;
  FormatParagraphLines(Par(), 0, 6 * 64 + 1);
  // The second space takes the whole unit, from 192 to 257.
  EXPECT_EQ(Positions(Line(Par(), 0)), (std::vector<int32_t>{0, 64, 128, 192, 257, 321, 385, 473}));
}

TEST_F(TLineLayoutTest, LineSpacingSetsTheHeight) {
  const struct {
    const char* name;
    const char* text;
    int32_t spacing;
    // With 1, a spacing of 240 is single, so 360 gives 16 * 360 / 240 = 24 pixels. With 0, a
    // positive spacing is a minimum in twips, a negative one an exact height, and zero keeps the
    // measured height.
    int32_t multiple;
    int32_t height;
  } cases[] = {
      {"single", "abc{par}", 240, 1, 16},
      {"one and a half", "abc{par}", 360, 1, 24},
      {"half", "abc{par}", 120, 1, 8},
      {"never below a pixel", "abc{par}", 1, 1, 1},
      {"exactly", "abc{par}", -240, 0, 16},
      {"exactly, whatever the font", "{sz96}abc{par}", -240, 0, 16},
      {"at least, more than measured", "abc{par}", 480, 0, 32},
      {"at least, less than measured", "abc{par}", 120, 0, 16},
      {"as measured", "{sz48}abc{par}", 0, 0, 33},
  };
  for (const auto& c : cases) {
    Build(c.text);
    Par().Format()[ParValue::LineSpacing] = c.spacing;
    Par().Format()[ParValue::LineSpacingMultiple] = c.multiple;
    EXPECT_EQ(Line(Break(0, Chars(10)), 0).Height, c.height) << c.name;
  }
}

TEST_F(TLineLayoutTest, ParagraphSpacingGoesToTheFirstAndLastLines) {
  Build("aaaa bbbb cccc{par}");
  Par().SetAppliedSpace(240, 360);
  const TPar& par = Break(0, Chars(5));
  ASSERT_EQ(par.LineCount(), 3);
  EXPECT_EQ(Line(par, 0).Height, 16 + 16);
  EXPECT_EQ(Line(par, 1).Height, 16);
  EXPECT_EQ(Line(par, 2).Height, 16 + 24);
  EXPECT_EQ(Line(par, 0).GetSpaceBefore(), 16);

  // A page break at the start moves the space before to the line after it.
  Build("{page}abc{par}");
  Par().SetAppliedSpace(240, 0);
  const TPar& broken = Break(0, Chars(10));
  EXPECT_EQ(Line(broken, 0).GetSpaceBefore(), 0);
  EXPECT_EQ(Line(broken, 1).GetSpaceBefore(), 16);
}

TEST_F(TLineLayoutTest, IndentsSetTheLineStarts) {
  const struct {
    const char* name;
    uint8_t viewMode;
    int32_t left, first;
    // Draft moves the whole paragraph right until its leftmost start is 0. With left 360 and first
    // -720 the first line would start at -360 twips, so both starts gain 360: 0 and 720 twips,
    // which is 384 units.
    int32_t firstStart, nextStart;
  } cases[] = {
      {"first-line indent", ViewModes::PrintLayout, 720, 360, 576, 384},
      {"hanging", ViewModes::PrintLayout, 720, -720, 0, 384},
      {"negative left indent in print layout", ViewModes::PrintLayout, -720, 0, -384, -384},
      {"negative left indent moves right in draft", ViewModes::Draft, -720, 0, 0, 0},
      {"hanging into the margin in draft", ViewModes::Draft, 360, -720, 0, 384},
  };
  for (const auto& c : cases) {
    Build("aaaa bbbb cccc dddd eeee ffff gggg{par}");
    Doc().View().InitViewMode(c.viewMode);
    Par().Format()[ParValue::LeftIndent] = c.left;
    Par().Format()[ParValue::FirstIndent] = c.first;
    const TPar& par = Break(0, Chars(20));
    ASSERT_GE(par.LineCount(), 2) << c.name;
    EXPECT_EQ(Line(par, 0).Position(0), c.firstStart) << c.name;
    EXPECT_EQ(Line(par, 1).Position(0), c.nextStart) << c.name;
  }
}

}  // namespace
}  // namespace tessarin::test
