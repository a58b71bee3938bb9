/*
 * Checks how paragraphs and ranges of a document become 8-bit or UTF-16 text. Hooks for fonts and
 * list levels are set first, then Build turns marked-up text, where {tab} or {f3} stands for a
 * special character or a format change, into the document that the queries read. Wide results are
 * compared as UTF-8.
 */
#include "document/layout/TextOfRanges.h"

#include <gtest/gtest.h>

#include <string>

#include "TextQueryFixture.h"
#include "foundation/FormatRecords.h"
#include "foundation/Utf8.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

class TextOfRangesTest : public TTextQueryTest {
protected:
  static std::string Utf8(const std::u16string& text) { return WideToUtf8(text); }
};

// Every special character and mark in one paragraph.
constexpr const char* Specials =
    "a{tab}b{line}c{colbreak}d{page}e{nbsp}f{nbhy}g{emdash}h{endash}i{ensp}j{emsp}k{qsp}l{opthy}m{note}n{u+263A}"
    "o{pic 999999}p{par}";

// Each special character takes one offset: a is 0, the tab 1, the note 25, the paragraph mark 31.
// The optional hyphen, note, wide character, picture and mark give nothing here.
TEST_F(TextOfRangesTest, EightBitTextMapsSpecialCharacters) {
  TDoc& doc = Build(Specials);
  EXPECT_EQ(GetParText(doc, 0, 0, doc.Par(0).Length()), "a b c d e f-g\x97h\x96i j k lmnop");
  const struct {
    int32_t offset, length;
    const char* text;
  } pieces[] = {{2, 3, "b c"}, {-4, 6, "a "}, {26, 100, "nop"}, {5, -2, ""}, {200, 5, ""}};
  // Pieces are clipped to the paragraph: offset -4 with length 6 ends at 2, which leaves offsets 0
  // and 1. A negative length or a start past the end gives an empty string.
  for (const auto& c : pieces)
    EXPECT_EQ(GetParText(doc, 0, c.offset, c.length), c.text) << c.offset << "+" << c.length;
}

// With FindCodes and MarkNames together, the name wins for the tab and page break, the code for
// the line and column breaks, picture and paragraph mark. Plain with MarkNames drops the final
// mark, which MarkNames alone keeps as a line end.
TEST_F(TextOfRangesTest, WideTextOfSpecialCharactersByFlags) {
  TDoc& doc = Build(Specials);
  const struct {
    uint32_t flags;
    std::u16string text;
  } cases[] = {
      {0, u"a\tb\r\nc\r\nd\fe f-g\u2014h\u2013i\u2002j\u2003k\u2005lmn\u263Ao p\r\n"},
      {TextFlags::Plain, u"a b c d e f-g\u2014h\u2013i j k lmn\u263Ao p "},
      {TextFlags::FindCodes, u"a^tb^lc^nd^me f-g^+h^=i\u2002j\u2003k\u2005lmn\u263Ao^gp^p"},
      {TextFlags::NoBreakSpace, u"a\tb\r\nc\r\nd\fe\u00A0f-g\u2014h\u2013i\u2002j\u2003k\u2005lmn\u263Ao p\r\n"},
      {TextFlags::MarkNames,
       u"a<tab character>b<line break>c<column break>d<page break>e f-g\u2014h\u2013i\u2002j\u2003k\u2005lmn"
       u"\u263Ao<picture>p\r\n"},
      {TextFlags::Plain | TextFlags::MarkNames,
       u"a<tab character>b<line break>c<column break>d<page break>e f-g\u2014h\u2013i j k lmn\u263Ao<picture>p"},
      {TextFlags::FindCodes | TextFlags::MarkNames,
       u"a<tab character>b^lc^nd<page break>e f-g^+h^=i\u2002j\u2003k\u2005lmn\u263Ao^gp^p"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8(GetParTextW(doc, 0, 0, doc.Par(0).Length(), c.flags)), Utf8(c.text)) << "flags " << c.flags;
}

// A paragraph mark asked for alone is named under Plain with MarkNames, though the same flags drop
// it after a whole paragraph's text. The section break is named under MarkNames alone and becomes
// a space once Plain is added.
TEST_F(TextOfRangesTest, PiecesOfOneMarkOrOneSpecialCharacter) {
  TDoc& doc = Build("ab{tab}c{sect A}\n");
  const int32_t mark = doc.Par(1).Length() - 1;
  const struct {
    int32_t par, offset;
    uint32_t flags;
    std::u16string text;
  } cases[] = {
      {1, mark, TextFlags::Plain | TextFlags::MarkNames, u"<paragraph end mark>"},
      {1, mark, 0, u"\r\n"},
      {1, mark, TextFlags::FindCodes, u"^p"},
      {1, mark, TextFlags::Plain, u" "},
      {0, 2, TextFlags::FindCodes, u"^t"},
      {0, 2, TextFlags::MarkNames, u"<tab character>"},
      {0, 4, 0, u"\r\n"},
      {0, 4, TextFlags::FindCodes, u"^b"},
      {0, 4, TextFlags::Plain | TextFlags::MarkNames, u" "},
      {0, 4, TextFlags::MarkNames, u"<section break>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8(GetParTextW(doc, c.par, c.offset, 1, c.flags)), Utf8(c.text))
        << c.par << ":" << c.offset << " flags " << c.flags;
}

// The font of the run decides what a byte means: 0xC0 is U+0410 in font 3 but U+00C0 in font 0.
// The wide character U+263A keeps its value even in font 3.
TEST_F(TextOfRangesTest, RunsAreConvertedWithTheCodePageOfTheirFont) {
  Hooks.Fonts.CodePages = {{3, 1251}, {4, 932}};
  Hooks.Fonts.SymbolFonts = {5};
  TDoc& doc = Build("{f3}\xC0\xE0{f0}\xC0{f4}\xC0{f5}\xC0{f3}{u+263A}\n");
  const struct {
    int32_t offset, length;
    std::u16string text;
  } cases[] = {
      {0, 6, u"\u0410\u0430\u00C0\u00C0\u00C0\u263A"},
      {1, 1, u"\u0430"},  // starts with the font of the character at the offset
      {2, 1, u"\u00C0"},
      {3, 2, u"\u00C0\u00C0"},  // a double-byte page and a symbol font read as 1252
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8(GetParTextW(doc, 0, c.offset, c.length, 0)), Utf8(c.text)) << c.offset << "+" << c.length;
}

TEST_F(TextOfRangesTest, WideCharacterAtAPosition) {
  Hooks.Fonts.CodePages = {{3, 1251}};
  Hooks.Fonts.SymbolFonts = {5};
  TDoc& doc = Build("{f3}\xC0{f0}\xC0{u+263A}\x92{f5}\xC0\n");
  const struct {
    int32_t offset;
    char16_t ch;
  } cases[] = {{0, 0x04C0}, {1, 0x00C0}, {2, 0x263A}, {3, 0x2019}, {4, 0x00C0}, {5, 2}, {6, 0}, {-1, 0}};
  // Byte 0x92 reads as 1252 and gives U+2019. Offset 5 is the paragraph mark, returned as its
  // value 2; offsets outside the paragraph return 0.
  for (const auto& c : cases) EXPECT_EQ(GetWideCharAt(doc, 0, c.offset), c.ch) << c.offset;
}

// Field marks take no offset but the note takes one: S, e, e, note and space are 0 to 4, so the
// link starts at 5.
TEST_F(TextOfRangesTest, FieldMarksGiveNothingAndNoteMarksNoText) {
  TDoc& doc = Build("See{<r}{note}{>r} {<h}the link{>h}.\n");
  EXPECT_EQ(GetParText(doc, 0, 0, doc.Par(0).Length()), "See the link.");
  EXPECT_EQ(Utf8(GetParTextW(doc, 0, 0, doc.Par(0).Length(), 0)), "See the link.\r\n");
  EXPECT_EQ(Utf8(GetParTextW(doc, 0, 5, 8, 0)), "the link");
}

// When the range runs on into a later paragraph, the first-paragraph queries leave out the mark,
// while the full query writes it as a line end.
TEST_F(TextOfRangesTest, RangeTextsStopAtTheFirstParagraphOrTakeThemAll) {
  TDoc& doc = Build("First line\nSecond\nThird one\n");
  const struct {
    int32_t startPar, startOffset, finishPar, finishOffset;
    const char* first;
    std::u16string firstWide, full;
  } cases[] = {
      {0, 6, 2, 5, "line", u"line", u"line\r\nSecond\r\nThird"},
      {1, 1, 1, 4, "eco", u"eco", u"eco"},
      {1, 0, 1, 7, "Second", u"Second\r\n", u"Second\r\n"},  // the mark inside the range counts
      {0, 0, 1, 0, "First line", u"First line", u"First line\r\n"},
      {1, 3, 2, 10, "ond", u"ond", u"ond\r\nThird one\r\n"},
  };
  for (const auto& c : cases) {
    TDocRange range;
    MakeDocRange(c.startPar, c.startOffset, c.finishPar, c.finishOffset, range);
    EXPECT_EQ(GetRangeText(doc, range), c.first) << Describe(range);
    EXPECT_EQ(Utf8(GetRangeTextW(doc, range, 0)), Utf8(c.firstWide)) << Describe(range);
    EXPECT_EQ(Utf8(GetFullRangeTextW(doc, range, 0)), Utf8(c.full)) << Describe(range);
  }
}

// Normally a cell end and a row end each give a line end, so a row closes with two. Under
// TabbedTables a cell end becomes a tab, except that the last one in a row vanishes; the break
// between B1 and B2 stays. Plain text is the same in both states.
TEST_F(TextOfRangesTest, TablesComeOutAsTabbedRowsUnderTheirState) {
  TTableBuilder tables;
  tables.Row("r0", {1440, 2880});
  tables.Row("r1", {1440, 2880});
  std::unique_ptr<TDoc> doc = tables.Build("Before\n[[A{cell}B1\nB2{cell}{row r0}C{cell}D{cell}{row r1}]]After\n");
  TDocRange all;
  MakeDocRange(0, 0, doc->ParCount() - 1, doc->Par(doc->ParCount() - 1).Length(), all);
  EXPECT_EQ(Utf8(GetFullRangeTextW(*doc, all, 0)), "Before\r\nA\r\nB1\r\nB2\r\n\r\nC\r\nD\r\n\r\nAfter\r\n");
  EXPECT_EQ(Utf8(GetFullRangeTextW(*doc, all, TextFlags::Plain)), "Before A B1 B2  C D  After ");
  doc->PushState(TextState::TabbedTables);
  EXPECT_EQ(Utf8(GetFullRangeTextW(*doc, all, 0)), "Before\r\nA\tB1\r\nB2\r\nC\tD\r\nAfter\r\n");
  EXPECT_EQ(Utf8(GetFullRangeTextW(*doc, all, TextFlags::Plain)), "Before A B1 B2  C D  After ");
  doc->PopState();
}

// Unlike the piece queries, this one trims the text, loses the symbol-font letters and turns
// dashes into hyphens. The paragraph wholly in small caps is upper-cased; those partly in caps
// keep their case, even Last, where just the mark follows {caps0}.
TEST_F(TextOfRangesTest, WholeParagraphText) {
  Hooks.Fonts.CodePages = {{3, 1251}};
  Hooks.Fonts.SymbolFonts = {5};
  TDoc& doc = Build(
      "  {f5}ab{f0} c{emdash}d{nbhy}e{endash}f{tab}{u+263A}{pic 999999}g  \n"
      "{f3}\xC0\xE0\n"
      "{scaps1}Small caps {i1}\xe9t\xe9\n"
      "{caps1}Mixed {caps0}case\n"
      "Not {caps1}all\n"
      "{caps1}Last{caps0}\n");
  const char* expected[] = {"c-d-e-f \u263A g", "\u0410\u0430", "SMALL CAPS \u00C9T\u00C9", "Mixed case", "Not all",
                            "Last"};
  for (int32_t par = 0; par < 6; ++par) EXPECT_EQ(Utf8(GetParagraphTextW(doc, par)), expected[par]) << par;
}

TEST_F(TextOfRangesTest, ListParagraphInSmallCapsStartsWithItsNumber) {
  Hooks.Services.ListLevel = TListLevelInfo{true, TListFollow::Tab};
  TDoc& doc = Build("{scaps1}first item\n");
  doc.Par(0).Format()[ParValue::AutoList] = 1;
  // Build replaces the builder, so the label has to come from Builder() after that call. Its tab
  // ends up as the space behind the number.
  doc.Par(0).SetLabel(Builder().Pars().Par("{u+0031}{u+002E}{u+0009}"));
  EXPECT_EQ(Utf8(GetParagraphTextW(doc, 0)), "1. FIRST ITEM");
}

}  // namespace
}  // namespace tessarin::test
