// The view block: full screen, the bars shown, the tab bar, the clip bank window and spotlight.
#include "app/ProgramParts.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/ProgramAreas.h"
#include "document/model/TDoc.h"
#include "tools/clipboard/ClipboardManager.h"
#include "ui/cliplib/VizariVevaWindow.h"
#include "ui/commands/ViewCommands.h"
#include "ui/dialogs/spotlight/SpotlightForm.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/tabbar/DocBarInstall.h"
#include "ui/tabbar/TDocBar.h"
#include "ui/toolbars/CommandBarBand.h"

namespace tessarin {

// Fills the view commands' hooks and returns the command object that InstallViewCommands hands
// back. Several callbacks hold the form by reference, so it must outlive their use.
TViewCommands& TProgramParts::InstallViewParts(TMainForm& form) {
  TViewCommandHooks view;
  view.RelayoutAllDocs = [] { DocDispatcher().RelayoutAllDocs(); };
  view.WindowMaximized = [](TDoc& doc) {
    // A document without a window counts as not maximised.
    const TDocForm* docForm = DocFormOf(doc);
    return docForm && docForm->isMaximized();
  };
  view.RefreshUI = RefreshUiNow;
  view.ToggleFullScreen = [this, &form] {
    PlaySoundEvent(3020, false);
    // The popups are separate windows placed under their bars, so they close before the switch
    // moves those bars.
    if (FBand) FBand->CloseOverflowPopups();
    form.ToggleFullScreen();
  };
  view.OpenToolbarBox = [this](int32_t box) { return OpenBandControl(box); };
  view.RebuildDocBar = [&form](bool showActiveTab) {
    auto* bar = qobject_cast<TDocBar*>(form.DocBar());
    if (!bar || !HasDocDispatcher()) return;
    // The tab bar is placed and rebuilt first; the active tab is set last, on the rebuilt tabs.
    PlaceDocBar(form, *bar);
    bar->Rebuild();
    bar->SetActiveDoc(DocDispatcher().ActiveDoc(), showActiveTab);
  };
  view.ApplyToolbarChanges = [this] { ApplyToolbarChanges(); };
  view.InvalidateBand = [this] {
    if (FBand && FBand->isVisible()) FBand->update();
  };
  view.ToggleVizariVeva = [&form] {
    if (ClipboardManager()) ToggleVizariVevaWindow(&form);
  };
  view.EditSpotlightSettings = [&form](uint16_t& flags, int32_t& height) {
    // The dialog receives this callback so that it can have the documents laid out anew itself.
    // The flags and the height are references, so it changes the caller's values directly.
    const auto relayout = [] {
      if (HasDocDispatcher()) DocDispatcher().RelayoutAllDocs();
    };
    return EditSpotlightSettings(flags, height, relayout, &form);
  };
  view.OpenDocuments = ProgramOpenDocuments;
  view.ScreenHeight = [] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Zero stands for an unknown height when Qt reports no screen.
    return screen ? int32_t(screen->size().height()) : 0;
  };
  return InstallViewCommands(std::move(view));
}

}  // namespace tessarin
