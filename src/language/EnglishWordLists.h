// EnglishWordLists.h — how the English word lists of the distribution become the program's
// three English lexicons: the words both varieties share, the American ones and the British
// ones. British usage writes many verbs and their derivatives with "-ize" as well as "-ise"
// (realize, organization); the British list holds only the "-ise" forms, so an American "-ize"
// word whose "-ise" form is British is valid in both varieties.
#pragma once
#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace tessarin {

struct TEnglishLexiconWords {
  std::vector<std::string> Shared;
  std::vector<std::string> American;
  std::vector<std::string> British;
};

// The word with "iz" at each place in turn, then at every place at once, written "is"; true
// when one of them is in the British list.
inline bool HasBritishIseForm(const std::string& word, const std::set<std::string>& british) {
  std::string all = word;
  bool any = false;
  for (size_t at = word.find("iz"); at != std::string::npos; at = word.find("iz", at + 1)) {
    std::string one = word;
    one[at + 1] = 's';
    all[at + 1] = 's';
    any = true;
    if (british.count(one)) return true;
  }
  return any && british.count(all) > 0;
}

inline TEnglishLexiconWords SplitEnglishWordLists(const std::set<std::string>& american, const std::set<std::string>& british) {
  TEnglishLexiconWords out;
  std::set<std::string> shared;
  std::set_intersection(american.begin(), american.end(), british.begin(), british.end(), std::inserter(shared, shared.end()));
  for (const std::string& word : american)
    if (!british.count(word)) {
      if (HasBritishIseForm(word, british)) shared.insert(word);
      else out.American.push_back(word);
    }
  std::set_difference(british.begin(), british.end(), american.begin(), american.end(), std::back_inserter(out.British));
  out.Shared.assign(shared.begin(), shared.end());
  return out;
}

}  // namespace tessarin
