// ProgramSpelling.h — the spellcheck manager's passes wired into the program: the document's
// check as the user types, the painter's marks, the spelling context menu, the caret moves, the
// dialogs the spellcheckers ask for, the spellcheck session's dialog and messages, the main
// window's background tick, the status bar's jump to the next error, and the spelling commands.
// The manager itself is made on the first check, so that starting the program does not wait
// for the dictionaries.
#pragma once
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/SpellHooks.h"
#include "document/layout/Caret.h"
#include "document/layout/LinePaint.h"
#include "language/SpellPasses.h"
#include "language/analysis/WordListLanguage.h"
#include "language/SpellServices.h"
#include "ui/docwindow/DocSpellMenu.h"

namespace tessarin {

class TDocDispatcher;
class TMainForm;
class TSpellcheckForm;
class TSpellingCommands;
class TMyThesLibrary;

class TProgramSpelling final : public ISpellcheckHooks,
                               public ILineSpelling,
                               public ISpellMenuServices,
                               public ICaretFollowers,
                               public ISpellcheckHost,
                               public ISpellSessionUi {
public:
  TProgramSpelling(TMainForm& form, TDocDispatcher& dispatcher);
  ~TProgramSpelling() override;
  TProgramSpelling(const TProgramSpelling&) = delete;
  TProgramSpelling& operator=(const TProgramSpelling&) = delete;

  // Installs every service above; Uninstall takes them back.
  void Install();
  void Uninstall();
  TSpellingCommands& Commands() { return *FCommands; }
  // The main window's timer job: one slice of the active document's background check, and the
  // offer of the spellcheckers missing for languages met.
  void BackgroundTick();
  // The status bar's spelling panel: to the next error and its menu.
  void JumpToNextError();

  // ISpellcheckHooks
  bool CheckAsYouType() override;
  bool FindMisspelling(TDoc& doc, const TDocPos& from, TSpellRange& word, bool& doubled) override;
  void CheckRange(TDoc& doc, const TDocRange& range) override;
  bool IsCheckedDocument(TDoc& doc) override;
  bool DictionaryCase(int32_t language, const std::string& word, std::string& result) override;
  uint32_t TickCount() override;
  void RequestRefresh() override;

  // ILineSpelling
  bool UnderlineMisspellings() override;
  bool BackgroundFlag() override { return false; }
  int32_t Generation() override;
  bool InitialState(TDoc& doc) override;
  void RunSpellcheck(TDoc& doc, int32_t mode, const TDocRange& range) override;
  bool TakeSpellingChanged(TDoc& doc) override;
  void RefreshMainWindow() override;

  // ISpellMenuServices
  TCaretSpelling PrepareCaretSuggestions(TDoc& doc) override;
  TCaretSpelling JudgeCaretWord(TDoc& doc) override;
  void SuggestionClick(int32_t tag) override;
  bool AutoCorrectAvailable() override;
  void AutoCorrectSuggestionClick(int32_t tag) override;
  void AddWordClick(int32_t lexicon) override;
  void EditLexiconClick(int32_t lexicon) override;
  QMenu* CachedPopup(const char* name) override;

  // ICaretFollowers
  void ClearCompletion(TDoc&) override {}
  void CheckPendingMisspelling(TDoc& doc, bool hasSelection) override;

  // ISpellcheckHost
  bool ConfirmAddedWord(int32_t language, std::string& word) override;
  bool EditWordList(const std::u16string& caption, int32_t language, std::vector<std::string>& words) override;
  void ResetDocumentChecks() override;
  void RefreshActiveSpellingMarks() override;
  bool CountsForZavuzAvev(int32_t par, int32_t offset) override;
  void ShowErrorLater(const std::u16string& text) override;

  // ISpellSessionUi
  int32_t AskUnit(TSpellchecker& checker, const TSpellDialogWord& word, std::string& replacement) override;
  bool Confirm(int32_t optionalMessage, const std::u16string& text) override;
  void Inform(int32_t optionalMessage, const std::u16string& text) override;
  void Warn(const std::u16string& text) override;
  bool ChooseLanguage(int32_t& language) override;

private:
  // The passes over the program's manager, made on first use.
  TSpellPasses& Passes();
  TDoc* ActiveDoc() const;
  void ShowMenuAtCaret(TDoc& doc);
  static TCaretSpelling MenuWord(const TCaretWord& word);
  void LookUpThesaurus(TDoc& doc);
  void OfferMissingSpellcheckers();

  TMainForm& FForm;
  TDocDispatcher& FDispatcher;
  std::unique_ptr<TSpellPasses> FPasses;
  std::unique_ptr<TSpellingCommands> FCommands;
  std::unique_ptr<TMyThesLibrary> FThesaurus;
  QPointer<TSpellcheckForm> FDialog;
  ILineSpelling* FPreviousLineSpelling = nullptr;
  TProgramWordListLanguage FWordListLanguage;
  bool FInstalled = false;
  // Errors posted for the idle moment, each shown once a run.
  std::vector<std::u16string> FLaterErrors;
};

}  // namespace tessarin
