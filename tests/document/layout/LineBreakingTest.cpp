/*
 * Checks how a paragraph is split into lines and how wide each character in them becomes. The
 * tests build tagged text, adjust formats, fields or the measurer, break the paragraph, and
 * compare line texts, character positions, metrics and start formats. Such changes come before
 * Break, which reads them. With the fake measurer an ordinary character at the default size is 64
 * layout units wide, so expected values can be added up by hand. Later tests swap in another
 * measurer to show which font and which way of measuring was used.
 */
#include "document/layout/LineBreaking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/layout/LineLayoutFixture.h"
#include "document/model/ContentTags.h"
#include "foundation/Errors.h"

namespace tessarin::test {
namespace {

TEST_F(TLineLayoutTest, BreaksTextWhereTheRulesSay) {
  const struct {
    const char* name;
    const char* text;
    int32_t width;  // twips
    uint8_t viewMode;
    // A bar separates the lines and <n> is the code of a special character, such as <2> for the
    // paragraph mark and <7> for a line break.
    const char* lines;
    // Layout units, with hanging spaces and the mark counted: "aaaaaaaaaa   " is 13 * 64 = 832
    // although the line has 640. A page or column break fills its line up to 640, and a line break
    // takes 88. The special spaces add 64, 128 and 32 to five ordinary characters, giving 544.
    // Each bold character is one unit wider, and a spacing of 20 twips adds 11 to each letter: 2 *
    // 75 + 64 = 214.
    std::vector<int32_t> extents;
  } cases[] = {
      {"last space that fits", "aaaa bbbb cccc{par}", Chars(10), ViewModes::PrintLayout, "aaaa bbbb |cccc<2>", {640, 320}},
      {"word longer than the line", "abcdefghijklmnop{par}", Chars(10), ViewModes::PrintLayout, "abcdefghij|klmnop<2>",
       {640, 448}},
      {"spaces hang past the edge", "aaaaaaaaaa   bb{par}", Chars(10), ViewModes::PrintLayout, "aaaaaaaaaa   |bb<2>",
       {832, 192}},
      {"empty paragraph", "{par}", Chars(10), ViewModes::PrintLayout, "<2>", {64}},
      {"mark never starts a line", "aaaaaaaaaa{par}", Chars(10), ViewModes::PrintLayout, "aaaaaaaaaa<2>", {704}},
      {"line break", "ab{line}cd{par}", Chars(10), ViewModes::PrintLayout, "ab<7>|cd<2>", {216, 192}},
      {"page break ends its line in print layout", "ab{page}cd{par}", Chars(10), ViewModes::PrintLayout,
       "ab<8>|cd<2>", {640, 192}},
      {"page break goes to a line of its own in draft", "ab{page}cd{par}", Chars(10), ViewModes::Draft,
       "ab|<8>|cd<2>", {128, 640, 192}},
      {"column break at a line start in draft", "{colbreak}cd{par}", Chars(10), ViewModes::Draft, "<6>|cd<2>",
       {640, 192}},
      {"a character wider than the line stands alone", "ab{par}", 60, ViewModes::PrintLayout, "a|b<2>", {64, 128}},
      {"after a hyphen", "aaaa-bbbbbbb{par}", Chars(10), ViewModes::PrintLayout, "aaaa-|bbbbbbb<2>", {320, 512}},
      {"after an em dash", "aaaa{emdash}bbbbbbb{par}", Chars(10), ViewModes::PrintLayout, "aaaa<14>|bbbbbbb<2>",
       {320, 512}},
      {"not at a non-breaking space", "aaaa{nbsp}bbbbbbb{par}", Chars(10), ViewModes::PrintLayout,
       "aaaa<12>bbbbb|bb<2>", {640, 192}},
      {"at an optional hyphen, which then shows", "aaaaaa{opthy}bbbbbb{par}", Chars(10), ViewModes::PrintLayout,
       "aaaaaa<16>|bbbbbb<2>", {448, 448}},
      {"an optional hyphen inside a line takes no room", "aa{opthy}bb{par}", Chars(10), ViewModes::PrintLayout,
       "aa<16>bb<2>", {320}},
      {"special spaces from the em height", "a{ensp}b{emsp}c{qsp}d{par}", Chars(20), ViewModes::PrintLayout,
       "a<19>b<20>c<21>d<2>", {544}},
      {"bold is wider on the fake", "{b1}ab{b0}c{par}", Chars(10), ViewModes::PrintLayout, "abc<2>", {258}},
      {"character spacing widens characters, not the mark", "{spacing20}ab{par}", Chars(10),
       ViewModes::PrintLayout, "ab<2>", {214}},
      {"a Unicode character", "a{u+263A}b{par}", Chars(10), ViewModes::PrintLayout, "a<18>b<2>", {256}},
  };
  for (const auto& c : cases) {
    Build(c.text);
    // Set before breaking, because the view mode decides whether a page break stays at the end of
    // its text line.
    Doc().View().InitViewMode(c.viewMode);
    const TPar& par = Break(0, c.width);
    EXPECT_EQ(LineTexts(par), c.lines) << c.name;
    std::vector<int32_t> extents;
    for (const TLine* line : par.Lines()) extents.push_back(Extent(*line));
    EXPECT_EQ(extents, c.extents) << c.name;
  }
}

TEST_F(TLineLayoutTest, LinesFollowEachOtherInBothStreams) {
  Build("one two three four five six seven{par}");
  const TPar& par = Break(0, Chars(10));
  ASSERT_EQ(LineTexts(par), "one two |three four |five six |seven<2>");
  int32_t plain = 0;
  int32_t content = 0;
  for (int32_t i = 0; i < par.LineCount(); ++i) {
    const TLine& line = Line(par, i);
    EXPECT_EQ(line.IndexInPar, i);
    EXPECT_EQ(line.PlainOffset, plain);
    // The two offsets run separately, since a tag takes several bytes of content but at most one
    // plain character.
    EXPECT_EQ(line.ContentOffset, content);
    EXPECT_EQ(line.AvailableWidth, 640);
    // Breaking leaves the screen positions unmeasured.
    EXPECT_EQ(line.MeasureKey, NotMeasured);
    EXPECT_TRUE(line.HasFlag(LineFlag::FieldShading));
    plain += line.CharCount;
    content += line.ContentLength;
  }
  // Together with the offsets checked above, this shows that the lines cover both streams without
  // gap or overlap, mark included.
  EXPECT_EQ(plain, par.Length());
  EXPECT_EQ(content, par.Content().Count());
}

TEST_F(TLineLayoutTest, AnEmptyParagraphTakesTheMetricsOfTheFontAtItsMark) {
  Build("{sz48}{par}");
  const TLine& line = Line(Break(0, Chars(10)), 0);
  EXPECT_EQ(line.CharCount, 1);
  EXPECT_EQ(line.RawAscent, 204);
  // The ascent of 204 layout units is 25.5 pixels and is rounded up to 26; with a descent of 7 the
  // line is 33 high.
  EXPECT_EQ(line.Ascent, 26);
  EXPECT_EQ(line.Descent, 7);
  EXPECT_EQ(line.Height, 33);
}

TEST_F(TLineLayoutTest, TabStopsPlaceTheTextAfterThem) {
  const int32_t left = int32_t(TTabKind::Left);
  const int32_t centred = int32_t(TTabKind::Centered);
  const int32_t right = int32_t(TTabKind::Right);
  const int32_t decimal = int32_t(TTabKind::Decimal);
  const int32_t bar = int32_t(TTabKind::Bar);
  const struct {
    const char* name;
    const char* text;
    std::vector<int32_t> stops;
    int32_t leftIndent, firstIndent;
    // A stop at 2880 twips lies at 1536 units. "bbb" is 192 wide, so it starts at 1344 on a right
    // stop and at 1440 on a centred one; "12" before the decimal point starts at 1408. Six
    // characters centred on 256 need to start at 64, where the tab itself begins, so the tab gets
    // no width. With a left indent of 1080 twips the hanging tab goes to 576, past the default
    // stop at 384.
    std::vector<int32_t> positions;
  } cases[] = {
      {"default stop", "a{tab}b{par}", {}, 0, 0, {0, 64, 384, 448, 512}},
      {"right stop", "a{tab}bbb{par}", {PackTabStop(2880, right, 0)}, 0, 0, {0, 64, 1344, 1408, 1472, 1536, 1600}},
      {"centred stop", "a{tab}bbb{par}", {PackTabStop(2880, centred, 0)}, 0, 0, {0, 64, 1440, 1504, 1568, 1632, 1696}},
      {"decimal stop", "a{tab}12.50{par}", {PackTabStop(2880, decimal, 0)}, 0, 0,
       {0, 64, 1408, 1472, 1536, 1600, 1664, 1728, 1792}},
      {"decimal stop without a separator acts as a right stop", "a{tab}125{par}", {PackTabStop(2880, decimal, 0)}, 0,
       0, {0, 64, 1344, 1408, 1472, 1536, 1600}},
      {"centred text wider than twice the distance stays", "a{tab}bbbbbb{par}", {PackTabStop(480, centred, 0)}, 0, 0,
       {0, 64, 64, 128, 192, 256, 320, 384, 448, 512}},
      {"hanging indent takes the left indent before a default stop", "1.{tab}x{par}", {}, 1080, -1080,
       {0, 64, 128, 576, 640, 704}},
      {"hanging indent keeps an own stop before the left indent", "1.{tab}x{par}", {PackTabStop(360, left, 0)}, 1080,
       -1080, {0, 64, 128, 192, 256, 320}},
      {"bar tabs stop nothing", "a{tab}b{par}", {PackTabStop(240, bar, 0)}, 0, 0, {0, 64, 384, 448, 512}},
  };
  for (const auto& c : cases) {
    Build(c.text);
    TPar& par = Par();
    if (!c.stops.empty()) {
      TTabTable table;
      for (const int32_t stop : c.stops) table.AddTab(stop);
      table.Sort();
      // The format holds an index into the shared tab tables, not the table itself. Without own
      // stops it is left as built, so the default stops apply.
      par.Format()[ParValue::TabTable] = TabManager().GetTableIndex(table);
    }
    par.Format()[ParValue::LeftIndent] = c.leftIndent;
    par.Format()[ParValue::FirstIndent] = c.firstIndent;
    Break(0, Chars(40));
    ASSERT_EQ(par.LineCount(), 1) << c.name;
    EXPECT_EQ(Positions(Line(par, 0)), c.positions) << c.name;
  }
}

TEST_F(TLineLayoutTest, TheTabTagKeepsTheStopKindAndLeaderForThePainter) {
  Build("a{tab}b{par}");
  TPar& par = Par();
  SetTabs(par, {PackTabStop(2880, int32_t(TTabKind::Right), int32_t(TTabLeader::Dots))});
  Break(0, Chars(40));
  // StreamPos turns the plain index of the tab into the offset of its tag in the content.
  const int32_t at = par.StreamPos(1);
  // The byte holds the stop kind in its lower four bits and the leader above them: 2 + 16 * 1 =
  // 18.
  EXPECT_EQ(par.Content().Data()[at + 2], 2 + 16 * 1);
}

TEST_F(TLineLayoutTest, BreakingAgainFromALineKeepsTheLinesBeforeIt) {
  Build("one two three four five six seven{par}");
  TPar& par = Break(0, Chars(10));
  const TLine* first = par.Lines()[0];
  const TLine* second = par.Lines()[1];
  FormatParagraphLines(par, 2, 640);
  EXPECT_EQ(par.Lines()[0], first);
  EXPECT_EQ(par.Lines()[1], second);
  EXPECT_EQ(LineTexts(par), "one two |three four |five six |seven<2>");
  FormatParagraphLines(par, 1, 6 * 64);
  EXPECT_EQ(LineTexts(par), "one two |three |four |five |six |seven<2>");
  // Behind the last line nothing is left to break: every line stays, the last one too.
  const std::vector<TLine*> before = par.Lines();
  FormatParagraphLines(par, par.LineCount(), 6 * 64);
  EXPECT_EQ(par.Lines(), before);
  EXPECT_EQ(LineTexts(par), "one two |three |four |five |six |seven<2>");
}

TEST_F(TLineLayoutTest, TheStartFormatOfEachLineIsKeptOnceInTheDocumentsTable) {
  Build("aaaa {b1}bbbb {b0}cccc {b1}dddd{par}");
  // A line cut back before a format tag starts in the format in front of the tag.
  TPar& par = Break(0, Chars(5) + 30);
  ASSERT_EQ(LineTexts(par), "aaaa |bbbb |cccc |dddd<2>");
  EXPECT_EQ(Line(par, 0).StartFormat, Line(par, 1).StartFormat);
  EXPECT_EQ(Line(par, 0).StartFormat, Line(par, 3).StartFormat);
  EXPECT_NE(Line(par, 0).StartFormat, Line(par, 2).StartFormat);
  // StartFormat is a byte offset into this table, and equal formats share an entry: four lines
  // need two.
  EXPECT_EQ(Doc().LineFormats().Count(), 2 * int32_t(sizeof(TCharFormat)));
  TCharFormat format;
  GetCharFormatForDisplay(Doc(), format, Line(par, 2).StartFormat);
  EXPECT_EQ(format[CharValue::Bold], 1);
  EXPECT_EQ(format[CharValue::Size], 24) << "kept in layout units, given back in half-points";
  // The table ends after two entries, so an offset seven entries in must be refused, not read.
  EXPECT_THROW(GetCharFormatForDisplay(Doc(), format, 7 * int32_t(sizeof(TCharFormat))), std::out_of_range);
}

TEST_F(TLineLayoutTest, ACutBackLineForgetsTheFormatAndHeightOfWhatItCutOff) {
  // The big word does not fit; the line ends after "aaa " with the small font's metrics.
  Build("aaa {sz96}bbb{sz24} c{par}");
  // The line has 768 units. "aaa " takes 256 and the three big letters 256 each, 1024 in all, so
  // the line is cut back to its space.
  const TPar& par = Break(0, Chars(12));
  ASSERT_EQ(LineTexts(par), "aaa |bbb |c<2>");
  EXPECT_EQ(Line(par, 0).Height, 16);
  EXPECT_EQ(Extent(Line(par, 0)), 256);
  EXPECT_EQ(Line(par, 1).Height, 64);
  TCharFormat format;
  GetCharFormatForDisplay(Doc(), format, Line(par, 1).StartFormat);
  // The line starts in front of the {sz96} tag, so its start format still has the small size
  // although its text is big.
  EXPECT_EQ(format[CharValue::Size], 24);
}

TEST_F(TLineLayoutTest, KerningPairsNarrowThePairsOfTheFont) {
  FMeasurer.Pairs = {{'A', 'V', -10}};
  Build("{kern2}AVA{par}");
  const TLine& line = Line(Break(0, Chars(10)), 0);
  // The pair is ordered: A before V shrinks from 64 to 54, while V before A keeps 64.
  EXPECT_EQ(Positions(line), (std::vector<int32_t>{0, 54, 118, 182, 246}));
}

TEST_F(TLineLayoutTest, CapitalsAreMeasuredAsUpperCase) {
  FMeasurer.Pairs = {{'A', 'V', -10}};
  Build("{kern2}{caps1}av{par}");
  // The first letter takes 54 only if the pair is looked up after "av" has become "AV".
  EXPECT_EQ(Positions(Line(Break(0, Chars(10)), 0)), (std::vector<int32_t>{0, 54, 118, 182}));
}

TEST_F(TLineLayoutTest, SmallCapitalsShrinkOnlyWhatUpperCasingChanges) {
  // The small font is made at 80 % of the size: 51 layout units a character.
  Build("{scaps1}aA{par}");
  const TLine& line = Line(Break(0, Chars(10)), 0);
  // The small "a" takes 51 and the real capital 64. The mark is measured in the small font too,
  // from 115 to 166.
  EXPECT_EQ(Positions(line), (std::vector<int32_t>{0, 51, 115, 166}));
}

TEST_F(TLineLayoutTest, SuperscriptIsNarrowerButKeepsTheFullHeight) {
  Build("a{script1}b{script0}{par}");
  const TLine& line = Line(Break(0, Chars(10)), 0);
  // The distance between boundaries 1 and 2 is the width of the superscript "b" alone: 41 instead
  // of 64.
  EXPECT_EQ(Positions(line)[2] - Positions(line)[1], 41);
  EXPECT_EQ(line.Height, 16);
}

TEST_F(TLineLayoutTest, RaisedTextGrowsTheAscentUnlessTheSpacingIsExact) {
  Build("a{up3}b{up0}{par}");
  const TLine& raised = Line(Break(0, Chars(10)), 0);
  // Raising adds 32 units to the ascent: 134 units are 16.75 pixels, rounded up to 17, and the
  // descent adds 3.
  EXPECT_EQ(raised.RawAscent, 102 + 32);
  EXPECT_EQ(raised.Height, 17 + 3);
  Par().Format()[ParValue::LineSpacingMultiple] = 0;
  Par().Format()[ParValue::LineSpacing] = -240;
  // The same text is broken again with an exact height, and the ascent falls back to 102. The
  // earlier line reference is not used after this.
  EXPECT_EQ(Line(Break(0, Chars(10)), 0).RawAscent, 102);
}

TEST_F(TLineLayoutTest, NoteMarksAreAsWideAsTheirNumbers) {
  Build("a{<r}{note}{>r}{note}b{par}");
  // The field exists once Build has run, and its class and text must be set before Break measures
  // the mark.
  FBuilder.Field("r").Class = FieldClass::NoteReference;
  FBuilder.Field("r").MarkText = "12";
  const TPar& par = Break(0, Chars(10));
  // Two digits make the first mark 128 wide, from 64 to 192. The second takes 64, the width of one
  // character.
  EXPECT_EQ(Positions(Line(par, 0)), (std::vector<int32_t>{0, 64, 192, 256, 320, 384}))
      << "the second mark has no reference before it and measures as ?";
  EXPECT_EQ(Line(par, 0).FootnoteRef, &FBuilder.Field("r"));
}

TEST_F(TLineLayoutTest, AnUnknownSpecialCharacterKeepsItsPlaceWithoutRoom) {
  Build("{par}");
  TPar& par = Par();
  TMemory content = FBuilder.Pars().Content("a");
  // The content grows by one tag first, so that WriteTag has room to write at the end.
  content.SetCount(content.Count() + TagSize);
  WriteTag(content.Data() + content.Count() - TagSize, TagKinds::SpecialChar, 1);
  content.AppendMemory(FBuilder.Pars().Content("b{par}"));
  par.Content() = content;
  // The plain text is derived again from the assembled content, as both streams must agree.
  par.Plain() = PlainOf(content);
  Break(0, Chars(10));
  EXPECT_EQ(LineTexts(par), "a<1>b<2>");
  // The unknown character keeps an index of its own, but its two boundaries are both 64.
  EXPECT_EQ(Positions(Line(par, 0)), (std::vector<int32_t>{0, 64, 64, 128, 192}));
}

// Courier New is twice as wide as other faces, and characters measured one by one are three
// times as wide as their table says, so that tests see which font and which path measured.
class TFaceMeasurer final : public ITextMeasurer {
public:
  TFontMetrics Metrics(const TFontRequest& font) override { return FFake.Metrics(font); }
  std::array<int32_t, 256> CharWidths(const TFontRequest& font, int32_t codePage) override {
    std::array<int32_t, 256> widths = FFake.CharWidths(font, codePage);
    if (font.FaceName == "Courier New")
      for (int32_t& w : widths) w *= 2;
    return widths;
  }
  TABCWidth CharWidthABC(const TFontRequest& font, char32_t) override {
    // The result does not depend on the character, so a width of 192 at the default size reveals
    // this path.
    return {0, 3 * TFakeTextMeasurer::Advance(font), 0};
  }
  int32_t TextExtent(const TFontRequest& font, std::u16string_view text) override { return FFake.TextExtent(font, text); }
  std::string FaceName(const TFontRequest& font) override { return font.FaceName; }
  // No pairs are reported, so kerning cannot blur the doubled or tripled widths.
  std::vector<TKerningPair> KerningPairs(const TFontRequest&, int32_t) override { return {}; }

private:
  TFakeTextMeasurer FFake;
};

TEST_F(TLineLayoutTest, ASymbolFieldMeasuresItsCharacterInItsOwnFont) {
  TFaceMeasurer measurer;
  LineBreakingServices().Measurer = &measurer;
  Build("a{<s}b{>s}c{par}");
  FBuilder.Field("s").Type = FieldType::Symbol;
  FBuilder.Field("s").Instruction = u"SYMBOL 98 \\f \"Courier New\"";
  // The "b" spans 64 to 192, twice the usual width: it was measured through the table of the
  // field's font, while its neighbours kept their own.
  EXPECT_EQ(Positions(Line(Break(0, Chars(10)), 0)), (std::vector<int32_t>{0, 64, 192, 256, 320}));
}

TEST_F(TLineLayoutTest, FontsOfOtherCharacterSetsAreMeasuredCharacterByCharacter) {
  TFaceMeasurer measurer;
  LineBreakingServices().Measurer = &measurer;
  const int32_t greek = FontManager().GetFontIndex("Greek Face", CharsetGreek, false);
  Build("{f" + std::to_string(greek) + "}ab{par}");
  // Each character, the mark included, is 192 wide, three times the table width.
  EXPECT_EQ(Positions(Line(Break(0, Chars(10)), 0)), (std::vector<int32_t>{0, 192, 384, 576}));
}

TEST_F(TLineLayoutTest, BreaksWithoutALayoutServiceAreReported) {
  // Building needs no measurer; breaking does, and it must report the lack by throwing.
  LineBreakingServices().Measurer = nullptr;
  Build("abc{par}");
  EXPECT_THROW(Break(0, Chars(10)), TNotAvailable);
}

TEST_F(TLineLayoutTest, StrLenMaxStopsAtTheFirstZeroOrTheMaximum) {
  const uint8_t bytes[] = {'a', 'b', 0, 'c'};
  EXPECT_EQ(StrLenMax(bytes, 4), 2);
  EXPECT_EQ(StrLenMax(bytes, 1), 1);
  // Without a zero byte the maximum is returned, and nothing past it is read: here the array ends
  // after one byte.
  EXPECT_EQ(StrLenMax(bytes + 3, 1), 1);
  EXPECT_EQ(StrLenMax(bytes, 0), 0);
}

}  // namespace
}  // namespace tessarin::test
