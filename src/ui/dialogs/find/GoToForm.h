// GoToForm.h — the "Go To" tool window: a list of target kinds, a number (absolute, "+n" or
// "-n", empty for the next one) or a bookmark's name, and Previous, Go/Next and Close, acting on
// the active document's caret.
#pragma once
#include <functional>

#include <QStringList>

#include "controls/FormBases.h"
#include "ui/dialogs/find/GoToTargets.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tessarin {

class TDoc;
class TUpDownEdit;

struct TGoToHooks {
  // The document whose caret moves; none leaves every button off.
  std::function<TDoc*()> ActiveDoc;
  // Places the window before it is first shown (the main window's bottom, one row up).
  std::function<void(QWidget& window)> Place;
  // Asks the main window to refresh its menus and bars (the bookmark order changed).
  std::function<void()> RequestRefresh;
  // Leaves the header or footer that the document is editing, so that the caret can go to the
  // text.
  std::function<void(TDoc& doc)> LeaveHeaderFooter;
};

class TGoToForm final : public TFormEx {
  Q_OBJECT
public:
  explicit TGoToForm(TGoToHooks hooks, QWidget* parent = nullptr);
  explicit TGoToForm(std::function<TDoc*()> activeDoc, QWidget* parent = nullptr);

  // Brings the window up to date and to the front, the number edit focused.
  void ShowGoTo();
  void SelectTarget(TGoToKind kind);
  void GoClick();
  void PreviousClick();
  void SortClick();
  TUpDownEdit* NumberEdit() const { return FNumber; }
  // The bookmark names, shown for the Bookmark kind.
  QComboBox* NameBox() const { return FNames; }
  QRadioButton* SortByNameButton() const { return FSortByName; }
  QRadioButton* SortByLocationButton() const { return FSortByLocation; }
  QPushButton* PreviousButton() const { return FPrevious; }
  // The default button: "&Go" with a number, "&Next" without.
  QPushButton* GoButton() const { return FGo; }
  QListWidget* KindList() const { return FKinds; }
  TGoToKind Kind() const;
  // The items of the kind list, in order.
  QStringList KindNames() const;

protected:
  bool event(QEvent* event) override;

private:
  TDoc* ActiveDoc() const { return FHooks.ActiveDoc ? FHooks.ActiveDoc() : nullptr; }
  TGoToKind KindAt(int row) const;
  // The row of the kind in the list; the first when it is not listed.
  int RowOf(TGoToKind kind) const;
  void UpdateForm();
  void MoveTo(int32_t index, bool backwards = false);
  // The Page kind is listed, at the top, only in the print layout view.
  void ShowPageKind(bool shown);
  // Reloads the names when the document's bookmarks, in the chosen order, differ from the box's
  // items.
  void RefreshNames(TDoc* doc);

  TGoToHooks FHooks;
  bool FReady = false;
  bool FPlaced = false;
  QListWidget* FKinds = nullptr;
  QLabel* FPrompt = nullptr;
  TUpDownEdit* FNumber = nullptr;
  QComboBox* FNames = nullptr;
  QLabel* FSortLabel = nullptr;
  QRadioButton* FSortByName = nullptr;
  QRadioButton* FSortByLocation = nullptr;
  QPushButton* FPrevious = nullptr;
  QPushButton* FGo = nullptr;
};

}  // namespace tessarin
