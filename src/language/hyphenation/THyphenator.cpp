/*
 * Answers the line breaker's questions from the manager's language data, turning a TReaderError
 * into no data or no break points, and keeps one manual-pass state per document, keyed by the
 * document's address.
 */
#include "language/hyphenation/THyphenator.h"

#include "foundation/Errors.h"
#include "language/hyphenation/THyphManager.h"

namespace tessarin {

THyphManager& THyphenator::Manager() { return FManager ? *FManager : GetHyphManager(); }

bool THyphenator::HasData(int32_t language) {
  try {
    return Manager().GetLangData(language).HasAnything();
  } catch (const TReaderError&) {
    return false;
  }
}

std::vector<int32_t> THyphenator::HyphenationPoints(int32_t language, std::string_view word) {
  try {
    return Manager().GetLangData(language).Hyphenate(word);
  } catch (const TReaderError&) {
    return {};
  }
}

TManualHyphenation* THyphenator::ManualHyphenation(TDoc& doc) {
  const auto found = FManual.find(&doc);
  return found == FManual.end() ? nullptr : &found->second;
}

TManualHyphenation& THyphenator::BeginManual(TDoc& doc) {
  TManualHyphenation& state = FManual[&doc];
  // A second pass on the same document starts from a cleared state, not from what an earlier one
  // left.
  state = {};
  return state;
}

void THyphenator::EndManual(TDoc& doc) { FManual.erase(&doc); }

}  // namespace tessarin
