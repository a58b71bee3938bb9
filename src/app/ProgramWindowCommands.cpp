// The Window and Help blocks: the document windows' arrangement, side by side with scrolling
// together, and the help commands.
#include "app/ProgramParts.h"

#include <QMdiSubWindow>

#include "app/ProgramSettingsDialogs.h"
#include "document/layout/DocViewWindow.h"
#include "document/model/TDoc.h"
#include "foundation/TOptions.h"
#include "ui/commands/TCommandManager.h"
#include "ui/commands/WindowCommands.h"
#include "ui/dialogs/common/DocPicker.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"

namespace tessarin {

namespace {

// A document's form sits inside an MDI frame as its parent widget, and the frame is what gets
// arranged. Null comes back when the document has no form or the form's parent is not such a
// frame.
QMdiSubWindow* DocFrameOf(TDoc& doc) {
  TDocForm* form = DocFormOf(doc);
  return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}


}  // namespace

// Connects the Window and Help commands with the documents and their frames. The callbacks ask the
// dispatcher anew on each call, and many hold the main form by reference, so it has to outlive
// them.
void TProgramParts::InstallWindowAndHelpParts(TMainForm& form) {
  TWindowCommandHooks windows;
  windows.DocArea = [&form] { return form.DocArea(); };
  windows.DocWindows = [] {
    std::vector<QMdiSubWindow*> frames;
    if (!HasDocDispatcher()) return frames;
    // One entry per document in dispatcher order, the same order as OpenDocs below. An entry is
    // null when that document has no frame, so whoever uses the list has to expect gaps.
    for (int32_t n = 0; n < DocDispatcher().DocCount(); ++n) frames.push_back(DocFrameOf(DocDispatcher().Doc(n)));
    return frames;
  };
  windows.CommandWindow = []() -> QMdiSubWindow* {
    TDoc* doc = CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr;
    return doc ? DocFrameOf(*doc) : nullptr;
  };
  windows.RefreshUI = RefreshUiNow;
  windows.OpenDocs = [] {
    std::vector<TDoc*> docs;
    if (!HasDocDispatcher()) return docs;
    for (int32_t n = 0; n < DocDispatcher().DocCount(); ++n) docs.push_back(&DocDispatcher().Doc(n));
    return docs;
  };
  windows.CommandDoc = []() -> TDoc* { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  windows.ActivateDoc = [&form](TDoc& doc) {
    // A minimised frame is brought back to its normal size first; activating it alone would not
    // ask for that.
    if (QMdiSubWindow* frame = DocFrameOf(doc); frame && frame->isMinimized()) frame->showNormal();
    form.ActivateDocWindow(doc);
  };
  windows.PickDocument = [&form](const std::u16string& caption, int32_t helpContext, TDoc* excluded) -> TDoc* {
    if (!HasDocDispatcher()) return nullptr;
    std::vector<TPickerDoc> docs;
    for (int32_t n = 0; n < DocDispatcher().DocCount(); ++n) {
      TDoc& doc = DocDispatcher().Doc(n);
      const TDocForm* docForm = DocFormOf(doc);
      // The window title is preferred as the name to pick by; a document without a window is
      // listed by its bare file name, without the folder.
      docs.push_back({&doc, docForm ? docForm->windowTitle().toStdString() : doc.FileName().filename().string()});
    }
    return ChooseOpenDocument(caption, docs, excluded, DocDispatcher().ActiveDoc(), helpContext, &form);
  };
  windows.SideBySidePair = []() -> std::pair<TDoc*, TDoc*> {
    // Two nulls mean that no pair is side by side.
    if (!HasDocDispatcher() || !DocDispatcher().SideBySideOn()) return {nullptr, nullptr};
    return {DocDispatcher().SideBySideDoc1(), DocDispatcher().SideBySideDoc2()};
  };
  windows.SetSideBySide = [](TDoc* first, TDoc* second) {
    if (HasDocDispatcher()) DocDispatcher().SetSideBySide(first, second);
  };
  windows.SwapSideBySide = [] {
    if (HasDocDispatcher()) DocDispatcher().SwapSideBySide();
  };
  windows.RequestRefresh = [] { RequestUiRefresh(); };
  // The active document of a pair scrolled together leads; the other follows.
  SyncScrollHooks().Partner = [](const TDoc& doc) -> TDoc* {
    // Scrolling together needs bit 0x1000 of the internal flags: 0x1001 has it and goes on to the
    // partner, 0x0FFF lacks it and gives null. OptionsExist is tested before Options is touched.
    if (!HasDocDispatcher() || !OptionsExist() || (Options().Internal.Flags & 0x1000) == 0) return nullptr;
    return DocDispatcher().SideBySidePartner(doc);
  };
  // Documents are compared by address. Only the active one leads, so the follower's own scrolling
  // is not sent back to the leader.
  SyncScrollHooks().Leads = [](const TDoc& doc) { return HasDocDispatcher() && DocDispatcher().ActiveDoc() == &doc; };
  THelpCommandHooks help;
  help.PlaySound = [this](int32_t event) { PlaySoundEvent(event, false); };
  help.About = [&form] { ShowProgramAbout(&form); };
  InstallWindowAndHelpCommands(std::move(windows), std::move(help), &form);
}

}  // namespace tessarin
