// TDocForm.h — the window of one document: rulers along the top and the left, the program's
// own scroll bars, the text area the engine paints into, and the window's own blinking caret.
// The document owns the window; the window turns events into the engine's calls and never
// edits the document by itself.
#pragma once
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/FormBases.h"
#include "document/layout/Caret.h"
#include "document/layout/DocViewWindow.h"
#include "document/layout/HitTest.h"
#include "document/model/DocServices.h"
#include "ui/docwindow/DocFormLayout.h"
#include "ui/docwindow/RulerHost.h"

class QLabel;
class QPainter;

namespace tessarin {

class TScrollBarEx;
class TDocForm;
class TDocMouse;
// Made as the window's child when the window is made (DocMouse.cpp).
TDocMouse* CreateDocMouse(TDocForm& form);
class TDocKeyboard;
class TDocDropTarget;
struct TBitmap32;

// What the window asks of the main window, the command layer and document management. Each
// hook may be left empty: the window then answers as a program without that part would.
struct TDocFormEnvironment {
  std::function<bool()> Customizing;          // the toolbar customization dialog is open
  std::function<bool()> FullScreen;
  std::function<bool()> DriveRemoved;         // the program's removable drive is going
  std::function<bool(TDoc&)> IsClipboardHistory;
  std::function<void(TDoc&)> Activate;
  // Asks "Document ... has been modified. Save changes?" (an optional message); answers a
  // TModalResult.
  std::function<int32_t(const std::u16string& question)> AskSave;
  // Saves the document; false when it was not saved.
  std::function<bool(TDoc&)> Save;
  // The dispatcher takes the document out of its list, which frees it and its window.
  std::function<void(TDoc&)> RemoveDocument;
  std::function<void()> RefreshMainWindow;
  // Runs a command of the command layer (the browse buttons).
  std::function<void(int32_t command)> ExecuteCommand;
  // Runs a parameter command with a number (the ruler's Tabs dialog).
  std::function<void(int32_t command, int32_t param)> ExecuteWithParam;
  // The main window's popup menu of a menu resource: those of the rulers and scroll bars.
  std::function<QMenu*(const std::string& name)> PopupMenu;
  std::function<void()> ClearStatusMessage;
};
TDocFormEnvironment& DocFormEnvironment();

// The window's own state flags besides the mouse states of ILayoutUpdate.h.
namespace DocFormFlag {
enum : uint32_t {
  CaretToShow = 0x01000000,
  CaretShown = 0x02000000,
  UpdatingScrollBars = 0x04000000,
  PageHintShown = 0x08000000,
  HitTestAtCaret = 0x10000000,
  WholeClientTextArea = 0x20000000,
  PreviewDocument = 0x40000000,  // shown inside a preview: never a caret
  // The Esc that just ended a mouse operation from outside the window: the rest of that
  // keystroke (its repeats) does nothing more here.
  EscapeSwallowed = 0x80000000,
};
}  // namespace DocFormFlag

class TDocForm : public TCommandForm,
                 public IDocWindow,
                 public ICaretWindow,
                 public IDocViewWindow,
                 public IRulerHost {
  Q_OBJECT
public:
  TDocForm(TDoc& doc, QWidget* parent = nullptr);
  ~TDocForm() override;

  TDoc* Doc() const { return FDoc; }
  bool IsReady() const;

  void Relayout();
  void LayoutRulersAndScrollBars(const TRect& client);
  void SetTextArea(const TRect& client);
  void UpdateScrollPageSizes();
  TRect GetTextAreaRect() const { return FTextArea; }
  TPoint WindowToDoc(TPoint point) const;
  TPoint DocToWindow(TPoint point) const;

  bool ShouldShowCaret();
  bool MarkCaretToShow();
  void ShowCaretIfMarked();
  void HideCaret();
  void RecreateCaret();
  void UpdateRulers();
  // The window's small icon: the desktop's icon of the document's file type, drawn opaque on the
  // window colour. Made again only when the type or the colour changed.
  void UpdateIcon();
  // The window became the active child of the main window; previous is the document that was
  // active until now.
  void Activated(TDoc* previous);
  // Removes transient drawing: the drop caret and the drag frames.
  void CancelFeedback();
  void HideDragFrames();
  bool HitTest(int32_t x, int32_t y, THitTestInfo& info, uint8_t storySet);
  // The same at a document point, without what the mouse keeps of the table under it.
  bool HitTestDocPoint(TPoint docPoint, THitTestInfo& info);

  // A mouse operation holds the mouse: one of the window's own, or a ruler marker's drag.
  bool MouseCaptured();
  // Esc pressed during such an operation ends it from outside (the key is the program's then);
  // the window's own Esc actions stay out of that keystroke.
  void CancelCaptureByEscape();

  uint32_t Flags() const { return FFlags; }
  void SetFlag(uint32_t flag, bool on) { FFlags = on ? FFlags | flag : FFlags & ~flag; }
  TScrollBarEx* VertBar() const { return FVertBar; }
  TScrollBarEx* HorzBar() const { return FHorzBar; }
  QWidget* Ruler() const { return FRuler; }
  QWidget* VerRuler() const { return FVerRuler; }
  const TDocFormLayout& CurrentLayout() const { return FLayout; }
  bool CaretBlinkPhase() const { return FCaretOn; }
  TPoint CaretPoint() const { return FCaretPos; }

  // The close query; true when the window may close.
  bool FormCloseQuery();
  // Copies a rectangle of the painted service bitmap to the same place in the window.
  void CopyToWindow(const TBitmap32& bits, const TRect& rect);
  // The vertical bar's events, public for the tests that drive them.
  void ScrollBarScroll(TScrollBarEx* bar);
  void ScrollBarBrowseClick(uint8_t part);
  // The hint over a point of the vertical bar (its own coordinates): a browse button's command
  // name, nothing over the other parts.
  QString ScrollBarHintAt(QPoint point) const;
  // Both rulers drop a marker drag they hold.
  void CancelRulerDrags();
  // The autoscroll step of a table drag kept near the range the dragged border may take.
  void LimitTableDragScroll(TPoint origin, TPoint& target) const;
  // The page hint while the vertical thumb is dragged, and its end.
  void VertThumbTrack();
  void VertThumbTrackEnd();
  // The hint window while it is shown, else nullptr.
  QLabel* PageHintWindow() const { return FPageHint; }
  // One autoscroll step of the text, as the timer runs it.
  void AutoScrollTick();
  void RulerAutoScrollTick();
  bool AutoScrollBy(const TAutoScrollMove& move);
  void BeginAutoScroll(TPoint clientPoint, bool draggingText);
  void EndAutoScroll();
  bool AutoScrolling() const { return FAutoScroll.isActive(); }

  // IDocWindow
  void DetachAndClose() override;
  // ICaretWindow
  bool HasFocus() override;
  TPixelSize TextAreaSize() override { return {FTextArea.Width(), FTextArea.Height()}; }
  TPoint TextAreaOrigin() override { return {FTextArea.Left, FTextArea.Top}; }
  void CreateCaret(int32_t width, int32_t height, const TCaretBitmap* shape) override;
  void DestroyCaret() override;
  void MoveCaret(TPoint point) override;
  void ShowCaret() override;
  void ScrollTo(TPoint origin) override;
  TPoint ClampedOrigin(TPoint origin) override;
  void Repaint() override;
  void CancelMouseModes() override;
  bool MouseTracking() override { return (FFlags & MouseState::Selecting) != 0; }
  bool AtLineEnd() override;
  int32_t ToolbarBandOverlap() override { return 0; }
  int32_t PaddedBorderWidth() override { return 0; }
  // IDocViewWindow
  TPixelSize TextAreaSize(bool remeasure) override;
  bool WhiteSpaceHidden() override;
  void ZoomChanged() override;
  void ScrollWindow(int32_t dx, int32_t dy) override;
  void SetScrollBars(TPoint origin) override;
  void RefreshRulers() override { UpdateRulers(); }
  void AdjustRulersAndScrollBars() override;
  void RemeasureWindow() override;
  void RefreshMainWindow() override;
  uint32_t MouseStates() override { return FFlags & 0x00FFFFFF; }
  bool RulerDragging() override;
  void ClearHitTestCaches() override {}

  // IRulerHost
  bool RulerWindowReady() override { return IsReady(); }
  bool RulerPaintingSuspended() override;
  void MarkRulerRepaintPending() override { FRulerRepaintPending = true; }
  TRulerModel BuildRulerModel(bool vertical) override;
  bool MouseOperationRunning() override { return MouseStates() != 0; }
  TDoc* RulerDocument() override { return IsReady() ? FDoc : nullptr; }
  void CancelWindowMouse() override;
  void RulerDragEnded() override;
  void RulerDragAt(bool vertical, int32_t x, int32_t y) override;
  void RunRulerCommand(int32_t command) override;
  void RunRulerCommand(int32_t command, int32_t param) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // The mouse: handed to the window's mouse code.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // Keyboard: keys, typed and composed characters, the context-menu key.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Drags of other windows and programs: handed to the window's drop target.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  TRect ClientRect() const;
  TDocFormLayoutInput LayoutInput(const TRect& client) const;
  QRect CaretRect() const;
  void PaintPanMark(QPainter& painter, const QRect& square);
  void BlinkCaret();
  // A right click on the part opens the popup menu of the named resource, not the document's.
  void AttachPopupMenu(QWidget& part, const char* resource);

  TDoc* FDoc;
  QString FIconKey;  // the file type and window colour the icon was made for
  TScrollBarEx* FVertBar = nullptr;
  TScrollBarEx* FHorzBar = nullptr;
  QWidget* FRuler = nullptr;
  QWidget* FVerRuler = nullptr;
  bool FRulerRepaintPending = false;
  TDocFormLayout FLayout;
  TRect FTextArea;
  uint32_t FFlags = 0;
  bool FDetached = false;
  bool FInPaint = false;
  QPainter* FPainter = nullptr;       // the paint in progress, while the engine copies
  const TBitmap32* FCopySource = nullptr;  // a copy asked for outside a paint
  // The caret: its shape, place and blink phase.
  bool FCaretExists = false;
  bool FCaretOn = false;
  TPoint FCaretPos;
  int32_t FCaretWidth = 0;
  int32_t FCaretHeight = 0;
  QImage FCaretShape;
  QTimer FBlink;
  // Autoscroll: the mouse point to replay, when it began, and whether text is dragged.
  QTimer FAutoScroll;
  TPoint FAutoScrollPoint;
  int64_t FAutoScrollStart = 0;
  bool FAutoScrollDragging = false;
  // The ruler whose marker drag the autoscroll serves; none for the window's own operations.
  QPointer<QWidget> FAutoScrollRuler;
  // The page hint: its window, the page and text shown, the right edge so far.
  QLabel* FPageHint = nullptr;
  int32_t FHintPage = int32_t(0x80000000);
  std::u16string FHintText;
  int32_t FHintRight = int32_t(0x80000000);
  // The mouse: clicks, drags, cursor, wheel and hints (DocMouse.h).
public:
  TDocMouse& Mouse() { return *FMouse; }

private:
  TDocMouse* FMouse = CreateDocMouse(*this);  // a child object, freed with the window
  // Keyboard: the keys' state (goal column, key count, lock keys) and their handling.
  std::unique_ptr<TDocKeyboard> FKeyboard;

public:
  TDocKeyboard& Keyboard() { return *FKeyboard; }

private:
  std::unique_ptr<TDocDropTarget> FDropTarget;
};

// The placeholder of a ruler until the real ruler replaces it; 24 pixels thick.
QWidget* CreateRulerWidget(TDocForm& form, bool vertical);

}  // namespace tessarin
