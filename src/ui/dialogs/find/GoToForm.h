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
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tessarin {

class TDoc;

class TGoToForm final : public TFormEx {
  Q_OBJECT
public:
  explicit TGoToForm(std::function<TDoc*()> activeDoc, QWidget* parent = nullptr);

  void ShowGoTo();
  void SelectTarget(TGoToKind kind);
  void GoClick();
  void PreviousClick();
  QLineEdit* NumberEdit() const { return FNumber; }
  // The bookmark names, shown for the Bookmark kind.
  QComboBox* NameBox() const { return FNames; }
  // The default button: "&Go" with a number, "&Next" without.
  QPushButton* GoButton() const { return FGo; }
  TGoToKind Kind() const;
  // The items of the kind list, in order.
  QStringList KindNames() const;
  // Messages go here instead of a box while set (tests).
  std::function<void(const std::u16string&)> TellHook;

private:
  TGoToKind KindAt(int row) const;
  // The row of the kind in the list; the first when it is not listed.
  int RowOf(TGoToKind kind) const;
  void UpdateForm();
  void MoveTo(int32_t index, bool backwards = false);
  // The Page kind is listed, at the top, only in the print layout view.
  void ShowPageKind(bool shown);
  // Reloads the names when the document's bookmarks differ from the box's items.
  void RefreshNames(TDoc* doc);

  std::function<TDoc*()> FActiveDoc;
  bool FReady = false;
  QListWidget* FKinds = nullptr;
  QLabel* FPrompt = nullptr;
  QLineEdit* FNumber = nullptr;
  QComboBox* FNames = nullptr;
  QPushButton* FPrevious = nullptr;
  QPushButton* FGo = nullptr;
};

}  // namespace tessarin
