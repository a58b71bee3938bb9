// WordListLanguage.h — what cutting a paragraph into words for the word-frequency count asks of
// the language tools: the separator table, apostrophes, the spellcheckers and number words.
#pragma once
#include "document/model/ParWordLists.h"

namespace tessarin {

class TProgramWordListLanguage final : public IWordListLanguage {
public:
  bool IsWordSeparator(uint8_t ch) override;
  bool IsApostropheChar(uint8_t ch, int32_t language) override;
  bool IsElisionLanguage(int32_t language) override;
  bool HasSpellchecker(int32_t language) override;
  bool SpellcheckerAccepts(int32_t language, const std::string& word) override;
  std::string NormalizeWordForSpellcheck(int32_t language, const std::string& word) override;
  bool IsNumberWithSuffix(const std::string& word) override;
  std::string GetWordInDictionaryCase(int32_t language, const std::string& word) override;
  bool IsAddressOrFileNameAt(TDoc& doc, int32_t par, int32_t offset) override;
  int32_t CompareIgnoringCase(const std::string& a, const std::string& b) override;
};

}  // namespace tessarin
