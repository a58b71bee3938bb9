/*
 * Asks the user what to do with one misspelt or doubled word and hands the answer back to the
 * spellchecker. Run fills the dialog from the checker and the word, places it and waits; each
 * button goes through ButtonClick with its tag. Modal result 1 means the word is settled, with
 * FReplace telling a replacement from a word left as it is, and any other result aborts. The
 * checker is kept by pointer from Fill onwards and converts between its own encoding and the wide
 * text of the fields, so it must outlive the dialog's use.
 */
#include "ui/dialogs/language/SpellcheckDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "controls/MessageBoxes.h"
#include "foundation/TLangManager.h"
#include "language/SpellText.h"
#include "language/TSpellcheckManager.h"
#include "language/TSpellchecker.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/LinkedEdit.h"
#include "ui/dialogs/language/StrListEdit.h"
#include "ui/mainwindow/MainForm.h"

namespace tessarin {

namespace {

constexpr int32_t SpellcheckHelp = 20000;
// Limits both word fields. QLineEdit applies it to text set by code as well as to typing.
constexpr int32_t MaxWordLength = 63;

// Puts each value into the first %s still left, so the order of the values is the order in the
// sentence: with "teh" and "the" the hint reads: Replace ... "teh" with "the". Surplus values are
// dropped, and a %s without a value stays in the text.
std::u16string Filled(std::u16string pattern, std::initializer_list<std::u16string> values) {
  for (const std::u16string& value : values) {
    const size_t at = pattern.find(u"%s");
    if (at == std::u16string::npos) break;
    pattern.replace(at, 2, value);
  }
  return pattern;
}

// Without a language manager the number itself serves as the name, so captions and questions still
// tell languages apart.
std::u16string LanguageName(int32_t language) {
  if (!LangManagerExists()) return QString::number(language).toStdU16String();
  return QString::fromLocal8Bit(GetLangManager().GetLanguageName(language).c_str()).toStdU16String();
}

}  // namespace

TSpellcheckHints SpellcheckButtonHints(const std::u16string& word, const std::u16string& replacement,
                                       bool dictionaryChosen) {
  TSpellcheckHints hints;
  hints.Change = Filled(u"Replace current document occurrence of \"%s\" with \"%s\"", {word, replacement});
  hints.ChangeAll = Filled(u"Replace all document occurrences of \"%s\" with \"%s\"", {word, replacement});
  hints.Ignore = Filled(u"Ignore current document occurrence of \"%s\"", {word});
  hints.IgnoreAll = Filled(u"Ignore all document occurrences of \"%s\"", {word});
  // The dictionary hints are set only when there is a dictionary to add to, and the second also
  // needs a replacement. Their \r line breaks are turned into newlines by UpdateHints.
  if (dictionaryChosen) {
    hints.AddWord = Filled(u"Add document word \"%s\" to current user dictionary", {word});
    if (!replacement.empty())
      hints.AddReplacement = Filled(
          u"Suggested replacement \"%s\"\ris added to the current user dictionary\rand substitutes for the document word",
          {replacement});
  }
  return hints;
}

std::u16string NoCustomDictionaryQuestion(const std::u16string& languageName) {
  return Filled(u"No custom dictionary is currently available for this language (%s). Would you like to create one?",
                {languageName});
}

TSpellcheckForm::TSpellcheckForm(QWidget* parent) : TFormEx(parent) {
  SetHelpId(SpellcheckHelp);
  const QFont arial(QStringLiteral("Arial"), 9);
  MisspeltWordLbl = new QLabel(this);
  MisspeltWordEdt = new QLineEdit(this);
  MisspeltWordEdt->setReadOnly(true);
  MisspeltWordEdt->setMaxLength(MaxWordLength);
  MisspeltWordEdt->setFont(arial);
  MisspeltWordLbl->setBuddy(MisspeltWordEdt);
  RplcWithEdt = new QLineEdit(this);
  RplcWithEdt->setMaxLength(MaxWordLength);
  RplcWithEdt->setFont(arial);
  SuggestLstBx = new QListWidget(this);
  SuggestLstBx->setFont(arial);
  SuggestLstBx->setMinimumHeight(110);
  const auto button = [this](const char* caption, int32_t tag) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    // Qt makes a focused auto-default button the default one. With that off, Enter stays with
    // Change, which is made the default below, wherever the focus is.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, tag] { ButtonClick(tag); });
    return b;
  };
  ChangeBtn = button("&Change", Change);
  ChangeBtn->setDefault(true);
  ChangeAllBtn = button("C&hange All", ChangeAll);
  IgnoreBtn = button("&Ignore", Ignore);
  IgnoreAllBtn = button("Ignore A&ll", IgnoreAll);
  AddToLexBtn = button("&Add Document Word to Dictionary", AddToLex);
  AddReplacementToLexBtn = button("Add Sugg. R&eplacement to Dictionary", AddReplacementToLex);
  LexCmbBx = new QComboBox(this);
  EditLexBtn = button("E&dit...", EditLex);
  CancelBtn = button("Cancel", Cancel);

  auto* left = new QVBoxLayout;
  left->addWidget(MisspeltWordLbl);
  left->addWidget(MisspeltWordEdt);
  left->addWidget(BuddyLabel(u"Suggested &replacement:", RplcWithEdt, this));
  left->addWidget(RplcWithEdt);
  left->addWidget(SuggestLstBx, 1);
  auto* buttons = new QGridLayout;
  buttons->addWidget(ChangeBtn, 0, 0);
  buttons->addWidget(ChangeAllBtn, 0, 1);
  buttons->addWidget(IgnoreBtn, 1, 0);
  buttons->addWidget(IgnoreAllBtn, 1, 1);
  buttons->addWidget(AddToLexBtn, 2, 0, 1, 2);
  buttons->addWidget(AddReplacementToLexBtn, 3, 0, 1, 2);
  auto* lexicons = new QHBoxLayout;
  lexicons->addWidget(LexCmbBx, 1);
  lexicons->addWidget(EditLexBtn);
  buttons->addLayout(lexicons, 4, 0, 1, 2);
  buttons->setRowStretch(5, 1);
  buttons->addWidget(CancelBtn, 6, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);

  // Needed beside currentItemChanged: clicking the row that is already current changes nothing
  // there, yet should bring its text back after the user has edited the replacement. The enabled
  // test keeps the "(no suggestions)" row out of the edit.
  connect(SuggestLstBx, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (SuggestLstBx->isEnabled() && item) RplcWithEdt->setText(item->text());
  });
  connect(SuggestLstBx, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (SuggestLstBx->isEnabled() && item) RplcWithEdt->setText(item->text());
  });
  // The list keys typed into the replacement walk the suggestions, each taken into the edit.
  LinkEditToList(RplcWithEdt, SuggestLstBx);
  // The clicks before it have already put the suggestion into the edit, so Change replaces the
  // word with it.
  connect(SuggestLstBx, &QListWidget::itemDoubleClicked, this, [this] {
    if (SuggestLstBx->isEnabled()) ButtonClick(Change);
  });
  connect(RplcWithEdt, &QLineEdit::textChanged, this, [this] { UpdateHints(); });
  connect(LexCmbBx, &QComboBox::currentIndexChanged, this, [this] { UpdateHints(); });
}

// Sets the whole dialog up for one word and can be called again for the next. Whatever depends on
// the previous word, including the list's colour and enabled state, is therefore set in both
// directions.
void TSpellcheckForm::Fill(TSpellchecker& checker, const TSpellDialogWord& word, const std::string& replacement) {
  FChecker = &checker;
  FSingleWord = word.SingleWord;
  FReplace = false;
  setWindowTitle(QString::fromStdU16String(Filled(u"Spellcheck - %s", {LanguageName(checker.Language())})));
  MisspeltWordLbl->setText(word.Doubled ? QStringLiteral("&Doubled words:") : QStringLiteral("&Missing from the dictionary:"));
  MisspeltWordEdt->setText(QString::fromStdU16String(checker.AnsiToWide(word.Word)));
  {
    // While the list is rebuilt its signals are held back, as the row chosen below would otherwise
    // write into the replacement edit, which gets its text from the replacement itself.
    const QSignalBlocker block(SuggestLstBx);
    SuggestLstBx->clear();
    for (const std::string& suggestion : word.Suggestions)
      SuggestLstBx->addItem(QString::fromStdU16String(checker.AnsiToWide(suggestion)));
    const bool none = word.Suggestions.empty();
    // The placeholder is an ordinary row, so the list has to be disabled with it: the click
    // handlers test the enabled state to tell it from a real suggestion.
    if (none) SuggestLstBx->addItem(QStringLiteral("(no suggestions)"));
    SuggestLstBx->setEnabled(!none);
    QPalette palette = SuggestLstBx->palette();
    palette.setColor(QPalette::Text, QApplication::palette().color(none ? QPalette::Disabled : QPalette::Active, QPalette::Text));
    SuggestLstBx->setPalette(palette);
    // Marks the suggestion that equals the proposed replacement. The iterator distance is the row:
    // the third suggestion gives row 2. A replacement that isn't among them marks none.
    const auto found = std::find(word.Suggestions.begin(), word.Suggestions.end(), replacement);
    if (found != word.Suggestions.end()) SuggestLstBx->setCurrentRow(int32_t(found - word.Suggestions.begin()));
  }
  RplcWithEdt->setText(QString::fromStdU16String(checker.AnsiToWide(replacement)));
  RplcWithEdt->selectAll();
  IgnoreBtn->setEnabled(!FSingleWord);
  {
    // Clearing and filling the box changes its index, and each change would run UpdateHints on a
    // half-filled dialog.
    const QSignalBlocker block(LexCmbBx);
    LexCmbBx->clear();
    for (const TLexiconEntry& entry : checker.EditableLexicons())
      LexCmbBx->addItem(QString::fromStdString(entry.Path.stem().string()));
    const bool any = LexCmbBx->count() > 0;
    LexCmbBx->setEnabled(any);
    EditLexBtn->setEnabled(any);
    // The checker's index may not fit the list: with three dictionaries, 5 becomes 2 and -1
    // becomes 0. The test for entries is required, since clamp with an upper bound of -1 is
    // undefined.
    if (any) LexCmbBx->setCurrentIndex(std::clamp(checker.CurrentUserDictionary(), 0, LexCmbBx->count() - 1));
  }
  // Called explicitly because the box's signals were blocked, and because textChanged stays silent
  // when the new replacement equals the old one, even if the word differs.
  UpdateHints();
  RplcWithEdt->setFocus();
}

void TSpellcheckForm::PlaceOver(const QWidget* mainWindow, const QWidget* statusBar) {
  // The size is settled first, as the texts just filled in may have changed it.
  adjustSize();
  PlaceOnBottomEdge(*this, mainWindow, statusBar);
}

// The caller's replacement is both the proposal shown and the place for the answer; it is
// overwritten only when UnitResult::Replace is returned.
int32_t TSpellcheckForm::Run(TSpellchecker& checker, const TSpellDialogWord& word, std::string& replacement) {
  Fill(checker, word, replacement);
  const QWidget* mainWindow = parentWidget() ? parentWidget()->window() : nullptr;
  const auto* form = dynamic_cast<const TMainForm*>(mainWindow);
  PlaceOver(mainWindow, form ? form->StatusBarWidget() : nullptr);
  const int32_t result = exec();
  // Covers the Cancel button's 2 as well as a dialog that was closed or left with Esc.
  if (result != 1) return UnitResult::Abort;
  if (FReplace) {
    replacement = ReplacementText();
    return UnitResult::Replace;
  }
  // Result 1 without FReplace: the word was ignored or added to a dictionary, so the document text
  // stays.
  return UnitResult::Correct;
}

// Returns the word in the checker's encoding, converted back from what the field shows, or an
// empty string before the first Fill.
std::string TSpellcheckForm::WordText() const {
  return FChecker ? FChecker->WideToAnsi(MisspeltWordEdt->text().toStdU16String()) : std::string();
}

std::string TSpellcheckForm::ReplacementText() const {
  return FChecker ? FChecker->WideToAnsi(RplcWithEdt->text().toStdU16String()) : std::string();
}

// The box is filled in the order of EditableLexicons, so its index names the dictionary to the
// checker; -1 means there is none.
int32_t TSpellcheckForm::ChosenDictionary() const { return LexCmbBx->count() > 0 ? LexCmbBx->currentIndex() : -1; }

void TSpellcheckForm::UpdateHints() {
  const TSpellcheckHints hints = SpellcheckButtonHints(MisspeltWordEdt->text().toStdU16String(),
                                                       RplcWithEdt->text().toStdU16String(), ChosenDictionary() >= 0);
  // Works on a copy because QString::replace changes the string in place.
  const auto tip = [](QPushButton* b, const std::u16string& text) {
    QString shown = QString::fromStdU16String(text);
    b->setToolTip(shown.replace(QLatin1Char('\r'), QLatin1Char('\n')));
  };
  tip(ChangeBtn, hints.Change);
  tip(ChangeAllBtn, hints.ChangeAll);
  tip(IgnoreBtn, hints.Ignore);
  tip(IgnoreAllBtn, hints.IgnoreAll);
  tip(AddToLexBtn, hints.AddWord);
  tip(AddReplacementToLexBtn, hints.AddReplacement);
}

// Returns true at once when an editable dictionary exists. Otherwise it offers to create one, and
// on refusal returns false, which leaves the dialog open with the word undecided.
bool TSpellcheckForm::EnsureUserDictionary() {
  if (!FChecker) return false;
  if (!FChecker->EditableLexicons().empty()) return true;
  if (ShowMessageBox(NoCustomDictionaryQuestion(LanguageName(FChecker->Language())),
                                           MsgKind::Confirmation, MsgSet::YesNo) != MsgResult::Yes)
    return false;
  FChecker->AddLexicon(FChecker->MakeUserDictionaryName(), LexiconKind::EditableCreated);
  const QSignalBlocker block(LexCmbBx);
  LexCmbBx->clear();
  for (const TLexiconEntry& entry : FChecker->EditableLexicons())
    LexCmbBx->addItem(QString::fromStdString(entry.Path.stem().string()));
  // The new dictionary is taken to be the last entry. Selecting it matters, because the callers
  // read ChosenDictionary right after this method returns.
  LexCmbBx->setCurrentIndex(LexCmbBx->count() - 1);
  LexCmbBx->setEnabled(true);
  EditLexBtn->setEnabled(true);
  UpdateHints();
  // Asks the checker again instead of assuming success, so a creation that left no dictionary is
  // reported as false.
  return !FChecker->EditableLexicons().empty();
}

// Cases that settle the word set FReplace before they close the dialog with 1, as Run reads it
// once exec returns. Cases that set no modal result leave the dialog open.
void TSpellcheckForm::ButtonClick(int32_t tag) {
  if (!FChecker) return;
  switch (tag) {
    case Change:
      FReplace = true;
      SetModalResult(1);
      break;
    case ChangeAll:
      // When only a single word is being checked there is no further text to change. On Yes the
      // wish is left as a flag in the manager and the dialog closes with 2, so Run returns Abort;
      // on No it stays open.
      if (FSingleWord) {
        if (ShowMessageBox(u"This function requires spellchecking of the entire document.\r\r"
                                                 u"Do you want Tessarin to start spellchecking the whole document?",
                                                 MsgKind::Confirmation, MsgSet::YesNo) == MsgResult::Yes) {
          FChecker->Manager().Flags() |= SpellManagerFlag::ChangeAllAtCaret;
          SetModalResult(2);
        }
        return;
      }
      {
        std::string word = WordText();
        const int32_t primary = PrimaryLanguage(FChecker->Language());
        // For English and French, ligatures are spelled out before the word is registered. The
        // same expanded form is used for the AutoCorrect pair below.
        if (primary == LangEnglish || primary == LangFrench) word = ExpandLigatures(word);
        FChecker->AddChangeAll(word, ReplacementText());
        // With the AutoCorrect switch on, the pair also corrects the word as it is typed.
        IAutoCorrectServices* services = AutoCorrectServices();
        if (services && (services->OptionFlags() & AutoCorrectOption::ChangeAllAdds)) {
          if (TAutocorrectLangOptions* set = services->LangOptions(FChecker->Language())) {
            set->SetReplacement(word, ReplacementText());
            // Marks the replacement list as changed, next to the change itself.
            set->ReplaceListChanged = true;
          }
        }
      }
      FReplace = true;
      SetModalResult(1);
      break;
    case Ignore:
      FReplace = false;
      SetModalResult(1);
      break;
    case IgnoreAll:
      FChecker->IgnoreWord(WordText());
      FReplace = false;
      SetModalResult(1);
      break;
    case AddToLex:
      // The order of the operands counts: EnsureUserDictionary may fill the dictionary box that
      // ChosenDictionary reads. If the word can't be added, the dialog stays open.
      if (EnsureUserDictionary() && FChecker->AddWord(WordText(), ChosenDictionary())) {
        FReplace = false;
        SetModalResult(1);
      }
      break;
    case AddReplacementToLex:
      // An empty replacement can't become a dictionary word; the focus goes to the field that
      // needs filling.
      if (RplcWithEdt->text().isEmpty()) {
        RplcWithEdt->setFocus();
        ShowMessageBox(u"Please specify the word you want added to the dictionary.",
                                             MsgKind::Information, MsgSet::Ok);
        return;
      }
      // After a successful addition this goes on as Change, so the replacement enters the
      // dictionary and also takes the word's place in the document.
      if (EnsureUserDictionary() && FChecker->AddWord(ReplacementText(), ChosenDictionary())) ButtonClick(Change);
      break;
    case EditLex:
      if (ChosenDictionary() < 0) return;
      // Has to be set before the editor is opened on the next line. No modal result follows, so
      // the user returns to the same word afterwards.
      StrListEditInitialText() = MisspeltWordEdt->text().toStdU16String();
      FChecker->EditLexicon(ChosenDictionary());
      break;
    // Cancel arrives here, as would any tag without a case of its own; Run turns the 2 into Abort.
    default:
      SetModalResult(2);
      break;
  }
}

}  // namespace tessarin
