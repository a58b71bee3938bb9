/*
 * Checks how word lists become searchable indexes that tell whether two words are related. Shipped
 * lists are read from front-coded text files, expanded, indexed and cached in compressed form; a
 * cache that can't be used is rebuilt from the text. The lists a user adds are kept per primary
 * language, indexed separately and packed into one block for the settings. The tests follow both
 * paths there and back, with damaged input along the way.
 */
#include "foundation/OverusedWords.h"

#include <gtest/gtest.h>

#include "foundation/SettingsBlocks.h"
#include "support/OptionsFixture.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

class OverusedWordsTest : public test::TOptionsFixture {
protected:
  // A small word list of language 7 in the scratch directory, front-coded as shipped lists are.
  TOverusedWordsSources SmallSources() {
    // A control character stands for the letters shared with the word before, its code being their
    // number plus 13. "Haus" with 17 keeps 4 letters and gives "Hauser"; "gehen" with 15 keeps 2
    // and gives "geht". The comma at the end of the first line is deliberate and adds an empty
    // word to that group.
    const auto folder = Scratch.Path() / "lists";
    test::WriteText(folder / "INFLECTEDFORMS_7.txt",
                    std::string("Haus,") + char(17) + "er,\r\ngehen," + char(15) + "ht,ging\r\n");
    test::WriteText(folder / "HOMOPHONES_7.txt", "Meer,mehr\r\n");
    return {folder, CacheFolder()};
  }
  // Lists the items in index order, so one comparison covers the words, their groups and the
  // sorting.
  static std::vector<std::string> Words(const TWordIndex& index) {
    std::vector<std::string> words;
    for (const auto& item : index.Items()) words.push_back(item.Word + ":" + std::to_string(item.Group));
    return words;
  }
};

}  // namespace

TEST_F(OverusedWordsTest, ShippedListsAreExpandedIndexedAndCached) {
  const auto sources = SmallSources();
  TWordIndex index;
  const auto groups = LoadLangWordIndex(index, "INFLECTEDFORMS_7", "infl7.tmp", sources);
  EXPECT_EQ(groups, (std::vector<std::string>{"Haus,Hauser,", "gehen,geht,ging"}));
  // The order ignores case, which is why "gehen" stands before "Haus". The empty word from the
  // trailing comma is indexed too and comes first.
  EXPECT_EQ(Words(index), (std::vector<std::string>{":0", "gehen:1", "geht:1", "ging:1", "Haus:0", "Hauser:0"}));
  ASSERT_TRUE(fs::exists(CacheFolder() / "infl7.tmp"));

  // The cache gives the same index, also when the word list is gone.
  fs::remove(sources.WordListFolder / "INFLECTEDFORMS_7.txt");
  TWordIndex cached;
  EXPECT_EQ(LoadLangWordIndex(cached, "INFLECTEDFORMS_7", "infl7.tmp", sources), groups);
  EXPECT_EQ(cached, index);
}

TEST_F(OverusedWordsTest, ADamagedCacheIsRebuiltFromTheWordList) {
  const auto sources = SmallSources();
  TWordIndex expected;
  const auto groups = LoadLangWordIndex(expected, "INFLECTEDFORMS_7", "", sources);

  // Group numbers past the group list, counts past the end, a word list out of order, an
  // unknown layout, bytes that do not inflate.
  auto layout = [](int32_t groupNumber, int32_t wordCount, const char* first, const char* second, int32_t marker) {
    // Writes a cache by hand: a marker, the group count, one group with its length and text, the
    // word count, then for each word a length byte, its text and its group number. The parameters
    // spoil one of these at a time.
    std::vector<uint8_t> raw;
    AppendIntLE(raw, marker);
    AppendIntLE(raw, 1);
    AppendWordLE(raw, 3);
    AppendText(raw, "a,b");
    // Two words follow whatever number is given here, so a count of 1000000 points far past the
    // end of the data.
    AppendIntLE(raw, wordCount);
    for (const char* word : {first, second}) {
      raw.push_back(uint8_t(std::string_view(word).size()));
      AppendText(raw, word);
      AppendIntLE(raw, groupNumber);
    }
    // The damaged content is packed properly, so it can be found only by checking what comes out
    // of the decompression.
    return ZlibCompress(raw);
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } damages[] = {
      {"group number", layout(5, 2, "a", "b", 0)},
      {"negative group", layout(-1, 2, "a", "b", 0)},
      {"word count", layout(0, 1000000, "a", "b", 0)},
      {"order", layout(0, 2, "b", "a", 0)},
      {"layout", layout(0, 2, "a", "b", 1)},
      {"not zlib", {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& damage : damages) {
    const auto cache = CacheFolder() / "infl7.tmp";
    // The bytes may include zeros, so the string is built from a range and not from a C string,
    // which would end at the first zero.
    test::WriteText(cache, std::string(damage.bytes.begin(), damage.bytes.end()));
    TWordIndex index;
    EXPECT_EQ(LoadLangWordIndex(index, "INFLECTEDFORMS_7", "infl7.tmp", sources), groups) << damage.what;
    EXPECT_EQ(index, expected) << damage.what;
    // The cache was written anew and now reads back whole.
    TWordIndex again;
    // With the word list gone, the second load can succeed only from the cache that the first one
    // rewrote.
    fs::remove(sources.WordListFolder / "INFLECTEDFORMS_7.txt");
    EXPECT_EQ(LoadLangWordIndex(again, "INFLECTEDFORMS_7", "infl7.tmp", sources), groups) << damage.what;
    EXPECT_EQ(again, expected) << damage.what;
    // Called just to write the word list again, since the next round has to rebuild from it.
    SmallSources();
  }
}

TEST_F(OverusedWordsTest, LanguagesShareTheObjectOfTheirPrimaryId) {
  // 0x0409 and 0x0809 share the low ten bits, 9, so both requests must return the same object and
  // not two equal ones.
  TOverusedWords_LangData& us = Holder().GetOverusedWordsData(0x0409);
  TOverusedWords_LangData& uk = Holder().GetOverusedWordsData(0x0809);
  EXPECT_EQ(&us, &uk);
  EXPECT_EQ(us.Lang, 9);
  EXPECT_NE(Holder().Flags() & TOptionsHolder::LangDataUnpackedFlag, 0);
  // The shipped English lists are found and relate inflected forms and homophones.
  EXPECT_TRUE(TOverusedWords_LangData::WordsRelated("went", "Going", us.InflectedIndex));
  EXPECT_TRUE(TOverusedWords_LangData::WordsRelated("their", "there", us.HomophoneIndex));
  EXPECT_FALSE(TOverusedWords_LangData::WordsRelated("went", "seen", us.InflectedIndex));
  EXPECT_TRUE(fs::exists(CacheFolder() / "infl9.tmp"));
}

TEST_F(OverusedWordsTest, ANewEnglishObjectIgnoresTheDefaultPairsAndIsNotStored) {
  TOverusedWords_LangData& english = Holder().GetOverusedWordsData(1033);
  EXPECT_EQ(english.IgnoredWords,
            (std::vector<std::string>{"a,a", "a,an", "an,an", "as,as", "of,of", "the,the", "to,to"}));
  EXPECT_FALSE(english.HasCustomData());
  TOverusedWords_LangData& german = Holder().GetOverusedWordsData(1031);
  EXPECT_TRUE(german.IgnoredWords.empty());
  // Both objects exist by now, but objects at their defaults leave nothing to store.
  EXPECT_TRUE(Options().OverusedWords.OverusedWordsLangs.Pack().empty());
  // The reference leads to the holder's own object, so this change shows up in the next Pack.
  english.FrequencyExclusions.push_back("said");
  EXPECT_TRUE(english.HasCustomData());
  EXPECT_FALSE(Options().OverusedWords.OverusedWordsLangs.Pack().empty());
}

TEST_F(OverusedWordsTest, CustomGroupsSharingAWordAreMerged) {
  TOverusedWords_LangData data(7);
  data.CustomInflected = {"big,large", "small,tiny", "large,huge"};
  data.CustomHomophones = {"Meer,mehr", "mehr,Mär"};
  // The lists were assigned directly, so the indexes know nothing of them until this call. "large"
  // joins the first and third groups into one, which keeps the duplicate, and "small,tiny" moves
  // up to number 1.
  data.RebuildIndex();
  EXPECT_EQ(data.CustomInflected, (std::vector<std::string>{"big,large,large,huge", "small,tiny"}));
  for (const char* word : {"big", "large", "huge"})
    EXPECT_EQ(data.CustomInflectedIndex[size_t(data.CustomInflectedIndex.Find(word))].Group, 0) << word;
  EXPECT_TRUE(TOverusedWords_LangData::WordsRelated("BIG", "huge", data.CustomInflectedIndex));
  EXPECT_FALSE(TOverusedWords_LangData::WordsRelated("big", "tiny", data.CustomInflectedIndex));
  // Homophone groups are not merged, but a word of two groups relates to both.
  EXPECT_EQ(data.CustomHomophones.size(), 2u);
  EXPECT_TRUE(TOverusedWords_LangData::WordsRelated("Meer", "mehr", data.CustomHomophoneIndex));
  EXPECT_TRUE(TOverusedWords_LangData::WordsRelated("Mär", "MEHR", data.CustomHomophoneIndex));
  // Being related does not carry over: both words relate to "mehr", but they share no group.
  EXPECT_FALSE(TOverusedWords_LangData::WordsRelated("Meer", "Mär", data.CustomHomophoneIndex));

  std::vector<std::pair<std::string, int32_t>> related;
  // Adds the whole group, including the word itself and the duplicate "large", each paired with
  // the number passed in. That makes four entries, with "huge" last.
  TOverusedWords_LangData::AddRelatedWords("Huge", 5, related, data.CustomInflectedIndex, data.CustomInflected);
  EXPECT_EQ(related.size(), 4u);
  EXPECT_EQ(related.back(), (std::pair<std::string, int32_t>{"huge", 5}));
}

TEST_F(OverusedWordsTest, TheStoredBlockCarriesTheUsersListsOfEachLanguage) {
  auto& options = Options().OverusedWords;
  auto& german = Holder().GetOverusedWordsData(1031);
  german.CustomInflected = {"Haus,Häuser"};
  german.IgnoredWords = {"der,der", "die,die"};
  german.FrequencyExclusions = {"sagte"};
  Holder().GetOverusedWordsData(1033);  // at its defaults: left out
  const auto block = options.OverusedWordsLangs.Pack();

  TOverusedWordsLangList list;
  // A copy, because Get takes over the stored block on first use and leaves it empty, while the
  // original is needed again below.
  std::vector<uint8_t> stored = block;
  // 0x0807 is another regional id of German, and it must find the data stored under 1031.
  TOverusedWords_LangData& back = list.Get(0x0807, stored, Holder().OverusedWordsSources());
  EXPECT_TRUE(stored.empty());
  ASSERT_EQ(list.Items().size(), 1u);
  EXPECT_EQ(back.CustomInflected, german.CustomInflected);
  EXPECT_EQ(back.IgnoredWords, german.IgnoredWords);
  EXPECT_EQ(back.FrequencyExclusions, german.FrequencyExclusions);
  EXPECT_EQ(back.CustomInflectedIndex.Count(), 2u);

  // A record cut short ends the reading; what came before it stays.
  auto raw = ZlibDecompress(block, 1 << 20);
  // Begins a second record that announces 1000 and then breaks off.
  AppendIntLE(raw, 12);
  AppendIntLE(raw, 1000);
  TOverusedWordsLangList cut;
  cut.Unpack(ZlibCompress(raw), Holder().OverusedWordsSources());
  EXPECT_EQ(cut.Items().size(), 1u);
  TOverusedWordsLangList garbage;
  garbage.Unpack(std::vector<uint8_t>{9, 9, 9}, Holder().OverusedWordsSources());
  EXPECT_TRUE(garbage.Items().empty());
}

TEST(OverusedWordsListTest, WordListFilesAreSplitAtLineBreaksUpToAZeroByte) {
  test::TScratchDir scratch;
  const auto file = scratch.Path() / "list.txt";
  // The length is given because the text contains a zero byte. \r\n counts as one line break but
  // \n\r as two, which gives the empty entry between "c" and "d". The "f" after the zero byte is
  // not read.
  test::WriteText(file, std::string("a,b\r\nc\n\rd\re\0f", 13));
  EXPECT_EQ(LoadTxtResourceList(file), (std::vector<std::string>{"a,b", "c", "", "d", "e"}));
  EXPECT_TRUE(LoadTxtResourceList(scratch.Path() / "missing.txt").empty());
  // The shared letters carry over from one group to the next: 15 keeps 2 letters of "walked", the
  // last word of the group before, so "wa" + "ked" gives "waked".
  std::vector<std::string> groups = {std::string("walk,") + char(17) + "s," + char(17) + "ed",
                                     std::string(1, char(15)) + "ked,run"};
  ExpandFrontCodedGroups(groups);
  EXPECT_EQ(groups, (std::vector<std::string>{"walk,walks,walked", "waked,run"}));
}

}  // namespace tessarin
