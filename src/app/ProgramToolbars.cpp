// The toolbars: the layouts and their manager, the image strip, the band of command bars, the
// customizing windows and the Quick Personalization wizard that change them.
#include "app/ProgramParts.h"

#include <QDateTime>
#include <QEvent>
#include <QMenuBar>
#include <QRandomGenerator>

#include <optional>
#include <utility>

#include "app/CommandSweep.h"
#include "app/ProgramAreas.h"
#include "controls/MessageBoxes.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Paste.h"
#include "document/io/FormatDetection.h"
#include "document/model/PictureBudget.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/Paths.h"
#include "foundation/RecentFiles.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "platform/ISoundEvents.h"
#include "tools/sound/TSoundManager.h"
#include "ui/commands/TCommandManager.h"
#include "ui/commands/THelpManager.h"
#include "ui/dialogs/customize/CustomizeToolbarsForm.h"
#include "ui/dialogs/wizard/PersonalizeForm.h"
#include "ui/docwindow/DocTyping.h"
#include "ui/controlboard/ControlBoardHost.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/formatpalette/FormatPaletteCommands.h"
#include "ui/formatpalette/TFormatPalManager.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainFormServices.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/mainwindow/UiRefreshBand.h"
#include "ui/tabbar/DocBarInstall.h"
#include "ui/tabbar/TDocBar.h"
#include "ui/toolbars/BandArrangement.h"
#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/ColorChoice.h"
#include "ui/toolbars/ColorPalette.h"
#include "ui/toolbars/CommandBar.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/CommandBarServices.h"
#include "ui/toolbars/FloatingToolbar.h"
#include "ui/toolbars/ToolbarCombo.h"
#include "ui/toolbars/ToolbarCustomizing.h"
#include "ui/toolbars/ToolbarImageService.h"
#include "ui/toolbars/ToolbarImagesInstall.h"
#include "ui/toolbars/ToolbarLayouts.h"
#include "ui/toolbars/ToolbarManager.h"

namespace tessarin {

namespace {

// Event filter that closes the band's overflow popups when the window it watches moves. It is a
// QObject child of the band, so it is deleted along with it, and Qt then drops the deleted filter
// from the watched object.
class TBandMoveWatch final : public QObject {
public:
  explicit TBandMoveWatch(TCommandBarBand& band) : QObject(&band), FBand(band) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The isWidgetType test makes the static_cast valid, and isWindow limits the reaction to
    // top-level windows: a child widget moving inside its parent closes nothing.
    if (event->type() == QEvent::Move && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
      FBand.CloseOverflowPopups();
    // False lets the event go on to the window, which still has to handle its own move.
    return false;
  }

private:
  TCommandBarBand& FBand;
};

// The numbers some context toolbars' banners show, at the active document's selection.
std::optional<TBannerCounts> BannerCountsAtSelection() {
  // The dispatcher is asked for only after HasDocDispatcher has confirmed it. Without an active
  // document the answer is nullopt, which differs from a set of zero counts.
  TDoc* doc = HasDocDispatcher() ? DocDispatcher().ActiveDoc() : nullptr;
  if (!doc) return std::nullopt;
  TBannerCounts counts;
  const TFieldsAtSelection& fields = doc->FieldIndex().CollectFieldsAtSelection(AnyFieldType);
  counts.Hyperlinks = int32_t(fields.Hyperlinks.size());
  counts.Footnotes = int32_t(fields.Footnotes.size());
  counts.Endnotes = int32_t(fields.Endnotes.size());
  counts.Pictures = GetSelectedObjects(*doc, nullptr, nullptr, SelectedObjects::Objects);
  counts.HorizontalLines = GetSelectedObjects(*doc, nullptr, nullptr, SelectedObjects::HorizontalLines);
  // The start paragraph can be negative or lie past the end, so both bounds are tested before Par
  // is called. A paragraph outside any list leaves OutlineList at its default; a list using one
  // level gives false, one using three gives true.
  const int32_t first = GetSelectionStartPar(*doc);
  if (first >= 0 && first < doc->ParCount())
    if (const TAutoList* list = doc->ListOfPar(doc->Par(first))) counts.OutlineList = list->LevelsInUse() > 1;
  return counts;
}

}  // namespace

// The commands that open a box or a drop-down menu of the band; a band that hides itself comes
// out for them.
bool TProgramParts::OpenBandControl(int32_t command) {
  // False tells the caller that no control was opened. That is the answer without a band, and for
  // a hidden band unless the main window hides it automatically.
  if (!FBand || !(FBand->isVisible() || (FMainForm && FMainForm->BandAutoHides()))) return false;
  return FBand->ActivateCommandControl(command);
}

// Brings everything drawn from the current layout up to date after that layout was edited:
// metrics, images, bars, band, tab bar and documents, in that order. The customizing window, the
// wizard and the view commands all reach it through their hooks. It does nothing until both the
// manager and the main window exist.
void TProgramParts::ApplyToolbarChanges() {
  if (!FToolbarManager || !FMainForm) return;
  TToolbarManager& manager = *FToolbarManager;
  TToolbarSettings& layout = manager.CurrentSettings();
  // The metrics come first: the image reload on the next line reads its ImageSize from them, and
  // the bars are rebuilt only after both.
  SetCommandBarMetrics(ComputeCommandBarMetrics(layout.ButtonSize, layout.CompactSpacing, 96));
  if (IPictureDecoder* decoder = InstalledPictureDecoder()) ReloadToolbarImages(CommandBarMetrics().ImageSize, &layout, *decoder);
  if (FBand) {
    FBand->CloseOverflowPopups();
    for (int32_t i = 0; i < ToolbarCount; ++i) {
      // A toolbar index may have no bar in the band, so each one is tested.
      if (TCommandBar* bar = FBand->Bar(i)) {
        bar->ExtHints = layout.AdvancedTooltips;
        // The two hint settings are opposites: with AdvancedTooltips on, ExtHints is true and
        // HintBeside false; with it off, the reverse.
        bar->HintBeside = !layout.AdvancedTooltips;
        manager.RebuildBandBar(*FBand, i);
      }
    }
    // ShownSet is renewed before the fitting, because FitCommandBand reads the document bar's bit
    // from it to choose the edges of every bar.
    FBand->ShownSet = FMainForm->ShownBandRows();
    FMainForm->PlaceCommandBand();
    // Fitting follows placing, since it asks the band whether it is vertical and the main window
    // where the band is docked.
    FitCommandBand(*FBand, layout);
    FBand->RepaintAll();
  }
  // The palette is built with the button metrics: the next opening builds it anew.
  if (FBrowsePalette) FBrowsePalette->deleteLater();
  // The cast gives null when the window has no tab bar of this type, and the step is then skipped.
  if (auto* bar = qobject_cast<TDocBar*>(FMainForm->DocBar()); bar && HasDocDispatcher()) {
    PlaceDocBar(*FMainForm, *bar);
    bar->Rebuild();
  }
  FMainForm->update();
  // The document windows drop their rulers, scroll bars and caret while the toolbars are
  // customized, and take them back after.
  static bool docsLaidOutCustomizing = false;
  const bool customizing = ToolbarCustomizing().Customizing;
  // The exchange stores the new state and returns the earlier one, so the documents are laid out
  // again only on a change: false to true once, true to false once, and not for the calls between.
  // It stands before the dispatcher test, so the state is recorded even when there are no
  // documents to lay out.
  if (std::exchange(docsLaidOutCustomizing, customizing) != customizing && HasDocDispatcher())
    DocDispatcher().RelayoutAllDocs();
  RequestUiRefresh();
}

// A band at the top is as high as its bars and as wide as the window; one at a side has the
// layout's width and the height of the document row.
void TProgramParts::FitCommandBand(TCommandBarBand& band, const TToolbarSettings& layout) {
  // A horizontal band counts as docked at the top whatever BandDock says; only a vertical one asks
  // for its side.
  const int32_t dock = band.Vertical() && FMainForm ? FMainForm->BandDock() : BandPosition::Top;
  const bool autoHide = FMainForm && FMainForm->BandAutoHides();
  for (int32_t i = 0; i < ToolbarCount; ++i) {
    TCommandBar* bar = band.Bar(i);
    if (!bar) continue;
    // The shift binds tighter than the &, so this tests bit number DocumentBarIndex of ShownSet.
    // Were the index 3, a set of binary 1000 would give 1 and binary 0111 would give 0.
    const auto edges = uint8_t(BarEdges(dock, autoHide, i, (band.ShownSet >> DocumentBarIndex & 1u) != 0));
    // Only a bar whose edges really changed is repainted, which matters because this function also
    // runs on every resize of the band.
    if (edges != bar->Edges) {
      bar->Edges = edges;
      bar->update();
    }
  }
  // Each branch first lifts the limits the other one may have left. setFixedHeight pins both the
  // minimum and the maximum, so a band moved from the top to a side would otherwise keep its old
  // height, and one moved back its old width.
  if (band.Vertical()) {
    band.setMinimumHeight(0);
    band.setMaximumHeight(QWIDGETSIZE_MAX);
    band.setFixedWidth(GetToolBandWidth(layout));
  } else {
    band.setMinimumWidth(0);
    band.setMaximumWidth(QWIDGETSIZE_MAX);
    band.setFixedHeight(band.BarsHeight());
  }
  // The bars are arranged last, once the band's own limits are set.
  band.ArrangeBars(false);
}

// Builds the callbacks through which the Customize Toolbars window works on the program. The two
// layouts are handed out by reference, so its edits land directly in the manager's own settings,
// and ApplyToolbarChanges then makes them visible. The layout callbacks use FToolbarManager
// directly and so need it to exist when they are called.
TCustomizeToolbarsHooks TProgramParts::CustomizeToolbarsHooks() {
  TCustomizeToolbarsHooks hooks;
  TCustomizerHooks& c = hooks.Customizer;
  c.ToolBand = [this]() -> TToolbarSettings& { return FToolbarManager->ToolBandLayout(); };
  c.Classic = [this]() -> TToolbarSettings& { return FToolbarManager->ClassicLayout(); };
  TViewOptions& view = Options().View;
  // These are addresses of the live option fields: whatever is written through them changes the
  // program's options at once, without a copy to carry back.
  c.Options = {&view.ToolbarStyle, &view.DocBar, &view.DocBarAlign};
  c.Measures = [] { return TToolbarManager::Measures(); };
  c.ApplyToolbarChanges = [this] { ApplyToolbarChanges(); };
  c.Ask = [](const std::u16string& text, uint8_t kind, TMessageButtons buttons) {
    return ShowMessageBox(text, kind, buttons);
  };
  c.BandAtSide = [] { return Options().View.ToolbarAlign != 0; };
  c.ToolbarVisible = [this](int32_t toolbar) {
    TCommandBar* bar = FBand ? FBand->Bar(toolbar) : nullptr;
    // Qt reports a widget as invisible while a parent is hidden, so a bar of a hidden band gives
    // false too.
    return bar && bar->isVisible();
  };
  c.BringIntoView = [this](int32_t toolbar) {
    if (!FBand) return;
    // The bar to show first has to be set before the arranging that uses it.
    FBand->FirstShownIndex = toolbar;
    FBand->ArrangeBars(false);
    RequestUiRefresh();
  };
  std::tie(hooks.MaximizeMainWindow, hooks.RestoreMainWindow) = MainWindowMaximizer();
  // The classic style counts as top whatever the alignment: a ToolbarAlign of 1 gives true in
  // ClassicMode and false in the other style.
  hooks.BandAtTop = [] { return Options().View.ToolbarAlign == 0 || Options().View.ToolbarStyle == ClassicMode; };
  hooks.ShowTooltipsOf = [this](TCommandBar* bar) {
    if (FBand) FBand->SetGuestBar(bar);
  };
  return hooks;
}

// The customizing windows want room for their live previews: the main window is maximised while
// they are open and gets its earlier state back afterwards.
std::pair<std::function<void()>, std::function<void()>> TProgramParts::MainWindowMaximizer() {
  // Both callbacks share this one state through the shared pointer, which keeps it alive after the
  // function returns. Each call of MainWindowMaximizer makes a state of its own, so the
  // customizing window and the wizard do not overwrite each other's. Restoring without maximising
  // first would apply empty flags, which is a normal window.
  auto state = std::make_shared<Qt::WindowStates>();
  auto maximize = [this, state] {
    if (!FMainForm) return;
    *state = FMainForm->windowState();
    // Or-ing the flag in keeps the other states, such as full screen, while the window is
    // maximised.
    FMainForm->setWindowState(*state | Qt::WindowMaximized);
  };
  auto restore = [this, state] {
    if (FMainForm) FMainForm->setWindowState(*state);
  };
  return {maximize, restore};
}

// Builds the callbacks of the Quick Personalization wizard. They look up the dispatcher, the
// windows and the options at the moment of each call, so documents may open and close while the
// wizard runs. As with the customizing hooks, the layouts are references into the manager, which
// must exist.
TPersonalizeHooks TProgramParts::PersonalizeHooks() {
  TPersonalizeHooks hooks;
  hooks.ToolBand = [this]() -> TToolbarSettings& { return FToolbarManager->ToolBandLayout(); };
  hooks.Classic = [this]() -> TToolbarSettings& { return FToolbarManager->ClassicLayout(); };
  hooks.ApplyToolbarChanges = [this] { ApplyToolbarChanges(); };
  hooks.RequestRefresh = [] { RequestUiRefresh(); };
  hooks.ApplyOptions = [] { OptionsHolder().ApplyChanges(); };
  hooks.ExecuteCommand = [](int32_t command) { CommandManager().Execute(command); };
  // The existence test comes first because the wizard may ask before there is a command manager;
  // the answer is then false.
  hooks.CommandRuns = [](int32_t command) { return CommandManagerExists() && CommandManager().IsEnabled(command); };
  hooks.HorizontalRuler = [] { return Options().View.Ruler; };
  hooks.VerticalRuler = [] { return Options().View.VerRuler; };
  hooks.ActiveDoc = []() -> TDoc* { return HasDocDispatcher() ? DocDispatcher().ActiveDoc() : nullptr; };
  hooks.OpenDocumentCount = [] { return HasDocDispatcher() ? DocDispatcher().DocCount() : 0; };
  hooks.NewDocument = []() -> TDoc* {
    // Null means that no document could be made, either because there is no dispatcher or because
    // it accepts no more documents. The wizard has to expect it.
    if (!HasDocDispatcher() || !DocDispatcher().CanOpenMoreDocs()) return nullptr;
    return DocDispatcher().CreateBlankDocument();
  };
  hooks.CloseDocument = [](TDoc& doc) {
    if (!HasDocDispatcher()) return;
    TDocDispatcher& dispatcher = DocDispatcher();
    // The document is found by address, so one that is no longer in the dispatcher's list is left
    // alone. The loop returns straight after the removal, since the count and the indexes have
    // changed by then.
    for (int32_t i = 0; i < dispatcher.DocCount(); ++i) {
      if (&dispatcher.Doc(i) == &doc) {
        dispatcher.RemoveDocument(doc, false);
        return;
      }
    }
  };
  hooks.TypeCharacter = [](TDoc& doc, char16_t c) { TypeCharacters(doc, std::u16string(1, c)); };
  hooks.RepaintDemo = [this](uint32_t) {
    if (FBand) FBand->update();
    // The other elements get a frame laid over them while their flag is set.
    UpdateElementFrames();
    PointOutElement(FBoardHost ? FBoardHost->Board() : nullptr, DemoFlag::ControlBoard);
    PointOutElement(FMainForm ? FMainForm->DocBar() : nullptr, DemoFlag::DocumentBar);
    // The rulers belong to a document window, so they can be pointed out only while one is active.
    // Both share the one Rulers flag.
    if (TDocForm* docForm = FMainForm ? FMainForm->ActiveDocForm() : nullptr) {
      PointOutElement(docForm->Ruler(), DemoFlag::Rulers);
      PointOutElement(docForm->VerRuler(), DemoFlag::Rulers);
    }
  };
  hooks.InFullScreen = [this] { return FMainForm && FMainForm->FullScreen(); };
  std::tie(hooks.MaximizeMainWindow, hooks.RestoreMainWindow) = MainWindowMaximizer();
  hooks.ShowHelp = [](int32_t topic) { GetHelpManager().ShowTopic(topic); };
  // The sweep answers the wizard's questions as a person who wants none of it would.
  hooks.Ask = [](const std::u16string& text, uint8_t kind, TMessageButtons buttons) {
    return SweepRequested() ? TModalResult(MsgResult::Yes) : ShowMessageBox(text, kind, buttons);
  };
  hooks.Inform = [](const std::u16string& text) { ShowInformation(text); };
  hooks.Now = [] { return QDateTime::currentMSecsSinceEpoch(); };
  // The upper bound is exclusive: the values run from 0 to 699.
  hooks.Random = [] { return int32_t(QRandomGenerator::global()->bounded(700)); };
  hooks.Sounds = SoundManager();
  hooks.SoundSchemeFolder = GetSpecialFolder(DocumentsFolderKind);
  return hooks;
}

// Asks on the first run, while RunCount is still 0, whether to start the wizard. The question
// borrows the message boxes' shared captions, so these are changed just before the box and put
// back right after it.
void TProgramParts::OfferQuickPersonalization() {
  if (!FMainForm || FMainForm->Terminating() || Options().Internal.RunCount != 0) return;
  std::array<std::u16string, MessageButtonCount>& captions = MessageButtonCaptions();
  // Copies, not references: captions refers to the shared array itself, and the next two
  // assignments overwrite these entries.
  const std::u16string yes = captions[MsgButton::Yes], no = captions[MsgButton::No];
  captions[MsgButton::Yes] = u"Yes, let's do it right now";
  captions[MsgButton::No] = u"No, I will do it later";
  WideMessageButtons() = 1;
  const TModalResult answer = ShowMessageBox(
      u"Thanks for installing Tessarin Word Processor.\r\rYou might want to set up Tessarin right away to suit your own "
      u"tastes. This will take only a couple of minutes.\r",
      MsgKind::Confirmation, MsgSet::YesNo);
  // The captions go back before the answer is acted on, because the wizard and the information box
  // below can show message boxes that need the ordinary ones.
  captions[MsgButton::Yes] = yes;
  captions[MsgButton::No] = no;
  WideMessageButtons() = 0;
  if (answer == MsgResult::Yes) {
    RunQuickPersonalization(PersonalizeHooks(), true, FMainForm.get());
  } else {
    ShowInformation(
        u"You can always personalize Tessarin to your liking through the \"View\" and \"Tools\" commands of the main "
        u"menu at the top of the Tessarin window. You can also right-click various GUI elements for additional settings.");
  }
}

// Creates the toolbar manager with the callbacks it needs from the rest of the program. The
// manager is made before the band, the palette and the customizing window, so the callbacks test
// for these when they are called instead of holding on to them here.
void TProgramParts::CreateToolbarManager() {
  InstallToolbarImages();
  TToolbarManagerHooks hooks;
  // The history menus of Insert Picture and Insert File insert their files again.
  hooks.InsertedFiles = [](bool pictures) {
    if (!HasDocDispatcher()) return std::vector<std::filesystem::path>();
    return DocDispatcher().RecentList(pictures ? TRecentList::InsertPictureFiles : TRecentList::InsertDocFiles).Items();
  };
  hooks.PasteFile = [](const std::filesystem::path& file) {
    TDoc* doc = CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr;
    // Inserted again, the file moves to the top of its list.
    if (doc && PasteString(*doc, file, DetectDocFormat)) DocDispatcher().RememberInsertedFile(file);
  };
  hooks.CurrentLanguage = [] {
    TDoc* doc = CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr;
    // 1033 is the Windows language identifier of US English, the answer when no document is there
    // to ask.
    return doc ? GetCurrentLanguage(*doc) : 1033;
  };
  hooks.DateLocale = [] { return &ProgramDateLocale(); };
  hooks.PlaySound = [](int32_t event) { SoundEvents().PlayEvent(event); };
  hooks.StyleListChanged = [this] { return FServices && FServices->StyleListChangedSinceUpdate(); };
  hooks.ApplyPaletteItem = [](int32_t item) {
    TDoc* doc = CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr;
    if (doc && ApplyPaletteItem(*doc, item)) RequestUiRefresh();
  };
  hooks.PickUpPaletteFormat = [this](int32_t item) {
    if (FServices) FServices->PickUpPaletteFormat(item);
  };
  // The colour buttons drop the one palette down under themselves; a chosen colour goes back to
  // the manager, which applies it as the button's command says.
  hooks.DropColorPalette = [this](int32_t command, QWidget* opener, const TPaletteSetup& setup) {
    if (!FMainForm || !opener) return;
    TColorPalSetup palette;
    palette.AutomaticDisplayColor = setup.AutomaticShows;
    palette.AutomaticCaption = setup.AutomaticCaption;
    palette.CurrentColor = uint32_t(setup.Current);
    palette.Command = command;
    // The button's corner is mapped to screen coordinates, since the palette is placed on the
    // screen and not inside the button's parent.
    const QRect button(opener->mapToGlobal(QPoint(0, 0)), opener->size());
    // The palette's address is kept for HideColorPalette. The colour arrives later, when the user
    // picks one, so the manager is tested again inside the callback. The colour passes between
    // signed and unsigned with its 32 bits unchanged.
    FPalette = &ShowToolbarColorPalette(FMainForm.get(), button, palette, [this](uint32_t color) {
      if (FToolbarManager) FToolbarManager->ColorChosen(int32_t(color));
    });
  };
  hooks.HideColorPalette = [this] {
    if (FPalette) FPalette->hide();
  };
  // An option outside the three positions is pulled to the nearest one: 5 becomes 2 and a negative
  // value 0.
  hooks.BandPosition = [] { return std::clamp(int32_t(Options().View.ToolbarAlign), 0, 2); };
  hooks.MainClientWidth = [this] { return FMainForm ? FMainForm->centralWidget()->width() : 0; };
  hooks.CustomizingToolbars = [] { return ToolbarCustomizing().Customizing; };
  // -1 stands for no selected toolbar, and outside customizing it is the answer even if a
  // selection is still stored.
  hooks.SelectedToolbar = [] { return ToolbarCustomizing().Customizing ? ToolbarCustomizing().SelectedToolbar : -1; };
  hooks.AvailableBar = []() -> QWidget* {
    TCustomizeToolbarsForm* form = CustomizeToolbarsForm();
    return form ? form->AvailableBar : nullptr;
  };
  hooks.ToolbarsCustomized = [] {
    if (TCustomizeToolbarsForm* form = CustomizeToolbarsForm()) form->SetRebuildPending();
  };
  // The red edges and the rows handle of the bars answer to the open Customize Toolbars window.
  const auto customizer = []() -> TToolbarCustomizer* {
    // The window is looked up on each call, because it opens and closes many times in the
    // manager's life and a stored pointer would go stale.
    TCustomizeToolbarsForm* form = CustomizeToolbarsForm();
    return form ? &form->Customizer() : nullptr;
  };
  const auto refresh = [] {
    if (TCustomizeToolbarsForm* form = CustomizeToolbarsForm()) form->RefreshControls();
  };
  hooks.Edges.BarResized = [customizer, refresh](int32_t toolbar, int32_t size, int32_t currentWidth) {
    if (TToolbarCustomizer* c = customizer()) c->BarEdgeResized(toolbar, size, currentWidth);
    refresh();
  };
  hooks.Edges.BarReset = [customizer, refresh](int32_t toolbar, int32_t currentWidth) {
    if (TToolbarCustomizer* c = customizer()) c->BarEdgeReset(toolbar, currentWidth);
    refresh();
  };
  hooks.Edges.ComboResized = [customizer](int32_t toolbar, int32_t command, int32_t width) {
    TToolbarCustomizer* c = customizer();
    // A customizer exists only inside an open window, so a non-null c also means that
    // CustomizeToolbarsForm is not null here. The rebuild is marked only when the resize returned
    // true.
    if (c && c->ComboEdgeResized(toolbar, command, width)) CustomizeToolbarsForm()->SetRebuildPending();
  };
  hooks.Edges.ComboReset = [customizer](int32_t toolbar, int32_t command) {
    if (TToolbarCustomizer* c = customizer()) {
      c->ComboEdgeReset(toolbar, command);
      CustomizeToolbarsForm()->SetRebuildPending();
    }
  };
  hooks.Edges.SetRows = [customizer, refresh](int32_t toolbar, int32_t rows) {
    if (TToolbarCustomizer* c = customizer()) c->SetBarRows(toolbar, rows);
    refresh();
  };
  hooks.Edges.ResetRows = [customizer, refresh](int32_t toolbar) {
    if (TToolbarCustomizer* c = customizer()) c->ResetBarRows(toolbar);
    refresh();
  };
  FToolbarManager = std::make_unique<TToolbarManager>(std::move(hooks));
  const TToolbarSettings& layout = FToolbarManager->CurrentSettings();
  // First metrics, so that there are some before the band is built; LoadToolbarImages computes
  // them again from the layout the settings have brought.
  SetCommandBarMetrics(ComputeCommandBarMetrics(layout.ButtonSize, layout.CompactSpacing, 96));
}

// Takes things down in the reverse order of their use. The installed services and menu images are
// withdrawn first, as they refer to the image service and the manager. The image service goes
// before the manager because its callback holds a reference to it.
void TProgramParts::FreeToolbarManager() {
  InstallCommandBarServices(nullptr, nullptr);
  SetMenuItemImages(nullptr);
  FImageService.reset();
  FToolbarManager.reset();
  ShutdownToolbarImages();
}

void TProgramParts::CreateToolbarMenus() {
  if (FToolbarManager && FMainForm) FToolbarManager->CreateMenus(*FMainForm);
}

// After the settings: the strip at the layout's size, then the band with the layout's bars.
void TProgramParts::LoadToolbarImages() {
  if (!FToolbarManager || !FMainForm) return;
  TToolbarManager& manager = *FToolbarManager;
  TToolbarSettings& layout = manager.CurrentSettings();
  SetCommandBarMetrics(ComputeCommandBarMetrics(layout.ButtonSize, layout.CompactSpacing, 96));
  if (IPictureDecoder* decoder = InstalledPictureDecoder()) ReloadToolbarImages(CommandBarMetrics().ImageSize, &layout, *decoder);
  // The callback asks for the current settings each time instead of keeping the layout found here,
  // so a later switch between layouts is followed.
  FImageService = std::make_unique<TToolbarImageService>([&manager] { return &manager.CurrentSettings(); });
  InstallToolbarImageService(*FImageService, &manager);

  TMainForm& form = *FMainForm;
  // These callbacks hold the manager and the form by reference, so both must be there for as long
  // as the band calls them.
  TBandHooks hooks;
  hooks.ToolbarWidth = [&manager](int32_t toolbar) { return manager.ToolbarWidth(toolbar); };
  hooks.MouseOperationActive = [&form] { return form.ActiveDocMouseOperation(); };
  hooks.MenuBarActive = [&form] { return form.menuBar()->activeAction() != nullptr; };
  hooks.PointedOutByWizard = [] { return (PersonalizeDemoFlags() & DemoFlag::ToolBand) != 0; };
  hooks.ClearStyleListChanged = [this] {
    if (FServices) FServices->ClearStyleListChanged();
  };
  hooks.BannerCounts = [] { return BannerCountsAtSelection(); };
  hooks.ToolbarAutoHide = [&form] { return form.BandAutoHides(); };
  hooks.ShowBarsForCommand = [&form] { form.ShowBarsForCommand(); };
  hooks.FrameMargin = [&form] { return form.BareFullScreenFrame(); };
  auto* band = new TCommandBarBand(&form, hooks);
  manager.CreateBandBars(*band, layout.AdvancedTooltips);
  // The bars exist by now; which rows are shown is set before the form takes the band and before
  // the first arranging, which reads it.
  band->ShownSet = form.ShownBandRows();
  band->SetPopupMenu(form.LoadPopupMenu("TBAR"));
  form.SetCommandBand(band);
  FBand = band;
  form.BandInactive = [band] { return band->IsInactive(); };
  // The overflow popups are windows of their own placed under their bars: they close rather
  // than stay behind when the main window moves. The watch goes with the band.
  form.installEventFilter(new TBandMoveWatch(*band));
  // One callback serves the first fit below and each later resize. It fetches the current layout
  // every time, so the width of a side band follows a changed layout.
  const auto arrange = [this, band, &manager] { FitCommandBand(*band, manager.CurrentSettings()); };
  form.OnBandResized = arrange;
  arrange();
}

// The bars' combo boxes hand the focus back to the document once a value was chosen.
void TProgramParts::InstallToolbarCombos(TMainForm& form) {
  // The members are filled by position: the empty first and last ones leave those hooks unset.
  InstallToolbarComboHooks({{},
                            [&form] {
                              if (TDocForm* docForm = form.ActiveDocForm()) docForm->setFocus();
                            },
                            [] { RequestUiRefresh(); },
                            {}});
}

// Installing empty hooks drops the callback that refers to the main form, so this must happen
// before the form is destroyed.
void TProgramParts::UninstallToolbarCombos() { InstallToolbarComboHooks({}); }

}  // namespace tessarin
