/*
 * Keeps, for each language, the groups of words that belong together and the user's own additions
 * to them, and tells which words are related. Get is the way in: it unpacks the saved user block
 * first, then finds the language or creates it with the built-in lists, and Pack turns the user's
 * part back into a block. A group is a comma-separated line, and an index maps each word to the
 * number of its line. Lookups are binary searches, so an index must be in the order of
 * CompareWordsIgnoringCase before it is searched.
 */
#include "foundation/OverusedWords.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "foundation/Errors.h"
#include "foundation/Paths.h"
#include "foundation/SettingsBlocks.h"

namespace tessarin {

namespace {

// This is 67,108,864 bytes, the most that unpacking an index cache or a custom data block may
// produce.
constexpr size_t MaxCacheSize = 64u << 20;
// This is a primary language number, the low 10 bits of a language id: 1033 & 1023 is 9.
constexpr int32_t EnglishLang = 9;
constexpr std::string_view EnglishIgnored = "a,a\r\na,an\r\nan,an\r\nas,as\r\nof,of\r\nthe,the\r\nto,to\r\n";

// The sorts and the binary searches share this one order. If one of them used another, Find would
// miss words that are present.
bool WordLess(std::string_view a, std::string_view b) { return CompareWordsIgnoringCase(a, b) < 0; }

// The result has one element more than the line has commas, and empty pieces are kept: "a,,b"
// gives "a", "" and "b", and an empty line gives one empty word.
std::vector<std::string> SplitAtCommas(std::string_view line) {
  std::vector<std::string> words;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      words.emplace_back(line.substr(start));
      return words;
    }
    words.emplace_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}



// A file that cannot be opened gives the same empty result as an empty one, so callers treat both
// as having no data.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the cache layout: 32-bit 0, G groups of a 16-bit length and text, W entries of an
// 8-bit length, text and 32-bit group number. Throws TReaderError on any damage, including a
// group number that names no group, which would send a later lookup outside the group list.
void ReadIndexCache(std::span<const uint8_t> raw, std::vector<std::string>& groups, TWordIndex& index) {
  TBlockReader reader(raw);
  if (reader.ReadInt() != 0) throw TReaderError("Unknown index cache layout.", 0);
  const int32_t groupCount = reader.ReadInt();
  // A group takes at least the two bytes of its length, so 10 bytes left can hold no more than 5
  // groups. Checking this first keeps a damaged count from reserving a huge amount of memory.
  if (groupCount < 0 || size_t(groupCount) > reader.Left() / 2) throw TReaderError("Bad group count.", 4);
  std::vector<std::string> readGroups;
  readGroups.reserve(size_t(groupCount));
  for (int32_t i = 0; i < groupCount; ++i) readGroups.push_back(reader.ReadText(reader.ReadWord()));
  const auto wordCountAt = int64_t(reader.Position());
  const int32_t wordCount = reader.ReadInt();
  // A word entry takes at least five bytes: one for the length and four for the group number.
  if (wordCount < 0 || size_t(wordCount) > reader.Left() / 5) throw TReaderError("Bad word count.", wordCountAt);
  std::vector<TWordGroupRef> items;
  items.reserve(size_t(wordCount));
  for (int32_t i = 0; i < wordCount; ++i) {
    std::string word = reader.ReadText(reader.ReadByte());
    const int32_t group = reader.ReadInt();
    // The position is already past the number, so 4 is taken off to report where it starts.
    if (group < 0 || group >= groupCount) throw TReaderError("Bad group number.", int64_t(reader.Position()) - 4);
    items.push_back({std::move(word), group});
  }
  if (!index.AssignSorted(std::move(items))) throw TReaderError("Index cache out of order.", 0);
  // The groups are handed over last, once the index has been accepted, so an exception leaves the
  // caller's list as it was.
  groups = std::move(readGroups);
}

// The cache layout of groups and index; empty when a group or word is too long for its
// length field, in which case no cache is kept.
std::vector<uint8_t> WriteIndexCache(const std::vector<std::string>& groups, const TWordIndex& index) {
  std::vector<uint8_t> raw;
  // ReadIndexCache refuses a cache that starts with any other number.
  AppendIntLE(raw, 0);
  AppendIntLE(raw, int32_t(groups.size()));
  for (const auto& group : groups) {
    if (group.size() > 0xFFFF) return {};
    AppendWordLE(raw, uint16_t(group.size()));
    AppendText(raw, group);
  }
  AppendIntLE(raw, int32_t(index.Count()));
  // The items go out in index order, which AssignSorted demands when the cache is read back.
  for (const auto& item : index.Items()) {
    if (item.Word.size() > 0xFF) return {};
    raw.push_back(uint8_t(item.Word.size()));
    AppendText(raw, item.Word);
    AppendIntLE(raw, item.Group);
  }
  return raw;
}

void AppendLengthText(std::vector<uint8_t>& out, const std::string& text) {
  AppendIntLE(out, int32_t(text.size()));
  AppendText(out, text);
}

std::string ReadLengthText(TBlockReader& reader) {
  const int32_t length = reader.ReadInt();
  // A negative length must be stopped here, since the conversion to size_t would turn it into an
  // enormous one.
  if (length < 0) throw TReaderError("Bad text length.", int64_t(reader.Position()) - 4);
  return reader.ReadText(size_t(length));
}

}  // namespace

// The result is reduced to -1, 0 or 1, whatever size of number the text comparison returns.
int CompareWordsIgnoringCase(std::string_view a, std::string_view b) {
  const int32_t result = CompareTextIgnoringCase(a, b);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

void TWordIndex::Add(std::string word, int32_t group) {
  // The upper bound puts a new word behind its equals, so Find goes on returning the one that was
  // added first.
  const auto at = std::upper_bound(FItems.begin(), FItems.end(), word,
                                   [](const std::string& w, const TWordGroupRef& item) { return WordLess(w, item.Word); });
  FItems.insert(at, {std::move(word), group});
}

void TWordIndex::Sort() {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const TWordGroupRef& a, const TWordGroupRef& b) { return WordLess(a.Word, b.Word); });
}

// Equal neighbours are allowed, as a word may belong to several groups. A single step backwards
// rejects the whole list and leaves the index empty.
bool TWordIndex::AssignSorted(std::vector<TWordGroupRef> items) {
  for (size_t i = 1; i < items.size(); ++i)
    if (WordLess(items[i].Word, items[i - 1].Word)) {
      FItems.clear();
      return false;
    }
  FItems = std::move(items);
  return true;
}

// Returns the position of the first entry equal to the word, or -1. Further equal entries follow
// directly behind it, and WordsRelated uses that.
int32_t TWordIndex::Find(std::string_view word) const {
  const auto at = std::lower_bound(FItems.begin(), FItems.end(), word,
                                   [](const TWordGroupRef& item, std::string_view w) { return WordLess(item.Word, w); });
  if (at == FItems.end() || CompareWordsIgnoringCase(at->Word, word) != 0) return -1;
  return int32_t(at - FItems.begin());
}

void SortWordLines(std::vector<std::string>& lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) { return WordLess(a, b); });
}

std::vector<std::string> LoadTxtResourceList(const std::filesystem::path& file) {
  const auto bytes = ReadWholeFile(file);
  // The text ends at the first zero byte, if there is one, and anything behind it is ignored.
  const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
  std::vector<std::string> lines;
  std::string line;
  for (auto it = bytes.begin(); it != end; ++it) {
    if (*it == '\r' || *it == '\n') {
      // A CR LF pair ends one line, not two.
      if (*it == '\n' && it != bytes.begin() && *(it - 1) == '\r') continue;
      // An empty line is kept as an empty entry, so later lines keep their numbers.
      lines.push_back(std::move(line));
      // A string that was moved from has no guaranteed content, so it is emptied before it is used
      // again.
      line.clear();
    } else {
      line.push_back(char(*it));
    }
  }
  // A last line without a line break still counts, while a break at the end of the file adds no
  // extra line.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Each word is stored relative to the one before it, and that chain runs on across group borders.
// The whole list must therefore be expanded once, from the start and in file order. Cached groups
// are already expanded and do not pass through here.
void ExpandFrontCodedGroups(std::vector<std::string>& groups) {
  std::string previous;
  for (auto& group : groups) {
    auto words = SplitAtCommas(group);
    for (auto& word : words) {
      word = ExpandFrontCodedName(previous, word);
      previous = word;
    }
    group.clear();
    for (size_t i = 0; i < words.size(); ++i) {
      if (i > 0) group += ',';
      group += words[i];
    }
  }
}

// No masking is done here, so the caller must pass a number already cut to its low 10 bits.
TOverusedWords_LangData::TOverusedWords_LangData(int32_t primaryLang) : Lang(primaryLang) {}

bool TOverusedWords_LangData::WordsEqual(std::string_view a, std::string_view b) {
  return CompareWordsIgnoringCase(a, b) == 0;
}

void TOverusedWords_LangData::SetDefaultIgnored() {
  DefaultIgnored = Lang == EnglishLang ? std::string(EnglishIgnored) : std::string();
  // The list is split and sorted just as HasCustomData does with the defaults, so an untouched
  // list compares equal to them.
  IgnoredWords = SplitTextLines(DefaultIgnored);
  SortWordLines(IgnoredWords);
}

void TOverusedWords_LangData::RebuildIndex() {
  CustomInflectedIndex.Clear();
  size_t line = 0;
  while (line < CustomInflected.size()) {
    const auto words = SplitAtCommas(CustomInflected[line]);
    int32_t group = -1;
    for (const auto& word : words) {
      const int32_t found = CustomInflectedIndex.Find(word);
      if (found >= 0) {
        group = CustomInflectedIndex[size_t(found)].Group;
        // The first word already known decides the group; the remaining words are not looked up.
        break;
      }
    }
    if (group >= 0) {
      // The merged group is always an earlier line, so the line numbers in the index stay valid.
      CustomInflected[size_t(group)] += "," + CustomInflected[line];
      CustomInflected.erase(CustomInflected.begin() + std::ptrdiff_t(line));
      for (const auto& word : words) CustomInflectedIndex.Add(word, group);
    } else {
      // Add keeps the index sorted after each word, which the Find for the following lines needs.
      for (const auto& word : words) CustomInflectedIndex.Add(word, int32_t(line));
      ++line;
    }
  }
  CustomHomophoneIndex.Clear();
  for (size_t i = 0; i < CustomHomophones.size(); ++i)
    for (auto& word : SplitAtCommas(CustomHomophones[i])) CustomHomophoneIndex.Append(std::move(word), int32_t(i));
  CustomHomophoneIndex.Sort();
}

// Appends all words of the group found for the word, with the word itself among them, each paired
// with the caller's tag. Index and groups must belong together, because the group number is a
// position in that list. If the word has several entries, the first one decides.
void TOverusedWords_LangData::AddRelatedWords(std::string_view word, int32_t tag,
                                              std::vector<std::pair<std::string, int32_t>>& output,
                                              const TWordIndex& index, const std::vector<std::string>& groups) {
  const int32_t found = index.Find(word);
  if (found < 0) return;
  const int32_t group = index[size_t(found)].Group;
  // A number that does not fit the given list yields no words instead of an access outside it.
  if (group < 0 || size_t(group) >= groups.size()) return;
  for (auto& related : SplitAtCommas(groups[size_t(group)])) output.emplace_back(std::move(related), tag);
}

// Two words are related when at least one group number occurs for both. If one stands in groups 2
// and 7 and the other in 7 and 9, the shared 7 decides. Numbers from different indexes must not be
// mixed, so both words are looked up in the same one.
bool TOverusedWords_LangData::WordsRelated(std::string_view word1, std::string_view word2, const TWordIndex& index) {
  // Equal entries stand together in the index; collect the groups of all entries equal to a word.
  auto groupsOf = [&index](int32_t found, std::string_view word) {
    std::vector<int32_t> groups;
    for (int32_t i = found; i >= 0 && WordsEqual(index[size_t(i)].Word, word); --i) groups.push_back(index[size_t(i)].Group);
    for (size_t i = size_t(found) + 1; i < index.Count() && WordsEqual(index[i].Word, word); ++i)
      groups.push_back(index[i].Group);
    return groups;
  };
  const int32_t first = index.Find(word1);
  if (first < 0) return false;
  const int32_t second = index.Find(word2);
  if (second < 0) return false;
  const auto groups1 = groupsOf(first, word1);
  for (int32_t group : groupsOf(second, word2))
    if (std::find(groups1.begin(), groups1.end(), group) != groups1.end()) return true;
  return false;
}

bool TOverusedWords_LangData::HasCustomData() const {
  if (!CustomInflected.empty() || !CustomHomophones.empty() || !FrequencyExclusions.empty()) return true;
  auto defaults = SplitTextLines(DefaultIgnored);
  SortWordLines(defaults);
  // Any difference counts, including removed words: an English list that the user has emptied is
  // custom data and gets saved.
  return IgnoredWords != defaults;
}

std::vector<std::string> LoadLangWordIndex(TWordIndex& index, const std::string& resourceName,
                                           const std::string& cacheName, const TOverusedWordsSources& sources) {
  std::vector<std::string> groups;
  index.Clear();
  bool fromCache = false;
  const auto cacheFile = cacheName.empty() ? std::filesystem::path() : sources.CacheFolder / cacheName;
  if (!cacheName.empty()) {
    // A missing cache file comes back empty and leads to the text list below.
    const auto packed = ReadWholeFile(cacheFile);
    if (!packed.empty()) {
      try {
        const auto raw = ZlibDecompress(packed, MaxCacheSize);
        if (raw.size() > 4) {
          ReadIndexCache(raw, groups, index);
          fromCache = true;
        }
      } catch (const TReaderError&) {
        // A damaged cache may have left something behind, so both parts are emptied and the text
        // list takes over.
        groups.clear();
        index.Clear();
      }
    }
  }
  if (index.Empty()) {
    // This is also reached when a cache was read without error but held no words. Resetting the
    // flag lets the rebuilt index replace that file.
    fromCache = false;
    groups = LoadTxtResourceList(sources.WordListFolder / (resourceName + ".txt"));
    ExpandFrontCodedGroups(groups);
    for (size_t i = 0; i < groups.size(); ++i)
      for (auto& word : SplitAtCommas(groups[i])) index.Append(std::move(word), int32_t(i));
    index.Sort();
  }
  // An index that came from the cache is not written again, and an empty one is not worth keeping.
  if (!cacheName.empty() && !index.Empty() && !fromCache) {
    const auto raw = WriteIndexCache(groups, index);
    if (!raw.empty()) {
      // The cache only saves time; a folder that cannot be written costs the rebuilding.
      std::error_code ec;
      std::filesystem::create_directories(sources.CacheFolder, ec);
      const auto packed = ZlibCompress(raw, 6);
      std::ofstream out(cacheFile, std::ios::binary | std::ios::trunc);
      if (out) out.write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packed.size()));
    }
  }
  return groups;
}

TOverusedWords_LangData* TOverusedWordsLangList::Find(int32_t langId) const {
  // Regional variants share one entry: 1033 and 2057 both give 9.
  const int32_t primary = langId & 1023;
  // The search runs from the back, so if a language was added twice the later one is used.
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
    if ((*it)->Lang == primary) return it->get();
  return nullptr;
}

// Takes over the object, adds the built-in lists and appends it. The user's lists must already be
// filled in, because RebuildIndex works from them. For language 9 the inflected forms come from
// INFLECTEDFORMS_9.txt, with infl9.tmp as their cache.
TOverusedWords_LangData& TOverusedWordsLangList::LoadLangData(std::unique_ptr<TOverusedWords_LangData> data,
                                                              const TOverusedWordsSources& sources) {
  const std::string id = std::to_string(data->Lang);
  data->InflectedGroups = LoadLangWordIndex(data->InflectedIndex, "INFLECTEDFORMS_" + id, "infl" + id + ".tmp", sources);
  // Only the index is kept. Homophones are compared by group number, so their group texts are
  // dropped, and the empty cache name means no cache file.
  LoadLangWordIndex(data->HomophoneIndex, "HOMOPHONES_" + id, std::string(), sources);
  data->RebuildIndex();
  // The list holds pointers, so a reference handed out earlier stays valid when another language
  // is added.
  FItems.push_back(std::move(data));
  return *FItems.back();
}

TOverusedWords_LangData& TOverusedWordsLangList::Get(int32_t langId, std::vector<uint8_t>& langCustomData,
                                                     const TOverusedWordsSources& sources) {
  if (!langCustomData.empty()) {
    // This must come before the search. Otherwise a language that is in the block would be created
    // anew with defaults and the user's words for it would be passed over.
    Unpack(langCustomData, sources);
    // An empty block keeps later calls from unpacking it again and adding the languages twice.
    langCustomData.clear();
  }
  if (auto* found = Find(langId)) return *found;
  auto data = std::make_unique<TOverusedWords_LangData>(langId & 1023);
  data->SetDefaultIgnored();
  SortWordLines(data->FrequencyExclusions);
  return LoadLangData(std::move(data), sources);
}

// Languages without custom data are left out, and if none has any the block is empty. The order of
// the fields must match the reads in Unpack.
std::vector<uint8_t> TOverusedWordsLangList::Pack() const {
  std::vector<uint8_t> raw;
  for (const auto& data : FItems) {
    if (!data->HasCustomData()) continue;
    AppendIntLE(raw, data->Lang);
    AppendLengthText(raw, JoinTextLines(data->CustomInflected));
    AppendLengthText(raw, JoinTextLines(data->CustomHomophones));
    AppendLengthText(raw, JoinTextLines(data->IgnoredWords));
    AppendLengthText(raw, JoinTextLines(data->FrequencyExclusions));
  }
  if (raw.empty()) return {};
  return ZlibCompress(raw);
}

void TOverusedWordsLangList::Unpack(std::span<const uint8_t> block, const TOverusedWordsSources& sources) {
  std::vector<uint8_t> raw;
  try {
    raw = ZlibDecompress(block, MaxCacheSize);
  } catch (const TReaderError&) {
    // A block that cannot be decompressed adds no language, and Get then goes on with defaults.
    return;
  }
  TBlockReader reader(raw);
  while (!reader.AtEnd()) {
    auto data = std::make_unique<TOverusedWords_LangData>(0);
    try {
      data->Lang = reader.ReadInt() & 1023;
      data->CustomInflected = SplitTextLines(ReadLengthText(reader));
      data->CustomHomophones = SplitTextLines(ReadLengthText(reader));
      data->IgnoredWords = SplitTextLines(ReadLengthText(reader));
      data->FrequencyExclusions = SplitTextLines(ReadLengthText(reader));
    } catch (const TReaderError&) {
      // Records carry no marks to resume at, so reading stops at the first damaged one. Languages
      // completed before it stay in the list.
      return;
    }
    SortWordLines(data->IgnoredWords);
    SortWordLines(data->FrequencyExclusions);
    // Only the defaults for comparison are set. SetDefaultIgnored would also replace the ignored
    // words just read from the block.
    if (data->Lang == EnglishLang) data->DefaultIgnored = std::string(EnglishIgnored);
    LoadLangData(std::move(data), sources);
  }
}

// Compares what the user can change, not the indexes or built-in groups that are derived from it
// or from files. The order of the languages counts: 9 then 7 is not equal to 7 then 9.
bool TOverusedWordsLangList::operator==(const TOverusedWordsLangList& other) const {
  if (FItems.size() != other.FItems.size()) return false;
  for (size_t i = 0; i < FItems.size(); ++i) {
    const auto& a = *FItems[i];
    const auto& b = *other.FItems[i];
    if (a.Lang != b.Lang || a.CustomInflected != b.CustomInflected || a.CustomHomophones != b.CustomHomophones ||
        a.IgnoredWords != b.IgnoredWords || a.FrequencyExclusions != b.FrequencyExclusions)
      return false;
  }
  return true;
}

}  // namespace tessarin
