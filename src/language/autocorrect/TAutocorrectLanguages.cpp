/*
 * Answers the spellcheckers' questions by looking up the AutoCorrect set of a language through the
 * supplied function on each call. When that gives nullptr the answer is neutral: zero, an empty
 * list, false or the unchanged word. Changes of a replacement list are tracked by two counters,
 * one per set and one per asking language, since several languages can share a set.
 */
#include "language/autocorrect/TAutocorrectLanguages.h"

#include "foundation/CodePages.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"

namespace tessarin {

int32_t TAutocorrectLanguages::LangSpecificFlags(int32_t language) {
  const TAutocorrectLangOptions* options = FSetOf(language);
  return options ? int32_t(options->LangFlags) : 0;
}

std::vector<std::string> TAutocorrectLanguages::ExceptionEntries(int32_t language) {
  const TAutocorrectLangOptions* options = FSetOf(language);
  if (!options) return {};
  std::vector<std::string> entries = options->CapSentEx;
  // The capital exceptions come first and the other exceptions after them, so the joined list is
  // not sorted as a whole.
  entries.insert(entries.end(), options->OtherEx.begin(), options->OtherEx.end());
  return entries;
}

bool TAutocorrectLanguages::TakeReplaceListChanged(int32_t language) {
  TAutocorrectLangOptions* options = FSetOf(language);
  if (!options) return false;
  // Keyed by the set's primary language, while FSeen is keyed by the language asked for. If 0x409
  // and 0x809 share set 9 and its revision goes to 2, each of them finds its own seen value behind
  // and gets true once.
  int32_t& revision = FRevision[options->LangId];
  // A set has its list from the start: the first question of each language takes it.
  if (revision == 0) revision = 1;
  if (options->ReplaceListChanged) {
    // Clearing the flag uses it up for the whole set; the raised revision is what carries the
    // change to the other languages sharing it.
    options->ReplaceListChanged = false;
    ++revision;
  }
  int32_t& seen = FSeen[language];
  if (seen == revision) return false;
  seen = revision;
  return true;
}

std::vector<std::pair<std::string, std::string>> TAutocorrectLanguages::ReplacePairs(int32_t language) {
  const TAutocorrectLangOptions* options = FSetOf(language);
  if (!options) return {};
  const int32_t codePage = options->CodePage();
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(options->ReplaceList.size());
  for (int32_t i = 0; i < int32_t(options->ReplaceList.size()); ++i) {
    TReplaceText_Pair pair = options->GetReplacePair(i);
    // The text is already in the language's code page, so only the replacement, held as UTF-16, is
    // converted to match.
    pairs.emplace_back(std::move(pair.Text), WideToAnsi(pair.Replacement, codePage));
  }
  return pairs;
}

bool TAutocorrectLanguages::AllowQuotes(int32_t language) {
  const TAutocorrectLangOptions* options = FSetOf(language);
  return options && options->AllowQuotes;
}

int32_t TAutocorrectLanguages::QuoteStyle(int32_t language) {
  const TAutocorrectLangOptions* options = FSetOf(language);
  // The mask keeps the style within 0 to 3, the range in which the setting is read.
  return options ? options->Quotes & 3 : 0;
}

std::string TAutocorrectLanguages::ApplyLigatures(int32_t language, const std::string& word) {
  const TAutocorrectLangOptions* options = FSetOf(language);
  return options ? options->ApplyLigatures(word) : word;
}

}  // namespace tessarin
