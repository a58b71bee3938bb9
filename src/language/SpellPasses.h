// SpellPasses.h — the one engine that walks text unit by unit and acts on every unit that is
// misspelled, doubled or in a language without a spellchecker. A mode chooses what is walked and
// what a finding does: the interactive session with its dialog, the background check in slices
// at idle time, the check of one range (the word just typed, a line being painted), the jumps to
// the next error, and the replacement of a word by a chosen suggestion. The background and range
// modes leave spell marks on the paragraphs and a summary in the document's spellcheck state.
// Also here: the word at the caret with its suggestions, and the background tick of the main
// window.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <utility>

#include "document/model/DocPos.h"
#include "language/SpellUnits.h"

namespace tessarin {

class TDoc;
class TField;
class TSpellcheckManager;
class TSpellchecker;

namespace SpellMode {
enum : uint8_t { Session = 0, Background = 1, Range = 2, NextError = 3, NextNoSpellchecker = 4, Replace = 5 };
}  // namespace SpellMode

// The colours of the marks.
constexpr int32_t RedMark = 255;

// Results of the check of one unit.
namespace UnitResult {
enum : int32_t { Correct = 0, Replace = 1, Misspelled = 2, Abort = 3 };
}  // namespace UnitResult

// What the spellcheck dialog shows for one finding.
struct TSpellDialogWord {
  std::string Word;  // 8-bit in the spellchecker's code page
  bool Doubled = false;
  std::vector<std::string> Suggestions;
  // The session checks one word for the context menu: Ignore is disabled and Change All asks to
  // check the whole document instead.
  bool SingleWord = false;
};

// What an interactive session asks of the user.
class ISpellSessionUi {
public:
  virtual ~ISpellSessionUi() = default;
  // The spellcheck dialog: UnitResult::Correct to go on (ignored, ignored all, added),
  // UnitResult::Replace with the replacement set, UnitResult::Abort for Cancel.
  virtual int32_t AskUnit(TSpellchecker& checker, const TSpellDialogWord& word, std::string& replacement) = 0;
  // A Yes/No question that may be one of the optional messages (0: none); true for Yes.
  virtual bool Confirm(int32_t optionalMessage, const std::u16string& text) = 0;
  virtual void Inform(int32_t optionalMessage, const std::u16string& text) = 0;
  virtual void Warn(const std::u16string& text) = 0;
  // The language chooser; false for Cancel.
  virtual bool ChooseLanguage(int32_t& language) = 0;
};

struct TSpellPassHooks {
  // Milliseconds; a steady clock when empty.
  std::function<uint32_t()> TickCount;
  // Without it a session finding is passed over as if ignored.
  ISpellSessionUi* Session = nullptr;
  // The name of a language for the messages.
  std::function<std::u16string(uint32_t language)> LanguageName;
  // The program's default language, preset in the language chooser.
  std::function<int32_t()> DefaultLanguage;
  // The progress display of the session: the paragraphs to walk, the paragraphs entered so far,
  // and its end (complete unless aborted); nothing when empty.
  std::function<void(int32_t total, const std::u16string& text)> BeginProgress;
  std::function<void(int32_t done)> SetProgress;
  std::function<void(bool complete)> EndProgress;
  // The document's window scrolls to the caret; nothing when empty.
  std::function<void(TDoc&)> ScrollToCaret;
  // Opens the header/footer area for editing, or leaves header/footer editing for nullptr;
  // nothing when empty.
  std::function<void(TDoc&, TField* area)> ShowHeaderFooter;
  // The tick of the user's last key or mouse action; the user counts as idle when empty.
  std::function<uint32_t()> LastActivityTick;
  // Records a user action now, so that the idle work waits; nothing when empty.
  std::function<void()> NoteUserActivity;
  // Offers the spellcheckers of the languages met without one that were not offered yet; false
  // when every one was offered already, and the session then warns instead. Empty: it warns.
  std::function<bool()> OfferMissingSpellcheckers;
  // The optional message is turned off ("do not ask again" with a stored answer).
  std::function<bool(int32_t optionalMessage)> MessageTurnedOff;
};

// The question whether a document whose text fits another language better should be marked
// with it.
constexpr int32_t WrongLanguageMessage = 50;

// The word at the caret as the context menu and the spelling commands see it.
struct TCaretWord {
  TSpellRange Range;  // Length 0: no word
  TDocRange Selection;
  std::string Word;
  uint32_t Language = 0;
  TSpellchecker* Spellchecker = nullptr;
  bool Misspelled = false;
  bool Doubled = false;
  bool NoSpellchecker = false;
  std::string Pair;
  std::vector<std::string> Suggestions;
};

class TSpellPasses {
public:
  // The slice of the background check and its time budget.
  static constexpr int32_t SliceChars = 32;
  static constexpr uint32_t SliceBudgetMs = 10;
  static constexpr int32_t SkipLimit = 1025;
  // The wrong-language scan: only after this much user idleness, and not in larger documents.
  static constexpr uint32_t ScanIdleMs = 5000;
  static constexpr int32_t ScanParLimit = 32768;

  TSpellPasses(TSpellcheckManager& manager, TSpellPassHooks hooks);
  TSpellPasses(const TSpellPasses&) = delete;
  TSpellPasses& operator=(const TSpellPasses&) = delete;

  // Runs a pass; range is the range to walk in mode 2 (its end may move, see the forced
  // spellchecker) and replacement the text of mode 5. Answers the pass's change count.
  int32_t RunSpellcheck(TDoc& doc, uint8_t mode, TDocRange* range = nullptr, const std::string* replacement = nullptr);
  bool Running() const { return FRunning; }
  // The command layer checks one word for the context menu.
  bool SingleWord = false;

  // The unit at the caret, or just before it, judged.
  const TCaretWord& PrepareCaretSuggestions(TDoc& doc);
  const TCaretWord& CaretWord() const { return FCaretWord; }
  // The same judgement without suggestions, for the enabling of the spelling commands.
  TCaretWord JudgeCaretWord(TDoc& doc) {
    TCaretWord word;
    JudgeCaretWord(doc, word, false);
    return word;
  }
  // Moves the caret to the next misspelling (or the next word without spellchecker, by the
  // document's state) and answers whether one was found; showMenu then opens the context menu.
  bool JumpToNextError(TDoc& doc, const std::function<void()>& showMenu);
  // The unit at the position, misspelled or not (doubled tells a repeated word); false when there
  // is none.
  bool FindMisspelling(TDoc& doc, const TDocPos& from, TSpellRange& word, bool& doubled);

  // One tick of the main window's background check of the active document: resolves an old
  // pending word, skips paragraphs already checked, runs the next slices, and sets the final
  // state at the end. True when the marks should be repainted.
  bool BackgroundTick(TDoc& doc);
  // The marks or the found-flags of the document changed since the last call.
  bool TakeSpellingChanged(TDoc& doc);
  // Forgets what is kept per document.
  void ForgetDoc(const TDoc& doc);
  // The check whether the document is marked with a wrong language waits for idle ticks.
  bool LanguageScanPending(const TDoc& doc) const;

  TSpellcheckManager& Manager() { return FManager; }
  TSpellPassHooks& Hooks() { return FHooks; }

private:
  struct TPass;
  // The unit at or before the caret judged; suggestions are looked for only when asked, since
  // they cost far more than the check. Only the typing check counts the word for completion: a
  // menu asking about it again does not.
  void JudgeCaretWord(TDoc& doc, TCaretWord& word, bool withSuggestions, bool countsWord = false);
  uint32_t Tick() const;
  void Walk(TPass& pass);
  void Step(TPass& pass);
  int32_t CheckUnit(TPass& pass, const std::string& text, const TSpellRange& range, bool doubled, std::string& replacement);
  void Replace(TPass& pass, const std::string& text);
  bool DoubledTest(TPass& pass, const TSpellUnit& current, const std::string& currentText, TSpellUnit& previous,
                   std::string& previousText, std::string& pair);
  void FillBackgroundSlice(TPass& pass);
  void WidenToWords(TPass& pass);
  void EndSession(TPass& pass, bool hadSelection, const TDocPos& startCaret);
  void SessionWalk(TPass& pass, bool hadSelection);
  // After the body (or the area the session started in): the other headers and footers.
  void WalkHeadersFooters(TPass& pass, TField* startArea);
  void MarkChanged(TDoc& doc);
  // The wrong-language check: armed at the end of a background check, then a scan with every
  // spellchecker in idle ticks and at most one question per document.
  struct TLanguageScan {
    bool Asked = false;
    bool Pending = false;
    int32_t Pos = 0;  // ScanNotStarted before the spellcheckers are loaded, negative when done
    int32_t Loaded = 0;  // spellcheckers visited for loading, from the last
    bool Rested = false;
    uint32_t RestTick = 0;
  };
  static constexpr int32_t ScanNotStarted = 0x7FFFFFFF;
  void ArmLanguageScan(TDoc& doc, TLanguageScan& scan);
  void LanguageScanTick(TDoc& doc, TLanguageScan& scan);
  void AskAboutLanguage(TDoc& doc, TLanguageScan& scan);
  bool UserIdle(const TLanguageScan& scan) const;
  std::vector<std::pair<int32_t, TLanguageScan>> FScans;  // by document serial number
  TLanguageScan& ScanOf(const TDoc& doc);

  TSpellcheckManager& FManager;
  TSpellPassHooks FHooks;
  bool FRunning = false;
  TCaretWord FCaretWord;
  std::vector<int32_t> FChanged;  // serial numbers of documents whose marks changed
};

}  // namespace tessarin
