// OverusedWordsForm.h — the floating window of the writing analysis: the Repetitions page walks
// the words repeated too closely, the Overlong Sentences page the sentences with too many words,
// and the per-language word lists (ignored pairs, inflected forms, homophones) are edited from
// it. One window serves the program run; it keeps its settings in the options at once.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "controls/FormBases.h"
#include "language/analysis/OverusedWordLists.h"

namespace tessarin {

class TDoc;
class TUpDownEdit;
class TOverusedWords_LangData;

// What the window asks of the program; each hook may be left empty.
struct TOverusedWordsHooks {
  std::function<TDoc*()> ActiveDoc;
  // Header or footer editing ends before a search of the main text.
  std::function<void(TDoc&)> LeaveHeaderFooter;
  // The found text is scrolled into view, the main window and the document refreshed.
  std::function<void(TDoc&)> ShowFound;
  std::function<void(const std::u16string&)> Inform;
  std::function<void(const std::u16string&)> StatusMessage;
  std::function<std::u16string(int32_t language)> LanguageName;
  // The command layer's quiet mode: no "not found" messages.
  std::function<bool()> Quiet;
};

class TOverusedWordsForm final : public TFloatingNonModalForm {
  Q_OBJECT
public:
  static constexpr int32_t HelpContext = 20020;

  explicit TOverusedWordsForm(TOverusedWordsHooks hooks, QWidget* parent = nullptr);

  QTabWidget* PgCtrl;
  QWidget* TooCloseTabSheet;
  QWidget* SentTabSheet;
  QCheckBox* InflectChkBx;
  QPushButton* InflectBtn;
  QCheckBox* HomophoneChkBx;
  QPushButton* HomophoneBtn;
  TUpDownEdit* MinDistUpDnEdt;
  QPushButton* PrevBtn;
  QPushButton* NextBtn;
  QPushButton* IgnoreBtn;
  QPushButton* IgnoredBtn;
  TUpDownEdit* SentSizeEdt;
  QPushButton* SentPrevBtn;
  QPushButton* SentNextBtn;
  QPushButton* CloseBtn;

  // The searches of the pages' buttons; false when nothing was found or a field is invalid.
  bool SearchRepetition(bool forward);
  bool SearchOverlongSentence(bool forward);
  void AlwaysIgnore();
  // Opens the editor of a word list of the current language.
  void EditList(TWordListKind kind);
  void RefreshControls();
  TOverusedWordsHooks& Hooks() { return FHooks; }

protected:
  void hideEvent(QHideEvent* event) override;

private:
  TDoc* Doc() const { return FHooks.ActiveDoc ? FHooks.ActiveDoc() : nullptr; }
  int32_t CurrentLanguage(TDoc& doc) const;
  bool PairSelected(TDoc& doc) const;
  void FlipFlag(uint8_t bit, bool on);

  TOverusedWordsHooks FHooks;
  bool FSettling = false;
};

// The program's window, made on first use (a second call shows the same one).
TOverusedWordsForm& ShowOverusedWords(TOverusedWordsHooks hooks, QWidget* parent);
TOverusedWordsForm* OverusedWordsForm();
void FreeOverusedWordsForm();

}  // namespace tessarin
