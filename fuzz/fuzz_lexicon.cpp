// Lexicon files and the Zavuz Avev cache lie in the user's folder and may come from anywhere: a
// damaged or hostile file must be refused or read as far as it is sound, never crash, hang or
// allocate without bound. Whatever decodes as a fixed lexicon is also searched, so that its
// indexes and word table are known to stay inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "foundation/Errors.h"
#include "language/LexiconFile.h"
#include "language/TSpellcheckLexicon.h"
#include "language/TZavuzAvevStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessarin;
  const std::span<const uint8_t> bytes(data, size);
  try {
    const TFixedLexiconData lexicon = DecodeFixedLexicon(bytes);
    if (lexicon.Starts.size() != size_t(lexicon.Count()) + 1 || lexicon.Starts.back() != lexicon.Text.size()) std::abort();
    for (int32_t i = 0; i < lexicon.Count(); ++i) {
      if (lexicon.Word(i).empty()) std::abort();
      (void)lexicon.Annotations(i);
    }
    for (int32_t c = 0; c < 256; ++c) {
      const int32_t first = lexicon.First[size_t(c)], last = lexicon.Last[size_t(c)];
      if (first != NoLexiconIndex && (first < 0 || last < first || last >= lexicon.Count())) std::abort();
    }
  } catch (const TReaderError&) {
  }
  TSpellWordList found(1033), collected(1033);
  TZavuzAvevStore::DecodeCache(bytes, found, collected);
  int32_t dropped = 0;
  (void)ParseWordListText(std::string_view(reinterpret_cast<const char*>(data), size), dropped);
  return 0;
}
