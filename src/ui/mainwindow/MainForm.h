// MainForm.h — the program's one main window: the frame whose document area holds every
// document window, the menus built from the menu resources, the places of the command band, the
// document tab bar and the status bar, and the decision whether the program may close.
#pragma once
#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/InstanceHandOff.h"
#include "ui/commands/CommandServices.h"
#include "ui/mainwindow/Captions.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/Progress.h"
#include "ui/mainwindow/UiRefresh.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QHBoxLayout;
class QVBoxLayout;

namespace tessarin {

class TDocForm;
class TFileDialogSet;

// The status bar's message area until the real status bar is placed: the message text alone.
class TPlainStatusLine;

// Called with every exception that an event handler let through; the program's exception
// hook installs itself here.
using TExceptionHandler = std::function<void(const std::exception&)>;
TExceptionHandler& ApplicationExceptionHandler();
// What the exception handler does while none is installed: the message in an error box.
void ShowUnexpectedException(const std::exception& error);

class TMainForm final : public QMainWindow,
                        public IDispatcherWindows,
                        public IUiRefreshTargets,
                        public ICaptionWindows,
                        public IInstanceHost {
  Q_OBJECT
public:
  TMainForm();
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;
  ~TMainForm() override;

  // The main menu from the "MAIN" resource and the popups of the bars, bound to their commands.
  void LoadMenus();
  // A popup of the menu resources, made and bound on first use and kept for the window's life.
  QMenu* LoadPopupMenu(const std::string& name);
  // Binds every menu made so far again, after the hot keys changed.
  void BindMenus();

  QMdiArea* DocArea() const { return FDocArea; }
  // The document windows become children of the document area.
  void PlaceDocForm(TDocForm& form);
  TDocForm* ActiveDocForm() const;

  // The places of the bars: the given widget replaces what stands there (the placeholder at
  // first); the window takes ownership.
  void SetCommandBand(QWidget* band);
  // Docks the band where the bars say it stands: in the column above the document row, or in
  // the row at its outer left or right, beside the Control Board and a side tab bar.
  void PlaceCommandBand();
  int32_t BandDock() const;
  void SetDocBar(QWidget* bar);
  // Puts the tab bar at its position ("DocBarAlign"): above or below the document area, beside it
  // on the left or right, or (position 0) into the host, the band's "Document Bar" toolbar, which
  // then places it; without a host an embedded bar stands at the top.
  void PlaceDocBar(int32_t align, QWidget* embeddedHost);
  // Docks a side panel (the Control Board) at the document area's outer left (3) or right (4)
  // edge, outside a tab bar docked there; nullptr takes the panel out again.
  void PlaceSidePanel(QWidget* panel, int32_t align);
  // The real bar comes with the progress display that the rest of the program reports to.
  void SetStatusBar(QWidget* bar, IStatusBarMessages* messages, TStatusProgress* progress);
  QWidget* CommandBand() const { return FBand; }
  QWidget* DocBar() const { return FDocBar; }
  QWidget* StatusBarWidget() const { return FStatus; }
  // Centres a tool window over this window, its bottom `rows` status-bar heights above this
  // window's bottom edge.
  void PlaceFormAtBottom(QWidget& form, int32_t rows) const;
  TStatusProgress& Progress() { return *FProgressShown; }
  // A message in the status bar's message area, such as the state of a drag.
  void ShowStatusText(const std::u16string& text);
  // Set while the AutoCorrect prompt waits for an answer inside its own event loop.
  void SetAutoCorrectPromptWaiting(bool waiting) { FPromptWaiting = waiting; }
  bool AutoCorrectPromptWaiting() const { return FPromptWaiting; }

  // The program's file dialogs, made with the dispatcher whose folder histories they show;
  // the desktop's plain dialogs serve while there are none.
  void SetFileDialogs(TFileDialogSet* dialogs) { FDialogs = dialogs; }
  TFileDialogSet* FileDialogs() const { return FDialogs; }

  // The desktop's installed fonts changed: fonts are looked up again, every document is laid out
  // with them, and the font lists (the bars' font boxes, Insert Symbol) are filled again.
  void SystemFontsChanged();
  // The desktop's colours changed: the scheme colours that follow them are read again and the
  // documents drawn with them.
  void SystemColorsChanged();
  // The font lists of the bars' font and size boxes and of the Insert Symbol window, filled again
  // after the fonts, the favourite fonts or the size list changed.
  void RebuildFontBoxes();
  void RefreshSymbolFontList();

  // Whether the window may close: the document windows' own questions first, then the window's.
  bool FormCloseQuery();
  // Every document window's close query, in order; false at the first refusal.
  bool DocumentsCloseQuery();
  bool AnyDocumentModified() const;
  // True once a close query agreed; the program then ends.
  bool CloseConfirmed() const { return FCloseConfirmed; }

  // Switched by their commands, shown by the status bar and the layout code.
  int32_t InsertOverwrite() const { return FInsertOverwrite; }
  void SetInsertOverwrite(int32_t state) { FInsertOverwrite = state; }
  int32_t MouseTool() const { return FMouseTool; }
  void SetMouseTool(int32_t tool) { FMouseTool = tool; }
  bool FullScreen() const { return FFullScreen; }
  void SetFullScreen(bool on) { FFullScreen = on; }
  // Enters or leaves full-screen mode: the window covers its screen (or, when the taskbar is to
  // stay, the screen's work area without a frame) and keeps only the parts "FS_GUI" names;
  // leaving gives the window back its frame and its place. The active document fills the area.
  void ToggleFullScreen();
  void ReapplySideBySide();
  // What the toolbar options and full-screen mode leave of the command band: a band that hides
  // itself shows while the mouse calls it out.
  bool ToolbarsShown() const;
  // The band hides itself ("Toolbars" 2, or full screen without the toolbars kept).
  bool BandAutoHides() const;
  // Looks at the mouse for a band that hides itself and floats or docks the band; true when the
  // band is to show or hide now.
  bool UpdateBandAutoHide();
  // A command needs a control of the band while the band hides itself: the band comes out now
  // and stays while the user works with the control.
  void ShowBarsForCommand();
  // The part of the window's frame that bare full screen (no part kept) pushes off the screen;
  // the band keeps its bars clear of it. 0 otherwise.
  int32_t BareFullScreenFrame() const;
  // The band shows the toolbars switched on, and a context toolbar only while its context applies
  // at the command document's selection; part of every refresh.
  void RefreshBandRows();
  // The rows the band is to show now (bit i for toolbar i), for the refresh and for a band that
  // is made or rebuilt, so that no toolbar shows before the refresh takes it away.
  uint32_t ShownBandRows() const;

  // Whether dropped files are accepted: the editing option's first bit as the window is made, or
  // as the options dialog applies it.
  void ApplyDropOption();
  void OpenDroppedFiles(const std::vector<std::filesystem::path>& files);

  // The program is ending: from here on the window counts as terminating, so no refresh,
  // activation or hot-key work starts.
  void Shutdown();

  // IDispatcherWindows
  void ShowDocWindow(TDoc& doc, bool maximise) override;
  void ActivateDocWindow(TDoc& doc) override;
  bool IsDocWindowMaximised(TDoc& doc) override;
  void UpdateDocCaptions() override;
  void RequestRefresh() override;
  void ClearStatusMessage() override;
  void BeginProgress(int64_t maximum, const std::u16string& text) override;
  void SetProgress(int64_t position) override;
  void EndProgress(bool completed) override;
  void SaveProgressState() override { Progress().SaveProgressState(); }
  void RestoreProgressState() override { Progress().RestoreProgressState(); }
  void ExecuteCommand(int32_t command) override;
  void PlaySoundEvent(int32_t event) override;
  bool RunSaveDialog(ISaveCommandHost::TSaveDialog& dialog) override;
  bool RunPropertiesDialog(TDoc& doc) override;
  void PostQuit() override;
  bool GetDocPlacement(TDoc& doc, TDocPlacement& placement) override;
  void SetDocPlacement(TDoc& doc, const TDocPlacement& placement) override;
  TDocPlacement DocAreaRect() override;
  void ZoomDoc(TDoc& doc, int32_t zoom, uint8_t kind) override;
  void RaiseDocWindow(TDoc& doc) override;
  void ScrollDocTo(TDoc& doc, int32_t y) override;
  bool DocCloseQuery(TDoc& doc) override;
  void UpdateMainCaption() override;

  // IUiRefreshTargets
  QWidget* MainMenu() override;
  bool Terminating() override;
  bool PrintingInProgress() override;
  void RefreshWindowParts() override;
  bool CommandBandVisible() override;
  bool CommandBandHidingOutOfDate() override { return false; }

  // ICaptionWindows
  std::filesystem::path ProjectFile() override;
  void SetMainCaption(const std::u16string& caption) override;
  bool ShowFullPaths() override;
  std::vector<TCaptionDocument> Documents() override;
  void SetDocumentCaption(size_t index, const std::string& caption) override;

  // IInstanceHost
  bool Terminating() const override;
  bool MainWindowEnabled() const override;
  int32_t OpenDocumentCount() const override;
  bool ActiveDocMouseOperation() const override;
  bool OpenFile(const std::string& path) override;
  bool PrintActiveDocument() override;
  void RestoreAndActivate() override;
  void BringLastPopupToFront() override;
  bool IsMinimised() const override { return isMinimized(); }
  void Minimise() override { showMinimized(); }

  // A hook for the parts that refresh with the window (status bar, tab bar, band).
  std::function<void()> OnRefreshWindowParts;
  // After the band's size changed: it arranges its bars again.
  std::function<void()> OnBandResized;
  // The band has no menu, list, overflow popup or focus of its own open, which alone lets an
  // automatically hidden band go; without the hook only the focus and popup menus count.
  std::function<bool()> BandInactive;
  // When the user has agreed to leave: the automatic update check, if one is due.
  std::function<void()> RunDueUpdateCheck;

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void SubWindowActivated(QMdiSubWindow* window);
  void ApplicationStateChanged(Qt::ApplicationState state);
  QMdiSubWindow* SubWindowOf(TDoc& doc) const;
  // The shown frames of documents that are not going, but for except.
  int32_t LiveFrameCount(const QMdiSubWindow* except) const;
  // The cascade point of the last document window opened in its normal size.
  QPoint FCascade;
  void ReplaceBar(QWidget*& slot, QWidget* bar, int32_t index);
  void FloatBand(bool floating);
  bool BandCalledOut();

  QMdiArea* FDocArea = nullptr;
  QVBoxLayout* FColumn = nullptr;
  // The document area and a tab bar docked at its left or right.
  QWidget* FAreaRow = nullptr;
  QHBoxLayout* FRow = nullptr;
  QWidget* FAreaBox = nullptr;
  QVBoxLayout* FAreaColumn = nullptr;
  QWidget* FBand = nullptr;
  QWidget* FDocBar = nullptr;
  QWidget* FSidePanel = nullptr;
  QWidget* FStatus = nullptr;
  std::unique_ptr<TPlainStatusLine> FPlainStatus;
  bool FPromptWaiting = false;
  IStatusBarMessages* FMessages = nullptr;
  TStatusProgress FProgress;
  TStatusProgress* FProgressShown = &FProgress;
  TFileDialogSet* FDialogs = nullptr;
  std::map<std::string, QMenu*> FPopups;
  int32_t FInsertOverwrite = 0;
  int32_t FMouseTool = 0;
  bool FFullScreen = false;
  QByteArray FPlacementBeforeFullScreen;
  // Each document window's place when full screen began, given back when it ends.
  struct TChildPlacement {
    QPointer<QMdiSubWindow> Window;
    Qt::WindowStates State;
    QRect Geometry;  // of a window in its normal state
  };
  std::vector<TChildPlacement> FPlacementStore;
  QTimer* FAutoHideTimer = nullptr;
  bool FBandCalledOut = false;
  bool FBarsCalledOut = false;  // by a command, until the next refresh
  bool FBandFloating = false;
  // The pair shown side by side when full screen began or ended, shown again once the main
  // window has its new size.
  TDoc* FReapplySideBySide[2] = {nullptr, nullptr};
  bool FCloseConfirmed = false;
  bool FShuttingDown = false;
  bool FQuitPosted = false;
};

// A "caption|patterns|..." filter list as the filters of a Qt file dialog.
// Where a new document window opens when it does not open maximised: the cascade point starts at
// the area's origin for the first window and moves down and right by step for each later one,
// back to the origin when a window of twice the minimum side would no longer fit; the window
// spans from 6 pixels past the point to 12 pixels short of the area's size.
QRect NextCascadePlacement(QPoint& cascade, bool firstWindow, int32_t step, QSize area, int32_t minSide);

QStringList QtFileFilters(const std::string& list);

// The one main window while it exists, else nullptr.
TMainForm* ProgramMainForm();

}  // namespace tessarin
