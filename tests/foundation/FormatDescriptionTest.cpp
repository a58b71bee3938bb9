/*
 * Checks the text that DescribeFormat makes of a character and a paragraph record. Most cases are
 * table rows: a function sets a few values in otherwise undefined records, and the resulting text
 * is compared with the expected one under the row's flags. The fixture supplies the fonts, tab
 * tables, lists, options and locale that the description reads, and sets inches and a decimal
 * point before each test; tests that need another unit or separator change it before describing.
 */
#include "foundation/FormatDescription.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FormatManagersFixture.h"

namespace tessarin {

namespace {

// Red is the lowest byte, so Rgb(139, 0, 0) is 139, the number that appears between the color
// markers further down.
constexpr int32_t Rgb(int32_t r, int32_t g, int32_t b) { return r | g << 8 | b << 16; }

class FormatDescriptionTest : public test::TFormatManagersTest {
protected:
  struct TCase {
    const char* expected;
    std::function<void(TCharFormat&, TParFormat&)> set;
    int32_t flags = 0;
  };

  // Both records are made anew for each case, so no value carries over from the case before.
  void ExpectDescriptions(std::initializer_list<TCase> cases) {
    for (const auto& c : cases) {
      TCharFormat chars = UndefCharFormat();
      TParFormat pars = UndefParFormat();
      c.set(chars, pars);
      EXPECT_EQ(DescribeFormat(chars, pars, "; ", c.flags), c.expected) << "flags " << c.flags;
    }
  }
};

}  // namespace

TEST_F(FormatDescriptionTest, CharacterValuesInValueOrder) {
  using namespace CharValue;
  // Sizes are in half points, so 24 reads as 12 pt. The text follows the order of the values, not
  // of the assignments: Bold is set first here, yet the size is named first.
  ExpectDescriptions({
      {"", [](TCharFormat&, TParFormat&) {}},
      {"font size: 12 pt; bold", [](TCharFormat& c, TParFormat&) { c[Bold] = 1; c[Size] = 24; }},
      {"font: Courier New; italic; not strike", [this](TCharFormat& c, TParFormat&) {
         c[Font] = FontIndex("Courier New");
         c[Italic] = 1;
         // Without flags, a Strike of 0 is named only when DoubleStrike is 0 too; alone it gives
         // no text.
         c[Strike] = 0;
         c[DoubleStrike] = 0;
       }},
      {"", [](TCharFormat& c, TParFormat&) { c[Strike] = 0; }},
      {"not bold; strike", [](TCharFormat& c, TParFormat&) { c[Strike] = 1; c[Bold] = 0; }},
      {"double strike", [](TCharFormat& c, TParFormat&) { c[Strike] = 2; c[DoubleStrike] = 1; }},
      {"font: Foo Sans", [this](TCharFormat& c, TParFormat&) { c[Font] = FontIndex("Foo Sans"); }},
      {"double underline; underline color: auto", [](TCharFormat& c, TParFormat&) {
         c[Underline] = 3;
         // AutoColor reads "auto" for an underline or font color, but "(None)" for a highlight.
         c[UnderlineColor] = AutoColor;
       }},
      {"", [](TCharFormat& c, TParFormat&) { c[Underline] = 5; }},
      {"font color: dark red", [](TCharFormat& c, TParFormat&) { c[FontColor] = Rgb(139, 0, 0); }},
      {"font color: rgb(1,2,3); highlight color: yellow", [](TCharFormat& c, TParFormat&) {
         c[FontColor] = Rgb(1, 2, 3);
         c[Highlight] = Rgb(255, 255, 0);
       }},
      {"highlight color: (Any)", [](TCharFormat& c, TParFormat&) { c[Highlight] = AnyHighlight; }},
      {"highlight color: (None)", [](TCharFormat& c, TParFormat&) { c[Highlight] = AutoColor; }},
      {"small caps; no all caps; shadow; no outline; emboss; no engrave", [](TCharFormat& c, TParFormat&) {
         c[SmallCaps] = 1;
         c[AllCaps] = 0;
         c[Shadow] = 1;
         c[Outline] = 0;
         c[Emboss] = 1;
         c[Engrave] = 0;
       }},
      {"superscript; character scale: 150%; character spacing: 1.5 pt; vertical offset down: 3 pt; "
       "kerning: 12 pt and greater",
       [](TCharFormat& c, TParFormat&) {
         // Units differ by value: Spacing is in twentieths of a point (30 is 1.5 pt),
         // VerticalOffset in whole points with its sign choosing up or down, and Kerning in half
         // points (24 is 12 pt). Language and CharStyle are set as well and must leave no text.
         c[Script] = 1;
         c[Scale] = 150;
         c[Spacing] = 30;
         c[VerticalOffset] = -3;
         c[Kerning] = 24;
         c[Language] = 1033;
         c[CharStyle] = 2;
       }},
      {"no scripts; no character scaling; normal character spacing; no vertical offset; no kerning",
       [](TCharFormat& c, TParFormat&) {
         // These are set values, not undefined ones, so each neutral value gets a text of its own.
         c[Script] = 0;
         c[Scale] = 100;
         c[Spacing] = 0;
         c[VerticalOffset] = 0;
         c[Kerning] = 0;
       }},
      {"vertical offset up: 2 pt", [](TCharFormat& c, TParFormat&) { c[VerticalOffset] = 2; }},
  });
}

TEST_F(FormatDescriptionTest, FlagsAddDefaultsNegativesMarkersAndNonBreakingSpaces) {
  using namespace CharValue;
  // DefaultFontAndSize fills in only what is undefined: a set Arial stays and just the size is
  // added. Some expected strings are split because a hex escape takes in every hex digit after it,
  // so "\xA0" directly before "color" would swallow the c.
  ExpectDescriptions({
      {"font: Times New Roman; font size: 12 pt", [](TCharFormat&, TParFormat&) {}, DescribeFlag::DefaultFontAndSize},
      {"font: Arial; font size: 12 pt",
       [this](TCharFormat& c, TParFormat&) { c[Font] = FontIndex("Arial"); },
       DescribeFlag::DefaultFontAndSize},
      {"not strike", [](TCharFormat& c, TParFormat&) { c[Strike] = 0; }, DescribeFlag::NegativeStates},
      {"not strike; not double strike",
       [](TCharFormat& c, TParFormat&) {
         c[Strike] = 0;
         c[DoubleStrike] = 0;
       },
       DescribeFlag::NegativeStates},
      {"no tab stops", [](TCharFormat&, TParFormat& p) { p[ParValue::TabTable] = -1; }, DescribeFlag::NegativeStates},
      {"", [](TCharFormat&, TParFormat& p) { p[ParValue::TabTable] = -1; }},
      {"font\xA0" "color:\xA0\x13" "139\x13\xA0" "dark\xA0red",
       [](TCharFormat& c, TParFormat&) { c[FontColor] = Rgb(139, 0, 0); },
       DescribeFlag::ColorMarkers},
      {"underline\xA0" "color:\xA0" "auto",
       [](TCharFormat& c, TParFormat&) { c[UnderlineColor] = AutoColor; },
       DescribeFlag::ColorMarkers},
      {"font: Courier\xA0New; font size: 10.5\xA0pt; character spacing: 1\xA0pt",
       [this](TCharFormat& c, TParFormat&) {
         c[Font] = FontIndex("Courier New");
         c[Size] = 21;
         c[Spacing] = 20;
       },
       DescribeFlag::NonBreaking},
  });
  // Unit 0 is centimeters: 360 twips are a quarter inch, 0.635 cm, shown as 0.64. The left indent
  // keeps its plain space even with NonBreaking, while the other two change theirs.
  Options().General.Measurements = 0;
  ExpectDescriptions({
      {"first line indent: 0.64\xA0" "cm; left indent: 1.27 cm; right indent: 2.54\xA0" "cm",
       [](TCharFormat&, TParFormat& p) {
         p[ParValue::FirstIndent] = 360;
         p[ParValue::LeftIndent] = 720;
         p[ParValue::RightIndent] = 1440;
       },
       DescribeFlag::NonBreaking},
  });
}

TEST_F(FormatDescriptionTest, ParagraphValuesInValueOrder) {
  using namespace ParValue;
  // With LineSpacingMultiple 1, spacing counts in 240ths of a line, so 300 is 1.25 lines. With 0
  // it is in twips: -240 is exactly 12 pt, 270 at least 13.5 pt, and 0 counts as exact. If the
  // flag is undefined, nothing is written.
  ExpectDescriptions({
      {"first line outdent: 0.25\"; left indent: 0.5\"", [](TCharFormat&, TParFormat& p) {
         // An outdent is taken off the left indent shown: 1080 - 360 = 720 twips, or 0.5 inch. A
         // positive first indent leaves it alone.
         p[FirstIndent] = -360;
         p[LeftIndent] = 1080;
       }},
      {"no first line indent/outdent; left indent: 0.75\"", [](TCharFormat&, TParFormat& p) {
         p[FirstIndent] = 0;
         p[LeftIndent] = 1080;
       }},
      {"single line spacing", [](TCharFormat&, TParFormat& p) { p[LineSpacing] = 240; p[LineSpacingMultiple] = 1; }},
      {"1.5 lines spacing", [](TCharFormat&, TParFormat& p) { p[LineSpacing] = 360; p[LineSpacingMultiple] = 1; }},
      {"double line spacing", [](TCharFormat&, TParFormat& p) { p[LineSpacing] = 480; p[LineSpacingMultiple] = 1; }},
      {"single line spacing multiple: 1.25",
       [](TCharFormat&, TParFormat& p) { p[LineSpacing] = 300; p[LineSpacingMultiple] = 1; }},
      {"line spacing exactly: 12 pt", [](TCharFormat&, TParFormat& p) { p[LineSpacing] = -240; p[LineSpacingMultiple] = 0; }},
      {"line spacing exactly: 0 pt", [](TCharFormat&, TParFormat& p) { p[LineSpacing] = 0; p[LineSpacingMultiple] = 0; }},
      {"line spacing at least: 13.5 pt", [](TCharFormat&, TParFormat& p) { p[LineSpacing] = 270; p[LineSpacingMultiple] = 0; }},
      {"", [](TCharFormat&, TParFormat& p) { p[LineSpacing] = 270; }},
      {"right indent: 1\"; justified alignment", [](TCharFormat&, TParFormat& p) {
         p[RightIndent] = 1440;
         p[Alignment] = 3;
       }},
      {"keep with next paragraph; do not keep paragraph lines together; page break before; no widow/orphan control",
       [](TCharFormat&, TParFormat& p) {
         p[KeepWithNext] = 1;
         p[KeepTogether] = 0;
         p[PageBreakBefore] = 1;
         p[WidowControl] = 0;
       }},
      {"\"do not hyphenate\" turned off; spacing before: Auto; spacing after: 6 pt; "
       "don't add space between paragraphs of the same style",
       [](TCharFormat&, TParFormat& p) {
         p[NoHyphenation] = 0;
         // A negative space before reads as Auto, not as a distance.
         p[SpaceBefore] = -20;
         p[SpaceAfter] = 120;
         p[NoSpaceSameStyle] = 1;
       }},
      {"outline level: body text", [](TCharFormat&, TParFormat& p) { p[OutlineLevel] = 9; }},
      {"outline level: 1", [](TCharFormat&, TParFormat& p) {
         // Outline levels are stored from 0 but shown from 1, with 9 for body text; Style and
         // Table add nothing. In the list cases below, the fake service tells the kind from the
         // reference, and only an outline list shows its level, also from 1.
         p[OutlineLevel] = 0;
         p[Style] = 3;
         p[Table] = 1;
       }},
      {"simple bulleted list", [](TCharFormat&, TParFormat& p) { p[AutoList] = 1; p[ListLevel] = 4; }},
      {"simple numbered list", [](TCharFormat&, TParFormat& p) { p[AutoList] = 2; }},
      {"outline list (level 3)", [](TCharFormat&, TParFormat& p) { p[AutoList] = 3; p[ListLevel] = 2; }},
      {"", [](TCharFormat&, TParFormat& p) { p[AutoList] = 0; }},
  });
}

TEST_F(FormatDescriptionTest, TabStopsAreListedInTheUsersUnitWithTheirKinds) {
  TTabTable table;
  // The second argument is the kind: 0 adds no word, and 1 to 4 give centered, right, decimal and
  // bar. The third, set only in the first stop, does not show in the text.
  for (const int32_t tab : {PackTabStop(720, 0, 1), PackTabStop(1440, 1, 0), PackTabStop(2160, 2, 0),
                            PackTabStop(2880, 3, 0), PackTabStop(3600, 4, 0)})
    table.AddTab(tab);
  // The paragraph record holds an index into the tab manager, not the stops themselves, so the
  // table has to be registered first.
  const int32_t index = TabManager().GetTableIndex(table);
  TParFormat pars = UndefParFormat();
  pars[ParValue::TabTable] = index;
  EXPECT_EQ(DescribeFormat(UndefCharFormat(), pars, "; ", 0),
            "tab stops: 0.5\", 1\" centered, 1.5\" right, 2\" decimal, 2.5\" bar");
  // Unit 2 is points: the stop at 720 twips now reads 36 pt.
  Options().General.Measurements = 2;
  EXPECT_EQ(DescribeFormat(UndefCharFormat(), pars, "|", DescribeFlag::NonBreaking),
            "tab stops: 36\xA0pt, 72\xA0pt centered, 108\xA0pt right, 144\xA0pt decimal, 180\xA0pt bar");
}

TEST_F(FormatDescriptionTest, NumbersTakeTheLocalesDecimalSeparator) {
  UseDecimalComma();
  Options().General.Measurements = 0;
  TCharFormat chars = UndefCharFormat();
  // The comma must reach each kind of number: half points (21 is 10,5), centimeters and the line
  // multiple (300 / 240 is 1,25).
  chars[CharValue::Size] = 21;
  TParFormat pars = UndefParFormat();
  pars[ParValue::LeftIndent] = 360;
  pars[ParValue::LineSpacing] = 300;
  pars[ParValue::LineSpacingMultiple] = 1;
  EXPECT_EQ(DescribeFormat(chars, pars, ", ", 0),
            "font size: 10,5 pt, left indent: 0,64 cm, single line spacing multiple: 1,25");
}

TEST_F(FormatDescriptionTest, ListsNeedTheDocumentsListService) {
  // The service is looked up through a program-wide pointer; a set AutoList without it throws
  // instead of leaving the list out.
  SetAutoListInfo(nullptr);
  TParFormat pars = UndefParFormat();
  pars[ParValue::AutoList] = 2;
  EXPECT_THROW(DescribeFormat(UndefCharFormat(), pars, "; ", 0), TNotAvailable);
}

}  // namespace tessarin
