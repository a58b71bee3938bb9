// TZavuzAvevStore.h — the words one spellchecker keeps for Zavuz Avev: the words found correct
// while the user typed, the words and short phrases collected from the text (both counted and
// kept from run to run in the cache file), and the language's priority words. The cache is
// decompressed by a thread of its own so that start-up does not wait for it; every reader of the
// counted lists waits for that thread first.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "language/TSpellWordList.h"

namespace tessarin {

constexpr uint32_t ZavuzAvevCacheMagic = 0xBFE54B04;
constexpr int32_t ZavuzAvevCacheHeaderSize = 20;
// Bounds what a damaged header may ask for; real caches are far smaller.
constexpr uint32_t MaxZavuzAvevPartSize = 32 << 20;

class TZavuzAvevStore {
public:
  explicit TZavuzAvevStore(int32_t language = 0);
  ~TZavuzAvevStore();
  TZavuzAvevStore(const TZavuzAvevStore&) = delete;
  TZavuzAvevStore& operator=(const TZavuzAvevStore&) = delete;

  void SetLanguage(int32_t language);

  // Starts the loader when the file is longer than its header and carries the magic; a missing,
  // short or foreign file leaves the lists empty. False when nothing was started.
  bool StartLoading(const std::filesystem::path& cacheFile);
  bool Loading() const { return FLoader.joinable(); }
  // Waits until the loader has finished.
  void Wait();

  // Writes the cache file when both counted lists hold words; otherwise the file stays as it is.
  // False when the file could not be written.
  bool Save(const std::filesystem::path& cacheFile);

  // A word found in a lexicon while the user typed: new ones start at 0. False for words shorter
  // than three characters, which are not counted.
  bool CountFoundWord(const std::string& word);
  // A word or phrase collected from the text: new ones start at 1.
  void CountCollectedWord(const std::string& word);

  // The weight of a suggestion: its two counts, and 5 for a priority word.
  int32_t Weight(const std::string& word);

  TSpellWordList& FoundWords();
  TSpellWordList& CollectedWords();
  TSpellWordList& PriorityWords() { return FPriority; }

  // Decodes a whole cache file into the two lists; the part that follows the first damage is
  // left out. Used by the loader and by tests.
  static void DecodeCache(std::span<const uint8_t> file, TSpellWordList& found, TSpellWordList& collected);
  static std::vector<uint8_t> EncodeCache(const TSpellWordList& found, const TSpellWordList& collected);

private:
  TSpellWordList FFound;
  TSpellWordList FCollected;
  TSpellWordList FPriority;
  std::thread FLoader;
};

}  // namespace tessarin
