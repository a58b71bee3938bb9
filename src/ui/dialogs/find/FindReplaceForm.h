// FindReplaceForm.h — the floating "Find / Replace" window: a Find and a Replace tab, the
// boxes with their histories and "^" specials menus, the options, and the command buttons,
// which run the flows of TFindReplaceFlow on the active document.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "controls/FormBases.h"
#include "foundation/OptionsServices.h"
#include "ui/dialogs/find/FindReplaceFlow.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabBar;
class QToolButton;

namespace tessarin {

class TDoc;
class TEscapeCancel;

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

  std::function<TDoc*()> FActiveDoc;
  TFindReplaceFlow FFlow;
  int32_t FActiveTab = 0;
  bool FMore = false;
  bool FUpdating = false;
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
  // Esc cancels while a long search runs.
  std::unique_ptr<TEscapeCancel> FEscape;
};

}  // namespace tessarin
