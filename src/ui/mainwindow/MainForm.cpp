#include "ui/mainwindow/MainForm.h"
#include "ui/toolbars/ToolbarCustomizing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QSessionManager>
#include <QUrl>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/MenuResources.h"
#include "controls/MessageBoxes.h"
#include "controls/WindowHelpers.h"
#include "document/layout/DocViewWindow.h"
#include "document/model/TDoc.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "foundation/CommandLine.h"
#include "foundation/Errors.h"
#include "foundation/ProgramFlags.h"
#include "foundation/TOptions.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/TServiceBitmap.h"
#include "document/model/THighlighting.h"
#include "foundation/Utf8.h"
#include "platform/ISoundEvents.h"
#include "ui/commands/HotKeyRouting.h"
#include "ui/commands/MenuBinding.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/ParameterCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/docwindow/DocFormLayout.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/tabbar/TDocBar.h"
#include "ui/dialogs/fields/DocPropertiesDialog.h"
#include "ui/dialogs/insert/InsertSymbolForm.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/UiRefreshBand.h"
#include "ui/filedialogs/FileDialogSet.h"
#include "ui/mainwindow/FileKinds.h"
#include "ui/toolbars/BarCombo.h"
#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/CommandBarServices.h"
#include "tools/clipboard/ClipboardManager.h"
#include "tools/clipboard/VizariVeva.h"

namespace tessarin {

namespace {

// Set on a document's frame when the area held maximised windows as it came.
constexpr const char* JoinsMaximisedProperty = "tessarinJoinsMaximised";

// "Document window activation".
constexpr int32_t DocWindowActivationSound = 4400;

// The smallest main window, in pixels at 96 dpi.
constexpr int32_t MinimumSide = 370;

// The popups of the command band, the tab bar and the status bar come with the main menu.
constexpr const char* BarPopups[] = {"TBAR", "DOCBAR", "STATBAR"};

}  // namespace

class TPlainStatusLine final : public IStatusBarMessages {
public:
  explicit TPlainStatusLine(QLabel& label) : FLabel(label) {}
  bool Visible() override { return FLabel.isVisible(); }
  int32_t MessageKind() override { return FKind; }
  std::string MessageText() override { return FText; }
  void SetMessage(int32_t kind, const std::string& text) override {
    FKind = kind;
    FText = text;
    FLabel.setText(kind != StatusMessageKind::None ? QString::fromStdString(text) : QString());
  }
  void RepaintNow() override { FLabel.repaint(); }
  void Invalidate() override { FLabel.update(); }

private:
  QLabel& FLabel;
  int32_t FKind = StatusMessageKind::None;
  std::string FText;
};

TExceptionHandler& ApplicationExceptionHandler() {
  static TExceptionHandler handler;
  return handler;
}

void ShowUnexpectedException(const std::exception& error) {
  ShowError(Utf8ToWide(error.what()));
}

QStringList QtFileFilters(const std::string& list) {
  // The list is "caption|patterns|caption|patterns"; Qt wants "caption (patterns)".
  const QStringList parts = QString::fromStdString(list).split(u'|');
  QStringList filters;
  for (qsizetype n = 0; n + 1 < parts.size(); n += 2) {
    QString patterns = parts[n + 1];
    filters << parts[n] + " (" + patterns.replace(u';', u' ') + ")";
  }
  return filters;
}

TMainForm* ProgramMainForm() { return qobject_cast<TMainForm*>(MainForm()); }

TMainForm::TMainForm() {
  SetMainForm(this);
  setObjectName("MainForm");
  setWindowTitle(QApplication::applicationDisplayName());
  const double scale = std::max(1.0, logicalDpiX() / 96.0);
  setMinimumSize(int(MinimumSide * scale), int(MinimumSide * scale));
  resize(int(900 * scale), int(680 * scale));

  // The band on top, the row of the document area, the status bar at the bottom: one column, so
  // that each bar can be swapped for the real one without the others moving. The tab bar goes
  // into the column above or below the row, or into the row beside the document area.
  auto* central = new QWidget(this);
  FColumn = new QVBoxLayout(central);
  FColumn->setContentsMargins(0, 0, 0, 0);
  FColumn->setSpacing(0);
  FBand = new QWidget(central);
  FBand->setObjectName("CommandBandPlace");
  FAreaRow = new QWidget(central);
  FAreaRow->setObjectName("DocAreaRow");
  FRow = new QHBoxLayout(FAreaRow);
  FRow->setContentsMargins(0, 0, 0, 0);
  FRow->setSpacing(0);
  // The document area and a tab bar above or below it share a column, so that a side panel
  // stands beside both.
  FAreaBox = new QWidget(FAreaRow);
  FAreaBox->setObjectName("DocAreaColumn");
  FAreaColumn = new QVBoxLayout(FAreaBox);
  FAreaColumn->setContentsMargins(0, 0, 0, 0);
  FAreaColumn->setSpacing(0);
  FDocArea = new QMdiArea(FAreaBox);
  FDocArea->setObjectName("DocArea");
  FDocArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FDocArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FDocArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  FDocBar = new QWidget(central);
  FDocBar->setObjectName("DocBarPlace");
  auto* line = new QLabel(central);
  line->setObjectName("StatusLine");
  line->setContentsMargins(6, 2, 6, 2);
  FStatus = line;
  FPlainStatus = std::make_unique<TPlainStatusLine>(*line);
  FMessages = FPlainStatus.get();
  FProgress.SetStatusBar(FMessages);
  FAreaColumn->addWidget(FDocArea, 1);
  FRow->addWidget(FAreaBox, 1);
  FColumn->addWidget(FBand);
  FColumn->addWidget(FAreaRow, 1);
  FColumn->addWidget(FDocBar);
  FColumn->addWidget(FStatus);
  setCentralWidget(central);

  connect(FDocArea, &QMdiArea::subWindowActivated, this, &TMainForm::SubWindowActivated);
  connect(qApp, &QGuiApplication::applicationStateChanged, this, &TMainForm::ApplicationStateChanged);
  // Queued: the font system reports its own additions and removals while the font manager is
  // still at work in them, and the manager must not read the fonts again from inside itself.
  connect(qApp, &QGuiApplication::fontDatabaseChanged, this, &TMainForm::SystemFontsChanged, Qt::QueuedConnection);
  // The desktop session ends: the same questions as closing the window; a refusal keeps the
  // session, an agreement ends the program through its normal shutdown (settings saved,
  // documents taken out).
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    const bool mayAsk = manager.allowsInteraction();
    const bool agreed = mayAsk ? FormCloseQuery() : !AnyDocumentModified();
    if (mayAsk) manager.release();
    if (agreed) {
      PostQuit();
    } else {
      manager.cancel();
    }
  });
  SetOffersHotKeys(this, true);
  // The window is made before the settings are loaded: the drag-and-drop option is read as each
  // drag enters, and the options dialog switches drops off as a whole through ApplyDropOption.
  setAcceptDrops(true);
}

TMainForm::~TMainForm() {
  if (MainForm() == this) SetMainForm(nullptr);
  Shutdown();
  // The child widgets go after this body, and the document area reports its last window's
  // deactivation while it goes: no slot of the form may run once the form is no longer whole.
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

void TMainForm::Shutdown() { FShuttingDown = true; }

void TMainForm::ReplaceBar(QWidget*& slot, QWidget* bar, int32_t index) {
  if (!bar || bar == slot) return;
  QWidget* old = slot;
  bar->setParent(centralWidget());
  FColumn->insertWidget(index, bar);
  slot = bar;
  if (old) {
    FColumn->removeWidget(old);
    old->deleteLater();
  }
}

void TMainForm::SetCommandBand(QWidget* band) {
  ReplaceBar(FBand, band, 0);
  FBandFloating = false;
  FBand->installEventFilter(this);
  PlaceCommandBand();
}

int32_t TMainForm::BandDock() const {
  return CommandBarHost() ? CommandBarHost()->BandPosition() : BandPosition::Top;
}

void TMainForm::PlaceCommandBand() {
  if (!FBand || FBandFloating) return;
  const int32_t dock = BandDock();
  const bool visible = FBand->isVisibleTo(this);
  FColumn->removeWidget(FBand);
  FRow->removeWidget(FBand);
  if (dock == BandPosition::Top) {
    if (FBand->parentWidget() != centralWidget()) FBand->setParent(centralWidget());
    FColumn->insertWidget(0, FBand);
  } else {
    if (FBand->parentWidget() != FAreaRow) FBand->setParent(FAreaRow);
    if (dock == BandPosition::Left) FRow->insertWidget(0, FBand);
    else FRow->addWidget(FBand);
  }
  FBand->setVisible(visible);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FBand && event->type() == QEvent::Resize && OnBandResized) OnBandResized();
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::SetDocBar(QWidget* bar) { ReplaceBar(FDocBar, bar, FColumn->indexOf(FAreaRow) + 1); }

void TMainForm::PlaceSidePanel(QWidget* panel, int32_t align) {
  if (FSidePanel) FRow->removeWidget(FSidePanel);
  FSidePanel = panel;
  if (!panel) return;
  if (panel->parentWidget() != FAreaRow) panel->setParent(FAreaRow);
  // A band at the same side stays the outermost.
  const int32_t band = FBand ? FRow->indexOf(FBand) : -1;
  if (align == 4) FRow->insertWidget(band > 0 ? band : FRow->count(), panel);
  else FRow->insertWidget(band == 0 ? 1 : 0, panel);
}

void TMainForm::PlaceDocBar(int32_t align, QWidget* embeddedHost) {
  if (!FDocBar) return;
  const bool visible = FDocBar->isVisibleTo(this);
  FColumn->removeWidget(FDocBar);
  FRow->removeWidget(FDocBar);
  FAreaColumn->removeWidget(FDocBar);
  if (align == 0 && embeddedHost) {
    if (FDocBar->parentWidget() != embeddedHost) FDocBar->setParent(embeddedHost);
    FDocBar->setVisible(visible);
    return;
  }
  if (FDocBar->parentWidget() != FAreaRow && FDocBar->parentWidget() != centralWidget())
    FDocBar->setParent(centralWidget());
  switch (align) {
    case 0: FAreaColumn->insertWidget(0, FDocBar); break;
    case 1:
      // A band at a side stands below a tab bar at the top.
      if (FBand && FRow->indexOf(FBand) >= 0) {
        if (FDocBar->parentWidget() != centralWidget()) FDocBar->setParent(centralWidget());
        FColumn->insertWidget(FColumn->indexOf(FAreaRow), FDocBar);
      } else {
        FAreaColumn->insertWidget(0, FDocBar);
      }
      break;
    case 3: FRow->insertWidget(FRow->indexOf(FAreaBox), FDocBar); break;
    case 4: FRow->insertWidget(FRow->indexOf(FAreaBox) + 1, FDocBar); break;
    default: FAreaColumn->addWidget(FDocBar); break;
  }
  FDocBar->setVisible(visible);
}

void TMainForm::PlaceFormAtBottom(QWidget& form, int32_t rows) const {
  // A hidden status bar still gives the height of its row.
  const int32_t row = !FStatus ? 0 : FStatus->isVisible() ? FStatus->height() : FStatus->sizeHint().height();
  const QRect frame = frameGeometry();
  // The window frame of a form not shown yet is not known: its client size stands for it.
  const QSize size = form.isVisible() ? form.frameGeometry().size() : form.size();
  form.move(frame.left() + (frame.width() - size.width()) / 2,
            frame.top() + frame.height() - (rows & 0x7F) * row - size.height());
}

void TMainForm::SetStatusBar(QWidget* bar, IStatusBarMessages* messages, TStatusProgress* progress) {
  ReplaceBar(FStatus, bar, FColumn->count());
  FProgress.SetStatusBar(messages);
  FProgressShown = progress ? progress : &FProgress;
  FMessages = messages;
  FPlainStatus.reset();
}

// --- Menus ----------------------------------------------------------------------------------

void TMainForm::LoadMenus() {
  QMenuBar* bar = menuBar();
  bar->clear();
  LoadMenuResource(*bar, "MAIN");
  if (CommandManagerExists()) BindMenu(CommandManager(), *bar);
  // Each drop-down is brought up to date as it opens; the bar itself at every refresh.
  for (QAction* item : bar->actions()) {
    if (QMenu* sub = item->menu()) RefreshDropDownBeforeShowing(*sub);
  }
  for (const char* name : BarPopups) LoadPopupMenu(name);
}

QMenu* TMainForm::LoadPopupMenu(const std::string& name) {
  if (const auto it = FPopups.find(name); it != FPopups.end()) return it->second;
  auto* menu = new QMenu(this);
  menu->setObjectName(QString::fromStdString(name));
  LoadMenuResource(*menu, name);
  RefreshBeforeShowing(*menu);
  if (CommandManagerExists()) BindMenu(CommandManager(), *menu);
  FPopups.emplace(name, menu);
  return menu;
}

void TMainForm::BindMenus() {
  if (!CommandManagerExists()) return;
  BindMenu(CommandManager(), *menuBar());
  for (const auto& [name, menu] : FPopups) BindMenu(CommandManager(), *menu);
}

// --- Document windows -----------------------------------------------------------------------

void TMainForm::PlaceDocForm(TDocForm& form) {
  bool maximised = false;
  for (const QMdiSubWindow* other : FDocArea->subWindowList()) maximised |= other->isMaximized();
  QMdiSubWindow* frame = FDocArea->addSubWindow(&form);
  frame->setProperty(JoinsMaximisedProperty, maximised);
  frame->setAttribute(Qt::WA_DeleteOnClose, false);
  frame->setWindowIcon(windowIcon());
  // The document owns its window: the frame goes when the window does, never the other way.
  connect(&form, &QObject::destroyed, frame, &QObject::deleteLater);
  // A document joins the area only once it is complete (ShowDocWindow). Until then its frame
  // stays out of sight: a file being read, one that is refused, or one that only previews a file
  // in the open dialog must neither cover nor restore the windows the user works in, nor become
  // the active document.
  frame->hide();
}

QMdiSubWindow* TMainForm::SubWindowOf(TDoc& doc) const {
  TDocForm* form = DocFormOf(doc);
  if (!form) return nullptr;
  return qobject_cast<QMdiSubWindow*>(form->parentWidget());
}

TDocForm* TMainForm::ActiveDocForm() const {
  QMdiSubWindow* frame = FDocArea->currentSubWindow();
  return frame ? qobject_cast<TDocForm*>(frame->widget()) : nullptr;
}

void TMainForm::SubWindowActivated(QMdiSubWindow*) {
  if (!HasDocDispatcher()) return;
  // The area reports no window while another top-level window (a dialog) is active; the current
  // window stays the active document all the same.
  TDocForm* form = ActiveDocForm();
  TDoc* doc = form ? form->Doc() : nullptr;
  // Only a document the dispatcher lists is the active one: the background jobs work on it.
  bool listed = false;
  for (int32_t n = 0; doc && !listed && n < DocDispatcher().DocCount(); ++n) listed = &DocDispatcher().Doc(n) == doc;
  if (!listed) doc = nullptr;
  if (doc) {
    TDoc* previous = DocDispatcher().ActiveDoc();
    DocDispatcher().SetActiveDoc(doc);
    form->setFocus();
    // The area reports the same window again when a dialog closes: that is no activation.
    if (previous != doc) form->Activated(previous);
  } else if (FDocArea->subWindowList().isEmpty()) {
    DocDispatcher().ClearActiveDoc();
  }
  RequestRefresh();
}

void TMainForm::ShowDocWindow(TDoc& doc, bool maximise) {
  QMdiSubWindow* frame = SubWindowOf(doc);
  if (!frame) return;
  // As in every multiple-document frame, a new window joins maximised windows maximised. Whether
  // they were is taken before the new window came: showing it already changes the others.
  const bool joinMaximised = frame->property(JoinsMaximisedProperty).toBool();
  if (maximise || joinMaximised || LiveFrameCount(frame) == 0) {
    frame->showMaximized();
  } else {
    frame->showNormal();
    // One frame edge and a title bar further down and right than the window before.
    const int32_t step = frame->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, frame) +
                         frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
    frame->setGeometry(NextCascadePlacement(FCascade, LiveFrameCount(frame) == 0, step,
                                            FDocArea->viewport()->size(), MinDocFormSide));
  }
  TDocForm* form = DocFormOf(doc);
  if (form && form->isHidden()) form->show();
  FDocArea->setActiveSubWindow(frame);
  if (form) form->setFocus();
}

QRect NextCascadePlacement(QPoint& cascade, bool firstWindow, int32_t step, QSize area, int32_t minSide) {
  if (firstWindow) {
    cascade = QPoint(0, 0);
  } else {
    cascade += QPoint(step, step);
    if (cascade.x() + 2 * minSide > area.width() || cascade.y() + 2 * minSide > area.height()) cascade = QPoint(0, 0);
  }
  const QPoint topLeft = cascade + QPoint(6, 6);
  return QRect(topLeft, QPoint(std::max(topLeft.x() + minSide, area.width() - 12) - 1,
                               std::max(topLeft.y() + minSide, area.height() - 12) - 1));
}

int32_t TMainForm::LiveFrameCount(const QMdiSubWindow* except) const {
  int32_t count = 0;
  for (const QMdiSubWindow* frame : FDocArea->subWindowList()) {
    if (frame == except || frame->isHidden()) continue;
    // The window of a document that is going (it replaces the start-up document) does not count.
    const auto* form = qobject_cast<const TDocForm*>(frame->widget());
    if (form && form->IsReady()) ++count;
  }
  return count;
}

void TMainForm::ActivateDocWindow(TDoc& doc) {
  QMdiSubWindow* frame = SubWindowOf(doc);
  if (!frame) return;
  // A minimised window brought forward would stay an icon the user cannot type into.
  if (frame->isMinimized()) frame->showNormal();
  if (FDocArea->activeSubWindow() != frame) PlaySoundEvent(DocWindowActivationSound);
  FDocArea->setActiveSubWindow(frame);
}

bool TMainForm::GetDocPlacement(TDoc& doc, TDocPlacement& placement) {
  QMdiSubWindow* frame = SubWindowOf(doc);
  if (!frame) return false;
  placement.State = frame->isMinimized() ? 1 : frame->isMaximized() ? 2 : 0;
  // A child window keeps its normal rectangle to itself while maximised or minimised; it shows
  // it for a moment.
  const bool wasActive = FDocArea->activeSubWindow() == frame;
  if (placement.State != 0) frame->showNormal();
  const QRect normal = frame->geometry();
  if (placement.State == 1) frame->showMinimized();
  else if (placement.State == 2) frame->showMaximized();
  if (wasActive) FDocArea->setActiveSubWindow(frame);
  placement.Left = normal.left();
  placement.Top = normal.top();
  placement.Width = normal.width();
  placement.Height = normal.height();
  return true;
}

void TMainForm::SetDocPlacement(TDoc& doc, const TDocPlacement& placement) {
  QMdiSubWindow* frame = SubWindowOf(doc);
  if (!frame) return;
  if (frame->isMinimized() || frame->isMaximized()) frame->showNormal();
  if (placement.Width > 0 && placement.Height > 0)
    frame->setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);
  if (placement.State == 1) frame->showMinimized();
  else if (placement.State == 2) frame->showMaximized();
}

TDocPlacement TMainForm::DocAreaRect() {
  const QRect area = FDocArea->viewport()->rect();
  return {0, 0, 0, area.width(), area.height()};
}

void TMainForm::ZoomDoc(TDoc& doc, int32_t zoom, uint8_t kind) {
  if (!CommandManagerExists() || !ViewWindowOf(doc)) return;
  TCommandManager& manager = CommandManager();
  manager.PushCommandDoc(&doc);
  try {
    manager.ExecuteWithParam(Cmd::Zoom, std::any(TZoomParam{int16_t(zoom), kind}));
  } catch (...) {
    manager.PopCommandDoc();
    throw;
  }
  manager.PopCommandDoc();
}

void TMainForm::RaiseDocWindow(TDoc& doc) {
  if (QMdiSubWindow* frame = SubWindowOf(doc)) frame->raise();
}

void TMainForm::ScrollDocTo(TDoc& doc, int32_t y) {
  if (ViewWindowOf(doc)) doc.View().ScrollTo(doc.ViewHost(), {0, y});
}

bool TMainForm::IsDocWindowMaximised(TDoc& doc) {
  QMdiSubWindow* frame = SubWindowOf(doc);
  return frame && frame->isMaximized();
}

void TMainForm::UpdateDocCaptions() {
  tessarin::UpdateDocCaptions(*this, CommandManagerExists() ? &CommandManager() : nullptr);
}

void TMainForm::RequestRefresh() { RequestUiRefresh(); }

void TMainForm::ShowStatusText(const std::u16string& text) {
  if (FMessages) FMessages->SetMessage(text.empty() ? StatusMessageKind::None : StatusMessageKind::Text, WideToUtf8(text));
}

void TMainForm::ClearStatusMessage() {
  if (!FMessages) return;
  // A progress display lasts until its operation ends it: the clears of the steps inside that
  // operation (a document opened, its window activated) leave it and its text.
  if (Progress().ProgressShown() && FMessages->MessageKind() == StatusMessageKind::Progress) return;
  FMessages->SetMessage(StatusMessageKind::None, {});
}

void TMainForm::BeginProgress(int64_t maximum, const std::u16string& text) {
  Progress().BeginProgress(int32_t(std::clamp<int64_t>(maximum, 0, INT32_MAX)), WideToUtf8(text));
}

void TMainForm::SetProgress(int64_t position) { Progress().SetProgress(int32_t(std::clamp<int64_t>(position, 0, INT32_MAX))); }

void TMainForm::EndProgress(bool completed) { Progress().EndProgress(completed); }

void TMainForm::ExecuteCommand(int32_t command) {
  if (CommandManagerExists()) CommandManager().Execute(command);
}

void TMainForm::PlaySoundEvent(int32_t event) { SoundEvents().PlayEvent(event); }

bool TMainForm::RunPropertiesDialog(TDoc& doc) { return ExecuteDocPropertiesDialog(doc.Props(), this); }

bool TMainForm::RunSaveDialog(ISaveCommandHost::TSaveDialog& dialog) {
  if (FDialogs) return FDialogs->RunSaveDialog(dialog);
  const QStringList filters = QtFileFilters(SaveDocumentFilter());
  const int32_t index = SaveFilterIndexOfFormat(dialog.Format);
  QString selected = index >= 1 && index <= filters.size() ? filters[index - 1] : QString();
  const QString name = QFileDialog::getSaveFileName(this, QString::fromStdU16String(dialog.Title),
                                                    QString::fromStdString(dialog.FileName.string()),
                                                    filters.join(";;"), &selected);
  if (name.isEmpty()) return false;
  dialog.FileName = name.toStdString();
  if (const qsizetype chosen = filters.indexOf(selected); chosen >= 0) dialog.Format = FormatOfSaveFilterIndex(int32_t(chosen) + 1);
  return true;
}

// Exit rather than quit: quitting first closes every window, which would ask the close questions
// again on the way out; and one request is enough however many parts ask.
void TMainForm::PostQuit() {
  if (std::exchange(FQuitPosted, true)) return;
  // A request the window did not live to see ends no later event loop.
  QMetaObject::invokeMethod(this, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// --- Refresh and captions -------------------------------------------------------------------

QWidget* TMainForm::MainMenu() { return menuBar(); }

bool TMainForm::Terminating() { return FShuttingDown || ApplicationTerminating(); }

bool TMainForm::PrintingInProgress() { return ProgramFlags().PrintingInProgress; }

bool TMainForm::Terminating() const { return FShuttingDown || ApplicationTerminating(); }

void TMainForm::RefreshWindowParts() {
  UpdateBandAutoHide();
  // The band a command called out now stays while the mouse or the focus keeps it.
  FBarsCalledOut = false;
  RefreshBandRows();
  if (OnRefreshWindowParts) OnRefreshWindowParts();
}

bool TMainForm::CommandBandVisible() { return FBand && FBand->isVisible(); }

void TMainForm::SetMainCaption(const std::u16string& caption) { setWindowTitle(QString::fromStdU16String(caption)); }

// No option asks for full paths in window captions.
bool TMainForm::ShowFullPaths() {
  // The General option "Show full paths".
  constexpr uint8_t FullPathsFlag = 0x08;
  return OptionsExist() && (Options().General.Flags & FullPathsFlag) != 0;
}

std::vector<TCaptionDocument> TMainForm::Documents() {
  std::vector<TCaptionDocument> documents;
  if (!HasDocDispatcher()) return documents;
  TDocDispatcher& dispatcher = DocDispatcher();
  for (int32_t n = 0; n < dispatcher.DocCount(); ++n) {
    TDoc& doc = dispatcher.Doc(n);
    TCaptionDocument entry;
    entry.File = doc.FileName();
    entry.State.OpenedAsCopy = doc.HasState(LoadState::OpenedThroughWorkingCopy);
    entry.State.ReadOnly = doc.HasState(LoadState::OpenedReadOnly);
    entry.State.Restored = doc.HasState(LoadState::RestoredFromSafeCopy);
    documents.push_back(std::move(entry));
  }
  return documents;
}

void TMainForm::SetDocumentCaption(size_t index, const std::string& caption) {
  if (!HasDocDispatcher() || index >= size_t(DocDispatcher().DocCount())) return;
  TDoc& doc = DocDispatcher().Doc(int32_t(index));
  const QString title = QString::fromStdString(caption);
  if (TDocForm* form = DocFormOf(doc)) {
    form->setWindowTitle(title);
    form->UpdateIcon();
  }
  if (QMdiSubWindow* frame = SubWindowOf(doc)) frame->setWindowTitle(title);
  // A tab keeps the name it was made with: after Save As it would still show the old one.
  if (auto* bar = qobject_cast<TDocBar*>(FDocBar)) {
    for (TDocBar* shown : {bar, bar->Linked()}) {
      if (TDocBarButton* tab = shown ? shown->FindDocButton(&doc) : nullptr) tab->UpdateTab();
    }
  }
}

// --- Closing --------------------------------------------------------------------------------

bool TMainForm::DocumentsCloseQuery() {
  if (!HasDocDispatcher()) return true;
  TDocDispatcher& dispatcher = DocDispatcher();
  for (int32_t n = 0; n < dispatcher.DocCount(); ++n) {
    TDocForm* form = DocFormOf(dispatcher.Doc(n));
    if (form && !form->FormCloseQuery()) return false;
  }
  return true;
}

bool TMainForm::DocCloseQuery(TDoc& doc) {
  TDocForm* form = DocFormOf(doc);
  return !form || form->FormCloseQuery();
}

void TMainForm::UpdateMainCaption() { UpdateCaption(*this); }

std::filesystem::path TMainForm::ProjectFile() {
  TDocProject* project = HasDocDispatcher() ? DocDispatcher().Projects().Project() : nullptr;
  return project ? project->FileName() : std::filesystem::path();
}

bool TMainForm::AnyDocumentModified() const {
  if (!HasDocDispatcher()) return false;
  for (int32_t n = 0; n < DocDispatcher().DocCount(); ++n) {
    if (DocDispatcher().Doc(n).Modified()) return true;
  }
  return false;
}

bool TMainForm::FormCloseQuery() {
  FCloseConfirmed = false;
  // The ShutDown switch closes without a question.
  if (ProgramFlags().ProgramDriveLeaving || HasSwitch(swShutDown)) {
    FCloseConfirmed = true;
    return true;
  }
  // The Customize Toolbars window edits the layout in place: it is closed before the program.
  if (ToolbarCustomizing().Customizing) return false;
  // Text copied from an encrypted document may be left on the clipboard only if the user says so.
  TClipboardManager* clipboard = ClipboardManager();
  bool canClose = DocumentsCloseQuery() && (!clipboard || clipboard->ConfirmEncryptedCopyAtExit());
  // The open project lists the documents open at the end; leaving without it would lose the set.
  if (canClose && HasDocDispatcher())
    if (TDocProject* project = DocDispatcher().Projects().Project()) canClose = project->Save();
  // The bank keeps what it collected for the next run.
  if (canClose && clipboard && clipboard->HasVizariVeva()) SaveVizariVeva();
  // A program queued to run after the exit (a restart among them) would meet the check's window.
  if (canClose && ProgramFlags().QueuedProgramPath.empty() && RunDueUpdateCheck) RunDueUpdateCheck();
  FCloseConfirmed = canClose;
  return canClose;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  // The window's place is kept as it was before full screen.
  if (FFullScreen) ToggleFullScreen();
  event->accept();
  PostQuit();
}

// --- Activation, dropping, other instances -------------------------------------------------

void TMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) RequestRefresh();
  // The window never sets a palette of its own: a change is the desktop's.
  if (event->type() == QEvent::PaletteChange && !Terminating()) SystemColorsChanged();
}

namespace {

class TFontChangeTargets final : public IFontChangeClients {
public:
  explicit TFontChangeTargets(TMainForm& form) : FForm(form) {}
  void ReformatAllDocs() override {
    if (HasDocDispatcher()) DocDispatcher().ReformatAllDocs();
  }
  void UpdateSymbolFontList() override { FForm.RefreshSymbolFontList(); }

private:
  TMainForm& FForm;
};

}  // namespace

void TMainForm::SystemFontsChanged() {
  if (Terminating() || !FontManagerExists()) return;
  TFontChangeTargets targets(*this);
  FontManager().FontsChanged(targets);
  RebuildFontBoxes();
}

void TMainForm::RebuildFontBoxes() {
  for (TCommandBarComboBox* box : findChildren<TCommandBarComboBox*>())
    if (box->Tag == BarCombo::Font || box->Tag == BarCombo::FontSize) box->FillForCommand();
  // The refresh shows the caret's font and size in the boxes again.
  RequestRefresh();
}

void TMainForm::RefreshSymbolFontList() {
  // The window is not a Q_OBJECT of its own, which findChildren would need to tell it apart.
  for (QWidget* child : findChildren<QWidget*>())
    if (auto* symbols = dynamic_cast<TInsertSymbolForm*>(child)) symbols->UpdateFontList();
}

void TMainForm::SystemColorsChanged() {
  if (!ColorManagerExists() || !OptionsExist()) return;
  // Relays every document out, which paints them with the new colours.
  ColorManager().SchemeChanged(Options().Colors.ColorScheme);
}

// The program's system-wide hot keys hold only while it is the active program; leaving it also
// ends a temporary highlight of the active document.
void TMainForm::ApplicationStateChanged(Qt::ApplicationState state) {
  if (Terminating()) return;
  const bool active = state == Qt::ApplicationActive;
  if (active) {
    if (HotKeyManagerExists()) RegisterProgramSystemHotKeys();
    RequestRefresh();
    return;
  }
  if (HotKeyManagerExists()) HotKeyManager().UnregisterSystemHotKeys();
  if (HasDocDispatcher()) {
    if (TDoc* doc = DocDispatcher().ActiveDoc()) doc->Highlighting().EndTemporaryHighlight();
  }
}

// Documents paint through the shared service bitmap, which must cover the largest window.
void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (FReapplySideBySide[0]) QTimer::singleShot(0, this, [this] { ReapplySideBySide(); });
  if (!ServiceBitmapExists()) return;
  TServiceBitmap& bitmap = ServiceBitmap();
  const int32_t wanted = std::max(bitmap.Width(), width() + TServiceBitmap::Margin);
  const int32_t wantedHeight = std::max(bitmap.Height(), height() + TServiceBitmap::Margin);
  if (wanted == bitmap.Width() && wantedHeight == bitmap.Height()) return;
  bitmap.SetSize(wanted, wantedHeight);
  if (bitmap.Allocated()) bitmap.AllocBitmap();
}

namespace {
bool DropOptionOn() { return !OptionsExist() || (Options().Edit.Flags & 1) != 0; }
}  // namespace

void TMainForm::ApplyDropOption() { setAcceptDrops(DropOptionOn()); }

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (DropOptionOn() && event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TMainForm::dropEvent(QDropEvent* event) {
  if (!DropOptionOn()) return;
  std::vector<std::filesystem::path> files;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
  }
  if (files.empty()) return;
  event->acceptProposedAction();
  // Opened once the drop is over, so that a question a document asks does not hold the source.
  QMetaObject::invokeMethod(this, [this, files] { OpenDroppedFiles(files); }, Qt::QueuedConnection);
}

void TMainForm::OpenDroppedFiles(const std::vector<std::filesystem::path>& files) {
  if (HasDocDispatcher()) DocDispatcher().DropFiles(files);
}

bool TMainForm::MainWindowEnabled() const { return QApplication::activeModalWidget() == nullptr; }

int32_t TMainForm::OpenDocumentCount() const { return HasDocDispatcher() ? DocDispatcher().DocCount() : 0; }

bool TMainForm::ActiveDocMouseOperation() const {
  const TDocForm* form = ActiveDocForm();
  return form && (form->Flags() & 0x00FFFFFF) != 0;
}

bool TMainForm::OpenFile(const std::string& path) {
  return HasDocDispatcher() && DocDispatcher().OpenDocument(path, DetectDocFormat, 0);
}

bool TMainForm::PrintActiveDocument() {
  TDoc* doc = HasDocDispatcher() ? DocDispatcher().ActiveDoc() : nullptr;
  if (!doc) return false;
  std::string why;
  if (!CommandManagerExists()) {
    why = "printing is not available in this version.";
  } else if (!CommandManager().IsEnabled(PrintDocumentCommand)) {
    why = CommandManager().GetDisabledReason() + ".";
  } else {
    try {
      CommandManager().Execute(PrintDocumentCommand);
      return true;
    } catch (const TAbort&) {
      return false;  // the user cancelled the printing
    } catch (const std::exception& error) {
      why = error.what();
    }
  }
  // Shown once the other start has its answer, so that the box does not hold it.
  const std::u16string text = Say("Document \"%s\" was not printed: %s", {doc->FileName().filename().string(), why});
  QMetaObject::invokeMethod(
      this, [text] { RequireMessageBoxes().ShowMessageBox(text, MessageKind::Error, MessageButtons::Ok); },
      Qt::QueuedConnection);
  return false;
}

void TMainForm::RestoreAndActivate() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void TMainForm::BringLastPopupToFront() {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
}

}  // namespace tessarin
