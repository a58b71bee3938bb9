// The mouse tools: format painting and the other tools that act where the user clicks.
#include "app/ProgramParts.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

#include "document/model/TDoc.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "platform/ISoundEvents.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/MouseToolCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainFormServices.h"
#include "ui/mainwindow/UiRefresh.h"

namespace tessarin {

// The mouse tools live in the main window; the brush carries the format the toolbars show.
void TProgramParts::InstallMouseTools(TMainForm& form) {
  TMainFormServices& services = *FServices;
  TMouseToolHooks hooks;
  hooks.Tool = [&form] { return form.MouseTool(); };
  hooks.SetTool = [&form](int32_t tool) { form.SetMouseTool(tool); };
  hooks.CommandDoc = []() -> TDoc* { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  hooks.Brush = [&services] { return &services.BrushFormat(); };
  hooks.MarkFormatCopied = [&services](bool font, bool paragraph) { services.SetFormatCopied(font, paragraph); };
  hooks.Execute = [](int32_t command) {
    if (CommandManagerExists()) CommandManager().Execute(command);
  };
  hooks.RefreshUI = RefreshUiNow;
  hooks.RepaintToolbars = [] {
    if (CommandManagerExists()) CommandManager().RepaintToolbars();
  };
  hooks.RequestRefresh = [] { RequestUiRefresh(); };
  hooks.StoreTool = [](TDoc* doc, int32_t tool) {
    if (!OptionsExist()) return;
    TOptionsHolder& holder = OptionsHolder();
    (doc && doc->View().PrintPreview() ? holder.PreviewViewFlags : holder.DocViewFlags).MouseMode = uint8_t(tool);
  };
  hooks.PlaySound = [](int32_t event) { SoundEvents().PlayEvent(event); };
  // A move where the mouse already is lets the document window choose the tool's cursor.
  hooks.CursorFollowsTool = [&form] {
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    TDocForm* docForm = nullptr;
    for (QWidget* w = under; w && !docForm; w = w->parentWidget()) docForm = qobject_cast<TDocForm*>(w);
    if (!docForm || !form.isAncestorOf(docForm) || !under) return;
    const QPointF local = under->mapFromGlobal(QPointF(QCursor::pos()));
    QMouseEvent move(QEvent::MouseMove, local, QPointF(QCursor::pos()), Qt::NoButton, QApplication::mouseButtons(),
                     QApplication::keyboardModifiers());
    QApplication::sendEvent(under, &move);
  };
  InstallMouseToolCommands(std::move(hooks));
}

}  // namespace tessarin
