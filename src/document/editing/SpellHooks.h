// SpellHooks.h — the document's side of spell checking as the user types: the state of the
// background pass, its restart after every change, and the word just typed at the caret, whose
// underline waits until the caret has left the word.
#pragma once
#include <cstdint>
#include <string>

#include "document/layout/WordBoundaries.h"
#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;

// The document's numbered state flags of spell checking.
namespace SpellState {
enum : uint8_t {
  CaretCheck = 74,          // a check at the caret is running
  HoldRestart = 101,        // changes do not restart the background pass
  CheckingPending = 102,    // the pending word is being checked
  MarksNeedRepaint = 103,   // the marks are repainted once the pass has started
};
}  // namespace SpellState

// The background pass of a document.
namespace SpellPass {
enum : uint8_t { NotStarted = 1, Clean = 2, NoLanguage = 3, Misspellings = 4, Running = 5 };
}  // namespace SpellPass

// A misspelling found at the caret and not yet marked.
struct TPendingMisspelling {
  TSpellRange Word;
  bool Doubled = false;
  bool Pending = false;
  uint32_t Tick = 0;  // when it was found
};

struct TDocSpellcheck {
  uint8_t Pass = SpellPass::NotStarted;
  bool FoundMisspellings = false;
  bool FoundNoLanguage = false;
  TDocPos PassPos;  // where the background pass goes on
  TPendingMisspelling Misspelling;
};

// What the document asks of the spellcheck manager and the program around it. Without it,
// nothing is checked and nothing is marked.
class ISpellcheckHooks {
public:
  virtual ~ISpellcheckHooks() = default;
  // The option "Spellcheck As-You-&Type".
  virtual bool CheckAsYouType() = 0;
  // The word to check at the position, as the manager's search finds it, whether it is
  // misspelled or not (doubled: it repeats the word before it); false when there is none.
  virtual bool FindMisspelling(TDoc& doc, const TDocPos& from, TSpellRange& word, bool& doubled) = 0;
  // Checks the words of the range and marks the misspelled ones (the manager's mode 2).
  virtual void CheckRange(TDoc& doc, const TDocRange& range) = 0;
  // The document is one of the dispatcher's: temporary documents are never checked.
  virtual bool IsCheckedDocument(TDoc& doc) = 0;
  // The word in the letter case the lexicons of the language store; false when the language
  // has no spellchecker.
  virtual bool DictionaryCase(int32_t language, const std::string& word, std::string& result) = 0;
  virtual uint32_t TickCount() = 0;
  // The main window refreshes its indicators.
  virtual void RequestRefresh() = 0;
};
ISpellcheckHooks* SpellcheckHooks();
void SetSpellcheckHooks(ISpellcheckHooks* hooks);  // borrowed; nullptr uninstalls

// The spell-check state of the document; a new document's pass has not started.
TDocSpellcheck& DocSpellcheck(const TDoc& doc);
// Drops the state of a document that is closed.
void ForgetDocSpellcheck(const TDoc& doc);
// A state is kept for the document of that serial number.
bool HasDocSpellcheck(int32_t serialNumber);

// After every change: the pass starts again from the top of the story being edited, and the
// pending word is dropped.
void ResetSpellcheckState(TDoc& doc);
// After the lexicons or options changed: the marks are painted again.
void RefreshSpellingMarks(TDoc& doc);
// The word at the caret becomes the pending one, misspelled or not: leaving it checks it, marks
// it when it is wrong and lets completion learn it when it is right.
void SpellcheckAtCaret(TDoc& doc, bool repaint);
// Marks the pending word when it is still misspelled, and restarts the pass.
void CheckPendingMisspelling(TDoc& doc, bool repaint);
// The caret moved: a pending word is resolved once a selection exists or the caret has left it.
void CheckPendingAfterCaretMove(TDoc& doc, bool hasSelection);
// A word pending for longer than this is resolved at idle time.
constexpr uint32_t PendingMisspellingTimeout = 4999;
bool PendingMisspellingExpired(TDoc& doc);

void GetWordInDictionaryCase(TDoc& doc, const std::string& word, int32_t language, std::string& result);

}  // namespace tessarin
