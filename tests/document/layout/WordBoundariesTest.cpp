/*
 * Checks where words, addresses, file names and sentences begin and end, and where Ctrl+Left and
 * Ctrl+Right land. The tests build a document from a marked-up string, ask one query per row of a
 * case table and compare the answer as text: "par:offset+length" for words, addresses and file
 * names, "par:offset" for a position, and two positions joined by "-" for sentences and walk
 * ranges. The queries also depend on settings outside the document, such as the separators, the
 * address option and the table placement, so a test has to set these before it asks.
 */
#include "document/layout/WordBoundaries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TextQueryFixture.h"
#include "document/editing/TableQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/TField.h"
#include "foundation/Errors.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

class WordBoundariesTest : public TTextQueryTest {
protected:
  void SetUp() override {
    TTextQueryTest::SetUp();
    // Words are expected to stop at the dots of an address unless a test switches this option on.
    SetUrlsAsWords(false);
  }
};

// An offset counts characters of the built text, and markup such as {line} or {u+263A} takes one
// place. A position finds a word when it lies inside or touches either end; otherwise the answer
// is the position itself with length 0. In "pi 3.14 ok" the dot separates, so offset 4 touches the
// end of "3" and gives 3+1, not the whole number.
TEST_F(WordBoundariesTest, WordAtAPosition) {
  const struct {
    const char* text;
    int32_t offset;
    const char* word;
  } cases[] = {
      {"Say don't now\n", 6, "0:4+5"},         // an apostrophe stays inside the word
      {"Say don't now\n", 4, "0:4+5"},
      {"Say don't now\n", 9, "0:4+5"},         // touching its end
      {"R&D team\n", 1, "0:0+3"},              // so does an ampersand
      {"\x91quoted\x92 text\n", 3, "0:1+7"},   // a leading curly quote is dropped, a trailing one kept
      {"\x91quoted\x92 text\n", 0, "0:0+0"},   // the word starts behind the position
      {"a, b\n", 1, "0:0+1"},
      {"a, b\n", 2, "0:2+0"},
      {"ab{u+263A}cd\n", 1, "0:0+2"},          // a Unicode character separates words
      {"ab{u+263A}cd\n", 3, "0:3+2"},
      {"pi 3.14 ok\n", 4, "0:3+1"},
      {"ab{line}cd\n", 3, "0:3+2"},
      {"na{opthy}tion\n", 1, "0:0+7"},         // the optional hyphen is a word character
      {"ab\n", 3, "0:3+0"},                    // behind the paragraph mark
      {"caf\xe9s \xa9 x\n", 2, "0:0+5"},
      {"caf\xe9s \xa9 x\n", 6, "0:6+0"},
  };
  for (const auto& c : cases) {
    TDoc& doc = Build(c.text);
    EXPECT_EQ(Describe(GetWordAt(doc, Pos(0, c.offset))), c.word) << c.text << " at " << c.offset;
  }
}

// Without the apostrophe the word ends in front of offset 7, which leaves 4+3. Including it again
// brings back 4+5 and also undoes the changed setting.
TEST_F(WordBoundariesTest, ApostrophesAsSeparatorsSplitTheWord) {
  TDoc& doc = Build("Say don't now\n");
  ExcludeApostrophesFromWords();
  EXPECT_EQ(Describe(GetWordAt(doc, Pos(0, 5))), "0:4+3");
  IncludeApostrophesInWords();
  EXPECT_EQ(Describe(GetWordAt(doc, Pos(0, 5))), "0:4+5");
}

// A word and a run of punctuation both take the blanks behind them along: to the right, 0 passes
// "The " and reaches 4, and 14 passes ", " and reaches 16. From inside such a run the left step
// goes to the start of that run, as from 6 to 4 or from 20 to 18.
TEST_F(WordBoundariesTest, CtrlLeftAndCtrlRightWithinAParagraph) {
  // T0 h1 e2 _3 d4 o5 n6 '7 t8 _9 s10 t11 o12 p13 ,14 _15 o16 k17 !18 !19 _20 G21 o22 mark23
  TDoc& doc = Build("The don't stop, ok!! Go\n");
  const struct {
    int32_t offset, prev, next;
  } cases[] = {
      {0, 0, 4},    {4, 0, 8},  // Ctrl+Right stops right behind the apostrophe
      {8, 4, 10},   {10, 8, 14}, {14, 10, 16}, {16, 14, 18},
      {18, 16, 21}, {21, 18, 23}, {23, 21, 23},  // the end of the story stays
      {6, 4, 8},    {20, 18, 21},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(GetPrevWordStart(doc, Pos(0, c.offset))), Describe(Pos(0, c.prev))) << "left " << c.offset;
    EXPECT_EQ(Describe(GetNextWordStart(doc, Pos(0, c.offset))), Describe(Pos(0, c.next))) << "right " << c.offset;
  }
}

// The line break closes the run of commas in front of it: to the right, 1 stops at 3 and the break
// is then a step of its own to 4. To the left the break goes with the commas behind it, so 6 leads
// to 3, while 4 crosses the break and the first run together and reaches 1.
TEST_F(WordBoundariesTest, BreaksEndRunsOfPunctuation) {
  // a0 ,1 ,2 line3 ,4 ,5 b6 mark7
  TDoc& doc = Build("a,,{line},,b\n");
  const struct {
    int32_t offset, prev, next;
  } cases[] = {{1, 0, 3}, {3, 1, 4}, {4, 1, 6}, {6, 3, 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(GetPrevWordStart(doc, Pos(0, c.offset))), Describe(Pos(0, c.prev))) << "left " << c.offset;
    EXPECT_EQ(Describe(GetNextWordStart(doc, Pos(0, c.offset))), Describe(Pos(0, c.next))) << "right " << c.offset;
  }
}

// A paragraph mark is a stop in both directions: 0:4 leads right to the mark at 0:7 and from there
// to 1:0, and 1:0 leads left to 0:7 again. At 2:5, the last mark of the story, the right step has
// nowhere to go and stays.
TEST_F(WordBoundariesTest, CtrlLeftAndCtrlRightAcrossParagraphs) {
  TDoc& doc = Build("One two\nword  \nThree\n");
  const struct {
    int32_t par, offset;
    const char *prev, *next;
  } cases[] = {
      {0, 0, "0:0", "0:4"},  // the first paragraph of the story
      {0, 4, "0:0", "0:7"},  {0, 7, "0:4", "1:0"},
      {0, 8, "0:7", "1:6"},  // behind the mark: the next paragraph, and on from its start
      {1, 0, "0:7", "1:6"},  // trailing spaces are passed up to the mark
      {1, 5, "1:0", "1:6"},  {1, 6, "1:0", "2:0"}, {2, 0, "1:6", "2:5"}, {2, 5, "2:0", "2:5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(GetPrevWordStart(doc, Pos(c.par, c.offset))), c.prev) << "left " << c.par << ":" << c.offset;
    EXPECT_EQ(Describe(GetNextWordStart(doc, Pos(c.par, c.offset))), c.next) << "right " << c.par << ":" << c.offset;
  }
}

// Plays the part of the table layout: it reports a paragraph as placed whatever its number, and as
// merged into the cell above if Merged lists it. The merge start it hands back is the paragraph
// itself, so it tells nothing about where the merge began.
class TMergedPlacement final : public ITablePlacement {
public:
  std::set<int32_t> Merged;
  bool PlacedCell(const TDoc&, int32_t par, bool& mergedIntoAbove, int32_t& mergeStartPar) override {
    mergedIntoAbove = Merged.count(par) != 0;
    mergeStartPar = par;
    return true;
  }
};

TEST_F(WordBoundariesTest, WordWalkSkipsCellsThatContinueAVerticalMerge) {
  TTableBuilder tables;
  tables.Row("r0", {1440, 2880});
  tables.Row("r1", {1440, 2880});
  // 0 Before | 1 A | 2 B | 3 row end | 4 C (merged into A) | 5 D | 6 row end | 7 After
  std::unique_ptr<TDoc> doc = tables.Build("Before\n[[A{cell}B{cell}{row r0}C{cell}D{cell}{row r1}]]After\n");
  TMergedPlacement placement;
  placement.Merged = {4};
  SetTablePlacement(&placement);
  // Paragraph 4 is passed over in both directions, so the row end at 3 and the cell at 5 become
  // neighbours for the walk.
  EXPECT_EQ(Describe(GetNextWordStart(*doc, Pos(3, 0))), "5:0");
  EXPECT_EQ(Describe(GetPrevWordStart(*doc, Pos(5, 0))), "3:0");
  // Row ends remain stops: from the cell mark at 2:1 the step goes to 3:0 and not on to the next
  // row.
  EXPECT_EQ(Describe(GetNextWordStart(*doc, Pos(2, 1))), "3:0");
  // The placement is a local object, so it has to be taken out before it is destroyed, or the
  // registered pointer would dangle.
  SetTablePlacement(nullptr);
}

// GetWordWalkRange takes no position, so the caret decides which story counts. The range ends
// behind the last mark of the story, hence 1:2 for the one-letter paragraph "B". Steps are held
// inside it: at 2:0 the left step stays instead of entering the main text.
TEST_F(WordBoundariesTest, WordWalkRangeFollowsTheStoryTheStateAndTheEditedArea) {
  // 0 A | 1 B | 2 F (footnotes) | 3 E (endnotes) | 4 H (header)
  TDoc& doc = Build(TStoryTexts{"A\nB\n", "F\n", "E\n", "{<hf}H\n{>hf}"});
  EXPECT_EQ(Describe(GetWordWalkRange(doc)), "0:0-1:2");
  doc.Caret() = Pos(2, 0);
  EXPECT_EQ(Describe(GetWordWalkRange(doc)), "2:0-2:2");
  EXPECT_EQ(Describe(GetPrevWordStart(doc, Pos(2, 0))), "2:0");
  doc.Caret() = Pos(1, 0);
  EXPECT_EQ(Describe(GetNextWordStart(doc, Pos(1, 1))), "1:1");
  {
    // In this state main text, footnotes and endnotes form one range, so 1:1 leads on to 2:0,
    // while the header in paragraph 4 stays outside. The block ends the life of this object before
    // the header case below.
    TPushedState walk(doc.State(), WordState::TextAndNotesWalk);
    EXPECT_EQ(Describe(GetWordWalkRange(doc)), "0:0-3:2");
    EXPECT_EQ(Describe(GetNextWordStart(doc, Pos(1, 1))), "2:0");
    EXPECT_EQ(Describe(GetPrevWordStart(doc, Pos(3, 0))), "2:1");
  }
  // An edited header or footer goes before the caret's story: the test last put the caret at 1:0,
  // yet the range is now that of the field, and 4:0 is the leftmost stop.
  TField& area = Builder().Field("hf");
  area.Class = FieldClass::HeaderFooter;
  doc.SetEditedHeaderFooter(&area, 1);
  EXPECT_EQ(Describe(GetWordWalkRange(doc)), Describe(area.Range));
  EXPECT_EQ(Describe(GetPrevWordStart(doc, Pos(4, 0))), "4:0");
}

TEST_F(WordBoundariesTest, InternetAddresses) {
  // S0 e1 e2 _3 w4 ... m18 /19 a20 /21 b22 ,23 _24 o25 r26 _27 mail28 _32 j33 ... @36 ... g44 .45 _46 T47
  TDoc& doc = Build("See www.example.com/a/b, or mail joe@site.org. Then at (+jo@x.org) and +(x\n");
  // Closing punctuation is left out of the address but its offset still touches the end: the comma
  // at 23 finds 4+19, and the dot at 45 finds 33+12.
  const struct {
    int32_t offset;
    const char* url;
  } cases[] = {
      {10, "0:4+19"}, {4, "0:4+19"},  {23, "0:4+19"},  // both ends included
      {24, "0:24+0"}, {35, "0:33+12"}, {45, "0:33+12"}, {1, "0:1+0"},
      {57, "0:56+9"},  // the bracket goes, a leading "+" stays
      {73, "0:73+0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(GetUrlAt(doc, Pos(0, c.offset))), c.url) << c.offset;
}

// With the option on, offset 25 shows a less obvious effect: the plain left step lands on 23,
// which touches the end of the address, so the step goes on to the start of the address at 4. The
// word at 25 and the step to the right are the same either way.
TEST_F(WordBoundariesTest, InternetAddressesAsWords) {
  TDoc& doc = Build("See www.example.com/a/b, or mail\n");
  const struct {
    bool option;
    int32_t offset;
    const char *word, *prev, *next;
  } cases[] = {
      {false, 10, "0:8+7", "0:8", "0:15"},
      {true, 10, "0:4+19", "0:4", "0:23"},  // Ctrl+Right passes the whole address
      {true, 20, "0:4+19", "0:4", "0:23"},
      {true, 25, "0:25+2", "0:4", "0:28"},
      {false, 25, "0:25+2", "0:23", "0:28"},
  };
  for (const auto& c : cases) {
    SetUrlsAsWords(c.option);
    const TDocPos pos = Pos(0, c.offset);
    EXPECT_EQ(Describe(GetWordAt(doc, pos)), c.word) << c.option << " " << c.offset;
    EXPECT_EQ(Describe(GetPrevWordStart(doc, pos)), c.prev) << c.option << " " << c.offset;
    EXPECT_EQ(Describe(GetNextWordStart(doc, pos)), c.next) << c.option << " " << c.offset;
  }
}

// Without an address test the query throws instead of answering that there is no address.
// GetWordAt depends on it as well once addresses count as words.
TEST_F(WordBoundariesTest, AddressesNeedTheAddressTest) {
  TDoc& doc = Build("See www.example.com now\n");
  SetInternetAddresses(nullptr);
  EXPECT_THROW(GetUrlAt(doc, Pos(0, 6)), TNotAvailable);
  SetUrlsAsWords(true);
  EXPECT_THROW(GetWordAt(doc, Pos(0, 6)), TNotAvailable);
}

TEST_F(WordBoundariesTest, FileNames) {
  // O0 ... r5 ... X15 _16 or _19 C20 :21 \22 data \27 n28 ... t36 ,37 _38 (39 d40 ... f48 )49 .50 _51 N52 ... z60
  TDoc& doc = Build("Open report.DOCX or C:\\data\\notes.txt, (draft.pdf). Notes.xyz\n");
  const TCharClass separators = WordSeparators();
  // The name is found without its folder: in "C:\data\notes.txt" offset 30 gives 28+9, which is
  // "notes.txt". Capitals in the extension make no difference, and offsets 16 and 49 find the
  // names that end there.
  const struct {
    int32_t offset;
    const char* file;
  } cases[] = {
      {7, "0:5+11"},  {16, "0:5+11"}, {30, "0:28+9"}, {43, "0:40+9"}, {49, "0:40+9"},
      {39, "0:39+0"},  // the bracket is trimmed, so the name does not reach the position
      {55, "0:55+0"},  // an extension nobody knows
      {1, "0:1+0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(GetFileNameAt(doc, Pos(0, c.offset))), c.file) << c.offset;
  // A lookup must leave the word separators as they were, or later word queries would cut the text
  // differently.
  EXPECT_EQ(WordSeparators(), separators);
}

// A letter with a colon, or two leading backslashes, is enough without an extension. Otherwise the
// part behind the last dot has to be in the list, whatever its case: "a.b.doc" passes, "a." has
// nothing behind the dot, and "x.docx" fails because only "doc" and "txt" are listed here.
TEST_F(WordBoundariesTest, FileNameTexts) {
  const std::vector<std::string> extensions = {"doc", "txt"};
  const struct {
    const char* text;
    bool file;
  } cases[] = {{"c:", true},      {"D:notes", true},  {"\\\\server\\share", true}, {"a.TXT", true},
               {"a.b.doc", true}, {"a.", false},      {"noext", false},            {"x.docx", false},
               {"1:x", false},    {"\\server", false}};
  for (const auto& c : cases) EXPECT_EQ(IsFileNameText(c.text, extensions), c.file) << c.text;
}

// GetWordOrUrlAt accepts file names too: at 27 it gives 24+9 for "notes.txt", where a plain word
// would stop at the dot. The two queries differ at 36, where neither an address nor a file name is
// found: one returns an empty range, the other the word "today".
TEST_F(WordBoundariesTest, AddressOrFileOrWord) {
  TDoc& doc = Build("Mail joe@site.org about notes.txt today\n");
  const struct {
    int32_t offset;
    const char *urlOrFile, *wordOrUrl;
  } cases[] = {{8, "0:5+12", "0:5+12"}, {27, "0:24+9", "0:24+9"}, {36, "0:36+0", "0:34+5"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(GetUrlOrFileNameAt(doc, Pos(0, c.offset))), c.urlOrFile) << c.offset;
    EXPECT_EQ(Describe(GetWordOrUrlAt(doc, Pos(0, c.offset))), c.wordOrUrl) << c.offset;
  }
}

// A number has to open the paragraph or follow a line break, and a dot or closing bracket has to
// stand behind it, so "1 x" and the "2." in "x 2. y" fail. Digits, one letter or a string of Roman
// digits qualify; "IIII" passes although it is not a well-formed numeral.
TEST_F(WordBoundariesTest, HandTypedListNumbers) {
  const struct {
    const char* text;
    int32_t offset;
    bool number;
  } cases[] = {
      {"1. One\n", 0, true},   {"a) Two\n", 0, true},  {"iv. Three\n", 0, true}, {"12) x\n", 0, true},
      {"IIII. x\n", 0, true},  {"ab. x\n", 0, false},  {"1 x\n", 0, false},      {"x 2. y\n", 2, false},
      {"x{line}3. y\n", 2, true}, {"\xe9) y\n", 0, true}, {"\xa9) y\n", 0, false},
  };
  for (const auto& c : cases) {
    TDoc& doc = Build(c.text);
    const TSpellRange word = GetWordAt(doc, Pos(0, c.offset));
    EXPECT_EQ(IsLetterOrNumberWord(doc, word, GetParText(doc, 0, word.Pos.Offset, word.Length)), c.number) << c.text;
  }
}

TEST_F(WordBoundariesTest, SentenceStarts) {
  // Makes font 5 a symbol font, so that the letter "o" set in it counts as a bullet while the
  // plain "x" in "x Item" does not.
  Hooks.Fonts.SymbolFonts = {5};
  const struct {
    const char* text;
    int32_t offset;
    bool start;
  } cases[] = {
      {"Hello world. Next one\n", 13, true},  // after a dot and a blank that follow an ordinary word
      {"Hello world. Next one\n", 6, false},
      {"Hello world. Next one\n", 0, true},
      {"The U.S. army\n", 9, false},  // single letters with dots
      {"See e.g. this\n", 9, false},
      {"{lang1033}Wait . . . then\n", 11, false},  // spaced dots in English text
      {"{lang1031}Wait . . . dann\n", 11, true},
      {"Wait... then\n", 8, false},
      {"{lang1033}Ask Mr. Smith\n", 8, false},  // a capitalisation exception
      {"{lang1031}Ask Mr. Smith\n", 8, true},
      {"{lang1033}Ask Mr. Smith. Then\n", 15, true},
      {"1. Start here\n", 3, true},  // after a hand-typed number at the paragraph start
      {"a) Start here\n", 3, true},
      {"It costs 3.50 now\n", 11, false},
      {"\"Stop!\" he said\n", 8, false},  // a quote after a mark other than a dot
      {"\"Stop.\" He said\n", 8, true},
      {"\"Hi\" there\n", 1, true},
      {"{note} The note\n", 2, true},
      {"* Item one\n", 2, true},  // behind a hand-typed bullet
      {"{u+E000}{tab}Item\n", 2, true},
      {"{f5}o{f0} Item\n", 2, true},
      {"x Item\n", 2, false},
      {"Why? Because\n", 5, true},
      {"Go!Now\n", 3, false},
  };
  for (const auto& c : cases) {
    TDoc& doc = Build(c.text);
    EXPECT_EQ(IsSentenceStart(doc, Pos(0, c.offset)), c.start) << c.text << " at " << c.offset;
  }
}

// Under lang3082 the opening mark belongs to the sentence, yet the letter behind it at 7 also
// counts as a start. Under lang1033 the mark is an ordinary first character, so 6 is the start and
// 7 is not.
TEST_F(WordBoundariesTest, SpanishOpeningMarksCountInSpanishTextOnly) {
  // H0 o1 l2 a3 .4 _5 ¿6 Q7
  TDoc& spanish = Build("{lang3082}Hola. \xbfQu\xe9 tal?\n");
  EXPECT_TRUE(IsSentenceStart(spanish, Pos(0, 7)));
  EXPECT_EQ(Describe(GetSentenceAt(spanish, Pos(0, 8))), "0:6-0:15");
  TDoc& english = Build("{lang1033}Hola. \xbfQu\xe9 tal?\n");
  EXPECT_FALSE(IsSentenceStart(english, Pos(0, 7)));
  EXPECT_TRUE(IsSentenceStart(english, Pos(0, 6)));
}

// The finish lies behind the closing dot and any quote that follows it, and the blank between two
// sentences belongs to neither: "Hello world." is 0 to 12 and "Next one." is 13 to 22. The
// paragraph mark is left out, so an empty paragraph gives an empty range.
TEST_F(WordBoundariesTest, SentenceAtAPosition) {
  const struct {
    const char* text;
    int32_t offset;
    const char* sentence;
  } cases[] = {
      {"Hello world. Next one. Last\n", 15, "0:13-0:22"},
      {"Hello world. Next one. Last\n", 2, "0:0-0:12"},
      {"Hello world. Next one. Last\n", 25, "0:23-0:27"},
      {"Hello world. Next one. Last\n", 12, "0:13-0:22"},  // between sentences: the next one
      {"See the U.S. army. Done\n", 14, "0:0-0:18"},
      {"1. First point. Second\n", 5, "0:0-0:15"},  // the list number belongs to the sentence
      {"1. First point. Second\n", 0, "0:0-0:15"},
      {"He said \"Stop.\" Then left\n", 10, "0:0-0:15"},
      {"\"Quoted start.\" Next\n", 3, "0:0-0:15"},
      {"\n", 0, "0:0-0:0"},
  };
  for (const auto& c : cases) {
    TDoc& doc = Build(c.text);
    EXPECT_EQ(Describe(GetSentenceAt(doc, Pos(0, c.offset))), c.sentence) << c.text << " at " << c.offset;
  }
}

// The position follows "Mr.", so the answer hangs on the list of exceptions; without that list the
// check throws rather than guesses.
TEST_F(WordBoundariesTest, SentenceChecksNeedTheCapitalisationExceptions) {
  TDoc& doc = Build("Ask Mr. Smith\n");
  SetCapitalExceptions(nullptr);
  EXPECT_THROW(IsSentenceStart(doc, Pos(0, 8)), TNotAvailable);
}

}  // namespace
}  // namespace tessarin::test
