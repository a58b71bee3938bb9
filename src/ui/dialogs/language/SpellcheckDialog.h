// SpellcheckDialog.h — the dialog of the interactive spellcheck: the word that is not in the
// dictionary, a replacement with the suggestions, and the buttons that change, ignore or add the
// word, with the choice of user dictionary. It sits at the bottom of the main window, so that the
// text around the word stays in view.
#pragma once
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdint>
#include <string>

#include "controls/FormBases.h"
#include "language/SpellPasses.h"

namespace tessarin {

class TSpellchecker;

// The hints of the buttons for the word and the replacement as shown.
struct TSpellcheckHints {
  std::u16string Change, ChangeAll, Ignore, IgnoreAll, AddWord, AddReplacement;
};
TSpellcheckHints SpellcheckButtonHints(const std::u16string& word, const std::u16string& replacement,
                                       bool dictionaryChosen);

// The question before a dictionary is created for a language that has none.
std::u16string NoCustomDictionaryQuestion(const std::u16string& languageName);

class TSpellcheckForm : public TFormEx {
  Q_OBJECT
public:
  enum Tag : int32_t { Change = 0, ChangeAll, Ignore, IgnoreAll, AddToLex, AddReplacementToLex, EditLex, Cancel };

  explicit TSpellcheckForm(QWidget* parent = nullptr);

  // Fills the dialog for one finding and shows it modally; the answer as ISpellSessionUi::AskUnit
  // gives it.
  int32_t Run(TSpellchecker& checker, const TSpellDialogWord& word, std::string& replacement);
  // Fills the controls without showing the dialog.
  void Fill(TSpellchecker& checker, const TSpellDialogWord& word, const std::string& replacement);
  // The action of a button, as a click runs it.
  void ButtonClick(int32_t tag);
  // The place at the bottom of the main window, centred.
  void PlaceOver(const QWidget* mainWindow, const QWidget* statusBar = nullptr);

  QLabel* MisspeltWordLbl;
  QLineEdit* MisspeltWordEdt;
  QLineEdit* RplcWithEdt;
  QListWidget* SuggestLstBx;
  QPushButton* ChangeBtn;
  QPushButton* ChangeAllBtn;
  QPushButton* IgnoreBtn;
  QPushButton* IgnoreAllBtn;
  QPushButton* AddToLexBtn;
  QPushButton* AddReplacementToLexBtn;
  QComboBox* LexCmbBx;
  QPushButton* EditLexBtn;
  QPushButton* CancelBtn;

  bool ReplaceFlag() const { return FReplace; }

private:
  void UpdateHints();
  std::string WordText() const;
  std::string ReplacementText() const;
  bool EnsureUserDictionary();
  int32_t ChosenDictionary() const;

  TSpellchecker* FChecker = nullptr;
  bool FSingleWord = false;
  bool FReplace = false;
};

}  // namespace tessarin
