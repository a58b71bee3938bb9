// CommandBarBand.h — the strip of toolbars along an edge of the main window: it places the shown
// bars, scrolls them by whole toolbars when they do not fit, opens a bar's overflow popup while
// the mouse rests on the bar (with the banner naming the toolbar), shows the advanced tooltip of
// a button the mouse rests on, and lets commands reach their controls on the band.
#pragma once
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/toolbars/BandArrangement.h"
#include "ui/toolbars/SizingEdge.h"
#include "ui/toolbars/ToolbarLayouts.h"

class QMenu;

namespace tessarin {

class TCommandBar;
class TCommandBarButton;
class TRichViewer;

// A bar's overflow popup: a borderless window holding the second bar, never taking the
// activation from the main window.
class TExtCommandBarForm : public QWidget {
  Q_OBJECT
public:
  explicit TExtCommandBarForm(TCommandBar& owner);
  TCommandBar& PopupBar() const { return *FPopupBar; }
  // The size of a control the popup holds in place of the bar's items (the document bar's tabs
  // that do not fit the toolbar); empty while it holds none, and then a popup without items
  // stays closed.
  QSize HostedSize;

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  TCommandBar* FPopupBar;
  QPointer<TCommandBar> FOwner;
};

// The banner under an open popup that names its toolbar.
class TCommandBarCatHintWindow : public QWidget {
  Q_OBJECT
public:
  explicit TCommandBarCatHintWindow(QWidget* owner);
  QString Text;
  QPointer<TCommandBar> Bar;  // nullptr while hidden
  // Word-wraps the caption from the popup's bottom left and takes its place under the popup.
  void PlaceBelow(const QRect& popup, const QRect& workArea);
  std::function<void(TCommandBar&)> OnClickBar;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};

// The advanced tooltip: the command's extended description.
class TCommandBarExtHintWindow : public QWidget {
  Q_OBJECT
public:
  explicit TCommandBarExtHintWindow(QWidget* owner);
  TRichViewer& Viewer() const { return *FViewer; }
  QPointer<TCommandBar> Bar;  // nullptr while hidden
  // Lays the text out as narrow as it goes without needing more lines than at maxWidth.
  void SetHintText(const std::u16string& text, int32_t maxWidth, int32_t minWidth);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TRichViewer* FViewer;
};

// What the band takes from the main window; a missing hook answers as a plain window would.
struct TBandHooks {
  std::function<int32_t(int32_t toolbar)> ToolbarWidth;  // the stored or built-in width
  std::function<int32_t()> FrameMargin;                  // bare full screen: the sizing frame
  std::function<bool()> ToolbarAutoHide;
  std::function<void()> ShowBarsForCommand;              // the auto-hidden band is called out
  std::function<void()> ClearStyleListChanged;
  std::function<QRect()> WorkArea;                       // of the main window's monitor
  std::function<bool()> MouseOperationActive;            // in the active document
  std::function<std::optional<TBannerCounts>()> BannerCounts;  // none: no document or customizing
  std::function<bool()> ColorPaletteVisible;
  std::function<bool()> MenuBarActive;
  std::function<bool()> PointedOutByWizard;              // Quick Personalization frames the band
  std::function<bool(int32_t command)> CommandEnabled;   // default: the command manager's
  std::function<std::string(int32_t command, int32_t& helpContext)> ExtHint;  // default: the manager's
  std::function<void(int32_t helpContext)> SetHintHelpContext;  // default: the hot-key manager's
  std::function<int64_t()> Now;                          // milliseconds
  std::function<QPoint()> MousePos;                      // on the screen
  std::function<bool()> ApplicationActive;
};

class TCommandBarBand : public QWidget {
  Q_OBJECT
public:
  explicit TCommandBarBand(QWidget* owner, TBandHooks hooks = {});
  ~TCommandBarBand() override;

  // The bars stay owned by the caller. A bar that can overflow gets its popup window here.
  void SetBar(int32_t index, TCommandBar* bar);
  TCommandBar* Bar(int32_t index) const;
  // A bar that stands outside the band (the Customize Toolbars window's available commands) and
  // shows advanced tooltips, and so the F1 topic, as the band's own bars do; nullptr for none.
  // The bar stays where it is and owned by the caller.
  void SetGuestBar(TCommandBar* bar);
  const TBandHooks& Hooks() const { return FHooks; }
  uint32_t ShownSet = 0;
  int32_t FirstShownIndex = 0;
  bool Scrolling() const { return FScrolling; }
  TCommandBarButton& BackButton() const { return *FBack; }
  TCommandBarButton& ForwardButton() const { return *FForward; }

  // Docked at the left or right: the bars stand one under the other.
  bool Vertical() const;
  // The height a top band needs: that of its tallest shown bar.
  int32_t BarsHeight() const;
  void ArrangeBars(bool keepSizes);
  void ScrollButtonClick(TCommandBarButton& button);
  void UpdateBars();
  void CloseOverflowPopups();
  void UpdateCategoryHint();
  void RepaintAll();
  bool IsInactive() const;
  bool ActivateCommandControl(int32_t command);
  // The menu of a right click on the band, its popups and its banner ("TBAR").
  void SetPopupMenu(QMenu* menu);

  // Overflow popups and tooltips; the 50 ms timer runs TimerTick.
  void ShowOverflowPopup(TCommandBar& bar);
  void HideOverflowPopup(TCommandBar& bar);
  void UpdateOverflowHover(TCommandBar& bar);
  void UpdateExtHint(TCommandBar& bar);
  void TimerTick();
  TExtCommandBarForm* PopupWindow(const TCommandBar& bar) const;
  bool PopupOpen(const TCommandBar& bar) const;
  TCommandBarCatHintWindow* Banner() const { return FBanner; }
  TCommandBarExtHintWindow* ExtHintWindow() const { return FExtHint; }
  std::string GetBannerCaption(const TCommandBar& bar) const;

  void StartHover(TCommandBar& bar, QWidget& control);
  void CancelHover(TCommandBar& bar);
  bool HasExtHint(const TCommandBar& bar) const;
  void CancelAllBarHover();

protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Below the last bar of a band at a side the band's sizing edge goes on, as beside its bars.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

private:
  bool OnSideEdge(QPoint point) const;
  struct TBarState {
    QPointer<TCommandBar> Bar;
    QPointer<TExtCommandBarForm> Popup;
    TOverflowTicks Ticks;
    int64_t HoverTick = 0;
    int32_t HoverCommand = 0;
    QPointer<QWidget> HoverControl;
    QRect Area;  // where it was last placed, for invalidating what changed
  };
  TBarState* StateOf(const TCommandBar& bar);
  const TBarState* StateOf(const TCommandBar& bar) const;
  void DropPopup(TBarState& state);
  bool Banners() const;
  bool Customizing() const;
  QRect WorkArea() const;
  int64_t Now() const;
  QPoint MousePos() const;
  bool ApplicationActive() const;
  bool OwnsOpenDropDown(const TCommandBar& bar) const;
  void PlaceExtHint(TCommandBar& bar);

  TBandHooks FHooks;
  std::array<TBarState, ToolbarCount> FBars;
  TBarState FGuest;
  bool FScrolling = false;
  TCommandBarButton* FBack;
  TCommandBarButton* FForward;
  QPointer<TCommandBarCatHintWindow> FBanner;
  QPointer<TCommandBarExtHintWindow> FExtHint;
  QPointer<QMenu> FPopupMenu;
  QTimer FTimer;
  TSizingEdgeDrag FWidthDrag;
};

// A popup menu is tracked, the colour palette is open, a command-bar combo box holding the focus
// is dropped down, or the main window's menu bar is active.
bool IsMenuOrDropDownActive(const TBandHooks& hooks);
// The control, a combo box's list, or any child of the control has the keyboard focus.
bool HasFocusWithin(const QWidget* control);

}  // namespace tessarin
