// WordLookupContext.h — the state one word look-up shares between its searches and the
// suggestion steps (private to the look-up and the compound-prefix suggestions).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "language/TSpellchecker.h"

namespace tessarin {

struct TSpellchecker::TLookup {
  std::string Word;
  std::vector<std::string>* Suggestions = nullptr;
  bool Shared = false;        // the manager's shared list: suggestions are not ordered or trimmed
  bool Collecting = false;    // searches add every hit to the suggestions
  bool ZavuzCounting = false;
  bool IncludeAutocorrect = false;
  bool CaseSensitiveList = false;
  int32_t Direct = 0;
  int32_t Annotations = 0;
  bool Excluded = false;
  int32_t Language = 0;
  int32_t SplitSkip = -1;  // 1-based position where the two-word split is not tried
};

// English compound prefixes: the split skip position, or -1.
int32_t SuggestPrefixCompounds(TSpellchecker& checker, TSpellchecker::TLookup& c);

}  // namespace tessarin
