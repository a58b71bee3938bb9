// OverusedWordsForm.h — the floating window of the writing analysis: the Repetitions page walks
// the words repeated too closely, the Overlong Sentences page the sentences with too many words,
// and the per-language word lists (ignored pairs, inflected forms, homophones) are edited from
// it. One window serves the program run; it keeps its settings in the options at once.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/EscapeCancel.h"
#include "controls/FormBases.h"
#include "document/editing/WordFrequencies.h"
#include "language/analysis/FrequencyList.h"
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
  // The status bar's progress display of the word count.
  std::function<void(int32_t maximum, const std::u16string& text)> BeginProgress;
  std::function<void(int32_t position)> SetProgress;
  std::function<void(bool complete)> EndProgress;
  // Every page of the document laid out, so that occurrences can be scrolled to.
  std::function<void(TDoc&)> PaginateAll;
};

class TOverusedWordsForm final : public TFloatingNonModalForm {
  Q_OBJECT
public:
  static constexpr int32_t HelpContext = 20020;

  explicit TOverusedWordsForm(TOverusedWordsHooks hooks, QWidget* parent = nullptr);

  QTabWidget* PgCtrl;
  QWidget* TooCloseTabSheet;
  QWidget* StatsTabSheet;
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
  // The Frequencies page.
  QListWidget* WordLstBx;
  QWidget* AbortedPanel;
  QPushButton* ResumeBtn;
  QPushButton* PrevOccurBtn;
  QPushButton* NextOccurBtn;
  QPushButton* SelAllBtn;
  QPushButton* UnwantedBtn;
  QPushButton* AddToUnwantedBtn;
  QPushButton* RmvFromUnwantedBtn;
  // Alphabetical, by frequency, unwanted first, grouping, numerals, phrases.
  std::array<QToolButton*, 6> FreqToolBtns{};

  // The searches of the pages' buttons; false when nothing was found or a field is invalid.
  bool SearchRepetition(bool forward);
  bool SearchOverlongSentence(bool forward);
  void AlwaysIgnore();
  // Opens the editor of a word list of the current language.
  void EditList(TWordListKind kind);
  void RefreshControls();
  TOverusedWordsHooks& Hooks() { return FHooks; }

  // The Frequencies page's list, built again only when the document, its edits or the option
  // bits changed since; redisplay only sorts again.
  void BuildFrequencies(bool redisplay);
  void SelectOccurrence(bool forward);
  void SelectAllOccurrences();
  void EditUnwantedWords();
  // "+" and the en dash: the selected line's forms join or leave the unwanted list.
  void ToggleUnwanted(bool add);
  void SendFrequenciesToClipboard();
  void Resume();
  const std::vector<TFrequencyLine>& FrequencyLines() const { return FLines; }
  bool FrequenciesAborted() const { return FAborted; }
  // Before a long count: Esc cancels it until DisarmEscapeCancel.
  void ArmEscapeCancel();
  void DisarmEscapeCancel();

protected:
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  TDoc* Doc() const { return FHooks.ActiveDoc ? FHooks.ActiveDoc() : nullptr; }
  int32_t CurrentLanguage(TDoc& doc) const;
  bool PairSelected(TDoc& doc) const;
  void FlipFlag(uint8_t bit, bool on);

  void BuildFrequencyPage();
  void FillWordList(const std::string& keepText, int32_t keepRow);
  void SetFrequencyFlag(uint8_t bit, bool on, bool redisplay);
  const TFrequencyLine* SelectedLine() const;
  bool LineIsUnwanted(const TFrequencyLine& line) const;
  TOverusedWords_LangData* FrequencyData() const;

  TOverusedWordsHooks FHooks;
  bool FSettling = false;
  std::vector<TFrequencyLine> FLines;
  int32_t FLinesLanguage = 0;
  // What the lines were built from.
  int32_t FStampDoc = 0;
  int32_t FStampLast = 0;
  int32_t FStampRedo = 0;
  int32_t FStampFlags = -1;
  bool FAborted = false;
  bool FBuilding = false;
  // Esc cancels while the count runs.
  std::unique_ptr<TEscapeCancel> FEscape;
};

// The program's window, made on first use (a second call shows the same one).
TOverusedWordsForm& ShowOverusedWords(TOverusedWordsHooks hooks, QWidget* parent);
TOverusedWordsForm* OverusedWordsForm();
void FreeOverusedWordsForm();

// The hint of a frequency entry that its list cannot show whole (the text, the count and the gap
// between them wider than the list's client area): the whole entry, its text red when unwanted
// and its count bold. Empty when the entry fits, so that a whole entry gets no hint.
QString FrequencyEntryHint(const TFrequencyLine& line, const QString& text, const QFont& font, int clientWidth);

}  // namespace tessarin
