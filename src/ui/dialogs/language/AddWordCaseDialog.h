// AddWordCaseDialog.h — the Add Word To Dictionary dialog: before a word with capital letters goes
// into a user dictionary, the user says whether it is an ordinary word (three capitalisation
// patterns), a name (always capitalised) or an abbreviation (always in capitals).
#pragma once
#include <QLabel>
#include <QRadioButton>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/FormBases.h"

namespace tessarin {

// The three forms the dialog offers, in the language's code page, and the choice preset.
struct TWordCaseChoice {
  bool Ask = false;  // false: the word goes in unchanged, with no dialog
  std::string Lower;
  std::string Capitalised;  // capitals after "-" too, and after "'" in English and the elision languages
  std::string Upper;
  int32_t Preset = 1;  // 0 lower, 1 capitalised, 2 upper
};
TWordCaseChoice WordCaseChoice(std::string_view word, int32_t language);

class TAdjustWordCaseFrm : public TStdDlgForm {
  Q_OBJECT
public:
  TAdjustWordCaseFrm(const TWordCaseChoice& choice, int32_t language, QWidget* parent = nullptr);
  std::array<QRadioButton*, 3> RadBtn{};
  std::array<QLabel*, 3> Example{};
  int32_t Chosen() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// On OK the word becomes the chosen form; false for Cancel. A word that needs no question is
// left as it is and the answer is true.
bool ChooseWordCase(std::string& word, int32_t language, QWidget* parent = nullptr);

}  // namespace tessarin
