/*
 * Reads and writes the instruction texts of fields such as HYPERLINK, TOC, XE, INDEX, SYMBOL and
 * STYLEREF. The first tests fix how an instruction is split into arguments and how an argument is
 * escaped; the later ones check what each reader makes of its switches, and for links, tables of
 * contents and symbols also that a built instruction reads back with the same values. Many rows
 * hold incomplete or odd input, because the readers are expected to fall back to defaults instead
 * of failing. The last test feeds random text to the readers.
 */
#include "document/model/FieldInstructions.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/TStyleList.h"

namespace tessarin {
namespace {

using TArgs = std::vector<std::u16string>;

// Cuts each unit down to one char, which is enough for the failure messages and ASCII names it
// serves.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The brackets make empty arguments and blanks at the edges visible.
std::string Show(const TArgs& args) {
  std::string shown;
  for (const auto& a : args) shown += "[" + Narrow(a) + "]";
  return shown;
}

// The keyword is dropped, and blanks separate arguments outside quotes. A backslash escapes a
// quote or another backslash, inside quotes and outside; before any other character in these rows
// it stays, so \o arrives with its backslash. A quote that is never closed does not hold the rest
// together: the words after it are split at blanks.
TEST(FieldInstructionsTest, SplitHandlesQuotesEscapesAndEmptyArguments) {
  const struct {
    std::u16string instruction;
    TArgs args;
  } cases[] = {
      {uR"(HYPERLINK "a b" \o "say \"hi\"")", {u"a b", u"\\o", u"say \"hi\""}},
      {uR"(HYPERLINK "" \l "bm")", {u"\\l", u"bm"}},                     // an empty quoted argument disappears
      {uR"(  PAGE   \* MERGEFORMAT  )", {u"\\*", u"MERGEFORMAT"}},      // runs of blanks separate once
      {uR"(REF "a"b)", {u"a", u"b"}},                                    // a closing quote ends an argument
      {uR"(X "C:\\dir\\" next)", {u"C:\\dir\\", u"next"}},               // an escaped backslash before the quote
      {uR"(X a\\b \p)", {u"a\\b", u"\\p"}},
      {uR"(X "unclosed arg)", {u"unclosed", u"arg"}},               // damaged: bounded, if not pretty
      {uR"(X ")", {}},
      {u"", {}},
      {u"KEYWORD", {}},
      {uR"(SYMBOL 183 \f "Symbol" \s 10)", {u"183", u"\\f", u"Symbol", u"\\s", u"10"}},
      {uR"(X \"quoted\")", {u"\"quoted\""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitFieldInstruction(c.instruction), c.args)
        << Narrow(c.instruction) << " gave " << Show(SplitFieldInstruction(c.instruction));
}

TEST(FieldInstructionsTest, EscapedArgumentsSplitBackToThemselves) {
  const std::u16string texts[] = {u"plain", u"with \"quotes\"", u"C:\\folder\\", u"\\", u"\"", u"a \\\" b"};
  for (const auto& text : texts) {
    const std::u16string instruction = u"X \"" + EscapeFieldArgument(text) + u"\" \\h";
    EXPECT_EQ(SplitFieldInstruction(instruction), (TArgs{text, u"\\h"})) << Narrow(text);
  }
  // Quotes and backslashes each gain one backslash, so five characters become seven.
  EXPECT_EQ(EscapeFieldArgument(u"a\"b\\c"), u"a\\\"b\\\\c");
}

TEST(FieldInstructionsTest, HyperlinksReadAndWriteAddressBookmarkAndTooltip) {
  // The first argument without a switch is the address, and a later one does not replace it.
  const THyperlinkInstruction link =
      ParseHyperlinkInstruction(uR"(HYPERLINK "http://x.org/a b" \l "part2" \o "tip \"one\"" "ignored")");
  EXPECT_EQ(link.URL, "http://x.org/a b");
  EXPECT_EQ(link.Bookmark, "part2");
  EXPECT_EQ(link.Tooltip, u"tip \"one\"");

  const struct {
    std::string url, bookmark;
    std::u16string tooltip, instruction;
  } cases[] = {
      {"someone@example.com", "", u"", uR"(HYPERLINK "mailto:someone@example.com")"},
      {"mailto:someone@example.com", "", u"", uR"(HYPERLINK "mailto:someone@example.com")"},
      {"http://user@host.org/", "", u"", uR"(HYPERLINK "http://user@host.org/")"},
      {"", "Intro", u"", uR"(HYPERLINK \l "Intro")"},
      {"doc.rtf", "Intro", u"go", uR"(HYPERLINK "doc.rtf" \l "Intro" \o "go")"},
      {"C:\\a \"b\"\\", "", u"say \"x\"", uR"(HYPERLINK "C:\\a \"b\"\\" \o "say \"x\"")"},
  };
  for (const auto& c : cases) {
    // A bare mail address gets a mailto: prefix, while one that already has it, or a web address
    // containing an @, stays as it is. Empty parts are not written, so a link with just a bookmark
    // starts directly with \l.
    const std::u16string built = BuildHyperlinkInstruction(c.url, c.bookmark, c.tooltip);
    EXPECT_EQ(built, c.instruction) << c.url;
    const THyperlinkInstruction back = ParseHyperlinkInstruction(built);
    // The prefix may have been added while building, so addresses with an @ need not read back as
    // they were given.
    if (c.url.find('@') == std::string::npos) {
      EXPECT_EQ(back.URL, c.url);
    }
    EXPECT_EQ(back.Bookmark, c.bookmark);
    EXPECT_EQ(back.Tooltip, c.tooltip);
  }

  // A switch at the end without its argument sets nothing.
  const THyperlinkInstruction bare = ParseHyperlinkInstruction(uR"(HYPERLINK "u" \l)");
  EXPECT_EQ(bare.URL, "u");
  EXPECT_EQ(bare.Bookmark, "");
}

// Levels come from the last digit of the \o range, and only if the range begins with 1: "1-12"
// gives 2, "2-4" keeps the default 3, and "1-0" is raised to 1. The leader is the digit after \r
// minus one, so \r2 gives 1, and a character that is no digit gives -1. A final \e without a title
// does not switch the title on.
TEST(FieldInstructionsTest, TocInstructionsCarryLevelsLeaderAndTitle) {
  const struct {
    std::u16string instruction;
    bool pageNum, rightAlign;
    int8_t leader;
    int32_t levels;
    bool showTitle;
    std::u16string title;
  } cases[] = {
      {uR"(TOC)", true, false, 0, 3, false, u""},
      {uR"(TOC \o "1-5" \h)", true, false, 0, 5, false, u""},
      {uR"(TOC \o "2-4")", true, false, 0, 3, false, u""},  // does not begin with 1
      {uR"(TOC \o "1-12")", true, false, 0, 2, false, u""},  // the last digit counts
      {uR"(TOC \o "1-0")", true, false, 0, 1, false, u""},
      {uR"(TOC \o)", true, false, 0, 3, false, u""},
      {uR"(TOC \n \e "Contents")", false, false, 0, 3, true, u"Contents"},
      {uR"(TOC \r2)", true, true, 1, 3, false, u""},
      {uR"(TOC \rx)", true, true, -1, 3, false, u""},
      {uR"(TOC \p "x" \e)", true, false, 0, 3, false, u""},
  };
  for (const auto& c : cases) {
    const TGenerateTOC_Options o = ParseTocInstruction(c.instruction);
    EXPECT_EQ(o.PageNum, c.pageNum) << Narrow(c.instruction);
    EXPECT_EQ(o.RightAlign, c.rightAlign) << Narrow(c.instruction);
    EXPECT_EQ(o.TabLeader, c.leader) << Narrow(c.instruction);
    EXPECT_EQ(o.Levels, c.levels) << Narrow(c.instruction);
    EXPECT_EQ(o.ShowTitle, c.showTitle) << Narrow(c.instruction);
    EXPECT_EQ(o.TitleW, c.title) << Narrow(c.instruction);
  }

  // Without right alignment the separator is written as \p with a blank; with it, \r takes that
  // place.
  EXPECT_EQ(BuildTocInstruction(ParseTocInstruction(u"TOC")), uR"(TOC \h \o "1-3" \p " ")");
  TGenerateTOC_Options options = ParseTocInstruction(u"TOC");
  options.RightAlign = true;
  options.TabLeader = 1;
  options.Levels = 7;
  options.ShowTitle = true;
  options.TitleW = u"The \"Contents\"";
  // The leader is written one higher than its value, so 1 becomes \r2 and reads back as 1.
  const std::u16string built = BuildTocInstruction(options);
  EXPECT_EQ(built, uR"(TOC \h \o "1-7" \r2 \e "The \"Contents\"")");
  const TGenerateTOC_Options back = ParseTocInstruction(built);
  EXPECT_TRUE(back.RightAlign);
  EXPECT_EQ(back.TabLeader, 1);
  EXPECT_EQ(back.Levels, 7);
  EXPECT_EQ(back.TitleW, options.TitleW);
  // Without page numbers \n is written and \r2 is dropped, although RightAlign is still set, and
  // 40 levels are limited to 9.
  options.PageNum = false;
  options.Levels = 40;
  EXPECT_EQ(BuildTocInstruction(options), uR"(TOC \h \o "1-9" \n \e "The \"Contents\"")");
}

TEST(FieldInstructionsTest, IndexEntriesAndIndexesReadTheirSwitches) {
  // Blanks around the text and the bookmark are trimmed. The argument of \y has to be taken
  // together with its switch: a later plain argument replaces the text, as the "second" case below
  // shows, so "yomi" would otherwise become the entry.
  const TXEOptions entry = ParseXEInstruction(uR"(XE " Main:Sub " \t "see other" \r " bm " \b \y "yomi" \i)");
  EXPECT_EQ(entry.Text, u"Main:Sub");
  EXPECT_EQ(entry.CrossRef, u"see other");
  EXPECT_EQ(entry.Bookmark, "bm");
  EXPECT_TRUE(entry.Bold);
  EXPECT_TRUE(entry.Italic);
  EXPECT_EQ(ParseXEInstruction(uR"(XE "first" "second")").Text, u"second");
  EXPECT_EQ(ParseXEInstruction(uR"(XE \t)").CrossRef, u"");

  // This is no raw string because \e needs a real tab character, which is what turns right
  // alignment on. The digit in \y3 is again one higher than the leader it gives.
  const TIndexFieldOptions index =
      ParseIndexInstruction(u"INDEX \\c \"2\" \\h \"A\" \\e \"\t\" \\y3 \\z \"1031\"", 1033);
  EXPECT_EQ(index.Columns, 2);
  EXPECT_TRUE(index.Headings);
  EXPECT_TRUE(index.RightAlign);
  EXPECT_EQ(index.Leader, 2);
  EXPECT_EQ(index.Language, 1031);
  EXPECT_FALSE(index.RunIn);

  // Nine columns are limited to 4, and an \e separator other than a tab leaves right alignment
  // off.
  const TIndexFieldOptions defaults = ParseIndexInstruction(uR"(INDEX \r \c "9" \e "x" \z "abc")", 1033);
  EXPECT_EQ(defaults.Columns, 4);
  EXPECT_TRUE(defaults.RunIn);
  EXPECT_FALSE(defaults.RightAlign);
  EXPECT_EQ(defaults.Leader, 1);
  EXPECT_EQ(defaults.Language, 1033);  // not a number: the user's language
  // A number too large for 32 bits gives 0 columns, not the upper limit of 4.
  EXPECT_EQ(ParseIndexInstruction(uR"(INDEX \c "99999999999999")", 1033).Columns, 0);
}

// A missing code gives 63, a code that is no number gives 0, and one with too many digits stops at
// 999999999. The font may stand without quotes, or with a quote that is never closed.
TEST(FieldInstructionsTest, SymbolInstructionsGiveCodeAndFont) {
  const struct {
    std::u16string instruction;
    int32_t code;
    std::string font;
  } cases[] = {
      {uR"(SYMBOL 183 \f "Symbol")", 183, "Symbol"},
      {uR"( SYMBOL 61623 \f "Wingdings" \s 10)", 61623, "Wingdings"},
      {uR"(SYMBOL)", 63, ""},
      {uR"(SYMBOL abc)", 0, ""},
      {uR"(SYMBOL 65 \f Courier \u)", 65, "Courier"},
      {uR"(SYMBOL 65 \f "Open)", 65, "Open"},
      {uR"(SYMBOL 99999999999999999999)", 999999999, ""},
      {uR"(SYMBOL 65 \f )", 65, ""},
  };
  for (const auto& c : cases) {
    const TSymbolInstruction symbol = ParseSymbolInstruction(c.instruction);
    EXPECT_EQ(symbol.Code, c.code) << Narrow(c.instruction);
    EXPECT_EQ(symbol.Font, c.font) << Narrow(c.instruction);
  }
  EXPECT_EQ(BuildSymbolInstruction(183, "Symbol"), uR"(SYMBOL 183 \f "Symbol")");
  EXPECT_EQ(BuildSymbolInstruction(8364, "Arial"), uR"(SYMBOL 8364 \f "Arial" \u)");
  const TSymbolInstruction back = ParseSymbolInstruction(BuildSymbolInstruction(8364, "Arial"));
  EXPECT_EQ(back.Code, 8364);
  EXPECT_EQ(back.Font, "Arial");
}

TEST(FieldInstructionsTest, StyleReferencesFindTheirStyle) {
  TStyleList styles(nullptr);
  for (const char* name : {"Normal", "Heading 1", "Quote"}) {
    auto style = styles.NewStyle();
    style->Name = name;
    // The display name differs from the name, so the tests can tell which of the two was matched
    // and which is reported.
    style->DisplayName = std::string(name) + " (shown)";
    styles.Add(std::move(style));
  }
  // The lookup uses the part before the comma, and the index follows the order in which the styles
  // were added. The result carries the display name, not the name that was searched for.
  const TStyleRefInstruction byName = ParseStyleRefInstruction(styles, uR"(STYLEREF "Heading 1,h1" \l \* MERGEFORMAT)");
  EXPECT_TRUE(byName.FromBottom);
  EXPECT_FALSE(byName.NumberOnly);
  EXPECT_EQ(byName.StyleIndex, 1);
  EXPECT_EQ(byName.StyleName, "Heading 1 (shown)");

  // The x delimiter is needed because the text itself contains a parenthesis followed by a quote,
  // which would end a plain raw string.
  const TStyleRefInstruction byDisplay = ParseStyleRefInstruction(styles, uR"x(STYLEREF \n "Quote (shown)")x");
  EXPECT_TRUE(byDisplay.NumberOnly);
  EXPECT_EQ(byDisplay.StyleIndex, 2);

  const TStyleRefInstruction missing = ParseStyleRefInstruction(styles, uR"(STYLEREF "Nowhere,x")");
  // A style that is not found gives -1 and keeps the requested name, again cut at the comma.
  EXPECT_EQ(missing.StyleIndex, -1);
  EXPECT_EQ(missing.StyleName, "Nowhere");
  EXPECT_EQ(ParseStyleRefInstruction(styles, u"STYLEREF").StyleIndex, -1);
}

TEST(FieldInstructionsTest, ReferencesAndDatePicturesReadTheirArguments) {
  const TRefInstruction ref = ParseRefInstruction(uR"(PAGEREF _Toc123 \h \p)");
  EXPECT_EQ(ref.Bookmark, u"_Toc123");
  EXPECT_TRUE(ref.Hyperlink);
  EXPECT_TRUE(ref.RelativePosition);
  // \f takes no argument, so the word after it is still read as the bookmark.
  const TNoteRefInstruction note = ParseNoteRefInstruction(uR"(NOTEREF \f note1 \h)");
  EXPECT_EQ(note.Bookmark, u"note1");
  EXPECT_TRUE(note.NoteMarkFormat);
  EXPECT_TRUE(note.Hyperlink);
  EXPECT_FALSE(ParseRefInstruction(u"REF bm").Hyperlink);

  EXPECT_EQ(GetDatePicture(uR"(DATE \@ "d MMMM yyyy")"), "d MMMM yyyy");
  // The last \@ that has a picture wins; one at the very end without a picture leaves the earlier
  // one in place.
  EXPECT_EQ(GetDatePicture(uR"(DATE \@ "first" \* Upper \@ "second")"), "second");
  EXPECT_EQ(GetDatePicture(uR"(DATE \@ "first" \@)"), "first");
  EXPECT_EQ(GetDatePicture(uR"(DATE \* Upper)"), "");
}

// Instructions come from documents: no text may make a reader crash or hang.
TEST(FieldInstructionsTest, DamagedInstructionsAreReadWithoutFailing) {
  std::mt19937 random(1234);
  // Quotes, backslashes and switch letters make up much of the alphabet, so that short random
  // texts often reach the escape and switch handling.
  const char16_t alphabet[] = u"\\\" \"\\@abcflhnoprtuyz1239-\t,*";
  TStyleList styles(nullptr);
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    const size_t length = random() % 40;
    // The subtraction leaves out the terminating zero of the literal.
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % (std::size(alphabet) - 1)];
    // The return values are dropped on purpose: coming back at all is what is checked here.
    SplitFieldInstruction(text);
    ParseHyperlinkInstruction(text);
    ParseTocInstruction(text);
    ParseXEInstruction(text);
    ParseIndexInstruction(text, 1033);
    ParseSymbolInstruction(text);
    ParseStyleRefInstruction(styles, text);
    ParseRefInstruction(text);
    ParseNoteRefInstruction(text);
    GetDatePicture(text);
    const TGenerateTOC_Options toc = ParseTocInstruction(text);
    // The level range must hold for any text, not just for well-formed \o switches.
    EXPECT_GE(toc.Levels, 1);
    EXPECT_LE(toc.Levels, 9);
  }
}

}  // namespace
}  // namespace tessarin
