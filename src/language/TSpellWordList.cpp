/*
 * Keeps the entries in one order, by text ignoring case and then by exact bytes, and finds them by
 * binary search. Add preserves the order, while Append leaves it to a later Sort; lookups on an
 * unsorted list give wrong answers.
 */
#include "language/TSpellWordList.h"

#include <algorithm>

namespace tessarin {

void TSpellWordList::SetLanguage(int32_t language) {
  // Languages that share one set of letter rules give the same address, so the entries are sorted
  // again only when the rules really change.
  const TSpellCase* letters = &TSpellCase::ForLanguage(language);
  FLanguage = language;
  if (letters != FCase) {
    FCase = letters;
    Sort();
  }
}

int32_t TSpellWordList::Add(std::string word, int32_t object) {
  const auto at = std::lower_bound(FItems.begin(), FItems.end(), word, [this](const TSpellWordEntry& e, const std::string& w) {
    return FCase->CompareTextThenExact(e.Word, w) < 0;
  });
  // A word already present keeps its old object; the one passed in is ignored.
  if (at != FItems.end() && at->Word == word) return int32_t(at - FItems.begin());
  return int32_t(FItems.insert(at, TSpellWordEntry{std::move(word), object}) - FItems.begin());
}

void TSpellWordList::Sort() {
  std::stable_sort(FItems.begin(), FItems.end(), [this](const TSpellWordEntry& a, const TSpellWordEntry& b) {
    return FCase->CompareTextThenExact(a.Word, b.Word) < 0;
  });
}

bool TSpellWordList::IsSorted() const {
  for (size_t i = 1; i < FItems.size(); ++i) {
    if (FCase->CompareTextThenExact(FItems[i - 1].Word, FItems[i].Word) > 0) return false;
  }
  return true;
}

std::pair<int32_t, int32_t> TSpellWordList::FindAll(std::string_view word) const {
  // Comparing without case works here because the full order only refines it. With "Haus", "haus",
  // "Maus", looking for "HAUS" gives [0, 2), and FindExact then picks 1 for "haus".
  const auto first = std::lower_bound(FItems.begin(), FItems.end(), word, [this](const TSpellWordEntry& e, std::string_view w) {
    return FCase->CompareText(e.Word, w) < 0;
  });
  auto last = first;
  while (last != FItems.end() && FCase->CompareText(last->Word, word) == 0) ++last;
  return {int32_t(first - FItems.begin()), int32_t(last - FItems.begin())};
}

int32_t TSpellWordList::Find(std::string_view word) const {
  const auto [first, last] = FindAll(word);
  return first < last ? first : -1;
}

int32_t TSpellWordList::FindExact(std::string_view word) const {
  const auto [first, last] = FindAll(word);
  for (int32_t i = first; i < last; ++i) {
    if (FItems[size_t(i)].Word == word) return i;
  }
  return -1;
}

}  // namespace tessarin
