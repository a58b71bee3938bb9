// WordForms.h — which forms a word may take and whether two words are forms of one word:
// rule-based stripping of English prefixes and suffixes (with English spelling repairs) and of
// the French plural "s", joined with the word groups of the language's writing-analysis data;
// and the compound prefixes the English suggestions try.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarin {

class TOverusedWords_LangData;
class TSpellcheckManager;

using TTaggedWords = std::vector<std::pair<std::string, int32_t>>;

// 0 no capital letter, 3 no small letter, 1 some part capitalised, 2 otherwise.
int32_t WordCaseClass(std::string_view word, int32_t language);

// The forms the affix rules relate to the word, before the final filter: the word in lower
// case, then the stems, duplicates included.
std::vector<std::string> RawWordForms(std::string_view word, int32_t language, bool stripPrefixes = true);
// Appends the related forms with the tag: the raw forms less those shorter than four characters
// and those the built-in inflected-forms index of data knows (data may be nullptr).
void GetWordForms(std::string_view word, int32_t language, int32_t tag, TTaggedWords& list,
                  const TOverusedWords_LangData* data, bool stripPrefixes = true);
// The word's related forms from the user's groups (followed transitively), the built-in groups,
// or when those know nothing of it the affix rules; the word itself last.
void CollectRelatedForms(std::string_view word, TTaggedWords& list, TOverusedWords_LangData& data);
// Cached per ordered pair in data. manager, when given, supplies the language's spellchecker.
bool AreRelatedWords(std::string_view word1, std::string_view word2, TOverusedWords_LangData& data,
                     TSpellcheckManager* manager);

}  // namespace tessarin
