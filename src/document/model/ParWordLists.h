// ParWordLists.h — a paragraph's words and phrases of up to 33 words with where each stands, for
// the word-frequency tool, and the word-break test of whole-word find and replace.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarin {

class TDoc;
class TPar;

struct TWordSpan {
  int32_t Par = 0;
  int32_t Start = 0;
  int32_t End = 0;  // exclusive
  uint8_t IsNumber = 0;  // the word, or some word of the phrase, is a number
  uint8_t IsPhrase = 0;  // two or more words
  uint8_t Reserved = 0;
  friend bool operator==(const TWordSpan&, const TWordSpan&) = default;
};

// Cached in the paragraph while ParFlag::WordsValid is set.
struct TParWordLists {
  std::vector<std::pair<std::string, int32_t>> Words;        // text, sentence number (0 first)
  std::vector<std::pair<std::string, int32_t>> SortedWords;  // text, index into Words
  std::vector<TWordSpan> WordSpans;                          // one per item of Words
};

// What cutting text into words asks of the language tools, the character classes and the
// locale; installed by the program, a fake in tests.
class IWordListLanguage {
public:
  virtual ~IWordListLanguage() = default;
  virtual bool IsWordSeparator(uint8_t ch) = 0;
  // One of the language's apostrophe variants.
  virtual bool IsApostropheChar(uint8_t ch, int32_t language) = 0;
  // Its words take elided articles (French, Italian).
  virtual bool IsElisionLanguage(int32_t language) = 0;
  virtual bool HasSpellchecker(int32_t language) = 0;
  virtual bool SpellcheckerAccepts(int32_t language, const std::string& word) = 0;
  // The word as the spellchecker looks it up, with a possessive ending stripped.
  virtual std::string NormalizeWordForSpellcheck(int32_t language, const std::string& word) = 0;
  // A whole number, or a number followed by other characters.
  virtual bool IsNumberWithSuffix(const std::string& word) = 0;
  virtual std::string GetWordInDictionaryCase(int32_t language, const std::string& word) = 0;
  // A web address or a file name starts at the offset of the paragraph.
  virtual bool IsAddressOrFileNameAt(TDoc& doc, int32_t par, int32_t offset) = 0;
  // The locale's comparison ignoring case: negative, 0 or positive.
  virtual int32_t CompareIgnoringCase(const std::string& a, const std::string& b) = 0;
};

// Borrowed; nullptr uninstalls, and building a list then raises TNotAvailable.
void SetWordListLanguage(IWordListLanguage* language);
IWordListLanguage* InstalledWordListLanguage();
bool WordListLanguageInstalled();

// Fills the paragraph's lists unless they are valid and gives every record the paragraph
// index. Sentences come from the document's text queries.
void BuildWordList(TPar& par, int32_t index);
// True when the character ends words at the offset: a word separator, or an apostrophe in a
// language whose words take elided articles, in the language in effect there.
bool IsWordBreakChar(const TPar& par, uint8_t ch, int32_t offset);
// The text holds the double quote or one of ( ) [ ] { }.
bool SeparatorBreaksPhrase(std::string_view text);

}  // namespace tessarin
