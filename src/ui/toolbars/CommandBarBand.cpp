/*
 * Keeps a row or column of toolbars arranged in one widget and opens, places and closes the
 * windows that go with them: an overflow popup per bar, one shared banner and one shared advanced
 * tooltip. A 50 ms timer polls the mouse for each bar; StepOverflowHover and ArrangeBandBars make
 * the decisions, and the code here gathers their input and applies the answer to the widgets.
 * Per-bar state sits in FBars, with FGuest for a bar that gets tooltips alone. SetBar has to run
 * before ArrangeBars can place a bar, and the band frees the popups it made.
 */
#include "ui/toolbars/CommandBarBand.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <chrono>

#include "controls/TRichViewer.h"
#include "foundation/GuiMetrics.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/commands/MenuBinding.h"
#include "ui/commands/TCommandManager.h"
#include "ui/toolbars/BarButton.h"
#include "ui/toolbars/BarCombo.h"
#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/CommandBar.h"
#include "ui/toolbars/CommandBarServices.h"

namespace tessarin {

namespace {

// Milliseconds, the unit of Now(). The test is strictly greater, so a hover begun at 1000 does not
// open the tooltip at 4000 but at the next tick after it.
constexpr int64_t ExtHintDelay = 3000;
const QColor SilverLayout(192, 192, 192);

// Global coordinates, so the result can be compared with MousePos() and with the geometry of popup
// windows, however deeply the widget is nested.
QRect ScreenRect(const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

// i must stay within 0 to 31, since a larger shift is undefined. With set 5 (binary 101), i = 2
// gives 5 >> 2 = 1, so true, while i = 1 gives 2 & 1 = 0, so false.
bool ShownBit(uint32_t set, int32_t i) { return (set >> i & 1u) != 0; }

// Gives 0 for a null item and for a widget that is neither a bar button nor a bar combo box.
int32_t BandItemTag(const QWidget* item) {
  if (auto* button = qobject_cast<const TCommandBarButton*>(item)) return button->Tag;
  if (auto* combo = qobject_cast<const TCommandBarComboBox*>(item)) return combo->Tag;
  return 0;
}

// Searches backwards, so if a command occurs twice the item created last wins. A split button's
// arrow half follows its button in Items(), so it is met first and has to be skipped to reach the
// main half. Items already destroyed read as null and are passed over.
QWidget* FindItem(const TCommandBar* bar, int32_t command) {
  if (!bar) return nullptr;
  const auto& items = bar->Items();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    QWidget* item = *it;
    if (!item || BandItemTag(item) != command) continue;
    auto* button = qobject_cast<TCommandBarButton*>(item);
    if (button && button->IsArrowPart) continue;
    return item;
  }
  return nullptr;
}

// The commands whose control opens its drop-down menu when a command asks for it.
bool OpensMenuOnActivate(int32_t command) {
  switch (command) {
    case 4040: case 9235: case 15640: case 15940: case 15950: case 16170: return true;
    default: return false;
  }
}

// Shared by the banner window and by ShowOverflowPopup, which measures the caption before the
// banner is placed; if the two fonts differed, the width computed there would not fit the painted
// text.
QFont BannerFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(10);
  font.setBold(true);
  return font;
}

// Kept at file scope because the popup form and the banner show the same menu as the band but hold
// no pointer to it. The guarded pointer empties itself when the menu is destroyed.
QPointer<QMenu> bandMenu;

void ShowBandMenu(QContextMenuEvent* event) {
  if (bandMenu) bandMenu->popup(event->globalPos());
}

}  // namespace

// Gives false when the control is null or nothing has the focus.
bool HasFocusWithin(const QWidget* control) {
  const QWidget* focus = QApplication::focusWidget();
  if (!control || !focus) return false;
  if (focus == control || control->isAncestorOf(focus)) return true;
  // A combo box's list is a window of its own, so it is no descendant of the box.
  const auto listHasFocus = [focus](const QComboBox* combo) {
    return combo->view() && (focus == combo->view() || combo->view()->isAncestorOf(focus));
  };
  if (auto* combo = qobject_cast<const QComboBox*>(control); combo && listHasFocus(combo)) return true;
  // The control may be a whole bar or popup, so the lists of the combo boxes at any depth inside
  // it are checked too.
  for (const QComboBox* combo : control->findChildren<const QComboBox*>())
    if (listHasFocus(combo)) return true;
  return false;
}

// Hooks that are not set count as inactive. The result blocks the advanced tooltip, makes
// IsInactive false, and lets a bar's own drop-down count as the mouse being inside it.
bool IsMenuOrDropDownActive(const TBandHooks& hooks) {
  if (QApplication::activePopupWidget()) return true;
  if (hooks.ColorPaletteVisible && hooks.ColorPaletteVisible()) return true;
  if (auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget())) {
    if (qobject_cast<TCommandBarComboBox*>(combo) && combo->view() && combo->view()->isVisible()) return true;
  }
  return hooks.MenuBarActive && hooks.MenuBarActive();
}

// ---- the overflow popup window

TExtCommandBarForm::TExtCommandBarForm(TCommandBar& owner)
    : QWidget(&owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), FOwner(&owner) {
  // The popup opens because the mouse rests on a bar, so showing it must not take the keyboard
  // focus from where the user is typing.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_OpaquePaintEvent);
  FPopupBar = new TCommandBar(this);
  // Tag and Customizable are copied once, here, so the owner needs its final values before the
  // popup is made; SetBar sets the Tag first for this reason.
  FPopupBar->Tag = owner.Tag;
  FPopupBar->Customizable = owner.Customizable;
  owner.SetPopupBar(FPopupBar);
}

bool TExtCommandBarForm::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && FOwner) {
    // Activated anyway (a click the window system passed on): the owner bar takes the focus.
    FOwner->setFocus();
    return true;
  }
  // Qt stops passing a context menu event to parents at a window's border, so the popup has to
  // show the band's menu itself.
  if (event->type() == QEvent::ContextMenu) {
    ShowBandMenu(static_cast<QContextMenuEvent*>(event));
    return true;
  }
  return QWidget::event(event);
}

void TExtCommandBarForm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor back = BarImages() ? BarImages()->Colors().BarBackground : QColor(Qt::white);
  painter.fillRect(rect(), back);
}

// ---- the banner

TCommandBarCatHintWindow::TCommandBarCatHintWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(BannerFont());
}

// Text must be set beforehand, since it is measured here. The caption may run from the popup's
// left edge to the end of the work area and wraps beyond that: with a popup at x 1700 and a work
// area ending at pixel 1919, room is 1919 + 1 - 1700 = 220. The lower bound of 1 keeps the width
// valid when the popup starts beyond the work area.
void TCommandBarCatHintWindow::PlaceBelow(const QRect& popup, const QRect& workArea) {
  const QFontMetrics metrics(font());
  const int32_t room = std::max(workArea.right() + 1 - popup.left(), 1);
  const QRect text = metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, Text);
  setGeometry(PlaceBannerBelow(popup, text.size(), workArea));
}

void TCommandBarCatHintWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool silver = BarImages() && BarImages()->Colors().BackgroundColor == SilverLayout;
  painter.fillRect(rect(), silver ? QColor(224, 224, 224) : QColor(240, 240, 240));
  painter.setPen(QColor(128, 128, 128));
  const int32_t r = width() - 1, b = height() - 1;
  // Left, right and bottom lines only: the top stays open so that the banner joins what is above
  // it.
  painter.drawLine(0, 0, 0, b);
  painter.drawLine(r, 0, r, b);
  painter.drawLine(0, b, r, b);
  const bool side = CommandBarHost() && CommandBarHost()->BandPosition() != BandPosition::Top;
  // With no items in the popup bar at a side, the banner has no item popup to join, so it gets its
  // own top line.
  if (side && Bar && !(Bar->PopupBar() && Bar->PopupBar()->HasItems())) painter.drawLine(0, 0, r, 0);
  painter.setPen(QColor(0, 0, 128));
  painter.setFont(font());
  painter.drawText(rect().adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, Text);
}

// Reports the bar the banner currently belongs to; the banner is shared, so Bar changes as popups
// open and is null while none uses it.
void TCommandBarCatHintWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && Bar && OnClickBar) OnClickBar(*Bar);
}

void TCommandBarCatHintWindow::contextMenuEvent(QContextMenuEvent* event) { ShowBandMenu(event); }

// ---- the advanced tooltip

TCommandBarExtHintWindow::TCommandBarExtHintWindow(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  FViewer = new TRichViewer(this);
  FViewer->SetMargin(7);
  FViewer->SetFontSize(9);
  FViewer->SetTextColor(palette().color(QPalette::ToolTipText));
  FViewer->SetBackColor(palette().color(QPalette::ToolTipBase));
}

// Lays the text out at maxWidth, counts the lines, then narrows in steps of 5 until one more line
// would appear. The text is set again after each resize, before the lines are counted. The loop
// tests width before subtracting, so the result can end up to 5 below minWidth: from 300 with a
// minimum of 105, the last trial is 100 and may be kept.
void TCommandBarExtHintWindow::SetHintText(const std::u16string& text, int32_t maxWidth, int32_t minWidth) {
  int32_t width = maxWidth;
  FViewer->resize(width, 10000);
  FViewer->SetText(text);
  const size_t lines = FViewer->Lines().size();
  // As narrow as the text allows without an extra line, for a compact block.
  while (width >= minWidth) {
    FViewer->resize(width - 5, 10000);
    FViewer->SetText(text);
    if (FViewer->Lines().size() > lines) {
      FViewer->resize(width, 10000);
      FViewer->SetText(text);
      break;
    }
    width -= 5;
  }
  // The first line count still holds, because narrowing stops before a line is added.
  const int32_t height = 2 * FViewer->Margin() + int32_t(lines) * FViewer->LineHeight();
  // The viewer starts at (1, 1) and the window is 2 larger each way, which leaves the one-pixel
  // frame that paintEvent draws around it.
  FViewer->setGeometry(1, 1, width, height);
  resize(width + 2, height + 2);
}

void TCommandBarExtHintWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QColor(118, 118, 118));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- the band

TCommandBarBand::TCommandBarBand(QWidget* owner, TBandHooks hooks) : QWidget(owner), FHooks(std::move(hooks)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  const int32_t side = ScaleUI(24);
  const auto makeButton = [&](int32_t tag) {
    auto* button = new TCommandBarButton(this);
    button->Tag = tag;
    // Both scroll buttons stay hidden until ArrangeBars finds that the bars do not fit; it then
    // also replaces the Tag given here with the number of the image shown.
    button->DrawFrame = false;
    button->resize(side, side);
    button->hide();
    button->OnClick = [this](TCommandBarButton& sender) { ScrollButtonClick(sender); };
    return button;
  };
  FBack = makeButton(BarEntry::ScrollLeft);
  FForward = makeButton(BarEntry::ScrollRight);
  // This one timer drives the opening and closing of popups and the tooltip delay, so those react
  // in steps of 50 ms.
  FTimer.setInterval(50);
  connect(&FTimer, &QTimer::timeout, this, &TCommandBarBand::TimerTick);
  FTimer.start();
}

TCommandBarBand::~TCommandBarBand() {
  FTimer.stop();
  for (TBarState& state : FBars) {
    if (state.Bar) {
      // Child bars are destroyed by the QWidget destructor, after this object's own members are
      // gone. The callbacks capture this, so they are cleared while the members still exist.
      state.Bar->OnStartHover = nullptr;
      state.Bar->OnCancelHover = nullptr;
    }
    DropPopup(state);
  }
  SetGuestBar(nullptr);
  // Clears the shared menu pointer only if it still refers to this band's menu, so another band's
  // menu stays in place.
  if (bandMenu && bandMenu == FPopupMenu) bandMenu = nullptr;
}

void TCommandBarBand::SetPopupMenu(QMenu* menu) {
  FPopupMenu = menu;
  bandMenu = menu;
}

void TCommandBarBand::contextMenuEvent(QContextMenuEvent* event) { ShowBandMenu(event); }

// The band only gets the mouse where no bar covers it; at a side that is below its last bar.
bool TCommandBarBand::OnSideEdge(QPoint point) const {
  // A true result also guarantees that the host exists, which the mouse handlers rely on when they
  // use CommandBarHost() without a test. At the top there is no such edge, so the answer is false.
  ICommandBarHost* host = CommandBarHost();
  if (!host || !Vertical() || !host->CustomizingToolbars() || host->SelectedToolbar() < 0) return false;
  // A band docked right meets the rest of the window at x 0, a band docked left at its last pixel
  // column.
  const bool nearEdge = host->BandPosition() == BandPosition::Right;
  return rect().contains(point) && OnSizingEdge(point.x(), width(), nearEdge);
}

void TCommandBarBand::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnSideEdge(event->position().toPoint())) {
    int32_t least = 0, most = 0;
    SideBandWidthLimits(ShownSet, least, most);
    // Press, move and release all use the global x, so the drag is measured in one coordinate
    // system even if the band's own position changes meanwhile.
    FWidthDrag.Start(*this, CommandBarHost()->BandPosition() == BandPosition::Right,
                     int32_t(event->globalPosition().x()), least, most);
    return;
  }
  QWidget::mousePressEvent(event);
}

void TCommandBarBand::mouseMoveEvent(QMouseEvent* event) {
  if (FWidthDrag.Active()) {
    FWidthDrag.Move(int32_t(event->globalPosition().x()));
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void TCommandBarBand::mouseReleaseEvent(QMouseEvent* event) {
  if (FWidthDrag.Active() && event->button() == Qt::LeftButton) {
    // The release position is taken in before Finish, as the last move event may lie some pixels
    // back. The new size is then handed to the host, which has to apply it.
    FWidthDrag.Move(int32_t(event->globalPosition().x()));
    const int32_t size = FWidthDrag.Finish();
    if (ICommandBarHost* host = CommandBarHost()) host->BarEdgeResized(host->SelectedToolbar(), size);
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void TCommandBarBand::mouseDoubleClickEvent(QMouseEvent* event) {
  if (OnSideEdge(event->position().toPoint())) {
    // The first click of the pair may have begun a drag, so any drag still running is dropped
    // before the reset. The event is not passed on, because QWidget would treat the double click
    // as another press.
    FWidthDrag.Cancel();
    CommandBarHost()->BarEdgeReset(CommandBarHost()->SelectedToolbar());
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

bool TCommandBarBand::event(QEvent* event) {
  // Losing the mouse drops the resize unapplied, as on a bar.
  if (FWidthDrag.Active() && (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate))
    FWidthDrag.Cancel();
  return QWidget::event(event);
}

// Puts a bar in a slot, or empties the slot when bar is null; an index out of range is ignored.
// CanOverflow must already be set on the bar, because it decides here whether a popup is made at
// all.
void TCommandBarBand::SetBar(int32_t index, TCommandBar* bar) {
  if (index < 0 || index >= ToolbarCount) return;
  TBarState& state = FBars[size_t(index)];
  // Must come before the state is reset: DropPopup needs both the old bar, to detach it, and the
  // popup pointer, which the reset would lose.
  DropPopup(state);
  state = TBarState();
  state.Bar = bar;
  if (!bar) return;
  if (bar->parentWidget() != this) bar->setParent(this);
  bar->Tag = index;
  const auto start = [this](TCommandBar& b, QWidget& item) { StartHover(b, item); };
  const auto cancel = [this](TCommandBar& b) { CancelHover(b); };
  bar->OnStartHover = start;
  bar->OnCancelHover = cancel;
  if (bar->CanOverflow) {
    state.Popup = new TExtCommandBarForm(*bar);
    // The popup's bar reports to the same handlers, which map it back to its owner, so hovering an
    // overflowed item runs the owner's tooltip timing.
    state.Popup->PopupBar().OnStartHover = start;
    state.Popup->PopupBar().OnCancelHover = cancel;
  }
}

// The guest stays with its own parent and keeps its Tag; it gets hover callbacks but no popup. The
// old guest's hover is cancelled while FGuest still names it, since StateOf finds its state
// through that pointer.
void TCommandBarBand::SetGuestBar(TCommandBar* bar) {
  if (FGuest.Bar) {
    CancelHover(*FGuest.Bar);
    FGuest.Bar->OnStartHover = nullptr;
    FGuest.Bar->OnCancelHover = nullptr;
  }
  FGuest = TBarState();
  FGuest.Bar = bar;
  if (!bar) return;
  bar->OnStartHover = [this](TCommandBar& b, QWidget& item) { StartHover(b, item); };
  bar->OnCancelHover = [this](TCommandBar& b) { CancelHover(b); };
}

void TCommandBarBand::DropPopup(TBarState& state) {
  // The band makes each bar's overflow popup, so the band frees it: a bar only lends it a
  // place among its children, and lets go of whatever it does not own when it is rebuilt or
  // goes.
  if (!state.Popup) return;
  // The bar lets go of the popup bar first, because deleting the window also deletes that bar, its
  // child.
  if (state.Bar) state.Bar->SetPopupBar(nullptr);
  delete state.Popup.data();
  state.Popup = nullptr;
}

TCommandBar* TCommandBarBand::Bar(int32_t index) const {
  return index >= 0 && index < ToolbarCount ? FBars[size_t(index)].Bar.data() : nullptr;
}

// Compares addresses, and finds band bars and the guest but not popup bars. Callers that may
// receive a popup bar have to switch to its owner first, as StartHover and CancelHover do.
TCommandBarBand::TBarState* TCommandBarBand::StateOf(const TCommandBar& bar) {
  for (TBarState& state : FBars)
    if (state.Bar == &bar) return &state;
  return FGuest.Bar == &bar ? &FGuest : nullptr;
}

const TCommandBarBand::TBarState* TCommandBarBand::StateOf(const TCommandBar& bar) const {
  for (const TBarState& state : FBars)
    if (state.Bar == &bar) return &state;
  return FGuest.Bar == &bar ? &FGuest : nullptr;
}

// Without a host the band counts as being at the top.
bool TCommandBarBand::Vertical() const {
  return CommandBarHost() && CommandBarHost()->BandPosition() != BandPosition::Top;
}
bool TCommandBarBand::Banners() const { return CommandBarHost() && CommandBarHost()->Banners(); }
bool TCommandBarBand::Customizing() const { return CommandBarHost() && CommandBarHost()->CustomizingToolbars(); }

QRect TCommandBarBand::WorkArea() const {
  if (FHooks.WorkArea) return FHooks.WorkArea();
  if (const QScreen* s = screen()) return s->availableGeometry();
  return QRect(0, 0, 1920, 1080);
}

int64_t TCommandBarBand::Now() const {
  if (FHooks.Now) return FHooks.Now();
  using namespace std::chrono;
  // Adding 1 keeps the count above 0, because a HoverTick of 0 means that no hover is being timed.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

QPoint TCommandBarBand::MousePos() const { return FHooks.MousePos ? FHooks.MousePos() : QCursor::pos(); }

bool TCommandBarBand::ApplicationActive() const {
  if (FHooks.ApplicationActive) return FHooks.ApplicationActive();
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// The tallest bar in ShownSet, or 0 if there is none. Bars scrolled out of view count too, so
// scrolling does not change the result.
int32_t TCommandBarBand::BarsHeight() const {
  int32_t height = 0;
  for (int32_t i = 0; i < ToolbarCount; ++i) {
    const TCommandBar* bar = FBars[size_t(i)].Bar;
    if (bar && ShownBit(ShownSet, i)) height = std::max(height, bar->height());
  }
  return height;
}

// With keepSizes the bars at the top keep their present width and open popups are closed; without
// it they take the computed length and open popups are placed again. Tooltips are cancelled first,
// since the items they belong to are about to move.
void TCommandBarBand::ArrangeBars(bool keepSizes) {
  CancelAllBarHover();
  const bool vertical = Vertical();
  TBandArrangeInput in;
  in.Vertical = vertical;
  in.DockedRight = CommandBarHost() && CommandBarHost()->BandPosition() == BandPosition::Right;
  in.BandLength = vertical ? height() : width();
  in.Margin = !vertical && FHooks.FrameMargin ? FHooks.FrameMargin() : 0;
  in.ScrollButtonSize = vertical ? FBack->height() : FBack->width();
  in.FirstShownIndex = FirstShownIndex;
  for (int32_t i = 0; i < ToolbarCount; ++i) {
    TCommandBar* bar = FBars[size_t(i)].Bar;
    if (!bar || !ShownBit(ShownSet, i)) continue;
    // A bit in ShownSet without a bar is left out: ShownSet 7 with no bar at index 1 gives Shown
    // 5.
    in.Shown |= 1u << i;
    // At a side the length is the bar's height. At the top it comes from the ToolbarWidth hook, or
    // from the current width if the hook is not set.
    in.Lengths[size_t(i)] = vertical ? bar->height() : FHooks.ToolbarWidth ? FHooks.ToolbarWidth(i) : bar->width();
  }
  const TBandArrangement out = ArrangeBandBars(in);
  const bool scrollChanged = out.Scrolling != FScrolling;
  FScrolling = out.Scrolling;
  FirstShownIndex = out.FirstShownIndex;
  IBarImages* images = BarImages();
  const auto placeButton = [&](TCommandBarButton& button, int32_t pos, int32_t image, bool enabled) {
    button.Tag = image;
    // A negative index, for an image that is not found, becomes 0.
    button.ImageIndex = images ? std::max(images->ToolbarImageIndex(image), 0) : 0;
    button.ImageWidth = button.ImageHeight = CommandBarMetrics().ImageSize;
    if (vertical) button.move((width() - button.width()) / 2, pos);
    else button.move(pos, (height() - button.height()) / 2);
    button.setEnabled(enabled);
    button.show();
    // The buttons and bars are siblings that may overlap, so the button is brought to the front.
    button.raise();
  };
  if (FScrolling) {
    placeButton(*FBack, out.BackPos, vertical ? 151122 : 151120, out.BackEnabled);
    placeButton(*FForward, out.ForwardPos, vertical ? 151123 : 151121, out.ForwardEnabled);
  } else {
    FBack->hide();
    FForward->hide();
  }
  const bool freeze = isVisible();
  if (freeze) setUpdatesEnabled(false);
  // Collects the old and new place of each bar that changed, so that both the uncovered band and
  // the newly covered area get repainted.
  QRegion dirty;
  for (int32_t j = 0; j < ToolbarCount; ++j) {
    TBarState& state = FBars[size_t(j)];
    TCommandBar* bar = state.Bar;
    if (!bar) continue;
    const TBandBarPlace& place = out.Bars[size_t(j)];
    bar->SizedAtNearEdge = place.SizedAtNearEdge;
    const QRect before = bar->isVisible() ? bar->geometry() : QRect();
    if (!place.Visible) {
      HideOverflowPopup(*bar);
      bar->hide();
    } else {
      QRect area = vertical ? QRect(0, place.Pos, width(), bar->height())
                            : QRect(place.Pos, 0, keepSizes ? bar->width() : place.Length, height());
      bar->setGeometry(area);
      bar->show();
      if (!vertical && j == HelpToolbarIndex) {
        for (const QPointer<QWidget>& item : bar->Items()) {
          // Buttons are moved from HomeLeft, not from their present x, so arranging twice does not
          // shift them twice: HomeLeft 10 and a shift of 30 give 40 each time.
          if (auto* button = qobject_cast<TCommandBarButton*>(item.data()))
            button->move(button->HomeLeft + place.ItemShift, button->y());
        }
      }
      if (bar->OverflowShown) {
        if (keepSizes) {
          HideOverflowPopup(*bar);
        } else {
          // ShowOverflowPopup returns at once for a bar marked as shown, so the mark is removed to
          // make it compute the new place.
          bar->OverflowShown = false;
          ShowOverflowPopup(*bar);
        }
      }
    }
    // isVisibleTo ignores whether the band itself is hidden, so the area is recorded correctly
    // even when bars are arranged before the band is shown.
    const QRect after = bar->isVisibleTo(this) ? bar->geometry() : QRect();
    if (before != after) dirty += QRegion(before) + QRegion(after);
    state.Area = after;
  }
  if (freeze) setUpdatesEnabled(true);
  if (scrollChanged) update();
  else if (!dirty.isEmpty()) update(dirty);
}

void TCommandBarBand::ScrollButtonClick(TCommandBarButton& button) {
  uint32_t shown = 0;
  for (int32_t i = 0; i < ToolbarCount; ++i)
    if (FBars[size_t(i)].Bar && ShownBit(ShownSet, i)) shown |= 1u << i;
  // The set is rebuilt the same way as in ArrangeBars, so stepping counts just the bars that
  // exist. The last argument is true for the forward button.
  FirstShownIndex = ScrollBandIndex(FirstShownIndex, shown, &button == FForward);
  const bool freeze = isVisible();
  if (freeze) setUpdatesEnabled(false);
  ArrangeBars(false);
  if (freeze) setUpdatesEnabled(true);
  update();
}

void TCommandBarBand::UpdateBars() {
  for (int32_t i = 0; i < ToolbarCount; ++i) {
    TCommandBar* bar = FBars[size_t(i)].Bar;
    if (bar && ShownBit(ShownSet, i)) bar->UpdateItemStates();
  }
  // Runs after the loop, when each shown bar has already updated its items.
  if (FHooks.ClearStyleListChanged) FHooks.ClearStyleListChanged();
}

void TCommandBarBand::CloseOverflowPopups() {
  for (TBarState& state : FBars)
    if (state.Bar && state.Bar->OverflowShown) HideOverflowPopup(*state.Bar);
  ForgetCurrentDropDownButton();
}

// The popup's width at a side and the banner's size depend on the caption, so a changed caption
// means placing the open popups again, not just repainting. An unchanged one returns early and
// leaves the windows alone.
void TCommandBarBand::UpdateCategoryHint() {
  if (!Banners() || !FBanner || !FBanner->Bar) return;
  const QString caption = MenuText(GetBannerCaption(*FBanner->Bar));
  if (caption == FBanner->Text) return;
  for (TBarState& state : FBars) {
    if (!state.Bar || !state.Bar->OverflowShown) continue;
    state.Bar->OverflowShown = false;
    ShowOverflowPopup(*state.Bar);
  }
  FBanner->update();
}

void TCommandBarBand::RepaintAll() {
  repaint();
  for (int32_t i = 0; i < ToolbarCount; ++i) {
    const TBarState& state = FBars[size_t(i)];
    // A popup is a window of its own, so repainting the band does not reach it.
    if (state.Bar && ShownBit(ShownSet, i) && state.Popup && state.Popup->isVisible()) state.Popup->PopupBar().repaint();
  }
}

// Popups need their own focus test because Qt's isAncestorOf does not look across window borders,
// although each popup is a child of its bar.
bool TCommandBarBand::IsInactive() const {
  if (IsMenuOrDropDownActive(FHooks)) return false;
  for (const TBarState& state : FBars) {
    if (!state.Bar) continue;
    if (state.Bar->OverflowShown || HasFocusWithin(state.Bar)) return false;
    if (state.Popup && HasFocusWithin(state.Popup)) return false;
  }
  return true;
}

std::string TCommandBarBand::GetBannerCaption(const TCommandBar& bar) const {
  std::optional<TBannerCounts> counts;
  // While toolbars are customized the counts are left empty, and the caption is built from the
  // toolbar index without them.
  if (!Customizing() && FHooks.BannerCounts) counts = FHooks.BannerCounts();
  return BannerCaption(bar.Tag, counts);
}

TExtCommandBarForm* TCommandBarBand::PopupWindow(const TCommandBar& bar) const {
  const TBarState* state = StateOf(bar);
  return state ? state->Popup.data() : nullptr;
}

bool TCommandBarBand::PopupOpen(const TCommandBar& bar) const { return bar.OverflowShown; }

// Opens the popup below the bar at the top, or beside it at a side, with the banner under it.
// OverflowShown is set even when there is nothing to show but a banner, so it means that the
// overflow state is on, not that a popup window is visible.
void TCommandBarBand::ShowOverflowPopup(TCommandBar& bar) {
  TBarState* state = StateOf(bar);
  if (!state || !bar.CanOverflow || !state->Popup || bar.OverflowShown) return;
  bar.OverflowShown = true;
  const bool banners = Banners();
  if (banners) {
    // There is one banner for the whole band, so the bar that holds it has to close its popup
    // first.
    if (FBanner && FBanner->Bar && FBanner->Bar != &bar) HideOverflowPopup(*FBanner->Bar);
    if (!FBanner) {
      FBanner = new TCommandBarCatHintWindow(window());
      FBanner->OnClickBar = [](TCommandBar& owner) {
        if (CommandBarHost() && CommandBarHost()->CustomizingToolbars()) owner.SelectForCustomizing();
      };
    }
  }
  TExtCommandBarForm& popup = *state->Popup;
  TCommandBar& popupBar = popup.PopupBar();
  popupBar.SizedAtNearEdge = bar.SizedAtNearEdge;
  const int32_t position = CommandBarHost() ? CommandBarHost()->BandPosition() : BandPosition::Top;
  if (position == BandPosition::Top) bar.RepaintBottomEdge();
  const QRect work = WorkArea();
  const QPoint origin = bar.mapToGlobal(QPoint(0, 0));
  // A popup whose bar has no items may hold other content, whose size is in HostedSize. If that
  // height is 0 as well, h is 0 and no popup window is shown.
  const int32_t hosted = popupBar.HasItems() ? 0 : std::max(0, popup.HostedSize.height());
  const int32_t h = popupBar.HasItems() ? popupBar.height() : hosted;
  const QString caption = MenuText(GetBannerCaption(bar));
  int32_t x = origin.x(), y = origin.y(), width = 0;
  if (position == BandPosition::Top) {
    // A popup starts just under its bar, at 130 for a bar at y 100 with height 30; the document
    // bar's popup overlaps it by one pixel and starts at 129.
    y += bar.height() - (bar.Tag == DocumentBarIndex && h > 0 ? 1 : 0);
    width = bar.width();
  } else {
    if (hosted > 0) width = popup.HostedSize.width();
    else if (h > 0) width = popupBar.width();
    else if (banners) width = QFontMetrics(BannerFont()).horizontalAdvance(caption) + 50;
    else width = popupBar.width();
    // The popup overlaps the bar by one pixel column. Left: a bar at x 0 with width 60 gives 59.
    // Right: a bar at x 1000 and a popup 200 wide give 801, so the popup's last column is 1000.
    x = position == BandPosition::Left ? x + bar.width() - 1 : x - (width - 1);
    // Moves the popup up when it would come too near the bottom, keeping 30 pixels free and 30
    // more for a banner. With a work area ending at 1040 and h 200, a banner gives a limit of 1040
    // - 200 - 30 - 30 = 780.
    y = std::min(y, work.bottom() + 1 - h - 30 - (banners ? 30 : 0));
  }
  if (h > 0) {
    popup.setGeometry(x, y, width, h);
    popupBar.setGeometry(0, 0, width, h);
    popup.show();
    popupBar.show();
    for (const QPointer<QWidget>& item : popupBar.Items())
      if (item && !item->isVisible() && qobject_cast<TCommandBarComboBox*>(item.data())) item->show();
  } else {
    popup.hide();
  }
  if (banners && FBanner) {
    FBanner->Bar = &bar;
    // The text has to be set before PlaceBelow, which measures it. With h 0 the banner takes the
    // place where the popup would have started.
    FBanner->Text = caption;
    FBanner->PlaceBelow(QRect(x, y, width, h), work);
    if (bar.HasBanner()) {
      FBanner->show();
      FBanner->update();
    } else {
      FBanner->hide();
    }
  }
  // Starts the hover timing afresh, so ticks counted before the opening cannot close the popup.
  state->Ticks = TOverflowTicks();
}

void TCommandBarBand::HideOverflowPopup(TCommandBar& bar) {
  TBarState* state = StateOf(bar);
  if (bar.OverflowShown) {
    if (FBanner && FBanner->Bar == &bar) {
      FBanner->hide();
      // Gives the banner back, so the next bar can take it without closing this one again.
      FBanner->Bar = nullptr;
    }
    if (state && state->Popup) state->Popup->hide();
    bar.OverflowShown = false;
    // Follows the clearing of OverflowShown, so the bottom border is painted for the closed state.
    if (!Vertical()) bar.RepaintBottomEdge();
  }
  // Also done for a bar whose popup is not open, so calling this on a closed bar still ends its
  // tooltip and resets its timing.
  CancelHover(bar);
  if (state) state->Ticks = TOverflowTicks();
}

// Covers both kinds of drop-down, a combo box's list and a button's menu, on the bar as well as on
// its popup bar. The current drop-down button is shared by all bars, so its parent tells whose it
// is.
bool TCommandBarBand::OwnsOpenDropDown(const TCommandBar& bar) const {
  const TCommandBar* popupBar = bar.PopupBar();
  const auto ownsCombo = [](const TCommandBar* b) {
    if (!b) return false;
    for (const QPointer<QWidget>& item : b->Items()) {
      auto* combo = qobject_cast<TCommandBarComboBox*>(item.data());
      if (combo && combo->view() && combo->view()->isVisible()) return true;
    }
    return false;
  };
  if (ownsCombo(&bar) || ownsCombo(popupBar)) return true;
  const TCommandBarButton* button = CurrentDropDownButton();
  if (!button || !button->DropDownMenu || !button->DropDownMenu->isVisible()) return false;
  const QWidget* parent = button->parentWidget();
  return parent == &bar || (popupBar && parent == popupBar);
}

void TCommandBarBand::UpdateOverflowHover(TCommandBar& bar) {
  TBarState* state = StateOf(bar);
  if (!state || !bar.CanOverflow || !state->Popup) return;
  if (!bar.isVisible() || !window()->isEnabled() || !ApplicationActive()) {
    HideOverflowPopup(bar);
    return;
  }
  const bool banners = Banners();
  // Customizing leaves the mouse out of it: the selected toolbar's popup stays open and in front,
  // and another bar's popup is closed.
  if (Customizing()) {
    if (CommandBarHost()->SelectedToolbar() == bar.Tag) {
      if (!bar.OverflowShown) ShowOverflowPopup(bar);
      state->Popup->raise();
      if (banners && bar.HasBanner() && FBanner) FBanner->raise();
    } else if (bar.OverflowShown) {
      HideOverflowPopup(bar);
    }
    return;
  }
  const QPoint mouse = MousePos();
  const QRect barRect = ScreenRect(bar);
  const bool dropDownOpen = IsMenuOrDropDownActive(FHooks);
  const bool owns = OwnsOpenDropDown(bar);
  bool inside = barRect.contains(mouse);
  // The popup and the banner extend the bar's area, so the mouse can travel onto them without the
  // popup closing. The bar's own open drop-down counts as inside too, since its list may reach
  // beyond all three.
  if (bar.OverflowShown && state->Popup->isVisible() && state->Popup->geometry().contains(mouse)) inside = true;
  if (banners && bar.HasBanner() && FBanner && FBanner->Bar == &bar && FBanner->isVisible() &&
      FBanner->geometry().contains(mouse))
    inside = true;
  if (dropDownOpen && owns) inside = true;
  const int32_t spacing = CommandBarMetrics().ButtonSpacing;
  TOverflowHoverInput in;
  in.Inside = inside;
  // The bar without a margin of one button spacing on each side, passed on separately so that the
  // step function can tell a mouse at the rim from one well inside.
  in.InsideShrunk = barRect.adjusted(spacing, spacing, -spacing, -spacing).contains(mouse);
  in.PopupOpen = bar.OverflowShown;
  const bool foreignMenu = QApplication::activePopupWidget() != nullptr && !owns;
  const bool mouseOperation = FHooks.MouseOperationActive && FHooks.MouseOperationActive();
  // A window shown over an open Qt menu closes that menu, so the bar's own drop-down keeps the
  // popup from opening until it closes.
  // Nor does it open over a modal box, which leaves the main window enabled here.
  in.MayOpen = QApplication::activePopupWidget() == nullptr && QApplication::activeModalWidget() == nullptr &&
               !QWidget::mouseGrabber() && !mouseOperation;
  const QWidget* focus = QApplication::focusWidget();
  // Reported while the mouse is grabbed or the focus is in the popup, for example in one of its
  // combo boxes.
  in.Hold = QWidget::mouseGrabber() != nullptr || (focus && state->Popup->isAncestorOf(focus));
  in.ForeignMenu = foreignMenu;
  in.Now = Now();
  switch (StepOverflowHover(state->Ticks, in)) {
    case TOverflowAction::Open: ShowOverflowPopup(bar); break;
    case TOverflowAction::Close: HideOverflowPopup(bar); break;
    case TOverflowAction::None: break;
  }
}

void TCommandBarBand::StartHover(TCommandBar& bar, QWidget& control) {
  // An item on a popup bar is timed in its owner's state, as popup bars have none of their own.
  TCommandBar* target = bar.IsPopupBar && bar.OwnerBar ? bar.OwnerBar.data() : &bar;
  TBarState* state = StateOf(*target);
  if (!state || !target->ExtHints || QWidget::mouseGrabber()) return;
  if (BandItemTag(&control) == BarEntry::Separator && !Customizing()) return;
  state->HoverControl = &control;
  state->HoverCommand = BandItemTag(&control);
  // Each call restarts the delay, so moving to another item begins a new wait.
  state->HoverTick = Now();
}

void TCommandBarBand::CancelHover(TCommandBar& bar) {
  TCommandBar* target = bar.IsPopupBar && bar.OwnerBar ? bar.OwnerBar.data() : &bar;
  // The tick alone is cleared; 0 stops the timing, and the remembered control and command no
  // longer matter until the next StartHover.
  if (TBarState* state = StateOf(*target)) state->HoverTick = 0;
  if (FExtHint && FExtHint->Bar == target) {
    FExtHint->hide();
    FExtHint->Bar = nullptr;
    if (FHooks.SetHintHelpContext) FHooks.SetHintHelpContext(0);
    else if (HotKeyManagerExists()) HotKeyManager().SetHintHelpContext(0);
  }
}

bool TCommandBarBand::HasExtHint(const TCommandBar& bar) const {
  const TCommandBar* target = bar.IsPopupBar && bar.OwnerBar ? bar.OwnerBar.data() : &bar;
  return FExtHint && FExtHint->Bar == target;
}

void TCommandBarBand::CancelAllBarHover() {
  for (TBarState& state : FBars)
    if (state.Bar) CancelHover(*state.Bar);
  if (FGuest.Bar) CancelHover(*FGuest.Bar);
}

// Called on each tick. It opens the tooltip once the delay has passed, or, if it is already open
// for this bar, closes it when the mouse has left the item or the item is hidden or gone.
void TCommandBarBand::UpdateExtHint(TCommandBar& bar) {
  TBarState* state = StateOf(bar);
  if (!state) return;
  if (state->HoverTick > 0 && Now() - state->HoverTick > ExtHintDelay && ApplicationActive() &&
      !(FExtHint && FExtHint->Bar == &bar) && !QWidget::mouseGrabber()) {
    if (IsMenuOrDropDownActive(FHooks)) {
      // A menu ends the wait for good instead of delaying it, so the tooltip does not appear as
      // soon as the menu closes.
      CancelHover(bar);
      return;
    }
    QToolTip::hideText();
    if (!FExtHint) FExtHint = new TCommandBarExtHintWindow(window());
    // The tooltip window is shared; the previous bar's hover is cancelled before Bar changes,
    // which also resets its help context before the new one is set.
    if (FExtHint->Bar && FExtHint->Bar != &bar) CancelHover(*FExtHint->Bar);
    FExtHint->Bar = &bar;
    int32_t helpContext = 0;
    std::string text;
    if (FHooks.ExtHint) text = FHooks.ExtHint(state->HoverCommand, helpContext);
    else if (CommandManagerExists()) text = CommandManager().GetCommandExtHint(state->HoverCommand, helpContext);
    if (FHooks.SetHintHelpContext) FHooks.SetHintHelpContext(helpContext);
    else if (HotKeyManagerExists()) HotKeyManager().SetHintHelpContext(helpContext);
    // Sizes the window before PlaceExtHint, which reads its width and height. The added 5 makes
    // the scaled 100 the narrowest width the narrowing loop can reach when it steps down exactly
    // to the minimum.
    FExtHint->SetHintText(MenuText(text).toStdU16String(), ScaleUI(300), ScaleUI(100) + 5);
    PlaceExtHint(bar);
    FExtHint->show();
    FExtHint->raise();
    return;
  }
  if (FExtHint && FExtHint->Bar == &bar) {
    const QWidget* control = state->HoverControl;
    if (!control || !control->isVisible() || !ScreenRect(*control).contains(MousePos())) CancelHover(bar);
  }
}

void TCommandBarBand::PlaceExtHint(TCommandBar& bar) {
  const QRect work = WorkArea();
  const QRect b = ScreenRect(bar);
  const int32_t tw = FExtHint->width(), th = FExtHint->height();
  const QPoint mouse = MousePos();
  const TBarState* state = StateOf(bar);
  const TExtCommandBarForm* popup = state ? state->Popup.data() : nullptr;
  const bool banners = Banners();
  const bool popupItems = bar.PopupBar() && bar.PopupBar()->HasItems();
  const int32_t position = CommandBarHost() ? CommandBarHost()->BandPosition() : BandPosition::Top;
  const bool classic = bar.Tag == ClassicToolbarIndex && CommandBarHost() && CommandBarHost()->ClassicMode();
  int32_t x = 0, y = 0;
  // At a side the tooltip goes 3 pixels beside the bar. With a banner or overflowed items it is
  // put below them, or above the popup if it would enter the last 30 pixels of the work area;
  // otherwise it follows the mouse's height.
  if (position != BandPosition::Top && !bar.HintBeside && bar.CanOverflow) {
    x = position == BandPosition::Left ? b.right() + 1 + 3 : b.left() - tw - 3;
    const bool selected = !Customizing() || CommandBarHost()->SelectedToolbar() == bar.Tag;
    if ((banners || popupItems) && selected && popup) {
      y = banners && FBanner ? FBanner->geometry().bottom() + 1 + 3 : popup->geometry().bottom() + 1 + 3;
      if (y + th > work.bottom() + 1 - 30) y = popup->geometry().top() - th - 3;
    } else {
      y = std::min(mouse.y(), work.bottom() + 1 - th - 30);
    }
  } else {
    if (classic || (bar.CanOverflow && !banners && !popupItems)) {
      x = mouse.x();
    } else {
      int32_t w = b.width();
      if (bar.OverflowShown && banners && bar.HasBanner() && FBanner) w = std::max(w, FBanner->width());
      // To the right of the bar, or of the banner where that is wider. A bar at 1700 with width
      // 150 gives 1852; a tooltip 302 wide would pass 1920, so it flips to the left at 1700 - 302
      // - 2 = 1396.
      x = b.left() + 2 + w;
    }
    if (x + tw > work.right() + 1) x = b.left() - tw - 2;
    // Applied after the flip, so a wide tooltip cannot start left of the work area.
    x = std::max(x, work.left());
    y = bar.HintBeside ? b.top() : b.top() + b.height() + 3;
    if (classic && bar.OverflowShown && popup) y += popup->height();
    if (y + th > work.bottom() + 1 - 30) y = b.top() - th - 3;
  }
  FExtHint->move(x, y);
}

void TCommandBarBand::TimerTick() {
  for (TBarState& state : FBars) {
    if (!state.Bar) continue;
    UpdateOverflowHover(*state.Bar);
    // Tested again, since the guarded pointer may have become empty while the popup was updated.
    if (state.Bar) UpdateExtHint(*state.Bar);
  }
  // The guest bar has no overflow of its own: only its tooltips are looked after.
  if (FGuest.Bar) UpdateExtHint(*FGuest.Bar);
}

// Finds the command's control on the shown bars, brings it into view and operates it. Returns
// false if the command is disabled or has no control there; the first bar in index order that has
// one wins, and its own items come before those in its popup.
bool TCommandBarBand::ActivateCommandControl(int32_t command) {
  const bool enabled = FHooks.CommandEnabled ? FHooks.CommandEnabled(command)
                                             : CommandManagerExists() && CommandManager().IsEnabled(command);
  if (!enabled) return false;
  // Hidden bars are brought back first, because the control has to be visible to take the focus or
  // open its menu.
  if (!isVisible() && FHooks.ToolbarAutoHide && FHooks.ToolbarAutoHide() && FHooks.ShowBarsForCommand)
    FHooks.ShowBarsForCommand();
  for (int32_t i = 0; i < ToolbarCount; ++i) {
    TCommandBar* bar = FBars[size_t(i)].Bar;
    if (!bar || !ShownBit(ShownSet, i)) continue;
    QWidget* item = FindItem(bar, command);
    const bool onPopup = !item;
    if (!item) item = FindItem(bar->PopupBar(), command);
    if (!item) continue;
    if (!bar->isVisible()) {
      // The bar is scrolled out of view, so it becomes the first one shown before the bars are
      // arranged again.
      FirstShownIndex = i;
      ArrangeBars(true);
    }
    if (onPopup) {
      ShowOverflowPopup(*bar);
      if (TExtCommandBarForm* popup = PopupWindow(*bar)) popup->repaint();
    }
    if (auto* combo = qobject_cast<TCommandBarComboBox*>(item)) {
      combo->update();
      combo->setFocus();
      QPointer<TCommandBarComboBox> guarded(combo);
      // Opens the list once control is back in the event loop, after the focus change and any
      // popup shown above have been dealt with. The guard covers a combo box destroyed in between.
      QTimer::singleShot(0, combo, [guarded] {
        if (guarded) guarded->showPopup();
      });
    } else if (auto* button = qobject_cast<TCommandBarButton*>(item)) {
      // A listed command whose button has no menu falls through to an ordinary click.
      if (OpensMenuOnActivate(command) && button->DropDownMenu) button->OpenDropDownMenu();
      else if (button->OnClick) button->OnClick(*button);
    }
    return true;
  }
  return false;
}

void TCommandBarBand::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  IBarImages* images = BarImages();
  const QColor back = images ? images->Colors().BarBackground : QColor(Qt::white);
  const QColor edge = images ? images->Colors().Edge : QColor(160, 160, 160);
  painter.fillRect(rect(), back);
  const int32_t position = CommandBarHost() ? CommandBarHost()->BandPosition() : BandPosition::Top;
  // The line is on the side facing the rest of the window: the last column for a left band, the
  // first for a right one. A band at the top has a bottom line only while it hides automatically.
  if (position == BandPosition::Left) painter.fillRect(width() - 1, 0, 1, height(), edge);
  else if (position == BandPosition::Right) painter.fillRect(0, 0, 1, height(), edge);
  else if (FHooks.ToolbarAutoHide && FHooks.ToolbarAutoHide()) painter.fillRect(0, height() - 1, width(), 1, edge);
  if (FHooks.PointedOutByWizard && FHooks.PointedOutByWizard()) {
    painter.setPen(QPen(QColor(255, 0, 0), 3));
    painter.setBrush(Qt::NoBrush);
    // The 3-pixel pen is centred on the rectangle, so it is inset to keep the frame whole: at
    // width 100 the vertical lines lie at 1 and 98 and cover 0 to 2 and 97 to 99.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
  }
}

}  // namespace tessarin
