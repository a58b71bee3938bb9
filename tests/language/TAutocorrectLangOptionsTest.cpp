/*
 * Checks how AutoCorrect word lists are read from resource files and how the options of one
 * language use them: loading, saving, finding replacements, ordinals, quotes and ligatures. The
 * fixture writes small default lists into a folder and keeps settings in memory. Building an
 * options object combines the defaults with what is stored, and SaveSettings writes back only the
 * differences for the word lists, so the tests save from one object and load a new one over the
 * same Store. The list folder, string locale and AutoCorrect flags are set globally, so SetUp
 * installs them and TearDown takes them away again.
 */
#include "language/autocorrect/TAutocorrectLangOptions.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/SettingsBlocks.h"
#include "platform/ILocale.h"
#include "foundation/StringUtils.h"
#include "language/MemorySettings.h"
#include "language/autocorrect/WordListResources.h"
#include "support/TestPaths.h"

namespace tessarin {
namespace {

// A control byte at the start of a part tells how many characters to copy from the same part of
// the entry before. In the three bytes used here the count is the byte less 13: 0x0E gives 1, 0x10
// gives 3 and 0x1F gives 18.
TEST(WordListResourcesTest, FrontCodedPairsExpandPartByPart) {
  const std::string p1 = "\x0E";  // one character
  const std::string p3 = "\x10";  // three
  const std::string p18 = "\x1F";  // eighteen
  std::vector<std::string> list = {
      "abcdefghijklmnopqrstuvwxyz\tfirst",
      p18 + "!\t" + p3 + "ry",  // 18 of the left, 3 of the right
      p1 + "x",                 // no TAB stays without one
      "word\t" + p3 + "yes",    // the right side against the empty right of the entry before
      p1 + "\t" + p18 + "z",    // a prefix longer than the part before takes the whole part
  };
  // Each entry builds on the expanded form of the one before, so they must be handled in order.
  // The second takes "fir" from "first" and becomes "firry"; the third takes its "a" from the
  // expanded second entry, whose raw text begins with a control byte.
  ExpandFrontCodedList(list);
  EXPECT_EQ(list, (std::vector<std::string>{"abcdefghijklmnopqrstuvwxyz\tfirst", "abcdefghijklmnopqr!\tfirry", "ax",
                                            "word\tyes", "w\tyesz"}));
  std::vector<std::string> single = {p1 + "x"};
  ExpandFrontCodedList(single);
  EXPECT_EQ(single[0], p1 + "x") << "a list of one entry stays as it is";
}

TEST(WordListResourcesTest, ListsEndAtAZeroByteAndAreFoundWithoutRegardToCase) {
  const auto folder = test::ProcessTempPath("wordlists");
  std::filesystem::create_directories(folder);
  // The length is given because a plain literal would end at the zero byte: 19 bytes up to "four",
  // the zero, then 6 for "five" and its line end. CR LF, CR alone and LF alone all occur as line
  // ends.
  const std::string text = std::string("one\r\ntwo\rthree\nfour\0five\r\n", 26);
  // Binary mode keeps the line ends as written. The temporary stream closes at the end of the
  // statement, so the file is complete before it is read.
  std::ofstream(folder / "ORDINALS_99.txt", std::ios::binary).write(text.data(), std::streamsize(text.size()));
  SetWordListResourceFolder(folder);
  std::vector<std::string> list;
  LoadTxtResourceList(list, "Ordinals_99");
  EXPECT_EQ(list, (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_TRUE(TxtResourceExists("ordinals_99"));
  EXPECT_FALSE(TxtResourceExists("Ordinals_98"));
  // The list still holds four entries here, so the check also shows that loading a missing
  // resource empties it.
  LoadTxtResourceList(list, "Ordinals_98");
  EXPECT_TRUE(list.empty());
  SetWordListResourceFolder({});
}

// Languages 9 and 12 with default lists written into a folder of their own.
class TAutocorrectTest : public testing::Test {
protected:
  void SetUp() override {
    SetStringLocale(&Locale);
    Manager = std::make_unique<TAutocorrectManager>([this] { return &Store; });
    SetStringAutocorrectFlags(Manager.get());
    Folder = test::ProcessTempPath("autocorrect-lists");
    // Files left by an earlier test would act as defaults. Several tests depend on a list being
    // absent, such as ordinals for language 7.
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    // Sorted and front-coded as shipped lists are: "adn" and "alot" share "a".
    WriteList("RPLCTXT_9", "adn\tand\r\n\x0Elot\ta lot\r\nteh\tthe\r\n");
    WriteList("RPLCTXT_DEF", "xx\tyy\r\n");
    // Written out of order, so that the loading test can see the list come back sorted.
    WriteList("CAPSENTEX_9", "etc.\r\ne.g.\r\n");
    WriteList("ORDINALS_9", "1st\r\n2nd\r\n3rd\r\n11th\r\n");
    WriteList("ORDINALS_12", "1er\r\n20e\r\n");
    SetWordListResourceFolder(Folder);
  }
  // The globals hold plain pointers to Locale and Manager, so they must be cleared before the
  // fixture's members are destroyed.
  void TearDown() override {
    SetWordListResourceFolder({});
    SetStringLocale(nullptr);
    SetStringAutocorrectFlags(nullptr);
  }
  void WriteList(const std::string& name, const std::string& text) {
    std::ofstream(Folder / (name + ".txt"), std::ios::binary).write(text.data(), std::streamsize(text.size()));
  }
  // Builds the form in which a pair is held and stored: the text, a TAB, a marker and the
  // replacement in hex. The default lists hold plain replacements, so comparing with this also
  // checks that loading converts them.
  static std::string Pair(const std::string& text, const std::u16string& replacement) {
    return text + "\t^_#U" + WideToHex(replacement);
  }
  std::string Saved(const std::string& name) {
    return Store.LongString("Autocorrect\\9\\", name);
  }

  std::filesystem::path Folder;
  test::TMemorySettings Store;
  TFakeLocale Locale;
  std::unique_ptr<TAutocorrectManager> Manager;
};

TEST_F(TAutocorrectTest, DefaultsLoadNormalisedAndSorted) {
  // The low ten bits of a language id give the primary language that selects the lists: 1033 gives
  // 9, and 1031 gives 7, which has no list here and falls back to RPLCTXT_DEF.
  TAutocorrectLangOptions english(1033, &Store);
  EXPECT_EQ(english.ReplaceList, (std::vector<std::string>{Pair("adn", u"and"), Pair("alot", u"a lot"), Pair("teh", u"the")}));
  EXPECT_EQ(english.CapSentEx, (std::vector<std::string>{"e.g.", "etc."}));
  EXPECT_FALSE(english.OrdinalsEditable);
  // Only the text to be replaced counts, here "alot", not the much longer encoded replacement.
  EXPECT_EQ(english.LongestText, 4);
  TAutocorrectLangOptions german(1031, &Store);
  EXPECT_EQ(german.ReplaceList, (std::vector<std::string>{Pair("xx", u"yy")})) << "the list for every other language";
  EXPECT_TRUE(german.Ordinals.empty()) << "no ordinal list and nothing stored";
  EXPECT_TRUE(german.OrdinalsEditable);
  EXPECT_EQ(german.Quotes, 2);
  // Bit 0 is on by default; it is the switch for French ligatures that a later test turns off.
  EXPECT_EQ(TAutocorrectLangOptions(12, &Store).LangFlags, 0x7FFFFFFDu);
}

// German, Spanish and French ship replacement and exception lists of their own, not only the
// list of signs every other language gets.
TEST_F(TAutocorrectTest, ShippedListsGiveGermanSpanishAndFrenchTheirOwnPairs) {
  // Replaces the folder set by SetUp, so the lists in the source tree are read instead of the
  // small ones above.
  SetWordListResourceFolder(test::SourceDir() / "resources" / "wordlists");
  const struct {
    int32_t Language;
    const char* Typo;
    const char16_t* Correction;
    const char* Exception;
  } cases[] = {
      {1031, "nciht", u"nicht", "PKWs"},
      {0x0C0A, "tambien", u"tambi\u00E9n", "ONGs"},
      {1036, "tr\xE9s", u"tr\u00E8s", "PMEs"},
  };
  for (const auto& c : cases) {
    const TAutocorrectLangOptions options(c.Language, &Store);
    const int32_t pair = options.FindReplaceEntry(c.Typo);
    // Stops the test on a missing pair, since -1 must not go on to GetReplacePair as an index.
    ASSERT_GE(pair, 0) << c.Language;
    EXPECT_EQ(options.GetReplacePair(pair).Replacement, c.Correction) << c.Language;
    EXPECT_GE(options.FindReplaceEntry("(c)"), 0) << c.Language << ": the signs stay";
    EXPECT_TRUE(options.InOtherEx(c.Exception)) << c.Language;
  }
}

TEST_F(TAutocorrectTest, TheUsersChangesRoundTripAgainstTheDefaults) {
  {
    TAutocorrectLangOptions english(9, &Store);
    // A default deleted and added back unchanged is no change at all.
    english.ReplaceList.erase(english.ReplaceList.begin());
    english.SetReplacement("adn", "and");
    english.SaveSettings(Store);
  }
  EXPECT_EQ(Saved("RplcTxt"), "");
  EXPECT_EQ(Saved("RplcTxt_Rmv"), "");
  {
    TAutocorrectLangOptions english(9, &Store);
    english.SetReplacement("teh", "THE");
    english.SetReplacement("recieve", "receive");
    // The first entry after sorting is "e.g.", although the file lists "etc." first.
    english.CapSentEx.erase(english.CapSentEx.begin());
    english.SaveSettings(Store);
  }
  // Changing a default is stored as two differences: the new pair is added here and the old one is
  // listed under RplcTxt_Rmv. Loading takes the removed pairs from the defaults and adds the
  // stored ones, which leaves four pairs with "teh" last.
  EXPECT_EQ(Saved("RplcTxt"), Pair("recieve", u"receive") + "||" + Pair("teh", u"THE"));
  EXPECT_EQ(Saved("RplcTxt_Rmv"), Pair("teh", u"the"));
  EXPECT_EQ(Saved("CapSentEx_Rmv"), "e.g.");
  TAutocorrectLangOptions loaded(9, &Store);
  EXPECT_EQ(loaded.ReplaceList,
            (std::vector<std::string>{Pair("adn", u"and"), Pair("alot", u"a lot"), Pair("recieve", u"receive"), Pair("teh", u"THE")}));
  EXPECT_EQ(loaded.CapSentEx, (std::vector<std::string>{"etc."}));
  EXPECT_EQ(loaded.GetReplacePair(3).Replacement, u"THE");
}

TEST_F(TAutocorrectTest, FindingAReplacementPrefersTheExactCase) {
  TAutocorrectLangOptions english(9, &Store);
  const int32_t lower = english.FindReplaceEntry("teh");
  EXPECT_EQ(english.FindReplaceEntry("Teh"), lower) << "only the teh pair: found without regard to case";
  // The options dialog adds a pair of another case directly; SetReplacement would change the pair
  // it finds.
  english.ReplaceList.insert(english.ReplaceList.begin() + lower + 1, Pair("Teh", u"The"));
  // Writing to ReplaceList directly leaves FirstIndex and LastIndex as they were, so they must be
  // rebuilt before the next search.
  english.RebuildReplaceIndex();
  const int32_t upper = english.FindReplaceEntry("Teh");
  EXPECT_NE(upper, english.FindReplaceEntry("teh"));
  EXPECT_EQ(english.GetReplacePair(upper).Text, "Teh");
  EXPECT_EQ(english.GetReplacePair(english.FindReplaceEntry("teh")).Text, "teh");
  EXPECT_EQ(english.FindReplaceEntry("nothing"), -1);
  // Either order of "teh" and "Teh" is accepted; the index only has to span both.
  EXPECT_EQ(english.FirstIndex['t'], english.FindReplaceEntry("teh") < upper ? english.FindReplaceEntry("teh") : upper);
  EXPECT_EQ(english.LastIndex['t'], std::max(upper, english.FindReplaceEntry("teh")));
  // Both cases are filed under the small letter, so the slot of the capital stays unused even
  // though a "Teh" pair exists.
  EXPECT_EQ(english.FirstIndex['T'], NoReplaceIndex);
}

TEST_F(TAutocorrectTest, SeparatorTablesKeepTheirDefaultsBelowTheBlank) {
  TAutocorrectLangOptions english(9, &Store);
  const auto defaults = english.SepL;
  // Missing: the whole default table.
  EXPECT_EQ(english.SepL[uint8_t('(')], 1);
  // Stored empty: entries from 33 on are all 0.
  Store.OpenSection("Autocorrect\\9");
  Store.WriteString("SepL", "");
  TAutocorrectLangOptions cleared(9, &Store);
  for (int32_t i = 0; i < 256; ++i) EXPECT_EQ(cleared.SepL[size_t(i)], i <= 32 ? defaults[size_t(i)] : 0) << i;
  // Saved and loaded again: the same table.
  english.SepR[uint8_t('!')] = 0;
  // This object was built before the empty SepL was stored and still holds the default table, so
  // saving it must also undo the empty value.
  english.SaveSettings(Store);
  TAutocorrectLangOptions again(9, &Store);
  EXPECT_EQ(again.SepL, defaults);
  EXPECT_EQ(again.SepR, english.SepR);
}

TEST_F(TAutocorrectTest, TheManagerKeepsOneSetPerPrimaryLanguage) {
  TAutocorrectManager manager([this] { return &Store; });
  // 1033 and 2057 share primary language 9, so both give the same object. 1036 belongs to 12,
  // which makes two sets in all.
  EXPECT_EQ(&manager.GetLangOptions(1033), &manager.GetLangOptions(2057));
  EXPECT_NE(&manager.GetLangOptions(1033), &manager.GetLangOptions(1036));
  EXPECT_EQ(manager.LanguageCount(), 2u);
}

// The longest listed number that ends the word decides the ending. "22nd" falls back from 22 to 2
// and matches "nd" at offset 2, but "11st" fails because 11 is listed with "th". Roman numerals
// count in French: "XXe" is read as 20. Capital endings match in English ("3RD") but not in French
// ("1ER").
TEST_F(TAutocorrectTest, OrdinalsMatchTheLongestNumberFirst) {
  const struct {
    int32_t language;
    const char* word;
    int32_t offset, length;
  } cases[] = {
      {9, "22nd", 2, 2},  {9, "11st", 0, 0},  {9, "101st", 3, 2}, {9, "4th", 0, 0}, {9, "3RD", 1, 2},
      {12, "XXe", 2, 1},  {12, "XXXIe", 0, 0}, {12, "XXE", 0, 0},  {12, "1er", 1, 2}, {12, "1ER", 0, 0},
      {7, "1st", 0, 0},
  };
  for (const auto& c : cases) {
    TAutocorrectLangOptions options(c.language, &Store);
    TWordFragment fragment;
    fragment.Pos.Offset = 0;
    fragment.Length = int32_t(std::string(c.word).size());
    const TWordFragment result = options.MatchOrdinal(c.word, fragment);
    EXPECT_EQ(result.Length, c.length) << c.word;
    // Without a match only the zero length is checked, not the position.
    if (c.length) {
      EXPECT_EQ(result.Pos.Offset, c.offset) << c.word;
    }
  }
  TAutocorrectLangOptions english(9, &Store);
  english.OtherEx.push_back("22nd");
  EXPECT_EQ(english.MatchOrdinal("22nd", {{}, 4}).Length, 0) << "a word AutoCorrect leaves alone";
}

TEST_F(TAutocorrectTest, QuoteStylesAndLigatures) {
  TAutocorrectLangOptions options(12, &Store);
  // The same byte changes its role with the style: 147 opens in style 0 and closes in style 2. The
  // straight quote in style 1 is neither.
  const struct {
    uint8_t style;
    uint8_t ch;
    bool opening, closing;
  } quotes[] = {{0, 147, true, false}, {0, 148, false, true}, {2, 147, false, true}, {2, 132, true, false},
                {3, 187, true, false}, {3, 171, false, true}, {1, '"', false, false}};
  for (const auto& q : quotes) {
    options.Quotes = q.style;
    EXPECT_EQ(options.IsOpeningQuoteChar(q.ch), q.opening) << int(q.style) << " " << int(q.ch);
    EXPECT_EQ(options.IsClosingQuoteChar(q.ch), q.closing) << int(q.style) << " " << int(q.ch);
  }
  EXPECT_TRUE(options.IsOpeningChar('['));
  EXPECT_TRUE(options.IsClosingChar('}'));
  // Joining depends on the word, not just on the letters: "loess" changes in French while "moelle"
  // and "paella" stay. Words separated by a TAB are handled one by one. The split literal keeps
  // the following "c" from being read as part of the hex escape.
  const struct {
    int32_t language;
    const char* in;
    const char* out;
  } ligatures[] = {
      {12, "oeuvre", "\x9Cuvre"}, {12, "Oeuvre", "\x8Cuvre"}, {12, "moelle", "moelle"}, {12, "loess", "l\x9Css"},
      {12, "paella", "paella"},   {12, "caecum\tOE", "c\xE6" "cum\t\x8C"}, {9, "loess", "loess"},
  };
  for (const auto& l : ligatures) {
    TAutocorrectLangOptions language(l.language, &Store);
    EXPECT_EQ(language.ApplyLigatures(l.in), l.out) << l.in;
  }
  options.LangFlags &= ~1u;
  EXPECT_EQ(options.ApplyLigatures("oeuvre"), "oeuvre") << "the French switch is off";
  // A capital ligature opens to "Oe" before a small letter and to "OE" before a capital one.
  const struct {
    const char* in;
    const char* out;
  } removals[] = {{"\x8Cuvre", "Oeuvre"}, {"\x8CUVRE", "OEUVRE"}, {"c\xE6" "cum", "caecum"}, {"plain", "plain"}};
  for (const auto& r : removals) {
    std::string word = r.in;
    // The word is changed in place, and the result tells whether anything was replaced, so "plain"
    // must give false.
    EXPECT_EQ(options.RemoveLigatures(word), std::string(r.in) != r.out) << r.out;
    EXPECT_EQ(word, r.out);
  }
}

}  // namespace
}  // namespace tessarin
