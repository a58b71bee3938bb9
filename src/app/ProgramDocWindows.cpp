// The document windows: where they are placed, and what their keys, mouse and closing ask of
// the main window.
#include "app/ProgramParts.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <any>

#include "controls/EscapeCancel.h"
#include "controls/MessageBoxes.h"
#include "controls/WindowHelpers.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "foundation/ProgramFlags.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "tools/sound/TSoundManager.h"
#include "ui/commands/EnablingState.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/commands/HotKeyRouting.h"
#include "ui/cliplib/ClipChooser.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/find/FindReplaceForm.h"
#include "ui/docwindow/DocDragDrop.h"
#include "ui/docwindow/DocKeyboard.h"
#include "ui/docwindow/DocMouse.h"
#include "ui/docwindow/DocMouseDrags.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/FastNavForm.h"
#include "ui/docwindow/ZavuzAvevPopup.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/formatpalette/FormatPaletteCommands.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/ToolbarCustomizing.h"

namespace tessarin {

namespace {

// The document window whose mouse operation is under way: the one holding the mouse, or the
// one with the keyboard while the press it took goes on.
TDocForm* CapturingDocForm() {
  const auto formOf = [](QWidget* widget) -> TDocForm* {
    for (; widget; widget = widget->parentWidget())
      if (auto* form = qobject_cast<TDocForm*>(widget)) return form;
    return nullptr;
  };
  if (TDocForm* form = formOf(QWidget::mouseGrabber())) return form;
  TDocForm* focused = formOf(QApplication::focusWidget());
  if (focused && focused->MouseCaptured()) return focused;
  if (!HasDocDispatcher()) return nullptr;
  for (int32_t d = 0; d < DocDispatcher().DocCount(); ++d)
    if (TDocForm* form = DocFormOf(DocDispatcher().Doc(d)); form && form->MouseCaptured()) return form;
  return nullptr;
}

// The program's system hot keys: Esc, registered while a document window's mouse operation
// runs, ends that operation; any other runs the command of its number.
void RunSystemHotKey(int32_t id) {
  if (id != EscapeHotKeyId) {
    if (CommandManagerExists()) CommandManager().Execute(id);
    return;
  }
  if (HotKeyManagerExists()) HotKeyManager().UnregisterEscapeHotKey();
  if (TDocForm* form = CapturingDocForm()) {
    form->CancelCaptureByEscape();
    return;
  }
  // Nothing holds the mouse any more: the key goes where the keyboard is, as an ordinary Esc.
  if (QWidget* focus = QApplication::focusWidget()) {
    QApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
  }
}

// Ctrl changes what the mouse means over a document (a link is followed with it): the window
// under the mouse chooses its cursor again, for the keys as they are now.
void RefreshDocCursor(TDocForm& form, bool ctrlDown) {
  const QPoint global = QCursor::pos();
  QWidget* under = QApplication::widgetAt(global);
  if (!under || (under != &form && !form.isAncestorOf(under)) || QWidget::mouseGrabber()) return;
  Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
  keys.setFlag(Qt::ControlModifier, ctrlDown);
  QMouseEvent move(QEvent::MouseMove, form.mapFromGlobal(QPointF(global)), QPointF(global), Qt::NoButton,
                   QApplication::mouseButtons(), keys);
  QApplication::sendEvent(&form, &move);
}

// "Document \"%s\" has been modified. Save changes?" among the optional messages.
constexpr int32_t SaveChangesMessage = 6;
// Edit option "Tab and &Backspace change list levels".
constexpr uint32_t TabChangesListLevelsFlag = 0x400;
}  // namespace

void TProgramParts::InstallDocWindowParts(TMainForm& form) {
  DocWindowFactory().Place = [&form](TDocForm& docForm) { form.PlaceDocForm(docForm); };
  TDocFormEnvironment& env = DocFormEnvironment();
  // While the toolbars are customized the windows take no typing, show no caret and stay open.
  env.Customizing = [] { return ToolbarCustomizing().Customizing; };
  env.FullScreen = [&form] { return form.FullScreen(); };
  env.DriveRemoved = [] { return ProgramFlags().ProgramDriveLeaving; };
  env.Activate = [&form](TDoc& doc) { form.ActivateDocWindow(doc); };
  // The user may have asked not to be asked again; the kept answer then stands.
  env.AskSave = [](const std::u16string& question) {
    return RequireMessageBoxes().ShowOptionalMessage(question, MessageKind::Confirmation, SaveChangesMessage);
  };
  env.PopupMenu = [&form](const std::string& name) { return form.LoadPopupMenu(name); };
  env.RefreshMainWindow = [] { RequestUiRefresh(); };
  env.ClearStatusMessage = [&form] { form.ClearStatusMessage(); };
  env.ExecuteCommand = [&form](int32_t command) { form.ExecuteCommand(command); };
  env.ExecuteWithParam = [](int32_t command, int32_t param) {
    if (CommandManagerExists()) CommandManager().ExecuteWithParam(command, std::any(param));
  };
  // The clipboard history's document is never saved as a file: closing it asks nothing.
  env.IsClipboardHistory = [](TDoc& doc) { return doc.HasState(LoadState::VizariVeva); };

  TDocKeyEnvironment& keys = DocKeyEnvironment();
  // Find & Select All, Replace All and the overused-words count let events run while they go
  // over the document; a key reaching the window then would edit what they are working on.
  keys.Busy = [] { return TEscapeCancel::AnyRunning(); };
  // A key or a press in the text makes the next search begin at the caret again.
  const auto forgetFind = [this](TDoc& doc) {
    if (FFindReplace) FFindReplace->Flow().ClearFindPosition(doc);
  };
  keys.ForgetFindPosition = forgetFind;
  keys.CtrlChanged = RefreshDocCursor;
  SetProgramSystemHotKeyHandler(RunSystemHotKey);
  keys.TabChangesListLevels = [] { return OptionsExist() && (Options().Edit.Flags & TabChangesListLevelsFlag) != 0; };
  keys.PrintPreview = [] {
    TDoc* active = HasDocDispatcher() ? DocDispatcher().ActiveDoc() : nullptr;
    return active && active->View().PrintPreview();
  };
  keys.RunIfEnabled = [](int32_t command) {
    if (!CommandManagerExists() || !CommandManager().IsEnabled(command)) return false;
    CommandManager().Execute(command);
    return true;
  };
  // Edit option bit 20 turns fast navigation off.
  keys.FastNavigation = [] { return OptionsExist() && (Options().Edit.Flags & 0x100000) == 0; };
  keys.KeystrokeSounds = [] { return SoundManager() && SoundManager()->KeySoundsEnabled(); };
  keys.HasSound = [](int32_t event) { return SoundManager() && SoundManager()->HasEventSound(event); };
  keys.PlayKeystroke = [](int32_t event, bool noOverlap) {
    TSoundManager* sounds = SoundManager();
    if (!sounds) return;
    if (noOverlap) sounds->SetNoOverlapEvent(event);
    sounds->PlayEvent(event);
  };
  keys.LastSoundSlow = [] { return SoundManager() && SoundManager()->SlowPlay(); };
  keys.DisableSounds = [](bool all) {
    if (SoundManager()) SoundManager()->DisableBackgroundSounds(all);
  };
  keys.OpenFastNavigation = [&form] {
    TFastNavHooks hooks;
    hooks.ActiveDoc = []() -> TDoc* { return HasDocDispatcher() ? DocDispatcher().ActiveDoc() : nullptr; };
    hooks.DocOpen = [](const TDoc* doc) {
      if (!HasDocDispatcher()) return false;
      for (int32_t d = 0; d < DocDispatcher().DocCount(); ++d)
        if (&DocDispatcher().Doc(d) == doc) return true;
      return false;
    };
    hooks.FullPaths = form.ShowFullPaths();
    OpenFastNavigation(hooks, &form);
  };
  TDocMouseEnvironment& mouse = DocMouseEnvironment();
  mouse.MouseMode = [&form] { return form.MouseTool(); };
  mouse.PickFormat = AddPickedFormat;
  mouse.ExecuteCommand = [&form](int32_t command) { form.ExecuteCommand(command); };
  mouse.ExecuteWithParam = [](int32_t command, const std::u16string& value) {
    if (CommandManagerExists()) CommandManager().ExecuteWithParam(command, std::any(WideToUtf8(value)));
  };
  mouse.ShowContextMenu = [&form](const std::vector<std::string>& menus, QPoint globalPoint) {
    std::vector<QMenu*> popups;
    for (const std::string& name : menus) popups.push_back(name.empty() ? nullptr : form.LoadPopupMenu(name));
    ShowCombinedContextMenu(globalPoint, popups);
  };
  // The zoom command works on the active document: the clicked window's becomes it first.
  mouse.ZoomAtPoint = [&form](TDocForm& docForm, const TZoomAtPointRequest& request) {
    if (!CommandManagerExists() || !docForm.Doc()) return;
    form.ActivateDocWindow(*docForm.Doc());
    const TRect area = docForm.GetTextAreaRect();
    const TZoomAnchor anchor{request.DocPoint, request.Page,
                             {request.WindowPoint.X - area.Left, request.WindowPoint.Y - area.Top}};
    CommandManager().ExecuteWithParam(ZoomByValueCommand, std::any(TZoomAtPoint{request.ZoomIn, anchor, request.Step}));
  };
  mouse.ShowStatusText = [&form](const std::u16string& text) { form.ShowStatusText(text); };
  mouse.ForgetCaretColumn = [](TDoc& doc) {
    if (TDocForm* docForm = DocFormOf(doc)) docForm->Keyboard().ForgetGoalColumn();
  };
  mouse.StartOutsideDrag = StartDocumentDrag;
  mouse.Drags = &DocMouseDrags();
  mouse.ForgetFindPosition = forgetFind;
  mouse.HideTypingPopups = [] {
    HideZavuzAvevList();
    if (TClipChooser* chooser = ClipChooser()) chooser->HideChooser();
  };
  mouse.CloseBarPopups = [this] {
    if (FBand) FBand->CloseOverflowPopups();
  };
}

void TProgramParts::UninstallDocWindowParts() {
    SetProgramSystemHotKeyHandler(nullptr);
    DocFormEnvironment() = {};
    DocKeyEnvironment() = {};
    DocMouseEnvironment() = {};
}

}  // namespace tessarin
