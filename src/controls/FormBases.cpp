/*
 * Gives the windows their shared closing, help, edit-key and placement behaviour. In a dialog, a
 * result set by a handler is checked in a later queued call, while reject() checks at once; both
 * end in CheckModalResult, which asks CloseQuery and then calls done() or clears the result. Help
 * and edit commands go through two borrowed pointers, which may be null and must stay valid while
 * they are installed.
 */
#include "controls/FormBases.h"

#include <QEvent>
#include <QKeyEvent>
#include <QList>
#include <QTabWidget>

#include <algorithm>

#include "controls/EventFaults.h"
#include "controls/TDlgButtons.h"
#include "controls/WindowHelpers.h"
#include "foundation/GuiMetrics.h"

namespace tessarin {

namespace {

IHelpTopics* TheHelpTopics = nullptr;
IEditCommands* TheEditCommands = nullptr;

constexpr int32_t ModalOk = 1;
constexpr int32_t ModalCancel = 2;
// The height of the main window's status bar, by which floating windows stand above its bottom.
constexpr int32_t StatusBarHeight = 22;

}  // namespace

IHelpTopics* HelpTopics() { return TheHelpTopics; }
void SetHelpTopics(IHelpTopics* topics) { TheHelpTopics = topics; }
void SetEditCommands(IEditCommands* commands) { TheEditCommands = commands; }
IEditCommands* InstalledFormEditCommands() { return TheEditCommands; }

TFormEx::TFormEx(QWidget* parent) : QDialog(parent) {
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void TFormEx::SetHelpId(int32_t id) {
  FHelpId = id;
  setWindowFlag(Qt::WindowContextHelpButtonHint, id != 0);
}

int32_t TFormEx::GetActivePageIndex() const {
  // Tab widgets nested deeper are not seen. One without pages reports -1, which becomes 0.
  const auto* pages = findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
  return pages && pages->currentIndex() > 0 ? pages->currentIndex() : 0;
}

void TFormEx::ShowHelp() {
  // With help id 500 and the third page open, topic 502 is shown.
  if (FHelpId != 0 && TheHelpTopics) TheHelpTopics->ShowTopic(FHelpId + GetActivePageIndex());
}

bool TFormEx::event(QEvent* event) {
  return DeliverGuarded(*event, [&] {
    // The title bar's "?" opens the form's help instead of the what's-this mode.
    if (event->type() == QEvent::EnterWhatsThisMode) {
      ShowHelp();
      return true;
    }
    return QDialog::event(event);
  });
}

void TFormEx::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    ShowHelp();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFormEx::SetModalResult(int32_t result) {
  FModalResult = result;
  // One queued check serves several calls and reads the value stored last, so 1 followed by 0 in
  // the same handler leaves the form open. During CloseQuery the value is only stored, as
  // CloseQuery reads it right after the click.
  if (result == 0 || FCheckPending || FInCloseQuery) return;
  FCheckPending = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        FCheckPending = false;
        // A form hidden in the meantime is not closed a second time.
        if (isVisible()) CheckModalResult();
      },
      Qt::QueuedConnection);
}

void TFormEx::CheckModalResult() {
  // Copied first, because the Cancel button's handler may store another value; done() gets the
  // result that started the close.
  const int32_t result = FModalResult;
  if (result == 0) return;
  if (CloseQuery()) {
    done(result);
  } else {
    FModalResult = 0;
  }
}

bool TFormEx::CloseQuery() {
  if (FModalResult != ModalCancel) return true;
  const QList<TDlgButtons*> rows = findChildren<TDlgButtons*>(QString(), Qt::FindDirectChildrenOnly);
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    TDlgButton* cancel = (*row)->Button(DlgButtonKind::Cancel);
    if (!cancel) continue;
    // Cancel was already the last button clicked, so its action is not run a second time.
    if ((*row)->LastClickedKind() == DlgButtonKind::Cancel) return true;
    FInCloseQuery = true;
    (*row)->ButtonClick(*cancel);
    FInCloseQuery = false;
    // The click's handler vetoes by setting the result back to 0.
    return FModalResult != 0;
  }
  return true;
}

void TFormEx::reject() {
  // QDialog::reject() is not called, so exec() returns 2 for a cancelled form, not 0.
  FModalResult = ModalCancel;
  CheckModalResult();
}

TStdDlgForm::TStdDlgForm(int32_t clientWidth, int32_t clientHeight, QWidget* parent) : TFormEx(parent) {
  resize(clientWidth, clientHeight);
  FDlgButtons = new TDlgButtons(this);
  FDlgButtons->OnClick = [this](QObject* sender) { DlgButtonClick(sender); };
  FDlgButtons->ScaleAndRebuild();
}

void TStdDlgForm::DlgButtonClick(QObject* sender) {
  if (!qobject_cast<TDlgButton*>(sender)) SetModalResult(ModalOk);
}

bool TCommandForm::event(QEvent* event) {
  return DeliverGuarded(*event, [&] {
    if (event->type() == QEvent::KeyPress && TheEditCommands) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const int32_t command = key->matches(QKeySequence::Cut)     ? CommandCut
                              : key->matches(QKeySequence::Copy)  ? CommandCopy
                              : key->matches(QKeySequence::Paste) ? CommandPaste
                                                                  : 0;
      // A refused command falls through to the window's usual key handling.
      if (command != 0 && TheEditCommands->HandleEditCommand(command)) return true;
    }
    return QMainWindow::event(event);
  });
}

TShadowedForm::TShadowedForm(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

TPopupStayOnTopForm::TPopupStayOnTopForm(QWidget* parent)
    : TShadowedForm(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_DeleteOnClose);
}

// Hiding ends the popup for good, so it must be created with new and not be shown again.
bool TPopupStayOnTopForm::event(QEvent* event) {
  const bool handled = TShadowedForm::event(event);
  // Freed once the current event is handled, as a popup that lost the user's attention.
  if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide) deleteLater();
  return handled;
}

void TFloatingNonModalForm::ShowFloating() {
  if (isVisible()) return;
  // Setting ShowCount back to 0 makes the next showing place the window again.
  if (ShowCount == 0) {
    const TRect screen = ScreenArea();
    if (SavedLeft == NoPlace) {
      const QWidget* main = MainForm();
      const QRect over = main ? main->frameGeometry() : QRect(screen.Left, screen.Top, screen.Width(), screen.Height());
      // The top bit of PlaceRows is dropped: 0x82 gives 2 rows.
      const int32_t rows = PlaceRows & 0x7F;
      // Over a main window at left 100 and 1000 wide, a window 300 wide goes to 450.
      move(over.left() + (over.width() - width()) / 2,
           over.top() + over.height() - height() - rows * ScaleUI(StatusBarHeight));
    } else {
      move(std::min(std::max(screen.Left, SavedLeft), screen.Width() - width()),
           std::min(std::max(screen.Top, SavedTop), screen.Height() - height()));
    }
  }
  show();
  ++ShowCount;
}

}  // namespace tessarin
