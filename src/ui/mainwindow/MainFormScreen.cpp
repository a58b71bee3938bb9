// The main window's screen modes: full screen, and the command band that hides itself and is
// called out by the mouse at the window's top edge; and which toolbars the band shows.
#include <QApplication>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "document/editing/TFieldIndex.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/TOptions.h"
#include "ui/commands/TCommandManager.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefreshBand.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/ToolbarCustomizing.h"
#include "ui/toolbars/ToolbarManager.h"

namespace tessarin {

namespace {

constexpr int32_t AutoHideTick = 100;  // ms between looks at the mouse while the band hides itself
constexpr int32_t PickFormatTool = 6;
constexpr int32_t NormalMouseCommand = 700;

constexpr int32_t ChangeSectionBreakCommand = 15640;
constexpr int32_t BackCommand = 4546;
constexpr int32_t ForwardCommand = 4547;

// 0 none, 1 a bullet level, 2 a numbered one: the list of the selection's first paragraph.
int32_t ListKindAtSelection(const TDoc& doc) {
  const int32_t first = GetSelectionStartPar(doc);
  if (first < 0 || first >= doc.ParCount()) return 0;
  const TPar& par = doc.Par(first);
  const TAutoList* list = doc.ListOfPar(par);
  if (!list) return 0;
  const int32_t level = list->LevelsInUse() == 1 ? 0 : std::clamp(par.Format()[ParValue::ListLevel], 0, 8);
  return list->IsBulletLevel(level) ? 1 : 2;
}

// What the context toolbars look at: the command document at its selection, the windows and
// the commands whose state some of them follow.
TToolbarRowState BandRowState(const TToolbarSettings* layout, int32_t openDocuments, bool projectOpen,
                              bool sideBySide) {
  TToolbarRowState state;
  const TViewOptions& view = Options().View;
  state.ToolbarStyle = view.ToolbarStyle;
  state.Customizing = ToolbarCustomizing().Customizing;
  state.ShowAllWhileCustomizing = layout && layout->CustomizeContext;
  state.ProjectOpen = projectOpen;
  state.DocBarHiddenForSingle = DocBarHiddenForSingleDocument(view, openDocuments, state.Customizing);
  if (layout) {
    for (const int32_t row : layout->DisabledToolbars)
      if (row >= 0 && row < ToolbarCount) state.ClosedRows |= 1u << row;
  }
  TDoc* doc = CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr;
  state.HasCommandDoc = doc != nullptr;
  if (!doc || state.Customizing) return state;
  TCommandManager& commands = CommandManager();
  state.EditingHeaderFooter = doc->EditedHeaderFooter() != nullptr;
  state.ListKind = ListKindAtSelection(*doc);
  state.SideBySide = sideBySide;
  state.SelectionInOneTable = IsSelectionInOneTable(*doc);
  state.Pictures = !PictureFormatMark(*doc) && GetSelectedObjects(*doc, nullptr, nullptr, SelectedObjects::Objects) > 0;
  state.HorizontalLines = GetSelectedObjects(*doc, nullptr, nullptr, SelectedObjects::HorizontalLines) > 0;
  const TFieldsAtSelection& fields = doc->FieldIndex().CollectFieldsAtSelection(AnyFieldType);
  state.TableOfContents = !fields.Tocs.empty();
  state.Index = !fields.Indexes.empty();
  state.Hyperlinks = !fields.Hyperlinks.empty();
  state.Footnotes = !fields.Footnotes.empty();
  state.Endnotes = !fields.Endnotes.empty();
  state.SectionBreakChangeEnabled = commands.IsEnabled(ChangeSectionBreakCommand);
  state.Spotlight = doc->View().IsSpotlightShown();
  state.PrintPreview = doc->View().PrintPreview();
  state.BackOrForwardEnabled = commands.IsEnabled(BackCommand) || commands.IsEnabled(ForwardCommand);
  return state;
}

}  // namespace

uint32_t TMainForm::ShownBandRows() const {
  if (!OptionsExist()) return 0;
  auto* manager = dynamic_cast<TToolbarManager*>(CommandBarHost());
  const bool dispatcher = HasDocDispatcher();
  const TToolbarRowState state =
      BandRowState(manager ? &manager->CurrentSettings() : nullptr, dispatcher ? DocDispatcher().DocCount() : 0,
                   dispatcher && DocDispatcher().Projects().Project() != nullptr,
                   dispatcher && DocDispatcher().SideBySideOn());
  return ShownToolbarRows(Options().View, state);
}

void TMainForm::RefreshBandRows() {
  auto* band = qobject_cast<TCommandBarBand*>(FBand);
  if (!band || !OptionsExist()) return;
  const uint32_t rows = ShownBandRows();
  if (rows == band->ShownSet) return;
  // A context toolbar that comes up is brought into view at the band's end.
  if (ScrollBandToNewRow(band->ShownSet, rows, ToolbarCustomizing().Customizing)) band->FirstShownIndex = ToolbarCount - 1;
  band->ShownSet = rows;
  if (OnBandResized) OnBandResized();
  else band->ArrangeBars(false);
}

bool TMainForm::BandAutoHides() const {
  if (!OptionsExist() || Options().View.Toolbars == 0) return false;
  return IsToolbarAutoHide(Options().View, FFullScreen, ToolbarCustomizing().Customizing);
}

bool TMainForm::ToolbarsShown() const {
  if (!OptionsExist()) return true;
  if (Options().View.Toolbars == 0) return false;
  return !BandAutoHides() || FBandCalledOut;
}

// A band that hides itself floats over the documents at its edge, so that calling it out does
// not push them aside; otherwise it is docked beside them.
void TMainForm::FloatBand(bool floating) {
  if (!FBand || floating == FBandFloating) return;
  if (floating) {
    const bool visible = FBand->isVisibleTo(this);
    FColumn->removeWidget(FBand);
    FRow->removeWidget(FBand);
    if (FBand->parentWidget() != centralWidget()) FBand->setParent(centralWidget());
    FBand->setVisible(visible);
    FBandFloating = true;
  } else {
    FBandFloating = false;
    PlaceCommandBand();
  }
}

bool TMainForm::UpdateBandAutoHide() {
  const bool autoHide = BandAutoHides() && !Terminating();
  const bool wasFloating = FBandFloating;
  FloatBand(autoHide);
  bool changed = false;
  if (!autoHide) {
    if (FAutoHideTimer) FAutoHideTimer->stop();
    changed = std::exchange(FBandCalledOut, false);
  } else {
    if (!FAutoHideTimer) {
      FAutoHideTimer = new QTimer(this);
      connect(FAutoHideTimer, &QTimer::timeout, this, [this] {
        if (UpdateBandAutoHide()) RefreshWindowParts();
      });
    }
    if (!FAutoHideTimer->isActive()) FAutoHideTimer->start(AutoHideTick);
    const bool out = BandCalledOut();
    changed = std::exchange(FBandCalledOut, out) != out;
  }
  if (FBand && (changed || wasFloating != FBandFloating)) FBand->setVisible(ToolbarsShown());
  return changed;
}

// Whether the mouse, or the band's being in use, keeps the self-hiding band out; placed at the
// top of the documents when it is.
bool TMainForm::BandCalledOut() {
  const QWidget* client = centralWidget();
  TAutoHideState state;
  state.Customizing = ToolbarCustomizing().Customizing;
  state.BarsCalledOut = FBarsCalledOut;
  state.ApplicationActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
  state.MainWindowEnabled = MainWindowEnabled();
  state.MouseOperation = ActiveDocMouseOperation();
  const QPoint mouse = client->mapFromGlobal(QCursor::pos());
  state.Mouse = {mouse.x(), mouse.y()};
  state.ClientWidth = client->width();
  state.ClientHeight = client->height();
  if (const QScreen* where = screen()) {
    state.MonitorWidth = where->size().width();
    state.MonitorHeight = where->size().height();
  }
  state.FrameWidth = 0;
  state.Position = BandDock();
  state.BandExists = FBand != nullptr;
  state.BandVisible = FBand && FBand->isVisible();
  if (FBand) {
    const QRect r = FBand->geometry();
    state.BandRect = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    if (BandInactive) {
      state.BandInactive = BandInactive();
    } else {
      const QWidget* focus = QApplication::focusWidget();
      const QWidget* popup = QApplication::activePopupWidget();
      state.BandInactive = !(focus && FBand->isAncestorOf(focus)) && !popup;
    }
  }
  const bool out = !ShouldHideToolBand(state);
  if (FBand && out) {
    const int32_t dock = BandDock();
    const QRect place = dock == BandPosition::Top    ? QRect(0, 0, client->width(), FBand->height())
                        : dock == BandPosition::Left ? QRect(0, 0, FBand->width(), client->height())
                                                     : QRect(client->width() - FBand->width(), 0, FBand->width(),
                                                             client->height());
    if (FBand->geometry() != place) FBand->setGeometry(place);
    FBand->raise();
  }
  return out;
}

void TMainForm::ShowBarsForCommand() {
  FBarsCalledOut = true;
  RefreshWindowParts();
  RequestRefresh();
}

int32_t TMainForm::BareFullScreenFrame() const {
  if (!FFullScreen || !OptionsExist() || (Options().View.FS_GUI & 0x7F) != 0) return 0;
  return std::max(0, geometry().left() - frameGeometry().left());
}

// Entering keeps each document window's place, leaving gives it back, so that the window the
// full screen maximised is as it was. Side by side is laid out for the area it had; the pair is
// shown again in the new one.
void TMainForm::ToggleFullScreen() {
  TDoc* pair[2] = {nullptr, nullptr};
  if (HasDocDispatcher() && DocDispatcher().SideBySideOn()) {
    pair[0] = DocDispatcher().SideBySideDoc1();
    pair[1] = DocDispatcher().SideBySideDoc2();
    if (!FFullScreen) DocDispatcher().SetSideBySide(nullptr, nullptr);
  }
  FFullScreen = !FFullScreen;
  const uint8_t keeps = OptionsExist() ? Options().View.FS_GUI : 0;
  if (FFullScreen) {
    FPlacementStore.clear();
    for (QMdiSubWindow* child : FDocArea->subWindowList())
      FPlacementStore.push_back({child, child->windowState(), child->isMaximized() || child->isMinimized() ? QRect() : child->geometry()});
    FPlacementBeforeFullScreen = saveGeometry();
    if ((keeps & FullScreenKeeps::Taskbar) != 0) {
      // Set as a geometry rather than asked of the window manager, which may keep a frameless
      // window where it was.
      setWindowFlag(Qt::FramelessWindowHint, true);
      if (const QScreen* where = screen()) setGeometry(where->availableGeometry());
      show();
    } else {
      showFullScreen();
    }
    if (!pair[0])
      if (QMdiSubWindow* active = FDocArea->activeSubWindow()) active->showMaximized();
  } else {
    setWindowFlag(Qt::FramelessWindowHint, false);
    showNormal();
    restoreGeometry(FPlacementBeforeFullScreen);
    show();
    const QList<QMdiSubWindow*> children = FDocArea->subWindowList();
    for (const TChildPlacement& placement : FPlacementStore) {
      QMdiSubWindow* child = placement.Window;
      if (!child || !children.contains(child)) continue;
      if (placement.State & Qt::WindowMinimized) {
        child->showMinimized();
      } else if (placement.State & Qt::WindowMaximized) {
        child->showMaximized();
      } else {
        child->showNormal();
        child->setGeometry(placement.Geometry);
      }
    }
    FPlacementStore.clear();
    if (!pair[0] && CommandManagerExists())
      if (TDoc* doc = CommandManager().GetCommandDoc()) ActivateDocWindow(*doc);
  }
  menuBar()->setVisible(!FFullScreen || (keeps & FullScreenKeeps::Menu) != 0);
  activateWindow();
  if (pair[0]) {
    FReapplySideBySide[0] = pair[0];
    FReapplySideBySide[1] = pair[1];
    QTimer::singleShot(0, this, [this] { ReapplySideBySide(); });
    // The window manager may size the window a little later; until then each resize lays the
    // pair out again.
    QTimer::singleShot(500, this, [this] { FReapplySideBySide[0] = FReapplySideBySide[1] = nullptr; });
  }
  // The format picker lives on the Control Board, which full screen hides unless it is kept.
  if (FFullScreen && FMouseTool == PickFormatTool && (keeps & FullScreenKeeps::ControlBoard) == 0)
    ExecuteCommand(NormalMouseCommand);
  RefreshWindowParts();
  RequestRefresh();
}

void TMainForm::ReapplySideBySide() {
  if (!FReapplySideBySide[0] || !HasDocDispatcher() || Terminating()) return;
  TDocDispatcher& dispatcher = DocDispatcher();
  bool open[2] = {false, false};
  for (int32_t n = 0; n < dispatcher.DocCount(); ++n)
    for (int32_t k = 0; k < 2; ++k)
      if (&dispatcher.Doc(n) == FReapplySideBySide[k]) open[k] = true;
  if (open[0] && open[1]) dispatcher.SetSideBySide(FReapplySideBySide[0], FReapplySideBySide[1]);
  else FReapplySideBySide[0] = FReapplySideBySide[1] = nullptr;
}

}  // namespace tessarin
