// TStatusBar.h — the program's status bar: panels about the active document, a message line with
// a progress display that replaces them during long operations, and the message about the
// instances of the selected text. Layout, texts and hints come from StatusBarLayout and
// StatusPanelTexts; the widget feeds them the document and the mouse and paints what they answer.
#pragma once
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/mainwindow/Progress.h"
#include "ui/statusbar/StatusBarLayout.h"
#include "ui/statusbar/StatusPanelTexts.h"


namespace tessarin {

class TCommandManager;
class TDoc;
class THyperBox;
struct THyperBoxHLink;

// The main window's state the bar reads. Every hook may stay empty; the bar then answers as the
// comment says.
struct TStatusBarHooks {
  // The dispatcher's active document when empty.
  std::function<TDoc*()> ActiveDoc;
  // The top-level window's enabled state when empty.
  std::function<bool()> MainWindowEnabled;
  // The application is the active one; Qt's application state when empty.
  std::function<bool()> ApplicationActive;
  // A browse-list popup is open (the panels then take no mouse); false when empty.
  std::function<bool()> BrowseListOpen;
  // The program is still starting (no panels are painted yet); false when empty.
  std::function<bool()> Starting;
  // Toolbar customization is open, and full-screen mode is on (the bar then shows only when
  // "FS_GUI" keeps it); false when empty.
  std::function<bool()> ToolbarCustomizing;
  std::function<bool()> FullScreen;
  // The main window's insert/overwrite state; insert when empty.
  std::function<bool()> OverwriteMode;
  // The spellcheck animation step 0-5; 0 when empty.
  std::function<int32_t()> AnimationStep;
  // Adds what other parts keep: counts, editing time, typed characters, spellcheck state, status
  // icons, whether the file is being written.
  std::function<void(TDoc& doc, TStatusSnapshot& s)> DocumentData;
  // Fills the pagination state; complete and not stopped when empty.
  std::function<void(TDoc& doc, TPageCountInput& input)> Pagination;
  // Opens the browse list of the document's bookmark names at a screen point; false when it
  // did not (the bar's own menu opens instead).
  std::function<bool(TDoc& doc, QPoint globalPos)> ShowBookmarkList;
  // The toolbar manager's language-history menu; nullptr when there is none.
  std::function<QMenu*()> LanguageHistoryMenu;
  // The spellcheck manager's move to the next error; nothing when empty.
  std::function<void()> JumpToNextError;
  // The writing-target dialog; ExecuteWritingTargetDialog when empty.
  std::function<void(TDoc& doc)> WritingTargetDialog;
  // The program's refresh request when empty.
  std::function<void()> RequestRefresh;
};

class TStatusBar : public QWidget, public IStatusBarMessages {
  Q_OBJECT
public:
  // The command manager is borrowed and outlives the bar.
  explicit TStatusBar(TCommandManager& manager, TStatusBarHooks hooks = {}, QWidget* parent = nullptr);
  ~TStatusBar() override;

  TStatusBarHooks& Hooks() { return FHooks; }
  // The "STATBAR" menu the main window keeps; the bar loads its own on first use when unset.
  void SetStatusBarMenu(QMenu* menu) { FStatusBarMenu = menu; }
  // The progress whose position and maximum the progress display paints.
  void SetProgressSource(const TStatusProgress* progress) { FProgress = progress; }

  // The refresh's step for the status bar: visibility, panel texts and widths, the instances
  // message.
  void RefreshStatusBar();

  // IStatusBarMessages. Kind 0 shows the panels, 1 the progress display and the text, 2 the text.
  bool Visible() override { return isVisible(); }
  int32_t MessageKind() override { return FMessageKind; }
  std::string MessageText() override { return FMessageText; }
  void SetMessage(int32_t kind, const std::string& text) override;
  void RepaintNow() override { repaint(); }
  void Invalidate() override { update(); }

  // Layout, as the bar stands now.
  uint32_t EnabledPanels() const;
  uint32_t ShownPanels();
  TBarRect GetPanelRect(int32_t panel);
  int32_t PanelAt(QPoint point);
  TZoomSliderGeometry ZoomSlider();
  int32_t HorzMargin() const { return FHorzMargin; }
  int32_t VertMargin() const { return FVertMargin; }
  const std::string& PanelText(int32_t panel) const { return FTexts[size_t(panel)]; }
  int32_t PanelWidth(int32_t panel) const { return FWidths[size_t(panel)]; }
  const TStatusSnapshot& Snapshot() const { return FSnapshot; }
  QWidget* ContextPanel() const { return FContextPanel; }
  THyperBox* ContextBox() const { return FContextBox; }
  // The hint a point would show; empty for none.
  std::string HintAt(QPoint point);
  // The popup a right click at a point opens (nullptr: none, or the bookmark list opened).
  QMenu* GetPopupMenu(QPoint point, QPoint globalPos);

  // A plus or minus step of the zoom slider; the auto-repeat of a held button runs it.
  void StepZoom(bool plus);
  // The writing target's blink: toggles every 500 ms while a reached target is shown.
  void BlinkTick();
  int32_t BlinkPhase() const { return FBlinkPhase; }
  // Milliseconds, steady; replaceable for tests.
  std::function<int64_t()> Now;

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  TDoc* ActiveDoc();
  bool ApplicationActive();
  bool SaveEnabled();
  void FitPanels();
  void ApplyZoom(int32_t zoom);
  void PanelClick(int32_t panel, QPoint point);
  void RepeatTick();
  void PlaceContextPanel(const std::string& message);
  void LinkClick(const THyperBoxHLink& link, QPoint point);
  void LinkHover();
  QMenu* OwnMenu(QPointer<QMenu>& menu, const char* resource);
  void RequestRefresh();
  void PaintPanels(QImage& image);
  void PaintPanel(QImage& image, int32_t panel, const TBarRect& r);
  void PaintZoomSlider(QImage& image, const TBarRect& r);
  void PaintProgress(QImage& image);

  TCommandManager& FManager;
  TStatusBarHooks FHooks;
  int32_t FHorzMargin;
  int32_t FVertMargin;
  bool FMouseInside = false;
  int32_t FHotPanel = StatusPanel::None;
  int32_t FPressedPanel = StatusPanel::None;
  int32_t FHotZoomPart = ZoomPart::None;
  int32_t FPressedZoomPart = ZoomPart::None;
  bool FStepped = false;
  int32_t FRepeatCount = 0;
  int64_t FRepeatTick = 0;
  int64_t FThumbClickTick = INT64_MIN / 2;
  uint32_t FHiddenForRoom = 0;
  QWidget* FContextPanel = nullptr;
  THyperBox* FContextBox = nullptr;
  bool FTemporaryHighlight = false;
  QPointer<QMenu> FInstancesMenu;
  QPointer<QMenu> FStatusBarMenu;
  QPointer<QMenu> FOwnStatusBarMenu;
  QPointer<QMenu> FSpellcheckMenu;
  QPointer<QMenu> FWritingDataMenu;
  int32_t FMessageKind = 0;
  std::string FMessageText;
  std::array<std::string, StatusPanel::Count> FTexts;
  TPanelWidths FWidths{};
  const TStatusProgress* FProgress = nullptr;
  int32_t FBlinkPhase = 0;
  int64_t FBlinkTick = 0;
  TStatusSnapshot FSnapshot;
  int32_t FLastViewMode = -1;
  // The page count each document's panel showed last, by serial number.
  int32_t FShownPagesDoc = -1;
  int32_t FShownPages = 0;
  QTimer FRepeatTimer;
  QTimer FBlinkTimer;
};

}  // namespace tessarin
