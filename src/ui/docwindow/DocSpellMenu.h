// DocSpellMenu.h — the context menu of a word that spell checking as the user types marks:
// suggestions, dictionary, AutoCorrect and language items, then the document's context sections
// at the click (fields, hyperlinks, tables of contents, indexes, notes, lists). The menu is placed
// below the word. The context-menu key reaches it with a right click just below the caret.
#pragma once
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "document/model/DocPos.h"
#include "platform/Geometry.h"

class QContextMenuEvent;
class QMenu;

namespace tessarin {

class TDoc;
class TDocForm;

// What the spellcheck manager found for the word at the caret.
namespace CaretWordStatus {
enum : uint8_t { Correct = 0, Misspelled = 1, Doubled = 2, NoSpellchecker = 3 };
}  // namespace CaretWordStatus

struct TCaretSpelling {
  uint8_t Status = CaretWordStatus::Correct;
  int32_t Language = 0;
  TDocRange Word;                        // the range checked
  std::vector<std::string> Suggestions;  // 8-bit, in the code page of the word's language
  std::vector<std::string> Lexicons;     // file names of the language's editable lexicons
};

// The spellcheck manager and the main window as the menu needs them; without them no word
// counts as misspelled and no menu is built.
class ISpellMenuServices {
public:
  virtual ~ISpellMenuServices() = default;
  virtual bool CheckAsYouType() = 0;
  virtual bool UnderlineMisspellings() = 0;
  virtual TCaretSpelling PrepareCaretSuggestions(TDoc& doc) = 0;
  // The word at the caret judged without looking for suggestions, which cost far more.
  virtual TCaretSpelling JudgeCaretWord(TDoc& doc) { return PrepareCaretSuggestions(doc); }
  // AutoCorrect can take a suggestion; without it the menu offers none.
  virtual bool AutoCorrectAvailable() { return true; }
  // The item handlers: the tag is not i for suggestion i, the lexicon index for the lexicon items.
  virtual void SuggestionClick(int32_t tag) = 0;
  virtual void AutoCorrectSuggestionClick(int32_t tag) = 0;
  virtual void AddWordClick(int32_t lexicon) = 0;
  virtual void EditLexiconClick(int32_t lexicon) = 0;
  // The main window's cached popup of that name ("FIELD", "HLINK", "TOC", "INDEX", "FOOTNOTE",
  // "ENDNOTE", "FOOTENDNOTE", "BLIST", "NLIST"), nullptr when it has none.
  virtual QMenu* CachedPopup(const char* name) = 0;
};
ISpellMenuServices* SpellMenuServices();
void SetSpellMenuServices(ISpellMenuServices* services);  // borrowed; nullptr uninstalls

// The word at the selection is one the spelling menu is for; the right-button handler asks. The
// caret goes to the selection's end and stays there only when the answer is yes.
bool IsMisspelledWordAtClick(TDocForm& form);
// The enabling of the spelling items: the word at the caret is misspelled or doubled, or the
// selection is exactly such a word.
bool MisspelledWordAtCaret(TDoc& doc);
bool MisspelledSelection(TDoc& doc);
// The spelling menu for the word just checked, with the sections of the clicked point (window
// pixels); owned by the caller. The menu is not shown.
QMenu* BuildSpellContextMenu(TDocForm& form, const TCaretSpelling& word, TPoint clicked);
// Builds and shows it below the word.
void ShowSpellContextMenu(TDocForm& form, TPoint clicked);
// The last spelling menu shown, while it exists.
QMenu* LastSpellMenu();

// True when the event was the keyboard's and was turned into the right click.
bool ShowDocContextMenu(TDocForm& form, QContextMenuEvent& event);

}  // namespace tessarin
