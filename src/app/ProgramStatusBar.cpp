// The status bar under the document area and what its panels open.
#include "app/ProgramParts.h"

#include <QMenu>

#include "app/ProgramSpelling.h"
#include "document/editing/SpellHooks.h"
#include "document/model/TDoc.h"
#include "foundation/TLangManager.h"
#include "ui/commands/TCommandManager.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/statusbar/StatusBarInstall.h"
#include "ui/statusbar/TStatusBar.h"
#include "ui/toolbars/BrowseList.h"
#include "ui/toolbars/ToolbarCustomizing.h"
#include "ui/toolbars/ToolbarManager.h"

namespace tessarin {

// The hooks are moved into the bar but keep a reference to form and a pointer to this object, so
// both must outlive any call the bar makes. They look up the current state on each call instead of
// copying it here.
void TProgramParts::InstallStatusBarParts(TMainForm& form) {
  TStatusBarHooks statusHooks;
  statusHooks.OverwriteMode = [&form] { return form.InsertOverwrite() != 0; };
  statusHooks.FullScreen = [&form] { return form.FullScreen(); };
  statusHooks.RequestRefresh = [] { RequestUiRefresh(); };
  statusHooks.BrowseListOpen = [] { return BrowseListOpen(); };
  statusHooks.ToolbarCustomizing = [] { return ToolbarCustomizing().Customizing; };
  statusHooks.ShowBookmarkList = [this](TDoc& doc, QPoint globalPos) {
    // False tells the caller that no list was opened, either because the link commands don't exist
    // or because the document has no bookmarks.
    if (!FLinkCommands || doc.FieldIndex().SortedBookmarkNames().empty()) return false;
    ShowDocBookmarkList(doc, globalPos);
    return true;
  };
  // The language panel opens the language drop-down of the bars once languages have been used.
  statusHooks.LanguageHistoryMenu = [this]() -> QMenu* {
    // Null means there is nothing to open: no toolbar manager, no menu, no language manager or an
    // empty history.
    QMenu* menu = FToolbarManager ? FToolbarManager->LanguageMenu() : nullptr;
    if (!menu || !LangManagerExists() || GetLangManager().LangHistory().empty()) return nullptr;
    menu->setProperty("popupComponent", 12440);
    return menu;
  };
  statusHooks.DocumentData = [](TDoc& doc, TStatusSnapshot& s) { s.SpellcheckState = DocSpellcheck(doc).Pass; };
  statusHooks.JumpToNextError = [this] {
    // Tested at the time of the call, so the hook does nothing while there is no spelling part.
    if (FSpelling) FSpelling->JumpToNextError();
  };
  auto* statusBar = new TStatusBar(CommandManager(), std::move(statusHooks), &form);
  statusBar->SetStatusBarMenu(form.LoadPopupMenu("STATBAR"));
  form.SetStatusBar(statusBar, statusBar, &StatusProgress());
  InstallStatusBar(statusBar);
  FStatusBar = statusBar;
}

// Withdraws both pointers to the bar without deleting the bar itself.
void TProgramParts::UninstallStatusBarParts() {
    InstallStatusBar(nullptr);
    FStatusBar = nullptr;
}

}  // namespace tessarin
