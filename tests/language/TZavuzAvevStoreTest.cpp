/*
 * Checks a store that counts words and keeps them in a cache file. Counting fills two lists, found
 * words and collected texts; Save writes them, and StartLoading followed by Wait brings them back.
 * EncodeCache and DecodeCache do the same on bytes in memory, which lets a test damage them.
 */
#include "language/TZavuzAvevStore.h"

#include <gtest/gtest.h>

#include "foundation/ScratchFolders.h"

namespace tessarin {
namespace {

TEST(ZavuzAvevStoreTest, TheCacheKeepsWordsCountsAndOrder) {
  test::TScratchDir scratch;
  const std::filesystem::path file = scratch.Path() / "E.cache";
  TZavuzAvevStore store(1033);
  EXPECT_TRUE(store.CountFoundWord("house"));
  EXPECT_TRUE(store.CountFoundWord("house"));
  EXPECT_TRUE(store.CountFoundWord("apple"));
  // "ox" is refused, so just two found words reach the file.
  EXPECT_FALSE(store.CountFoundWord("ox"));
  store.CountCollectedWord("the old house");
  store.CountCollectedWord("the old house");
  ASSERT_TRUE(store.Save(file));

  TZavuzAvevStore loaded(1033);
  ASSERT_TRUE(loaded.StartLoading(file));
  // The lists may be read only after Wait, since loading can still be going on.
  loaded.Wait();
  TSpellWordList& found = loaded.FoundWords();
  ASSERT_EQ(found.Count(), 2);
  EXPECT_EQ(found[0].Word, "apple");
  // Found words store the repeats after the first sighting: "apple" once gives 0, "house" twice
  // gives 1. Collected texts store the full count, hence 2 below.
  EXPECT_EQ(found[0].Object, 0);
  EXPECT_EQ(found[1].Word, "house");
  EXPECT_EQ(found[1].Object, 1);
  EXPECT_EQ(loaded.CollectedWords()[0].Object, 2);
  EXPECT_EQ(loaded.Weight("house"), 1);
  loaded.CountFoundWord("banana");  // inserted in order among the loaded words
  EXPECT_EQ(loaded.FoundWords()[1].Word, "banana");
}

TEST(ZavuzAvevStoreTest, AStoreWithoutCollectedWordsKeepsTheOldCache) {
  test::TScratchDir scratch;
  const std::filesystem::path file = scratch.Path() / "E.cache";
  test::WriteText(file, "previous");
  TZavuzAvevStore store(1033);
  store.CountFoundWord("house");
  // Save reports success although it leaves the file untouched.
  EXPECT_TRUE(store.Save(file));
  EXPECT_EQ(test::ReadText(file), "previous");
}

TEST(ZavuzAvevStoreTest, ShortForeignAndDamagedCachesLoadNothingBeyondTheDamage) {
  test::TScratchDir scratch;
  const std::filesystem::path file = scratch.Path() / "E.cache";
  TZavuzAvevStore store(1033);
  test::WriteText(file, std::string("\x04\x4B\xE5\xBF", 4) + std::string(16, '\0'));  // exactly the header
  EXPECT_FALSE(store.StartLoading(file));
  // Long enough this time, but without the opening bytes of a cache.
  test::WriteText(file, std::string(40, 'x'));
  EXPECT_FALSE(store.StartLoading(file));

  TSpellWordList found(1033), collected(1033);
  found.Add("house", 3);
  collected.Add("old house", 1);
  std::vector<uint8_t> bytes = TZavuzAvevStore::EncodeCache(found, collected);
  TSpellWordList a(1033), b(1033);
  TZavuzAvevStore::DecodeCache(bytes, a, b);
  EXPECT_EQ(a.Count(), 1);
  EXPECT_EQ(b.Count(), 1);
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 6);
  TSpellWordList c(1033), d(1033);
  TZavuzAvevStore::DecodeCache(cut, c, d);
  EXPECT_EQ(d.Count(), 0);
  bytes[12] = 0xFF;  // a collected text larger than any cache
  bytes[15] = 0x7F;
  TSpellWordList e(1033), f(1033);
  TZavuzAvevStore::DecodeCache(bytes, e, f);
  // The impossible size stops decoding altogether: even the found words stay out.
  EXPECT_EQ(e.Count(), 0);
}

}  // namespace
}  // namespace tessarin
