/*
 * Settles how a word with capitals is written before it enters a user dictionary. WordCaseChoice
 * decides whether to ask and builds the three forms, the dialog shows them as examples under its
 * radio buttons, and ChooseWordCase puts the chosen form into the word. One numbering, 0 lower, 1
 * capitalised, 2 upper, is shared by the preset, the captions, the button arrays and Chosen, so
 * all of them must keep the same order.
 */
#include "ui/dialogs/language/AddWordCaseDialog.h"

#include <QEvent>
#include <QFont>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "foundation/CodePages.h"
#include "language/SpellText.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

namespace {

// Falls back to code page 1252 when the language has none above 0.
QString FromCodePage(const std::string& text, int32_t language) {
  const int32_t codePage = GetLocaleCodePage(language);
  const std::u16string wide = AnsiToWide(text, codePage > 0 ? codePage : 1252);
  return QString::fromStdU16String(wide);
}

}  // namespace

TWordCaseChoice WordCaseChoice(std::string_view word, int32_t language) {
  TWordCaseChoice choice;
  const TSpellCase& letters = TSpellCase::ForLanguage(language);
  // A word that returns here has Ask false and empty forms, so the caller must test Ask before
  // using them.
  if (word.size() <= 1 || !letters.HasUpper(word) || letters.HasMixedCase(word)) return choice;
  choice.Ask = true;
  choice.Lower = letters.LowerCase(word);
  choice.Upper = letters.UpperCase(word);
  const bool afterApostrophe = PrimaryLanguage(language) == LangEnglish || IsElisionLanguage(language);
  choice.Capitalised = choice.Lower;
  bool start = true;
  // Starts from the lower-case form and raises the first letter and each one after a break:
  // "anglo-saxon" gives "Anglo-Saxon", and in English "o'neil" gives "O'Neil". Where the
  // apostrophe is no break the latter gives "O'neil".
  for (char& c : choice.Capitalised) {
    if (start) c = char(letters.Upper(uint8_t(c)));
    start = c == '-' || (afterApostrophe && c == '\'');
  }
  // "Paris" has lower-case letters and presets 1, "NATO" has none and presets 2; lower case is
  // left for the user to pick.
  choice.Preset = letters.HasLower(word) ? 1 : 2;
  return choice;
}

TAdjustWordCaseFrm::TAdjustWordCaseFrm(const TWordCaseChoice& choice, int32_t language, QWidget* parent)
    : TStdDlgForm(460, 300, parent) {
  setWindowTitle(QStringLiteral("Add Word To Dictionary"));
  auto* content = new QVBoxLayout;
  auto* explanation = new QLabel(
      QStringLiteral("You are about to add a word containing capital letters to the current user dictionary. It is "
                     "important to add this word with proper capitalization. Otherwise, Tessarin might not be able to "
                     "detect wrongly capitalized forms of this word nor suggest proper replacements in the future. "
                     "Please select one of the following options, then click OK:"),
      this);
  explanation->setWordWrap(true);
  content->addWidget(explanation);
  const QString captions[3] = {
      QStringLiteral("This word can be written entirely in &lower case, and three capitalization patterns are possible "
                     "for this word:"),
      QStringLiteral("The &first letter of this word is always in upper case, and only two capitalization patterns are "
                     "possible for this word:"),
      QStringLiteral("This word is always written entirely in &upper case:")};
  const QString examples[3] = {
      FromCodePage(choice.Lower + "\n" + choice.Capitalised + "\n" + choice.Upper, language),
      FromCodePage(choice.Capitalised + "\n" + choice.Upper, language), FromCodePage(choice.Upper, language)};
  QFont bold(QStringLiteral("Arial"));
  bold.setBold(true);
  for (int32_t i = 0; i < 3; ++i) {
    RadBtn[size_t(i)] = new QRadioButton(captions[i], this);
    Example[size_t(i)] = new QLabel(examples[i], this);
    Example[size_t(i)]->setFont(bold);
    Example[size_t(i)]->setContentsMargins(24, 0, 0, 6);
    // A label has no click of its own, so the filter supplies it; the buttons are watched for
    // double clicks.
    Example[size_t(i)]->installEventFilter(this);
    RadBtn[size_t(i)]->installEventFilter(this);
    content->addWidget(RadBtn[size_t(i)]);
    content->addWidget(Example[size_t(i)]);
  }
  RadBtn[size_t(std::clamp(choice.Preset, 0, 2))]->setChecked(true);
  LayOutStdDialog(*this, content);
  RadBtn[size_t(std::clamp(choice.Preset, 0, 2))]->setFocus();
}

int32_t TAdjustWordCaseFrm::Chosen() const {
  for (int32_t i = 0; i < 3; ++i)
    if (RadBtn[size_t(i)]->isChecked()) return i;
  return 1;
}

// A press on an example acts as one on its button, and a double click on either also accepts the
// dialog. A single press on a button goes on to the base class, so the button handles it itself.
bool TAdjustWordCaseFrm::eventFilter(QObject* watched, QEvent* event) {
  for (int32_t i = 0; i < 3; ++i) {
    const bool label = watched == Example[size_t(i)];
    if (!label && watched != RadBtn[size_t(i)]) continue;
    if (label && event->type() == QEvent::MouseButtonPress) {
      RadBtn[size_t(i)]->setChecked(true);
      RadBtn[size_t(i)]->setFocus();
      return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
      RadBtn[size_t(i)]->setChecked(true);
      // The result 1 is what ChooseWordCase takes for OK.
      SetModalResult(1);
      return true;
    }
  }
  return TStdDlgForm::eventFilter(watched, event);
}

bool ChooseWordCase(std::string& word, int32_t language, QWidget* parent) {
  const TWordCaseChoice choice = WordCaseChoice(word, language);
  if (!choice.Ask) return true;
  TAdjustWordCaseFrm form(choice, language, parent);
  // Any result but 1 leaves the word untouched.
  if (form.exec() != 1) return false;
  const int32_t chosen = form.Chosen();
  word = chosen == 0 ? choice.Lower : chosen == 1 ? choice.Capitalised : choice.Upper;
  return true;
}

}  // namespace tessarin
