/*
 * Checks how BuildWordList splits a paragraph into words and phrases, with fakes in place of the
 * language and sentence services. A test writes its text in the builder's notation, the fixture
 * builds the document and the lists, and the test compares the entries. Words and WordSpans run in
 * parallel, while SortedWords refers back to Words by index. Both fakes are reached through global
 * pointers, so the fixture sets them before each test and puts them back afterwards. The last two
 * suites run without the fixture, and one of them needs the language service to be unset.
 */
#include "document/model/ParWordLists.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/model/DocServices.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "foundation/Errors.h"
#include "support/DocBuilder.h"

namespace tessarin::test {
namespace {

// English rules without a spellchecker; French (1036) takes elided articles.
class TFakeWordLanguage final : public IWordListLanguage {
public:
  bool IsWordSeparator(uint8_t ch) override {
    // The curly quotes 0x93 and 0x94, the apostrophes and "&" are not separators here, so the
    // tested code has to deal with them by itself.
    return ch < 32 || std::string_view(" .,;:!?\"()[]{}-/").find(char(ch)) != std::string_view::npos;
  }
  bool IsApostropheChar(uint8_t ch, int32_t) override { return ch == 39 || ch == 146; }
  bool IsElisionLanguage(int32_t language) override { return language == 1036; }
  bool HasSpellchecker(int32_t) override { return false; }
  bool SpellcheckerAccepts(int32_t, const std::string&) override { return true; }
  std::string NormalizeWordForSpellcheck(int32_t, const std::string& word) override {
    // Strips a possessive with the straight apostrophe: "John's" becomes "John". The length check
    // keeps a bare "'s" from turning into an empty word.
    return word.size() > 2 && word.ends_with("'s") ? word.substr(0, word.size() - 2) : word;
  }
  // The first character decides, which lets "1,000" and "12:30" pass as numbers.
  bool IsNumberWithSuffix(const std::string& word) override { return std::isdigit(uint8_t(word[0])) != 0; }
  std::string GetWordInDictionaryCase(int32_t, const std::string& word) override { return word; }
  bool IsAddressOrFileNameAt(TDoc&, int32_t, int32_t) override { return false; }
  int32_t CompareIgnoringCase(const std::string& a, const std::string& b) override {
    std::string x = a, y = b;
    // The cast to uint8_t matters for bytes above 127: a negative char must not be passed to
    // tolower.
    for (char& ch : x) ch = char(std::tolower(uint8_t(ch)));
    for (char& ch : y) ch = char(std::tolower(uint8_t(ch)));
    return x.compare(y);
  }
};

// A sentence ends behind ".", "!" or "?" before a blank or the paragraph end, with the blanks after
// it; else at the paragraph end.
class TFakeSentences final : public IDocText {
public:
  // The scan starts at the given offset, but the range returned starts at 0 even for a later
  // sentence, so its end is what tells sentences apart. In "One two. Three four." offset 0 gives
  // the end 9, behind the blank, and offset 9 gives the end 20.
  TDocRange GetSentenceAt(TDoc& doc, const TDocPos& pos) override {
    const TPar& par = doc.Par(pos.Par);
    const uint8_t* plain = par.Plain().Data();
    int32_t i = pos.Offset;
    const auto ends = [&](int32_t k) {
      // Length counts the paragraph end mark, hence the - 1. The point in "1.5" ends nothing
      // because a digit follows it.
      return (plain[k] == '.' || plain[k] == '!' || plain[k] == '?') && (k + 1 >= par.Length() - 1 || plain[k + 1] == ' ');
    };
    while (i < par.Length() && !ends(i)) ++i;
    if (i >= par.Length()) return {{pos.Par, 0, 0, 0}, {pos.Par, par.Length(), 0, 0}};
    ++i;
    while (i < par.Length() && plain[i] == ' ') ++i;
    return {{pos.Par, 0, 0, 0}, {pos.Par, i, 0, 0}};
  }
  std::string GetRangeText(TDoc&, const TDocRange&) override { return {}; }
  bool IsSentenceEnd(uint8_t ch) override { return ch == '.'; }
  bool IsFileNameSeparator(uint8_t) override { return false; }
};

class ParWordListsTest : public testing::Test {
protected:
  // The document text service is saved because other code may have set one; the word list language
  // has no saved value and goes back to null.
  void SetUp() override {
    FSavedText = DocServices().Text;
    DocServices().Text = &FSentences;
    SetWordListLanguage(&FLanguage);
  }
  void TearDown() override {
    SetWordListLanguage(nullptr);
    DocServices().Text = FSavedText;
  }

  // Replaces FDoc, so a reference from an earlier Build dangles after the next one. The index both
  // picks the paragraph and is the number the spans carry.
  const TParWordLists& Build(const std::string& main, int32_t index = 0) {
    FDoc = FBuilder.Build(main);
    BuildWordList(FDoc->Par(index), index);
    return FDoc->Par(index).WordLists();
  }
  // Copies the texts, so the result stays usable after the next Build.
  static std::vector<std::string> Words(const TParWordLists& lists) {
    std::vector<std::string> words;
    for (const auto& [text, sentence] : lists.Words) words.push_back(text);
    return words;
  }

  TDocBuilder FBuilder;
  std::unique_ptr<TDoc> FDoc;

private:
  IDocText* FSavedText = nullptr;
  TFakeSentences FSentences;
  TFakeWordLanguage FLanguage;
};

TEST_F(ParWordListsTest, OnlyTheParagraphEndGivesEmptyLists) {
  const TParWordLists& lists = Build("\n");
  EXPECT_TRUE(lists.Words.empty());
  EXPECT_TRUE(lists.SortedWords.empty());
  EXPECT_TRUE(lists.WordSpans.empty());
  // An empty result is marked valid too.
  EXPECT_TRUE(FDoc->Par(0).HasFlag(ParFlag::WordsValid));
}

// Entries are ordered by their first word, then by length, so three words give 3 + 2 + 1 = 6
// entries.
TEST_F(ParWordListsTest, ThreeWordsGiveEveryPhraseInOrder) {
  const TParWordLists& lists = Build("a b c\n");
  EXPECT_EQ(Words(lists), (std::vector<std::string>{"a", "a b", "a b c", "b", "b c", "c"}));
  for (const auto& [text, sentence] : lists.Words) EXPECT_EQ(sentence, 0) << text;
  ASSERT_EQ(lists.WordSpans.size(), 6u);
  // Entry 2 is "a b c" at offsets 0 to 5 and entry 3 is "b" at 2 to 3, the end being exclusive.
  // The fifth value is 1 for the phrase and 0 for the single word.
  EXPECT_EQ(lists.WordSpans[2], (TWordSpan{0, 0, 5, 0, 1, 0}));
  EXPECT_EQ(lists.WordSpans[3], (TWordSpan{0, 2, 3, 0, 0, 0}));
}

TEST_F(ParWordListsTest, NumbersStayWholeAndCarryTheNumberFlag) {
  const struct {
    const char* Text;
    std::vector<std::string> Words;
  } cases[] = {
      {"1,000 words\n", {"1,000", "1,000 words", "words"}},
      {"at 12:30\n", {"at", "at 12:30", "12:30"}},
      {"1.5, 2\n", {"1.5", "1.5, 2", "2"}},
  };
  for (const auto& c : cases) {
    const TParWordLists& lists = Build(c.Text);
    EXPECT_EQ(Words(lists), c.Words) << c.Text;
    for (size_t i = 0; i < lists.Words.size(); ++i) {
      // A phrase carries the flag as soon as one of its words is a number: "at 12:30" has it, "at"
      // does not.
      const bool hasNumber = lists.Words[i].first.find_first_of("0123456789") != std::string::npos;
      EXPECT_EQ(lists.WordSpans[i].IsNumber, hasNumber ? 1 : 0) << c.Text << " " << lists.Words[i].first;
    }
  }
}

// The parts of "x-y" are listed singly, but a phrase with a neighbour must take the whole
// compound, so "w x" is absent. A nonbreaking hyphen appears as "-" in the text. The literal is
// split after \x93 because the following b would be read as another hex digit.
TEST_F(ParWordListsTest, HyphensAndQuotesLimitPhrases) {
  const struct {
    const char* Text;
    std::vector<std::string> Present;
    std::vector<std::string> Absent;
  } cases[] = {
      {"w x-y z\n", {"w", "x", "y", "z", "x-y", "w x-y", "w x-y z", "x-y z"}, {"w x", "y z"}},
      {"w x{nbhy}y\n", {"x-y", "w x-y"}, {"w x"}},
      {"a \"b c\" d\n", {"a", "b", "c", "d", "b c"}, {"a b", "c d", "a \"b"}},
      {"a \x93" "b c\x94 d\n", {"b c"}, {"a b", "c d"}},
      {"a (b) c\n", {"a", "b", "c"}, {"a (b", "b) c"}},
  };
  for (const auto& c : cases) {
    const auto words = Words(Build(c.Text));
    const std::set<std::string> set(words.begin(), words.end());
    for (const std::string& w : c.Present) EXPECT_TRUE(set.count(w)) << c.Text << " lacks '" << w << "'";
    for (const std::string& w : c.Absent) EXPECT_FALSE(set.count(w)) << c.Text << " has '" << w << "'";
  }
}

TEST_F(ParWordListsTest, PhrasesStopAtTheSentenceEnd) {
  const TParWordLists& lists = Build("One two. Three four.\n");
  EXPECT_EQ(Words(lists), (std::vector<std::string>{"One", "One two", "two", "Three", "Three four", "four"}));
  // Entry 2 is "two", the last of sentence 0, and entry 3 is "Three", the first of sentence 1; no
  // phrase "two Three" joins them.
  EXPECT_EQ(lists.Words[2].second, 0);
  EXPECT_EQ(lists.Words[3].second, 1);
}

// Phrases are put together from the normalized words, hence "John car". The French article is a
// word of its own, yet the phrase keeps its apostrophe. Text in language 1024 gives no words but
// does not interrupt a phrase: "a b" reaches across it.
TEST_F(ParWordListsTest, ApostrophesAndUnproofedText) {
  EXPECT_EQ(Words(Build("John's car'\n")), (std::vector<std::string>{"John", "John car", "car"}));
  const TParWordLists& french = Build("{lang1036}l'ami\n");
  EXPECT_EQ(Words(french), (std::vector<std::string>{"l", "l'ami", "ami"}));
  EXPECT_EQ(Words(Build("a {lang1024}skip{lang1033} b\n")), (std::vector<std::string>{"a", "a b", "b"}));
  EXPECT_EQ(Words(Build("a & b\n")), (std::vector<std::string>{"a", "a b", "b"})) << "the lone & is passed over";
}

TEST_F(ParWordListsTest, SortedWordsIgnoreCaseAndPointIntoWords) {
  const TParWordLists& lists = Build("b A c\n");
  ASSERT_EQ(lists.SortedWords.size(), lists.Words.size());
  for (size_t i = 1; i < lists.SortedWords.size(); ++i)
    EXPECT_LE(TFakeWordLanguage().CompareIgnoringCase(lists.SortedWords[i - 1].first, lists.SortedWords[i].first), 0);
  // The second value is the index in Words, so the original spelling can be found from the sorted
  // entry.
  for (const auto& [text, index] : lists.SortedWords) EXPECT_EQ(lists.Words[size_t(index)].first, text);
}

TEST_F(ParWordListsTest, ListsAreCachedUntilTheContentChangesAndTakeTheGivenIndex) {
  Build("one two\nthree\n");
  TPar& par = FDoc->Par(0);
  EXPECT_EQ(par.WordLists().Words.size(), 3u);
  FBuilder.Pars().Fill(par, "one{par}");  // written without clearing the valid mark: the cache answers
  par.IncludeFlags(ParFlag::Normalized);
  // The text is now "one", but the three old entries remain. The new index 7 must still reach
  // their spans, since a paragraph can move without its content changing.
  BuildWordList(par, 7);
  EXPECT_EQ(par.WordLists().Words.size(), 3u);
  for (const TWordSpan& span : par.WordLists().WordSpans) EXPECT_EQ(span.Par, 7);
  // Without the Normalized flag the cached lists no longer count, and the next call builds from
  // the new text.
  par.ExcludeFlags(ParFlag::Normalized);
  BuildWordList(par, 0);
  EXPECT_EQ(Words(par.WordLists()), (std::vector<std::string>{"one"}));
}

TEST_F(ParWordListsTest, ApostropheBreaksWordsOnlyInFrench) {
  auto doc = FBuilder.Build("{lang1036}l'ami\nit's\n");
  EXPECT_TRUE(IsWordBreakChar(doc->Par(0), '\'', 1));
  EXPECT_FALSE(IsWordBreakChar(doc->Par(1), '\'', 2));
  // Offset 2 holds an apostrophe in "it's"; the character passed in decides, not the one in the
  // text.
  EXPECT_TRUE(IsWordBreakChar(doc->Par(1), ' ', 2));
}

// Uses no fixture on purpose, because the language service must be null here. The missing service
// is reported by an exception, not by empty lists.
TEST(ParWordListsServicesTest, WithoutTheLanguageServicesBuildingIsNotAvailable) {
  TDocBuilder builder;
  auto doc = builder.Build("word\n");
  EXPECT_THROW(BuildWordList(doc->Par(0), 0), TNotAvailable);
}

// Each text is the whole separator between two words. One quote or bracket in it is enough to
// break, with or without blanks, while commas and hyphens let a phrase go on.
TEST(SeparatorBreaksPhraseTest, QuotesAndBracketsBreak) {
  for (const char* text : {"\"", " (", ") ", "[", "]", "{", "}"}) EXPECT_TRUE(SeparatorBreaksPhrase(text)) << text;
  for (const char* text : {" ", ", ", "-", " - "}) EXPECT_FALSE(SeparatorBreaksPhrase(text)) << text;
}

}  // namespace
}  // namespace tessarin::test
