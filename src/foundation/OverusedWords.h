// OverusedWords.h — per-language knowledge of which words count as the same word for the
// overused-words analysis: shipped inflected-form and homophone groups, the user's own groups
// and lists, and sorted indexes over them.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarin {

// Where the shipped word lists and the index caches are found. The word lists are the files
// "INFLECTEDFORMS_" / "HOMOPHONES_" + primary language id + ".txt" of WordListFolder; the
// caches "infl" + primary language id + ".tmp" live in CacheFolder (the user data folder).
struct TOverusedWordsSources {
  std::filesystem::path WordListFolder;
  std::filesystem::path CacheFolder;
};

// Word comparison of the lists: the letters of code page 1252 compared without regard to case,
// the rule the settings stores use. It does not follow the user's locale on purpose: the order
// of an index is kept in the cache files and must not change when the locale does.
int CompareWordsIgnoringCase(std::string_view a, std::string_view b);

// A word and the line number of its group.
struct TWordGroupRef {
  std::string Word;
  int32_t Group = 0;
  bool operator==(const TWordGroupRef&) const = default;
};

// Words sorted ignoring case, each with its group; equal words may stand more than once (a
// word can belong to several groups).
class TWordIndex {
public:
  void Clear() { FItems.clear(); }
  size_t Count() const { return FItems.size(); }
  bool Empty() const { return FItems.empty(); }
  const TWordGroupRef& operator[](size_t i) const { return FItems[i]; }
  const std::vector<TWordGroupRef>& Items() const { return FItems; }
  // Keeps the order: the word goes behind the words equal to it.
  void Add(std::string word, int32_t group);
  // Appends without sorting; Sort must follow before the index is searched.
  void Append(std::string word, int32_t group) { FItems.push_back({std::move(word), group}); }
  void Sort();
  // Takes items already in index order (from a cache); false, leaving the index empty, when
  // they are not in order.
  bool AssignSorted(std::vector<TWordGroupRef> items);
  // The first entry equal to the word, or -1.
  int32_t Find(std::string_view word) const;
  bool operator==(const TWordIndex&) const = default;

private:
  std::vector<TWordGroupRef> FItems;
};

// Lines in the order a list sorted ignoring case keeps them.
void SortWordLines(std::vector<std::string>& lines);

// The lines of a word-list file: its bytes up to the first zero byte, split at CR and LF;
// a missing file gives no lines.
std::vector<std::string> LoadTxtResourceList(const std::filesystem::path& file);
// Expands the front coding of word lists: a word whose first byte has a code 14..31 stands
// for the first (code - 13) characters of the word before it (the previous word of the line,
// or the last word of the previous line) followed by the rest.
void ExpandFrontCodedGroups(std::vector<std::string>& groups);

class TOverusedWords_LangData {
public:
  explicit TOverusedWords_LangData(int32_t primaryLang);

  int32_t Lang;  // primary language id (language id and 1023)
  std::vector<std::string> InflectedGroups;
  TWordIndex InflectedIndex;
  TWordIndex HomophoneIndex;
  std::vector<std::string> CustomInflected;   // one group of comma-separated words per line
  std::vector<std::string> CustomHomophones;  // same
  TWordIndex CustomInflectedIndex;
  TWordIndex CustomHomophoneIndex;
  std::vector<std::string> IgnoredWords;         // sorted ignoring case; words and word pairs
  std::vector<std::string> FrequencyExclusions;  // sorted ignoring case
  std::map<std::string, int32_t> ResultCache;    // answers for the spellcheck side, case matters
  std::string DefaultIgnored;                    // the text IgnoredWords starts with

  static bool WordsEqual(std::string_view a, std::string_view b);
  // Rebuilds the two custom indexes from the custom groups; inflected groups that share a word
  // are merged into the earlier one.
  void RebuildIndex();
  // When the word is in the index, appends every word of its group, each with the tag.
  static void AddRelatedWords(std::string_view word, int32_t tag, std::vector<std::pair<std::string, int32_t>>& output,
                              const TWordIndex& index, const std::vector<std::string>& groups);
  // True when the two words share a group of the index.
  static bool WordsRelated(std::string_view word1, std::string_view word2, const TWordIndex& index);
  // False while all the user's lists are as a new object has them; only then the language is
  // left out of the stored block.
  bool HasCustomData() const;
  // IgnoredWords and DefaultIgnored as a new object of the language has them.
  void SetDefaultIgnored();
};

// The language objects made so far (Options().OverusedWords.Langs), newest last.
class TOverusedWordsLangList {
public:
  TOverusedWordsLangList() = default;
  TOverusedWordsLangList(const TOverusedWordsLangList&) = delete;
  TOverusedWordsLangList& operator=(const TOverusedWordsLangList&) = delete;

  const std::vector<std::unique_ptr<TOverusedWords_LangData>>& Items() const { return FItems; }
  void Clear() { FItems.clear(); }
  // The last object of the primary language of the id, or nullptr.
  TOverusedWords_LangData* Find(int32_t langId) const;

  // The object of the language, unpacking the stored block first when it holds data (the
  // block is emptied then: from now on the objects are the truth) and making the object when
  // it is missing.
  TOverusedWords_LangData& Get(int32_t langId, std::vector<uint8_t>& langCustomData,
                               const TOverusedWordsSources& sources);
  // Fills the shipped and custom indexes of an object and appends it.
  TOverusedWords_LangData& LoadLangData(std::unique_ptr<TOverusedWords_LangData> data,
                                        const TOverusedWordsSources& sources);
  // The stored block of every language whose lists differ from a new object's.
  std::vector<uint8_t> Pack() const;
  // Makes an object for each record of a stored block; reading ends at a record that runs
  // past the end, and data that does not decompress gives no objects.
  void Unpack(std::span<const uint8_t> block, const TOverusedWordsSources& sources);

  // Compares the user's parts, which are all the settings keep.
  bool operator==(const TOverusedWordsLangList& other) const;

private:
  std::vector<std::unique_ptr<TOverusedWords_LangData>> FItems;
};

// Fills the index from the shipped list of resourceName, through the cache file cacheName
// when one is given; returns the groups. A damaged cache is ignored and written anew.
std::vector<std::string> LoadLangWordIndex(TWordIndex& index, const std::string& resourceName,
                                           const std::string& cacheName, const TOverusedWordsSources& sources);

}  // namespace tessarin
