/*
 * Tests where a line is broken when a word does not fit and may be hyphenated. A test fills the
 * fake hyphenator with break points per word, builds a text, sets the document's hyphenation
 * options and then breaks the paragraph; the options have to be set between Build and Break. The
 * results are read from the line texts, the automatic hyphen flags and the questions the fakes
 * have recorded. In the line texts a bar separates lines and <2> is the paragraph's end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/layout/LineLayoutFixture.h"
#include "foundation/Errors.h"

namespace tessarin::test {
namespace {

class THyphenationTest : public TLineLayoutTest {
protected:
  void SetUp() override {
    TLineLayoutTest::SetUp();
    // A point is the number of letters that stay before the hyphen, so hyphenation may become hy-
    // or hyphen-. Words not listed here have no points.
    FHyphenator.Points = {{"hyphenation", {2, 6}}, {"HYPHENATION", {2, 6}}, {"dancer", {3}},
                          {"singing", {4}},        {"abc", {2}},                {"abcdefgh", {1}}};
  }

  TPar& BreakHyphenated(const char* text, int32_t width) {
    Build(text);
    Doc().Hyphenation().Automatic = 1;
    // With a zone of 0 no gap at the line's end is too small to hyphenate for.
    Doc().Hyphenation().Zone = 0;
    return Break(0, width);
  }

  static std::vector<bool> Hyphenated(const TPar& par) {
    std::vector<bool> flags;
    // The hyphen is a flag of the line and not a character, so it does not show in the line texts.
    for (const TLine* line : par.Lines()) flags.push_back(line->HasFlag(LineFlag::AutoHyphen));
    return flags;
  }
};

// The hyphen needs room too. In 10 characters "aaaa hy-" takes 8 and fits, while "aaaa hyphen-"
// would take 12; "aaaa sing-" takes exactly 10. Where hyphenation is ruled out the whole word
// moves to the next line and, being longer than 10 characters, is cut there without a hyphen.
TEST_F(THyphenationTest, AWordThatDoesNotFitIsHyphenatedAtItsLastPointThatFits) {
  const struct {
    const char* name;
    const char* text;
    int32_t width;
    const char* lines;
  } cases[] = {
      {"last point that fits with its hyphen", "aaaa hyphenation{par}", Chars(10), "aaaa hy|phenation<2>"},
      {"capitals are hyphenated by default", "aaaa HYPHENATION{par}", Chars(10), "aaaa HY|PHENATION<2>"},
      {"English possessive left out of the word", "aaaa {lang1033}dancer's{par}", Chars(10),
       "aaaa dan|cer's<2>"},
      {"English dropped g put back", "aaaa {lang1033}singin'{par}", Chars(10), "aaaa sing|in'<2>"},
      {"the word before a separator", "aa abc/defghijklm{par}", Chars(10), "aa ab|c/defghijk|lm<2>"},
      {"a word without points keeps the space break", "aaaa unbreakable{par}", Chars(10), "aaaa |unbreakabl|e<2>"},
      {"a written optional hyphen wins", "aaaa hy{opthy}phenation{par}", Chars(10), "aaaa hy<16>|phenation<2>"},
      {"not in a paragraph that forbids it", "{lang1033}aaaa hyphenation{par}", Chars(10), "aaaa |hyphenatio|n<2>"},
      {"not in text without a language", "aaaa {lang1024}hyphenation{par}", Chars(10), "aaaa |hyphenatio|n<2>"},
  };
  for (const auto& c : cases) {
    // The setting is derived from the case's name, so renaming that case would change what it
    // tests.
    const bool forbid = std::string(c.name).find("forbids") != std::string::npos;
    Build(c.text);
    Doc().Hyphenation().Automatic = 1;
    Doc().Hyphenation().Zone = 0;
    Par().Format()[ParValue::NoHyphenation] = forbid ? 1 : 0;
    const TPar& par = Break(0, c.width);
    EXPECT_EQ(LineTexts(par), c.lines) << c.name;
  }
}

TEST_F(THyphenationTest, AHyphenatedLineShowsTheHyphen) {
  const TPar& par = BreakHyphenated("aaaa hyphenation{par}", Chars(10));
  EXPECT_EQ(Hyphenated(par), (std::vector<bool>{true, false}));
  // Seven characters and the hyphen at 64 units each: 512 of the 640 available.
  EXPECT_EQ(Extent(Line(par, 0)), 7 * 64 + 64);
  EXPECT_EQ(FHyphenator.Asked, (std::vector<std::string>{"hyphenation"}));
}

TEST_F(THyphenationTest, TheEnglishEndingIsLeftToTheLanguageTools) {
  BreakHyphenated("aaaa {lang1033}dancer's{par}", Chars(10));
  // The word tools get the word with its ending, the hyphenator only the stem.
  EXPECT_EQ(FWords.Asked, (std::vector<std::string>{"dancer's"}));
  EXPECT_EQ(FHyphenator.Asked, (std::vector<std::string>{"dancer"}));
  BreakHyphenated("aaaa {lang1033}singin'{par}", Chars(10));
  // The word asked for last is the completed one, with the g in place of the apostrophe.
  EXPECT_EQ(FHyphenator.Asked.back(), "singing");
}

TEST_F(THyphenationTest, CapitalsStayWholeWhenTheDocumentSaysSo) {
  Build("aaaa HYPHENATION{par}");
  Doc().Hyphenation().Automatic = 1;
  Doc().Hyphenation().Zone = 0;
  Doc().Hyphenation().Capitals = 0;
  EXPECT_EQ(LineTexts(Break(0, Chars(10))), "aaaa |HYPHENATIO|N<2>");
}

TEST_F(THyphenationTest, TheZoneKeepsShortGapsUnhyphenated) {
  // After "aaaaaaaa " 128 layout units (240 twips) are left: more than a zone of 180, less than 360.
  const struct { int32_t zone; const char* lines; } cases[] = {
      {0, "aaaaaaaa a|bcdefgh<2>"}, {180, "aaaaaaaa a|bcdefgh<2>"}, {360, "aaaaaaaa |abcdefgh<2>"}};
  for (const auto& c : cases) {
    Build("aaaaaaaa abcdefgh{par}");
    Doc().Hyphenation().Automatic = 1;
    Doc().Hyphenation().Zone = c.zone;
    EXPECT_EQ(LineTexts(Break(0, Chars(11))), c.lines) << "zone " << c.zone;
  }
}

TEST_F(THyphenationTest, TheLimitOfConsecutiveHyphensLeavesTheNextLineWhole) {
  const std::string word(40, 'a');
  std::vector<int32_t> points;
  // Points at 3, 6 and so on up to 39.
  for (int32_t p = 3; p < 40; p += 3) points.push_back(p);
  FHyphenator.Points[word] = points;
  Build(word + "{par}");
  Doc().Hyphenation().Automatic = 1;
  Doc().Hyphenation().Zone = 0;
  Doc().Hyphenation().ConsecutiveLimit = 2;
  const TPar& par = Break(0, Chars(10));
  std::vector<int32_t> counts;
  for (const TLine* line : par.Lines()) counts.push_back(line->CharCount);
  // Two lines take 9 letters and a hyphen. The third may not be hyphenated and takes 10, up to 28.
  // The next usable point is then 36, which gives 8, and the last 4 letters and the paragraph's
  // end make 5.
  EXPECT_EQ(counts, (std::vector<int32_t>{9, 9, 10, 8, 5}));
  EXPECT_EQ(Hyphenated(par), (std::vector<bool>{true, true, false, true, false}));
}

TEST_F(THyphenationTest, NoHyphenationAtAnInternetAddress) {
  Build("aaaa hyphenation{par}");
  Doc().Hyphenation().Automatic = 1;
  Doc().Hyphenation().Zone = 0;
  // The word covers offsets 5 to 15; 16 is the position behind it.
  for (int32_t offset = 5; offset <= 16; ++offset) FWords.Addresses.insert(offset);
  EXPECT_EQ(LineTexts(Break(0, Chars(10))), "aaaa |hyphenatio|n<2>");
}

TEST_F(THyphenationTest, MissingPatternsLeaveWordsWhole) {
  FHyphenator.HasPatterns = false;
  EXPECT_EQ(LineTexts(BreakHyphenated("aaaa hyphenation{par}", Chars(10))), "aaaa |hyphenatio|n<2>");
  // Without patterns the hyphenator must not even be asked.
  EXPECT_TRUE(FHyphenator.Asked.empty());
}

TEST_F(THyphenationTest, AutomaticHyphenationWithoutTheLanguageToolsKeepsWordsWhole) {
  SetHyphenator(nullptr);
  Build("aaaa hyphenation{par}");
  // With no hyphenator registered, switching the option on must give the same lines as leaving it
  // off.
  for (const uint8_t automatic : {1, 0}) {
    Doc().Hyphenation().Automatic = automatic;
    EXPECT_EQ(LineTexts(Break(0, Chars(10))), "aaaa |hyphenatio|n<2>") << int(automatic);
  }
}

TEST_F(THyphenationTest, ManualHyphenationLearnsTheWordAtTheExaminedLine) {
  FHyphenator.Manual.Running = true;
  FHyphenator.Manual.Par = 0;
  FHyphenator.Manual.Line = 0;
  Build("aaaa hyphenation{par}");
  Doc().Hyphenation().Zone = 0;
  const TPar& par = Break(0, Chars(10));
  EXPECT_EQ(LineTexts(par), "aaaa hy|phenation<2>");
  EXPECT_TRUE(FHyphenator.Manual.Offered);
  EXPECT_EQ(FHyphenator.Manual.Word.Start.Offset, 5);
  // The word has 11 letters, so it ends at 5 + 11 = 16, one past its last letter. The result 2
  // counts from the word's start and not from the line's.
  EXPECT_EQ(FHyphenator.Manual.Word.Finish.Offset, 16);
  EXPECT_EQ(FHyphenator.Manual.Result, 2);
}

}  // namespace
}  // namespace tessarin::test
