// TSpellWordList.h — a list of words sorted ignoring letter case under a language, each with an
// integer object (a count, an index); the lists of user dictionaries, ignored words, Zavuz Avev.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "language/SpellText.h"

namespace tessarin {

struct TSpellWordEntry {
  std::string Word;
  int32_t Object = 0;
};

// Words equal ignoring case stand side by side, ordered byte by byte, so that no entry a user
// typed is ever merged with another of different case.
class TSpellWordList {
public:
  explicit TSpellWordList(int32_t language = 0) { SetLanguage(language); }

  void SetLanguage(int32_t language);
  int32_t Language() const { return FLanguage; }
  const TSpellCase& Letters() const { return *FCase; }

  int32_t Count() const { return int32_t(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  const TSpellWordEntry& operator[](int32_t i) const { return FItems[size_t(i)]; }
  TSpellWordEntry& operator[](int32_t i) { return FItems[size_t(i)]; }
  const std::vector<TSpellWordEntry>& Items() const { return FItems; }
  void Clear() { FItems.clear(); }

  // Inserts in order; an entry equal byte for byte is not added twice. Returns its index.
  int32_t Add(std::string word, int32_t object = 0);
  // Appends without sorting; Sort follows (loading a file, a cache).
  void Append(std::string word, int32_t object = 0) { FItems.push_back({std::move(word), object}); }
  void Sort();
  bool IsSorted() const;
  void Delete(int32_t index) { FItems.erase(FItems.begin() + index); }

  // The entries equal to the word ignoring case, as [first, last); empty when none.
  std::pair<int32_t, int32_t> FindAll(std::string_view word) const;
  // The first entry equal ignoring case, or -1.
  int32_t Find(std::string_view word) const;
  // The entry equal byte for byte, or -1.
  int32_t FindExact(std::string_view word) const;

private:
  int32_t FLanguage = 0;
  const TSpellCase* FCase = nullptr;
  std::vector<TSpellWordEntry> FItems;
};

}  // namespace tessarin
