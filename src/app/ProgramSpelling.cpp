/*
 * Joins the spellcheck engine to the program's windows: one object implements the services that
 * painting, typing, menus and dialogs ask for, and Install hands it to their global setters.
 * Checks run through a passes object made on first need, which also makes this object the
 * manager's host. The main window's timer drives the background check in slices, and a change in
 * the marks leads to a refresh of the user interface. Menu clicks act on the caret word the passes
 * hold, not on a fresh look at the text. Uninstall must run before the object goes, since the
 * setters keep plain pointers to it.
 */
#include "app/ProgramSpelling.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "app/ProgramStatistics.h"
#include "controls/MessageBoxes.h"
#include "document/io/IMessageBoxes.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TDocSelection.h"
#include "foundation/Errors.h"
#include "foundation/LangTags.h"
#include "foundation/UndefValue.h"
#include "foundation/TLangManager.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "language/TSpellcheckManager.h"
#include "language/TSpellchecker.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "language/autocorrect/TAutocorrectLanguages.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"
#include "ui/commands/SpellingCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/language/AddWordCaseDialog.h"
#include "ui/dialogs/language/AutoCorrectOptionsDialog.h"
#include "ui/dialogs/language/LanguagePicker.h"
#include "ui/dialogs/language/OverusedWordsForm.h"
#include "ui/dialogs/language/ThesaurusDialog.h"
#include "language/thesaurus/Thesaurus.h"
#include "foundation/CodePages.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "ui/dialogs/language/SpellcheckDialog.h"
#include "ui/dialogs/language/SpellcheckerBackup.h"
#include "ui/dialogs/language/StrListEdit.h"
#include "ui/dialogs/language/ZavuzAvevListDialog.h"
#include "ui/dialogs/options/OptionsForm.h"
#include "ui/docwindow/DocMouse.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/docwindow/ZavuzAvevPopup.h"
#include "language/completion/ZavuzAvevCompletion.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"

namespace tessarin {

namespace {

constexpr int32_t LanguageHelp = 16000;
constexpr int32_t DictionaryHelp = 20010;
constexpr int32_t SpellingOptionsDialogCommand = 640;

// Without options the answer is 0, so every switch tested against it reads as off: no check as the
// user types and no underlines.
uint16_t SpellFlags() { return OptionsExist() ? Options().Spellcheck.Flags2 : 0; }

// The AutoCorrect set of the language; nullptr when AutoCorrect is not installed or the language
// has none.
TAutocorrectLangOptions* AutoCorrectSetOf(int32_t language) {
  IAutoCorrectServices* services = AutoCorrectServices();
  return services ? services->LangOptions(language) : nullptr;
}

// The spellcheckers read the AutoCorrect sets: exceptions are words, texts to replace are
// misspellings with their replacement offered first.
TAutocorrectLanguages& SpellcheckAutocorrect() {
  static TAutocorrectLanguages link(AutoCorrectSetOf);
  return link;
}

std::u16string LanguageNameOf(int32_t language) {
  // Without the language manager the number itself serves as the name, so 1033 is shown as "1033".
  if (!LangManagerExists()) return Utf8ToWide(std::to_string(language));
  return QString::fromLocal8Bit(GetLangManager().GetLanguageName(language).c_str()).toStdU16String();
}

}  // namespace

TProgramSpelling::TProgramSpelling(TMainForm& form, TDocDispatcher& dispatcher) : FForm(form), FDispatcher(dispatcher) {
  TSpellingCommandHooks hooks;
  hooks.CommandDoc = []() -> TDoc* { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  hooks.Passes = [this] { return &Passes(); };
  hooks.RequestRefresh = [] { RequestUiRefresh(); };
  hooks.RelayoutAllDocs = [this] { FDispatcher.RelayoutAllDocs(); };
  hooks.Confirm = [this](int32_t message, const std::u16string& text) { return Confirm(message, text); };
  hooks.ShowNextMisspelling = [this] {
    // A zero delay lets the command that asked for the jump finish first. The main window is the
    // timer's context, so the jump is dropped if the window is destroyed before it fires.
    QTimer::singleShot(0, &FForm, [this] { JumpToNextError(); });
  };
  hooks.DeleteSelection = [](TDoc&) {
    if (CommandManagerExists()) CommandManager().Execute(3200);
  };
  hooks.PresetEditorText = [](const std::u16string& text) { StrListEditInitialText() = text; };
  hooks.LanguageName = LanguageNameOf;
  hooks.ShowOverusedWords = [this] {
    TOverusedWordsHooks window;
    window.ActiveDoc = [this] { return FDispatcher.ActiveDoc(); };
    window.LeaveHeaderFooter = [](TDoc& doc) {
      // The toggle works both ways, so it is called only while a header or footer is being edited;
      // otherwise it would open one instead of leaving it.
      if (doc.EditedHeaderFooter()) doc.ToggleHeaderFooterMode(nullptr, UndefValue, nullptr);
    };
    window.ShowFound = [](TDoc& doc) {
      doc.ScrollToCaret(1);
      doc.Repaint();
      RequestUiRefresh();
    };
    window.Inform = [](const std::u16string& text) { ShowInformation(text); };
    window.StatusMessage = [this](const std::u16string& text) { FForm.ShowStatusText(text); };
    window.LanguageName = LanguageNameOf;
    window.BeginProgress = [this](int32_t total, const std::u16string& text) { FDispatcher.BeginProgress(total, text); };
    window.SetProgress = [this](int32_t done) { FDispatcher.SetProgress(done); };
    window.EndProgress = [this](bool complete) { FDispatcher.EndProgress(complete); };
    window.PaginateAll = [](TDoc& doc) {
      if (ILayoutUpdate* layout = LayoutUpdate()) layout->PaginateAll(doc);
    };
    ShowOverusedWords(std::move(window), &FForm);
  };
  hooks.Inform = [](const std::u16string& text) { ShowInformation(text); };
  hooks.EditZavuzAvevWords = [this](TSpellchecker& checker, const std::u16string& caption) {
    return ExecuteZavuzAvevListDialog(checker, caption, [this] {
      // Old results are dropped before the documents are laid out again; in the other order the
      // layout could still meet marks judged by the old lists.
      Passes().Manager().InvalidateResults();
      FDispatcher.RelayoutAllDocs();
      RequestUiRefresh();
    }, &FForm);
  };
  hooks.ThesaurusBound = [] { return Thesaurus() != nullptr; };
  hooks.ShowStatistics = ShowDocumentStatistics;
  hooks.Thesaurus = [this](TDoc& doc) { LookUpThesaurus(doc); };
  hooks.AutoCorrectWord = [this](int32_t language, const std::u16string& word) {
    TAutocorrectLangOptions* options = AutoCorrectSetOf(language);
    // The dialog takes both the language's set and the program's options by reference, so it
    // cannot open without either; the command fails as not available instead.
    if (!options || !OptionsExist()) throw TNotAvailable("AutoCorrect");
    ShowAutocorrectOptions(*options, Options().Autocorrect.Flags, word, &FForm);
  };
  hooks.SpellingOptions = [] {
    // The page is remembered before the command runs, so that the options dialog opens on the
    // spelling page.
    OptionsDialogMemory().Page = OptionsPage::Spellcheck;
    if (CommandManagerExists()) CommandManager().Execute(SpellingOptionsDialogCommand);
  };
  FCommands = std::make_unique<TSpellingCommands>(std::move(hooks));
}

// The overused words window goes first, because its hooks call back into this object and the
// dispatcher.
TProgramSpelling::~TProgramSpelling() {
  FreeOverusedWordsForm();
  Uninstall();
  // Uninstall leaves the thesaurus bound, so it is unbound here, before the library is destroyed.
  // A library bound by someone else is not touched.
  if (Thesaurus() == FThesaurus.get()) SetThesaurus(nullptr);
  // The dialog is a child of the main window. If the window has already deleted it, the guarded
  // pointer is null and this does nothing.
  delete FDialog.data();
}

void TProgramSpelling::Install() {
  // A second run would record this object as its own predecessor, and Uninstall would then put it
  // back as the line spelling instead of removing it.
  if (FInstalled) return;
  FInstalled = true;
  try {
    // LineSpelling throws when no line spelling is set. That is an ordinary start, recorded as
    // nullptr, which Uninstall later puts back.
    FPreviousLineSpelling = &LineSpelling();
  } catch (const TNotAvailable&) {
    FPreviousLineSpelling = nullptr;
  }
  SetSpellcheckHooks(this);
  SetSpellcheckAutocorrect(&SpellcheckAutocorrect());
  SetLineSpelling(this);
  SetWordListLanguage(&FWordListLanguage);
  // The thesaurus is bound once: the system's data, when it is installed.
  if (!FThesaurus) FThesaurus = std::make_unique<TMyThesLibrary>();
  // A thesaurus that is already bound is kept; the program's own library only fills an empty
  // place.
  if (!Thesaurus()) SetThesaurus(FThesaurus.get());
  SetSpellMenuServices(this);
  SetCaretFollowers(this);
  ZavuzAvevPopupEnvironment().Manager = []() -> TSpellcheckManager* {
    // Answers nullptr until a check has made the manager, so that asking does not make it early.
    return SpellcheckManagerExists() ? &GetSpellcheckManager() : nullptr;
  };
  ZavuzAvevPopupEnvironment().Overwrite = [this] { return FForm.InsertOverwrite() != 0; };
  DocMouseEnvironment().ShowSpellingMenu = [](TDoc& doc, QPoint global) {
    TDocForm* form = DocFormOf(doc);
    // False tells the caller that no spelling menu was shown, either because the document has no
    // window or because the click missed a misspelled word.
    if (!form || !IsMisspelledWordAtClick(*form)) return false;
    // The mouse gives screen coordinates, while the menu is placed in those of the document
    // window.
    const QPoint local = form->mapFromGlobal(global);
    ShowSpellContextMenu(*form, TPoint{local.x(), local.y()});
    return true;
  };
}

// Safe to call twice: the destructor calls it again after an explicit call, and the flag turns the
// second one away.
void TProgramSpelling::Uninstall() {
  if (!FInstalled) return;
  FInstalled = false;
  DocMouseEnvironment().ShowSpellingMenu = nullptr;
  HideZavuzAvevList();
  ZavuzAvev().Clear();
  ZavuzAvevPopupEnvironment() = {};
  SetCaretFollowers(nullptr);
  SetSpellMenuServices(nullptr);
  SetLineSpelling(FPreviousLineSpelling);
  SetWordListLanguage(nullptr);
  SetSpellcheckHooks(nullptr);
  SetSpellcheckAutocorrect(nullptr);
  // The host is cleared only if it is still this object, and the manager is tested for first, so
  // that shutting down does not make one.
  if (SpellcheckManagerExists() && GetSpellcheckManager().Host() == this) GetSpellcheckManager().SetHost(nullptr);
  // The passes' hooks hold this object. After a new Install the next call of Passes builds them
  // afresh and sets the host again.
  FPasses.reset();
}

// The first call may make the manager and so load what it needs. Methods that only ask about state
// test FPasses or SpellcheckManagerExists instead of calling this.
TSpellPasses& TProgramSpelling::Passes() {
  if (!FPasses) {
    TSpellcheckManager& manager = GetSpellcheckManager();
    manager.SetHost(this);
    TSpellPassHooks hooks;
    hooks.Session = this;
    hooks.LanguageName = [](uint32_t language) { return LanguageNameOf(int32_t(language)); };
    hooks.DefaultLanguage = [] { return GetUserDefaultLangId(); };
    hooks.ScrollToCaret = [](TDoc& doc) { doc.ScrollToCaret(1); };
    hooks.BeginProgress = [this](int32_t total, const std::u16string& text) { FDispatcher.BeginProgress(total, text); };
    hooks.SetProgress = [this](int32_t done) { FDispatcher.SetProgress(done); };
    hooks.EndProgress = [this](bool complete) { FDispatcher.EndProgress(complete); };
    hooks.ShowHeaderFooter = [](TDoc& doc, TField* area) {
      // No area means back to the body text. Nothing is toggled if the body is already being
      // edited.
      if (!area) {
        if (doc.EditedHeaderFooter()) doc.ToggleHeaderFooterMode(nullptr, UndefValue, nullptr);
        return;
      }
      ILayoutUpdate* layout = LayoutUpdate();
      const int32_t page = layout ? layout->FirstPageShowingArea(doc, *area) : -1;
      if (page < 0) return;  // shown on no page: checked without being opened
      // When a header or footer is already open, the pass moves straight to the next one; the
      // toggle would close it instead.
      if (doc.EditedHeaderFooter())
        doc.EnterHeaderFooter(area, page);
      else
        doc.ToggleHeaderFooterMode(area, page, nullptr);
    };
    // The same clock as the command manager's record of the user's last action.
    hooks.TickCount = [] {
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      // Keeps 31 bits, so the count starts again from 0 after about 24.8 days. Times from this
      // clock are to be compared by a masked difference, not by which is larger.
      return uint32_t(uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) & 0x7FFFFFFFu);
    };
    hooks.LastActivityTick = [] { return CommandManagerExists() ? uint32_t(CommandManager().LastActivityTick()) : 0u; };
    hooks.OfferMissingSpellcheckers = [] {
      // Offers are counted against the languages found missing: with two missing and two offers
      // made there is nothing new, while a third missing language brings another offer.
      if (SpellcheckerOffersMade() >= GetSpellcheckManager().MissingLanguages().size()) return false;
      OfferSpellcheckerDownload();
      return true;
    };
    hooks.NoteUserActivity = [] {
      if (CommandManagerExists()) CommandManager().StampActivity();
    };
    hooks.MessageTurnedOff = [](int32_t message) {
      const uint8_t state = OptionalMessageState(message);
      // Both parts are needed: 0x86 counts as turned off, but 0x80, with its low seven bits empty,
      // and 0x06, without the high bit, do not.
      return (state & 0x80) != 0 && (state & 0x7F) != 0;
    };
    FPasses = std::make_unique<TSpellPasses>(manager, std::move(hooks));
  }
  return *FPasses;
}

TDoc* TProgramSpelling::ActiveDoc() const { return FDispatcher.ActiveDoc(); }

// A language met without a spellchecker is offered once, when the user has rested five seconds
// and no box, menu or drag is open: the offer names the system package that adds it.
void TProgramSpelling::OfferMissingSpellcheckers() {
  constexpr uint32_t RestMs = 5000;
  // Comes first because it ends most ticks cheaply: once there have been as many offers as missing
  // languages, the windows and the clock need no look.
  if (GetSpellcheckManager().MissingLanguages().size() <= SpellcheckerOffersMade()) return;
  if (!QApplication::activeWindow() || QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
      QWidget::mouseGrabber() || !CommandManagerExists())
    return;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const uint32_t tick = uint32_t(uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) & 0x7FFFFFFFu);
  // The mask keeps the difference right when the clock starts again. With the last action at
  // 2147482648 and the tick at 2000, the masked difference is 3000 ms, which is under the 5000 of
  // rest asked for, so no offer is made yet.
  if (((tick - uint32_t(CommandManager().LastActivityTick())) & 0x7FFFFFFFu) < RestMs) return;
  OfferSpellcheckerDownload();
}

void TProgramSpelling::BackgroundTick() {
  // Runs before the tests below, so an offer can be made even with no document open or with
  // checking as you type turned off.
  OfferMissingSpellcheckers();
  TDoc* doc = ActiveDoc();
  if (!doc || !CheckAsYouType() || QApplication::activeModalWidget() || doc->View().PrintPreview()) return;
  // The timer can fire while a pass is handling events; a second pass must not start inside the
  // first.
  if (FPasses && FPasses->Running()) return;
  // A document on which no pass has started is prepared first. The next test reads its state
  // again, because the reset can have changed it.
  if (DocSpellcheck(*doc).Pass == SpellPass::NotStarted) ResetSpellcheckState(*doc);
  // Work goes on for any of three reasons: a pass under way, marks waiting to be repainted, or a
  // language scan still pending. Otherwise the tick ends before Passes is called, so a document at
  // rest does not cause the passes to be made.
  if (DocSpellcheck(*doc).Pass != SpellPass::Running && !doc->HasState(SpellState::MarksNeedRepaint) &&
      !(FPasses && FPasses->LanguageScanPending(*doc)))
    return;
  TSpellPasses& passes = Passes();
  passes.BackgroundTick(*doc);
  if (passes.TakeSpellingChanged(*doc)) RequestUiRefresh();
}

void TProgramSpelling::ShowMenuAtCaret(TDoc& doc) {
  TDocForm* form = DocFormOf(doc);
  if (!form) return;
  // The caret's place is worked out anew, since a jump or an edit may just have moved it and the
  // point below is read from it.
  doc.CalcCaretPos();
  const TPoint caret = form->CaretPoint();
  // Aims inside the line, not at its top edge: a caret at (100, 40) with height 16 gives (101,
  // 48). A height of 0 or 1 still moves the point down by one.
  ShowSpellContextMenu(*form, TPoint{caret.X + 1, caret.Y + std::max(1, doc.CaretRecord().Height / 2)});
}

void TProgramSpelling::JumpToNextError() {
  TDoc* doc = ActiveDoc();
  // The jump can arrive through a timer, by which time the document may be closed or the program
  // may have lost the focus; the menu must not open then.
  if (!doc || !QApplication::activeWindow()) return;
  Passes().JumpToNextError(*doc, [this, doc] { ShowMenuAtCaret(*doc); });
}

bool TProgramSpelling::CheckAsYouType() { return (SpellFlags() & SpellSwitch::AsYouType) != 0; }

bool TProgramSpelling::FindMisspelling(TDoc& doc, const TDocPos& from, TSpellRange& word, bool& doubled) {
  return Passes().FindMisspelling(doc, from, word, doubled);
}

void TProgramSpelling::CheckRange(TDoc& doc, const TDocRange& range) {
  // The passes take a pointer to a range they may change, so they get a copy and the caller's
  // range stays as it was.
  TDocRange copy = range;
  Passes().RunSpellcheck(doc, SpellMode::Range, &copy);
}

bool TProgramSpelling::IsCheckedDocument(TDoc& doc) {
  // Compares addresses only and reads nothing from the document, so a document outside the
  // dispatcher's list simply gives false.
  for (int32_t i = 0; i < FDispatcher.DocCount(); ++i)
    if (&FDispatcher.Doc(i) == &doc) return true;
  return false;
}

bool TProgramSpelling::DictionaryCase(int32_t language, const std::string& word, std::string& result) {
  TSpellchecker* checker = Passes().Manager().GetSpellchecker(uint32_t(language), true);
  // With no spellchecker for the language the result is left untouched, so the caller may use it
  // only after true.
  if (!checker) return false;
  result = checker->GetDictionaryCase(word);
  return true;
}

uint32_t TProgramSpelling::TickCount() {
  using namespace std::chrono;
  // Uses the full 32 bits, unlike the passes' clock with its 31. The two differ once the count
  // passes 0x7FFFFFFF, so their values must not be mixed.
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TProgramSpelling::RequestRefresh() { RequestUiRefresh(); }

bool TProgramSpelling::UnderlineMisspellings() { return (SpellFlags() & SpellSwitch::Underline) != 0; }

// Gives 0 while there is no manager, so that painting a line does not make one just to ask.
int32_t TProgramSpelling::Generation() { return SpellcheckManagerExists() ? GetSpellcheckManager().ChangeCount() : 0; }

bool TProgramSpelling::InitialState(TDoc& doc) { return DocSpellcheck(doc).Pass == SpellPass::NotStarted; }

void TProgramSpelling::RunSpellcheck(TDoc& doc, int32_t mode, const TDocRange& range) {
  TDocRange copy = range;
  // A line is painted while the keystroke that changed it is still being handled, before the word
  // typed becomes the pending one: the word at the caret waits for the background check.
  TPushedState caretWord(doc.State(), SpellState::CaretCheck, CheckAsYouType());
  Passes().RunSpellcheck(doc, uint8_t(mode), &copy);
}

// Without passes nothing can have changed, and asking does not make them.
bool TProgramSpelling::TakeSpellingChanged(TDoc& doc) { return FPasses && FPasses->TakeSpellingChanged(doc); }

void TProgramSpelling::RefreshMainWindow() { RequestUiRefresh(); }

TCaretSpelling TProgramSpelling::PrepareCaretSuggestions(TDoc& doc) { return MenuWord(Passes().PrepareCaretSuggestions(doc)); }

TCaretSpelling TProgramSpelling::JudgeCaretWord(TDoc& doc) { return MenuWord(Passes().JudgeCaretWord(doc)); }

// Turns the passes' caret word into what the menu shows. One status is chosen from several flags,
// in order of weight: a word that is both doubled and misspelled is shown as doubled.
TCaretSpelling TProgramSpelling::MenuWord(const TCaretWord& word) {
  TCaretSpelling spelling;
  spelling.Status = word.Doubled           ? CaretWordStatus::Doubled
                    : word.Misspelled      ? CaretWordStatus::Misspelled
                    : word.NoSpellchecker  ? CaretWordStatus::NoSpellchecker
                                           : CaretWordStatus::Correct;
  // With no word at the caret the flags mean nothing, so an empty range overrides them and the
  // menu has nothing to correct.
  if (word.Range.Length <= 0) spelling.Status = CaretWordStatus::Correct;
  spelling.Language = int32_t(word.Language);
  spelling.Word = word.Selection;
  spelling.Suggestions = word.Suggestions;
  if (word.Spellchecker)
    for (const TLexiconEntry& entry : word.Spellchecker->EditableLexicons()) spelling.Lexicons.push_back(entry.Path.string());
  return spelling;
}

void TProgramSpelling::SuggestionClick(int32_t tag) {
  TDoc* doc = ActiveDoc();
  if (!doc || !FPasses) return;
  const TCaretWord& word = FPasses->CaretWord();
  // Menu tags hold the complement of the index: -1 is suggestion 0 and -3 is suggestion 2. A tag
  // of 0 or more gives a negative index, which the next test turns away.
  const int32_t index = ~tag;
  if (word.Range.Length <= 0 || index < 0 || index >= int32_t(word.Suggestions.size())) return;
  // The suggestion and the range are copied out, because moving the selection and running the pass
  // can change the caret word that the reference shows.
  const std::string replacement = word.Suggestions[size_t(index)];
  const TDocRange range = word.Selection;
  // The end is passed with its offset before its paragraph, the reverse of the start; swapping
  // them would still compile.
  SetSelection(*doc, range.Start.Par, range.Start.Offset, 0, range.Finish.Offset, range.Finish.Par);
  FPasses->RunSpellcheck(*doc, SpellMode::Replace, nullptr, &replacement);
  RequestUiRefresh();
}

// The pair goes into the AutoCorrect replacements of the word's language first, so that the
// next time the misspelling is typed it is put right as it is typed.
void TProgramSpelling::AutoCorrectSuggestionClick(int32_t tag) {
  if (!FPasses) return;
  const TCaretWord& word = FPasses->CaretWord();
  const int32_t index = ~tag;
  if (word.Range.Length <= 0 || !word.Spellchecker || index < 0 || index >= int32_t(word.Suggestions.size())) return;
  // A language without an AutoCorrect set skips the pair, and the word in the text is still
  // replaced below.
  if (TAutocorrectLangOptions* options = AutoCorrectSetOf(int32_t(word.Language))) {
    const int32_t codePage = options->CodePage();
    // The spellchecker and the AutoCorrect set may use different code pages, so both words go
    // through Unicode from the one to the other.
    options->SetReplacement(WideToAnsi(word.Spellchecker->AnsiToWide(word.Word), codePage),
                            WideToAnsi(word.Spellchecker->AnsiToWide(word.Suggestions[size_t(index)]), codePage));
  }
  // Comes last, because the replacement can change the caret word from which the pair above is
  // read.
  SuggestionClick(tag);
}

bool TProgramSpelling::AutoCorrectAvailable() { return AutoCorrectServices() != nullptr; }

void TProgramSpelling::AddWordClick(int32_t lexicon) {
  if (!FPasses) return;
  const TCaretWord& word = FPasses->CaretWord();
  // For a doubled word the pair is added, so it is the repetition that becomes accepted and not
  // merely the single word.
  if (word.Spellchecker && word.Range.Length > 0) word.Spellchecker->AddWord(word.Doubled ? word.Pair : word.Word, lexicon);
}

void TProgramSpelling::EditLexiconClick(int32_t lexicon) {
  if (!FPasses) return;
  const TCaretWord& word = FPasses->CaretWord();
  if (!word.Spellchecker) return;
  // The editor's starting text is preset before the lexicon is opened, so that the word at the
  // caret is ready to be added.
  StrListEditInitialText() = word.Spellchecker->AnsiToWide(word.Word);
  word.Spellchecker->EditLexicon(lexicon);
}

QMenu* TProgramSpelling::CachedPopup(const char* name) { return FForm.LoadPopupMenu(name); }

void TProgramSpelling::CheckPendingMisspelling(TDoc& doc, bool hasSelection) {
  TPendingMisspelling& pending = DocSpellcheck(doc).Misspelling;
  const TDocPos& caret = doc.Caret();
  // The caret must be past the start of the pending word and in the same paragraph, and that
  // paragraph must still exist, since GetWordAt reads it.
  if (pending.Pending && !hasSelection && caret.Par == pending.Word.Pos.Par && caret.Par < doc.ParCount() &&
      caret.Offset > pending.Word.Pos.Offset) {
    // Typing moves the caret along the end of the word it lengthens: that word is still the one
    // being typed, not one the caret has left.
    const TSpellRange word = GetWordAt(doc, caret);
    // With a pending word at offset 10 and length 4, a fifth letter puts the caret at 15: the word
    // found is 10 to 15, so the length becomes 5 and it stays pending. After a space instead, the
    // caret at 15 lies beyond the word's end at 14, and the word is handled as left.
    if (word.Length > 0 && word.Pos.Offset == pending.Word.Pos.Offset && caret.Offset <= word.Pos.Offset + word.Length) {
      pending.Word.Length = std::max(pending.Word.Length, word.Length);
      return;
    }
  }
  CheckPendingAfterCaretMove(doc, hasSelection);
}

bool TProgramSpelling::ConfirmAddedWord(int32_t language, std::string& word) { return ChooseWordCase(word, language, &FForm); }

bool TProgramSpelling::EditWordList(const std::u16string& caption, int32_t language, std::vector<std::string>& words) {
  return ExecuteStrListEditDialog(words, nullptr, caption, {}, {}, {}, true, DictionaryHelp, language, u"&Words:", &FForm);
}

void TProgramSpelling::ResetDocumentChecks() {
  for (int32_t i = 0; i < FDispatcher.DocCount(); ++i) {
    TDoc& doc = FDispatcher.Doc(i);
    // Documents on which no pass has started have no results to drop; the background tick prepares
    // them when their turn comes.
    if (DocSpellcheck(doc).Pass != SpellPass::NotStarted) ResetSpellcheckState(doc);
  }
}

void TProgramSpelling::LookUpThesaurus(TDoc& doc) {
  IThesaurusLibrary* library = Thesaurus();
  if (!library) return;
  // Stays empty unless a usable word is found. The length is then 0 and the thesaurus opens
  // without a word to look up.
  TDocRange range;
  if (HasSelection(doc)) {
    range = doc.Selection().GetRange(0);
    // Offsets in different paragraphs cannot be subtracted to give a length, so a selection across
    // paragraphs, or one of several parts, is treated as no word.
    if (doc.Selection().Count() != 1 || range.Start.Par != range.Finish.Par) range = {};
  } else {
    const TSpellRange word = GetWordAt(doc, doc.Caret());
    if (word.Length > 0) range = {word.Pos, TDocPos{word.Pos.Par, word.Pos.Offset + word.Length, 0, 0}};
  }
  const int32_t length = range.Finish.Offset - range.Start.Offset;
  // Lengths from 1 to 63 are looked up; a selection of 64 or more is taken for running text, not a
  // word.
  const bool replacing = length > 0 && length < 64;
  // A selection of mixed languages, or a format with none set, has no single language, so 1033 is
  // used.
  const int32_t language = doc.CurCharFormat()[CharValue::Language] == UndefValue ? 1033 : doc.CurCharFormat()[CharValue::Language];
  std::string word;
  if (replacing) {
    std::string text = GetRangeText(doc, range);
    // Every apostrophe the typing left is looked up as the plain one.
    for (char& c : text)
      if (c == '\x91' || c == '\x92' || c == '`') c = '\'';
    // The document's text is in the code page of its language, while the library is asked in
    // UTF-8. The chosen word takes the way back below.
    word = WideToUtf8(AnsiToWide(text, GetLocaleCodePage(language)));
  }
  std::string chosen;
  // When nothing is chosen the document is not touched.
  if (!ShowThesaurus(*library, language, word, replacing, chosen, &FForm)) return;
  TDocPos start = range.Start;
  TDocPos end = range.Finish;
  std::u16string text = Utf8ToWide(chosen);
  doc.PerformOperation(otReplaceRange, {&start, &end, &text});
  RequestUiRefresh();
}

bool TProgramSpelling::CountsForZavuzAvev(int32_t par, int32_t offset) {
  TDoc* doc = ActiveDoc();
  if (!doc || !OptionsExist()) return false;
  // Tested before everything else, so with this switch on no word of an encrypted document counts,
  // pending or not.
  if ((Options().Edit.Flags & ZavuzAvevFlag::SkipEncrypted) && doc->Format() == TDocFormat::Encrypted) return false;
  const TPendingMisspelling& pending = DocSpellcheck(*doc).Misspelling;
  if (pending.Pending && pending.Word.Pos.Par == par && pending.Word.Pos.Offset == offset) return true;
  // The word being typed is judged at the caret before it is ever pending: it counts as well.
  const TDocPos& caret = doc->Caret();
  if (caret.Par != par || caret.Offset <= offset || HasSelection(*doc)) return false;
  // Looks one place before the caret, because the caret stands just after the last letter typed.
  // For offset 10 and caret 14 the word at 13 must start at 10 and end at 14. With the caret at 12
  // inside the same word the ends differ, and it does not count.
  const TSpellRange word = GetWordAt(*doc, TDocPos{caret.Par, caret.Offset - 1, 0, 0});
  return word.Length > 0 && word.Pos.Offset == offset && word.Pos.Offset + word.Length == caret.Offset;
}

void TProgramSpelling::RefreshActiveSpellingMarks() {
  if (TDoc* doc = ActiveDoc()) RefreshSpellingMarks(*doc);
}

int32_t TProgramSpelling::AskUnit(TSpellchecker& checker, const TSpellDialogWord& word, std::string& replacement) {
  // One dialog is made at the first question and used again for later ones. The guarded pointer
  // becomes null if the main window deletes it, and a new one is then made.
  if (!FDialog) FDialog = new TSpellcheckForm(&FForm);
  return FDialog->Run(checker, word, replacement);
}

bool TProgramSpelling::Confirm(int32_t optionalMessage, const std::u16string& text) {
  IMessageBoxes& boxes = RequireMessageBoxes();
  // A number above 0 picks a message the user can turn off; 0 or less gives a plain Yes/No box.
  // Any answer other than Yes, including closing the box, counts as a refusal.
  const int32_t answer = optionalMessage > 0 ? boxes.ShowOptionalMessage(text, MessageKind::Confirmation, optionalMessage)
                                             : boxes.ShowMessageBox(text, MessageKind::Confirmation, MessageButtons::YesNo);
  return answer == ModalResult::Yes;
}

void TProgramSpelling::Inform(int32_t optionalMessage, const std::u16string& text) {
  IMessageBoxes& boxes = RequireMessageBoxes();
  if (optionalMessage > 0) {
    boxes.ShowOptionalMessage(text, MessageKind::Information, optionalMessage);
  } else {
    boxes.ShowMessageBox(text, MessageKind::Information, MessageButtons::Ok);
  }
}

void TProgramSpelling::ShowErrorLater(const std::u16string& text) {
  // The same error can be met at every repaint, so a text already in the list is not posted again.
  // The list is not emptied, which keeps each text to one showing for as long as this object
  // lives.
  if (std::find(FLaterErrors.begin(), FLaterErrors.end(), text) != FLaterErrors.end()) return;
  FLaterErrors.push_back(text);
  // The main window's idle job shows it, after the painting that met it has ended.
  PostDeferredMessage(text, MsgKind::Error, MsgSet::Ok, NoOptionalMessage);
}

void TProgramSpelling::Warn(const std::u16string& text) {
  RequireMessageBoxes().ShowMessageBox(text, MessageKind::Warning, MessageButtons::Ok);
}

bool TProgramSpelling::ChooseLanguage(int32_t& language) {
  if (!LangManagerExists()) return false;
  int32_t chosen = language;
  // The namespace is spelled out because this method hides the free function of the same name. The
  // choice is made on a copy, so a cancelled or undefined choice leaves the caller's language as
  // it was.
  if (!tessarin::ChooseLanguage(u"Language", chosen, LanguageHelp, &FForm, LangPickerFlag::AlwaysChanged) ||
      chosen == UndefValue)
    return false;
  language = chosen;
  return true;
}

}  // namespace tessarin
