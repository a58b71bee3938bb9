// SpellServices.h — what spell checking asks of subsystems that are not built yet: the
// AutoCorrect options of a language, and the dialogs and document windows around the
// spellcheckers. Without them nothing of theirs is consulted: no exception words, no
// AutoCorrect replacements, and the calls that need a dialog raise TNotAvailable.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tessarin {

// The AutoCorrect options of one language as spell checking reads them; texts are 8-bit in the
// language's code page.
class IAutocorrectLanguages {
public:
  virtual ~IAutocorrectLanguages() = default;
  // The language-specific flags; for French bit 2 accepts capitals written without accents.
  virtual int32_t LangSpecificFlags(int32_t language) = 0;
  // The "CapSentEx" entries, then the "OtherEx" entries.
  virtual std::vector<std::string> ExceptionEntries(int32_t language) = 0;
  // True once after the replace list changed (the flag is cleared by asking).
  virtual bool TakeReplaceListChanged(int32_t language) = 0;
  // Text to replace and replacement of every replace entry, in list order.
  virtual std::vector<std::pair<std::string, std::string>> ReplacePairs(int32_t language) = 0;
  virtual bool AllowQuotes(int32_t language) = 0;
  // 0: 0x93/0x94, 1: 0xAB/0xBB, 2: 0x84/0x93, 3: 0xBB/0xAB.
  virtual int32_t QuoteStyle(int32_t language) = 0;
  // The ligature rule applied to a suggestion.
  virtual std::string ApplyLigatures(int32_t language, const std::string& word) = 0;
};

// The program around the spellcheckers.
class ISpellcheckHost {
public:
  virtual ~ISpellcheckHost() = default;
  // The Add Word To Dictionary dialog: the user fixes the word's letter case; false on Cancel.
  virtual bool ConfirmAddedWord(int32_t language, std::string& word) = 0;
  // The string-list editor on a user dictionary's words; false on Cancel.
  virtual bool EditWordList(const std::u16string& caption, int32_t language, std::vector<std::string>& words) = 0;
  // Every open document whose background check has started checks again from the top.
  virtual void ResetDocumentChecks() = 0;
  // The active document's spelling marks are painted again.
  virtual void RefreshActiveSpellingMarks() = 0;
  // Words looked up at this place of the active document count for Zavuz Avev: it is the
  // place of the word being typed, and the document allows word collection.
  virtual bool CountsForZavuzAvev(int32_t par, int32_t offset) = 0;
  // An error met while looking a spellchecker up, which may happen while a window paints its
  // lines: it is shown once the event loop is idle, never from inside this call.
  virtual void ShowErrorLater(const std::u16string& text) = 0;
};

}  // namespace tessarin
