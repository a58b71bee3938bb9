// FindReplaceForm.h — the floating "Find / Replace" window: a Find and a Replace tab, the
// boxes with their histories and "^" specials menus, the options, and the command buttons,
// which run the flows of TFindReplaceFlow on the active document.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "controls/FormBases.h"
#include "foundation/OptionsServices.h"
#include "ui/dialogs/find/FindReplaceFlow.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabBar;
class QToolButton;

namespace tessarin {

class TDoc;
class TEscapeCancel;
class TLongOperationMark;

// It keeps its place, More, options and histories in the settings ("Internal\FindReplace").
class TFindReplaceForm final : public TFloatingNonModalForm, public IFindReplaceWindow {
  Q_OBJECT
public:
  // activeDoc answers the document the commands act on (none: the buttons do nothing).
  explicit TFindReplaceForm(std::function<TDoc*()> activeDoc, QWidget* parent = nullptr);
  ~TFindReplaceForm() override;

  // Opens the window on a tab: 0 Find, 1 Replace.
  void ShowFindReplaceWindow(int32_t tab);
  // 0 Find Next, 1 Replace, 2 the last command again, 3 Replace All; each opens the window
  // first when its kind has not run yet.
  void RunSearchCommand(int32_t kind);

  void FindNextClick();
  void FindAllClick();
  void ReplaceClick();
  void ReplaceAllClick();
  void MoreLessClick();

  TFindReplaceState State() const override;
  void SetState(const TFindReplaceState& state) override;
  void CutHistories(int32_t count) override;

  TFindReplaceFlow& Flow() { return FFlow; }
  int32_t ActiveTab() const { return FActiveTab; }
  bool More() const { return FMore; }
  QComboBox* FindBox() const { return FFindBox; }
  QComboBox* ReplaceBox() const { return FReplaceBox; }
  // The scope choice ("se&lection", "w&hole document") shown for a selection that is a region.
  QRadioButton* SelectionScopeButton() const { return FSelectionScope; }
  QRadioButton* WholeScopeButton() const { return FWholeScope; }
  // The bold line at the top right that names the scope searched.
  QString ScopeLine() const;
  // The Format boxes below the Find and the Replace box, and the buttons that set the formats:
  // 12001 and 12002 the font, 9001 and 9002 the paragraph, 9301 and 9302 the style, 12441 and
  // 12442 the language, each of the find format or of the replace format.
  QCheckBox* FindFormatBox() const { return FFindFormatBox; }
  QCheckBox* ReplaceFormatBox() const { return FReplaceFormatBox; }
  QToolButton* FormatButton(int32_t command) const;
  void EditFormat(int32_t command);
  // Edits the format in place of the dialogs while set (tests); true when it changed it.
  std::function<bool(int32_t command, TFindFormat& format)> EditFormatHook;
  // Messages go to this hook instead of a box while it is set (tests).
  std::function<void(const std::u16string&)> TellHook;
  std::function<bool(const std::u16string&)> AskHook;
  // Asked with the keyboard during a long search, as if Esc had been pressed when true (tests).
  std::function<bool()> EscapeHook;

protected:
  void hideEvent(QHideEvent* event) override;

private:
  void UpdateLayout();
  // The selected text, or the word at the caret, becomes the Find text when the option asks.
  void TakeFindTextFromDocument();
  void ReadControls();
  void OptionChanged();
  void ShowSpecials(QToolButton* button, QComboBox* box, bool replace);
  void Run(void (TFindReplaceFlow::*flow)(TDoc&));
  void FillHistory(QComboBox* box, const std::vector<std::u16string>& history);
  // The row of a Format box and its format buttons.
  QHBoxLayout* FormatRow(QCheckBox* box, bool replace);
  void FormatBoxToggled(bool replace, bool on);
  void UpdateFormatHints();
  // Hides the window for the length of a command.
  void StepAside();

  std::function<TDoc*()> FActiveDoc;
  TFindReplaceFlow FFlow;
  int32_t FActiveTab = 0;
  bool FMore = false;
  bool FUpdating = false;
  // Hidden for the length of a command, not closed.
  bool FSteppingAside = false;
  QTabBar* FTabs = nullptr;
  QComboBox* FFindBox = nullptr;
  QComboBox* FReplaceBox = nullptr;
  QLabel* FReplaceLabel = nullptr;
  QToolButton* FFindSpecials = nullptr;
  QToolButton* FReplaceSpecials = nullptr;
  QPushButton* FFindNextBtn = nullptr;
  QPushButton* FFindAllBtn = nullptr;
  QPushButton* FReplaceBtn = nullptr;
  QPushButton* FReplaceAllBtn = nullptr;
  QPushButton* FMoreBtn = nullptr;
  QGroupBox* FOptionsPanel = nullptr;
  QCheckBox* FWholeWords = nullptr;
  QCheckBox* FExactMatch = nullptr;
  QCheckBox* FWildcards = nullptr;
  QComboBox* FDirection = nullptr;
  QLabel* FScopeLabel = nullptr;
  QLabel* FSearchLabel = nullptr;
  QRadioButton* FSelectionScope = nullptr;
  QRadioButton* FWholeScope = nullptr;
  QCheckBox* FFindFormatBox = nullptr;
  QCheckBox* FReplaceFormatBox = nullptr;
  std::vector<std::pair<int32_t, QToolButton*>> FFormatButtons;
  // Esc cancels while a long search runs.
  std::unique_ptr<TEscapeCancel> FEscape;
  std::unique_ptr<TLongOperationMark> FLongOperation;
};

}  // namespace tessarin
