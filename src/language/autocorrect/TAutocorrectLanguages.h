// TAutocorrectLanguages.h — the AutoCorrect sets as the spellcheckers read them: the exceptions
// are words, the texts of the replacement list are misspellings whose replacement is offered
// first, and the quote style and ligature rules shape the suggestions.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "language/SpellServices.h"

namespace tessarin {

class TAutocorrectLangOptions;

// A language without a set has no exceptions, no replacements, straight quotes and no rules.
class TAutocorrectLanguages final : public IAutocorrectLanguages {
public:
  using TSetOf = std::function<TAutocorrectLangOptions*(int32_t language)>;
  explicit TAutocorrectLanguages(TSetOf setOf) : FSetOf(std::move(setOf)) {}
  TAutocorrectLanguages(const TAutocorrectLanguages&) = delete;
  TAutocorrectLanguages& operator=(const TAutocorrectLanguages&) = delete;

  int32_t LangSpecificFlags(int32_t language) override;
  std::vector<std::string> ExceptionEntries(int32_t language) override;
  // Each language sees a change of its set's list once, also when two spellcheckers (US and UK
  // English) share one set.
  bool TakeReplaceListChanged(int32_t language) override;
  std::vector<std::pair<std::string, std::string>> ReplacePairs(int32_t language) override;
  bool AllowQuotes(int32_t language) override;
  int32_t QuoteStyle(int32_t language) override;
  std::string ApplyLigatures(int32_t language, const std::string& word) override;

private:
  TSetOf FSetOf;
  std::map<int32_t, int32_t> FRevision;  // by primary language: how often its list changed
  std::map<int32_t, int32_t> FSeen;      // by language: the revision it last took
};

}  // namespace tessarin
