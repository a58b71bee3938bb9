// FormBases.h — the forms every window of the program derives from: dialogs with help and a
// close that goes through their Cancel button, the standard dialog with its button row, the
// command form of the main and document windows, popups, and floating tool windows.
#pragma once
#include <QDialog>
#include <QMainWindow>
#include <QWidget>

#include <cstdint>

namespace tessarin {

class TDlgButtons;

// The help manager, when there is one, opens help topics by number.
class IHelpTopics {
public:
  virtual ~IHelpTopics() = default;
  virtual void ShowTopic(int32_t topic) = 0;
};
IHelpTopics* HelpTopics();
// Borrowed; nullptr when there is no help to open (F1 then does nothing).
void SetHelpTopics(IHelpTopics* topics);

// A dialog with a modal result in the class library's sense: setting a non-zero result closes
// the dialog once the current event is handled, unless the close query vetoes it; a handler that
// sets it back to 0 in the meantime keeps the dialog open.
class TFormEx : public QDialog {
  Q_OBJECT
public:
  explicit TFormEx(QWidget* parent = nullptr);

  int32_t HelpId() const { return FHelpId; }
  // A non-zero id adds the title bar's help button.
  void SetHelpId(int32_t id);
  // The current page of the first tab widget among the form's own children; 0 without one.
  int32_t GetActivePageIndex() const;
  // Help topic HelpId + GetActivePageIndex, when HelpId is set and there is a help manager.
  void ShowHelp();

  int32_t ModalResult() const { return FModalResult; }
  void SetModalResult(int32_t result);
  // Closing with result 2 (Cancel: title bar, Escape, a cancel action) is routed through the
  // Cancel button of the last button row that has one; true when closing may go on.
  bool CloseQuery();

  void reject() override;

protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void CheckModalResult();

  int32_t FHelpId = 0;
  int32_t FModalResult = 0;
  bool FCheckPending = false;
  bool FInCloseQuery = false;
};

// A dialog with the standard row of OK and Cancel, whose clicks all reach DlgButtonClick.
class TStdDlgForm : public TFormEx {
  Q_OBJECT
public:
  // The client size comes first, as the row is placed against the form's bottom right corner.
  TStdDlgForm(int32_t clientWidth, int32_t clientHeight, QWidget* parent = nullptr);
  TDlgButtons& DlgButtons() const { return *FDlgButtons; }

  // The row's click handler. The base closes the dialog with OK for a sender that is not a row
  // button (a list's double-click routed here) and leaves row buttons to their own result;
  // dialogs that validate override it and veto by setting the modal result back to 0.
  virtual void DlgButtonClick(QObject* sender);

private:
  TDlgButtons* FDlgButtons;
};

// The edit commands of the main and document windows: cut, copy and paste.
constexpr int32_t CommandCut = 3420;
constexpr int32_t CommandCopy = 3340;
constexpr int32_t CommandPaste = 3360;
constexpr int32_t CommandClear = 3200;
class IEditCommands {
public:
  virtual ~IEditCommands() = default;
  // True when the command was handled.
  virtual bool HandleEditCommand(int32_t command) = 0;
};
// Borrowed; the command manager installs itself.
void SetEditCommands(IEditCommands* commands);
IEditCommands* InstalledFormEditCommands();

// The main window and the document windows: the edit keys reach the command manager first.
class TCommandForm : public QMainWindow {
  Q_OBJECT
public:
  explicit TCommandForm(QWidget* parent = nullptr) : QMainWindow(parent) {}

protected:
  bool event(QEvent* event) override;
};

// A frameless tool window, which the desktop draws with a shadow.
class TShadowedForm : public QWidget {
  Q_OBJECT
public:
  explicit TShadowedForm(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint);
};

// A popup that frees itself when it loses activation or is cancelled.
class TPopupStayOnTopForm : public TShadowedForm {
  Q_OBJECT
public:
  explicit TPopupStayOnTopForm(QWidget* parent = nullptr);

protected:
  bool event(QEvent* event) override;
};

// A floating tool window (Find/Replace, overused words) that remembers its place.
class TFloatingNonModalForm : public TFormEx {
  Q_OBJECT
public:
  static constexpr int32_t NoPlace = INT32_MIN;
  using TFormEx::TFormEx;

  // Status-bar heights above the main window's bottom for a first showing without a place.
  uint8_t PlaceRows = 0;
  int32_t ShowCount = 0;
  int32_t SavedLeft = NoPlace;
  int32_t SavedTop = 0;

  // Shows the window unless it is visible. The first showing puts it at its remembered place,
  // kept on the screen, or above the main window's bottom; later showings leave it where it is.
  void ShowFloating();
};

// Makes a form of the class with no owner, shows it modally and frees it; true for OK.
template <class TForm>
bool ExecuteDialog() {
  TForm form;
  return form.exec() == 1;
}

}  // namespace tessarin
