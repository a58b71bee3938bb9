#include "app/ProgramSettingsParticipants.h"

#include "app/ProgramParts.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <string>

#include "controls/TCharMap.h"
#include "foundation/CommandLine.h"
#include "foundation/OptionsServices.h"
#include "foundation/ProgramFlags.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "ui/commands/TCommandManager.h"
#include "ui/controlboard/ControlBoardHost.h"
#include "ui/controlboard/TControlBoard.h"
#include "ui/dialogs/insert/InsertSymbolForm.h"
#include "ui/dialogs/language/OverusedWordsForm.h"
#include "ui/filedialogs/FileDialogHooks.h"
#include "ui/filedialogs/FileDialogSet.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/ToolbarManager.h"

namespace tessarin {

namespace {

constexpr int32_t ListViewMode = 28715;
constexpr int32_t NormalState = 0;
constexpr int32_t MinimizedState = 1;
constexpr int32_t MaximizedState = 2;

// A window whose stored place lies on no screen any more (a monitor was unplugged, the desktop
// shrank) would open where nobody can reach it: it comes back onto the primary screen instead.
QRect OnSomeScreen(QRect rect) {
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().intersects(rect)) return rect;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return rect;
  const QRect area = primary->availableGeometry();
  rect.setSize(rect.size().boundedTo(area.size()));
  rect.moveTopLeft(area.topLeft());
  return rect;
}

TSettingsParticipants& Participants() { return OptionsHolder().Participants(); }

}  // namespace

// The main window's place, the filter and view of its file dialogs, its mouse tool and its
// refresh after the options changed.
class TProgramSettingsParticipants::TMainWindowPart final : public QObject, public IMainWindow {
public:
  TMainWindowPart(TMainForm& form, std::function<void()> repaintBoardPage)
      : FForm(form), FRepaintBoardPage(std::move(repaintBoardPage)) {
    FForm.installEventFilter(this);
  }
  ~TMainWindowPart() override { FForm.removeEventFilter(this); }

  TMainWindowPlacement Placement() const override {
    TMainWindowPlacement placement;
    if (HasSwitch(swPrintTo)) placement.State = ProgramFlags().PrintToWindowState;
    else if (FForm.isMinimized()) placement.State = MinimizedState;
    else placement.State = FForm.isMaximized() ? MaximizedState : NormalState;
    QRect normal = FForm.isVisible() ? FForm.normalGeometry() : FNormal;
    if (normal.isEmpty()) normal = FForm.geometry();
    placement.x = normal.x();
    placement.y = normal.y();
    placement.cx = normal.width();
    placement.cy = normal.height();
    return placement;
  }

  void SetPlacement(const TMainWindowPlacement& placement) override {
    FForm.setWindowState(Qt::WindowNoState);
    FForm.setGeometry(OnSomeScreen(QRect(placement.x, placement.y, placement.cx, placement.cy)));
    FNormal = FForm.geometry();
    if (placement.State == MaximizedState) FForm.setWindowState(Qt::WindowMaximized);
  }

  int32_t DialogFilter(TDialogFilter dialog) const override {
    if (const TExOpenDialog* shown = Dialog(dialog))
      if (const int32_t index = shown->FilterIndex(); index >= 1) return index;
    return FFilters[size_t(dialog)];
  }

  void SetDialogFilter(TDialogFilter dialog, int32_t index) override {
    FFilters[size_t(dialog)] = index;
    TExOpenDialog* shown = Dialog(dialog);
    if (!shown) return;
    shown->SetFilterIndex(index);
    // The name a save dialog suggests carries the extension of the type it starts on.
    if (dialog == TDialogFilter::SavePicture) shown->SetDefaultExt(SavePictureExtension(index));
  }

  int32_t OpenDialogViewMode() const override { return FViewMode; }
  void SetOpenDialogViewMode(int32_t mode) override { FViewMode = mode; }
  int32_t MouseToolMode() const override { return FForm.MouseTool(); }
  void SetAcceptDroppedFiles(bool accept) override { FForm.setAcceptDrops(accept); }
  void RefreshUI() override { RefreshUiNow(); }
  void UpdateDocCaptions() override { FForm.UpdateDocCaptions(); }
  void RepaintControlBoardPage() override {
    if (FRepaintBoardPage) FRepaintBoardPage();
  }

protected:
  // The place of the window in its normal state as the user left it: the settings are written
  // after the window has gone from the screen, when its geometry no longer says so.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == &FForm && (type == QEvent::Move || type == QEvent::Resize) && FForm.isVisible() &&
        !FForm.FullScreen() && (FForm.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0)
      FNormal = FForm.geometry();
    return false;
  }

private:
  TExOpenDialog* Dialog(TDialogFilter dialog) const {
    TFileDialogSet* set = FForm.FileDialogs();
    if (!set) return nullptr;
    switch (dialog) {
      case TDialogFilter::OpenDoc: return set->OpenDocDlg.get();
      case TDialogFilter::OpenPicture: return set->OpenPicDlg.get();
      case TDialogFilter::SavePicture: return set->SavePictDlg.get();
    }
    return nullptr;
  }

  TMainForm& FForm;
  std::function<void()> FRepaintBoardPage;
  // The stored defaults: "All Document Types", "All Picture Types", the first picture type.
  std::array<int32_t, 3> FFilters = {8, 11, 1};
  int32_t FViewMode = ListViewMode;
  QRect FNormal;
};

// The two toolbar layouts, each under its own value of the "Internal" section.
class TProgramSettingsParticipants::TToolbarPart final : public IToolbarManager {
public:
  TToolbarPart(TToolbarManager& manager, std::function<void()> relayoutBand)
      : FManager(manager), FRelayoutBand(std::move(relayoutBand)) {}

  void LoadFromStorage(TSettingsStorage& store, const std::string& name) override {
    if (TToolbarSettings* layout = Layout(name)) layout->LoadFromStorage(store, name);
  }
  void SaveToStorage(TSettingsStorage& store, const std::string& name) override {
    if (TToolbarSettings* layout = Layout(name)) layout->SaveToStorage(store, name);
  }
  void ClearCachedList() override { FManager.ClearQuickTables(); }
  void RelayoutCommandBand() override {
    if (FRelayoutBand) FRelayoutBand();
  }

private:
  TToolbarSettings* Layout(const std::string& name) {
    if (name == "Toolbars") return &FManager.ToolBandLayout();
    if (name == "ToolbarsClassic") return &FManager.ClassicLayout();
    return nullptr;
  }

  TToolbarManager& FManager;
  std::function<void()> FRelayoutBand;
};

// The Overused Words window comes and goes; its place is read from it while it shows.
class TProgramSettingsParticipants::TOverusedWordsPart final : public IFloatingWindow {
public:
  bool Shown() const override {
    const TOverusedWordsForm* form = OverusedWordsForm();
    return form && form->isVisible();
  }
  int32_t Left() const override { return OverusedWordsForm() ? OverusedWordsForm()->x() : 0; }
  int32_t Top() const override { return OverusedWordsForm() ? OverusedWordsForm()->y() : 0; }
};

class TProgramSettingsParticipants::TInsertSymbolPart final : public IInsertSymbolWindow {
public:
  explicit TInsertSymbolPart(TInsertSymbolForm& window) : FWindow(window) {}

  // The font and character the grid shows; before the grid has a character, those it was opened
  // with.
  std::string FontName() const override {
    const std::string& font = FWindow.CharMap().FontName();
    return font.empty() ? Options().Internal.InsertSymbol.Font : font;
  }
  int32_t Symbol() const override {
    const int32_t code = FWindow.CharMap().CurrentCode();
    return code >= 32 && code <= 65535 ? code : Options().Internal.InsertSymbol.Symbol;
  }
  std::vector<std::string> FavoriteSymbols() const override { return FavoriteSymbolLines(FWindow.Favorites()); }

private:
  TInsertSymbolForm& FWindow;
};

TProgramSettingsParticipants::TProgramSettingsParticipants(TMainForm& form, TToolbarManager* toolbars,
                                                           TSettingsParticipantHooks hooks)
    : FMainWindow(std::make_unique<TMainWindowPart>(form, std::move(hooks.RepaintControlBoardPage))),
      FOverusedWords(std::make_unique<TOverusedWordsPart>()) {
  if (toolbars) FToolbars = std::make_unique<TToolbarPart>(*toolbars, std::move(hooks.RelayoutCommandBand));
  TMainWindowPart* window = FMainWindow.get();
  FileDialogHooks().ViewMode = [window] { return window->OpenDialogViewMode(); };
  FileDialogHooks().SetViewMode = [window](int32_t mode) { window->SetOpenDialogViewMode(mode); };
  if (!OptionsExist()) return;
  TSettingsParticipants& parts = Participants();
  parts.MainWindow = FMainWindow.get();
  parts.Toolbars = FToolbars.get();
  parts.OverusedWordsWindow = FOverusedWords.get();
  if (CommandManagerExists()) FCommands = parts.Commands = &CommandManager();
}

TProgramSettingsParticipants::~TProgramSettingsParticipants() {
  FileDialogHooks().ViewMode = nullptr;
  FileDialogHooks().SetViewMode = nullptr;
  if (!OptionsExist()) return;
  TSettingsParticipants& parts = Participants();
  if (parts.MainWindow == FMainWindow.get()) parts.MainWindow = nullptr;
  if (FToolbars && parts.Toolbars == FToolbars.get()) parts.Toolbars = nullptr;
  if (parts.OverusedWordsWindow == FOverusedWords.get()) parts.OverusedWordsWindow = nullptr;
  if (FCommands && parts.Commands == FCommands) parts.Commands = nullptr;
  AttachInsertSymbolWindow(nullptr);
}

void TProgramSettingsParticipants::AttachInsertSymbolWindow(TInsertSymbolForm* window) {
  TSettingsParticipants* parts = OptionsExist() ? &Participants() : nullptr;
  if (parts && FInsertSymbol && parts->InsertSymbolWindow == FInsertSymbol.get()) parts->InsertSymbolWindow = nullptr;
  FInsertSymbol.reset();
  if (!window) return;
  FInsertSymbol = std::make_unique<TInsertSymbolPart>(*window);
  if (parts) parts->InsertSymbolWindow = FInsertSymbol.get();
}

// Made last with the main window, so that the settings read at start-up find every part they
// go into; the file dialogs come with the dispatcher and are looked up when the filters are.
void TProgramParts::InstallSettingsParticipants(TMainForm& form) {
  TSettingsParticipantHooks hooks;
  hooks.RelayoutCommandBand = [this] {
    if (!FBand || !FMainForm || !FToolbarManager) return;
    FMainForm->PlaceCommandBand();
    FitCommandBand(*FBand, FToolbarManager->CurrentSettings());
  };
  hooks.RepaintControlBoardPage = [this] {
    TControlBoard* board = FBoardHost ? FBoardHost->Board() : nullptr;
    if (!board || !board->isVisible()) return;
    if (QWidget* page = board->Page(board->CurrentPage())) page->update();
  };
  FSettingsParticipants = std::make_unique<TProgramSettingsParticipants>(form, FToolbarManager.get(), std::move(hooks));
}

}  // namespace tessarin
