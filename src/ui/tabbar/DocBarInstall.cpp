/*
 * Connects the document tab bar to the main window and the dispatcher. InstallDocBar creates the
 * bar with hooks that turn actions on tabs into window commands or dispatcher calls, then chains
 * itself onto the window's refresh handler. From then on a refresh first places the bar by the
 * options and afterwards hides it, or shows it with up-to-date tabs.
 */
#include "ui/tabbar/DocBarInstall.h"

#include <QPointer>

#include <algorithm>
#include <vector>

#include "foundation/TOptions.h"
#include "tools/clipboard/ClipboardManager.h"
#include "ui/commands/TCommandManager.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/tabbar/TDocBar.h"
#include "ui/toolbars/CommandBar.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin {

namespace {

constexpr int32_t CloseActiveDocument = 140;
constexpr int32_t SaveDocumentCommand = 180;

}  // namespace

void RefreshDocBar(TDocBar& bar, TDocDispatcher& dispatcher, bool fullScreen, bool customizing) {
  if (!OptionsExist()) return;
  if (!DocBarWanted(dispatcher.DocCount(), dispatcher.ActiveDoc() != nullptr, fullScreen, customizing)) {
    bar.ReleaseOverflow();
    bar.hide();
    return;
  }
  std::vector<TDoc*> docs;
  for (int32_t i = 0; i < dispatcher.DocCount(); ++i) docs.push_back(&dispatcher.Doc(i));
  // Tabs are rebuilt only on a difference in alignment or documents; otherwise the refresh just
  // moves the active mark, which is set last so that it applies to the rebuilt tabs.
  if (bar.Align() != bar.AlignFromOptions() || !bar.ShowsDocuments(docs)) bar.Rebuild();
  bar.show();
  bar.SetActiveDoc(dispatcher.ActiveDoc(), false);
}

QWidget* EmbeddedDocBarHost(TMainForm& form) {
  auto* band = qobject_cast<TCommandBarBand*>(form.CommandBand());
  return band ? band->Bar(DocumentBarIndex) : nullptr;
}

bool DocBarEmbedded() { return OptionsExist() && Options().View.DocBarAlign == DocBarAlign::Embedded; }

bool DocBarDockedSide() {
  return OptionsExist() && (Options().View.DocBarAlign == DocBarAlign::Left || Options().View.DocBarAlign == DocBarAlign::Right);
}

void PlaceDocBar(TMainForm& form, TDocBar& bar) {
  if (!OptionsExist()) return;
  // A stored value out of range is pulled to the nearest position, so 7 acts as 4, the right edge.
  const int32_t align = std::clamp<int32_t>(Options().View.DocBarAlign, 0, 4);
  QWidget* host = align == DocBarAlign::Embedded ? EmbeddedDocBarHost(form) : nullptr;
  // The band shows its "Document Bar" toolbar only when it has room for it; until it does, the
  // bar stands at the top, so that the documents keep their tabs.
  if (host && !host->isVisibleTo(form.CommandBand())) host = nullptr;
  // Moved only when the place changed: taking a widget out of its layout and back costs a
  // relayout of the window.
  const bool inHost = qobject_cast<TCommandBar*>(bar.parentWidget()) != nullptr;
  // The alignment alone is not enough: an embedded bar standing at the top for want of room has
  // the same alignment as one in the band, so the parent is compared as well. With no host, a bar
  // still inside a toolbar has to move out.
  if (bar.PlacedAlign() == align && (host ? bar.parentWidget() == host : !inHost)) return;
  form.PlaceDocBar(align, host);
  bar.SetPlacedAlign(align);
}

TDocBar& InstallDocBar(TMainForm& form, TDocDispatcher& dispatcher, TDocBarJobLinks links) {
  TDocBarHooks hooks;
  // The hooks keep these plain pointers, so the window and the dispatcher must outlive the calls
  // made through them.
  TMainForm* window = &form;
  TDocDispatcher* docs = &dispatcher;
  hooks.Activate = [window](TDoc& doc) { window->ActivateDocWindow(doc); };
  hooks.Save = [window](TDoc&) { window->ExecuteCommand(SaveDocumentCommand); };
  hooks.Close = [window](TDoc&) { window->ExecuteCommand(CloseActiveDocument); };
  hooks.MoveDoc = [docs](TDoc& doc, int32_t index) { docs->MoveDocument(doc, index); };
  hooks.OrderChanged = [window] {
    // The flag is set before the refresh is requested, so that the refresh finds the list of open
    // documents marked stale.
    if (CommandManagerExists()) CommandManager().SetFlag(CommandFlag::OpenDocumentsStale, true);
    window->RequestRefresh();
  };
  hooks.HideBar = [window] { window->ExecuteCommand(TDocBar::BarCommand); };
  hooks.ActiveDoc = [docs] { return docs->ActiveDoc(); };
  hooks.MoreDocuments = [window] { window->ExecuteCommand(TDocBar::MoreCommand); };
  hooks.VizariVevaCollecting = [] {
    TClipboardManager* manager = ClipboardManager();
    return manager && manager->VizariVevaCollects();
  };
  hooks.DragRestsOn = std::move(links.DragRestsOn);
  hooks.DroppedOnTab = std::move(links.DroppedOnTab);
  auto* bar = new TDocBar(std::move(hooks));
  form.SetDocBar(bar);
  bar->SetPopupMenu(form.LoadPopupMenu("DOCBAR"));
  // The listener and the refresh handler can outlive the bar; the guarded pointer turns null when
  // the bar is destroyed, and both then do nothing.
  QPointer<TDocBar> guarded(bar);
  dispatcher.AddRemoveListener([guarded](TDoc& doc) {
    if (guarded) guarded->DocumentClosed(doc);
  });
  // The earlier handler is taken over and called first. Assigning without keeping it would drop
  // whatever other parts had installed there.
  std::function<void()> before = std::move(form.OnRefreshWindowParts);
  form.OnRefreshWindowParts = [before, guarded, window, docs] {
    if (before) before();
    // A bar the window has replaced since is gone.
    if (!guarded || window->DocBar() != guarded) return;
    PlaceDocBar(*window, *guarded);
    RefreshDocBar(*guarded, *docs, window->FullScreen(), false);
  };
  return *bar;
}

}  // namespace tessarin
