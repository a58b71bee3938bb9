// ThesaurusDialog.h — the thesaurus window: the meanings of a word, the synonyms of the meaning
// chosen, and the word that replaces the looked-up one. Any synonym can be looked up in turn.
#pragma once
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/FormBases.h"
#include "language/thesaurus/Thesaurus.h"

namespace tessarin {

class TThesaurusForm final : public TFormEx {
  Q_OBJECT
public:
  // word in UTF-8; replacing: the caller has a range to replace (else the window only looks up).
  TThesaurusForm(IThesaurusLibrary& library, int32_t language, const std::string& word, bool replacing,
                 QWidget* parent = nullptr);

  QLineEdit* WordEdt;
  QListWidget* MeaningLstBx;
  QListWidget* SynonymLstBx;
  QLineEdit* ReplaceEdt;
  QPushButton* LookUpBtn;
  QPushButton* ReplaceBtn;
  QPushButton* CancelBtn;

  void LookUp(const std::string& word);
  const std::vector<TThesaurusMeaning>& Meanings() const { return FMeanings; }
  // The chosen replacement, trimmed (UTF-8).
  std::string Result() const;

private:
  void ShowSynonyms(int row);

  IThesaurusLibrary& FLibrary;
  int32_t FLanguage;
  std::vector<TThesaurusMeaning> FMeanings;
};

// Shows the window modally; true with the replacement when the user chose Replace.
bool ShowThesaurus(IThesaurusLibrary& library, int32_t language, const std::string& word, bool replacing,
                   std::string& result, QWidget* parent);

}  // namespace tessarin
