/*
 * Lays out, draws and edits a toolbar whose items are buttons and combo boxes made from a list of
 * command numbers. BuildItems discards the old items, lets LayoutBarItems place the new ones and
 * passes what does not fit to the linked popup bar; UpdateItemStates then renews enabling and
 * check states. While toolbars are being customized, items can be dragged within or off a bar, and
 * the changed command list goes back to the host. Mouse handlers also resize rows and width and
 * report the new size on release. The bars share the installed images, the host and the one drag
 * in progress.
 */
#include "ui/toolbars/CommandBar.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <limits>

#include "document/model/TDoc.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "foundation/Errors.h"
#include "foundation/GuiMetrics.h"
#include "ui/commands/MenuBinding.h"
#include "ui/commands/TCommandManager.h"
#include "ui/toolbars/BarButton.h"
#include "ui/toolbars/BandArrangement.h"
#include "ui/toolbars/BarCombo.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/CommandBarServices.h"

namespace tessarin {

namespace {

constexpr int32_t StyleBoxCommand = 209050;

constexpr char ItemMimeType[] = "application/x-tessarin-toolbar-item";
constexpr int32_t UndoCommand = 3840;
constexpr int32_t RedoCommand = 3860;
constexpr int32_t AddToFavoritesCommand = 1260;
constexpr int32_t HelpToolbar = 28;
constexpr int32_t DocumentToolbar = 29;
constexpr int32_t ClassicToolbar = 7;
// Without toolbar settings a combo box gets this width.
constexpr int32_t FallbackComboWidth = 100;

// Borrowed pointers shared by the bars, null until InstallCommandBarServices is called; nothing
// here deletes them.
IBarImages* GImages = nullptr;
ICommandBarHost* GHost = nullptr;
// The drag in progress; Qt's drag carries only the command.
TBarDragSource GDrag;

int32_t BandPos() { return GHost ? GHost->BandPosition() : BandPosition::Top; }
// Without a host this is false, and so is Customizing; code behind either test may therefore use
// GHost with no null check of its own.
bool BandAtSide() { return BandPos() != BandPosition::Top; }
bool Customizing() { return GHost && GHost->CustomizingToolbars(); }

ICommandBarHost& Host() {
  if (!GHost) throw TNotAvailable("Customize Toolbars");
  return *GHost;
}

std::string CommandName(int32_t command, bool withHotKey) {
  if (!CommandManagerExists()) return {};
  return CommandManager().GetCommandName(command, withHotKey);
}

const TBarImageColors& Colors() {
  static const TBarImageColors defaults;
  return GImages ? GImages->Colors() : defaults;
}

// Right and bottom are exclusive. A bar too narrow for a part simply loses it: on a bar 5 pixels
// wide, a fill from 3 to w - 3 = 2 draws nothing.
void Fill(QPainter& painter, int32_t left, int32_t top, int32_t right, int32_t bottom, const QColor& color) {
  if (right > left && bottom > top) painter.fillRect(QRect(left, top, right - left, bottom - top), color);
}

int32_t ItemTag(const QWidget* item) {
  if (auto* button = qobject_cast<const TCommandBarButton*>(item)) return button->Tag;
  if (auto* combo = qobject_cast<const TCommandBarComboBox*>(item)) return combo->Tag;
  return 0;
}

int32_t ItemListIndex(const QWidget* item) {
  if (auto* button = qobject_cast<const TCommandBarButton*>(item)) return button->ListIndex;
  if (auto* combo = qobject_cast<const TCommandBarComboBox*>(item)) return combo->ListIndex;
  return 0;
}

bool Contains(const QWidget* widget, QPoint globalPoint) {
  return widget && widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(globalPoint));
}

}  // namespace

void InstallCommandBarServices(IBarImages* images, ICommandBarHost* host) {
  GImages = images;
  GHost = host;
}

IBarImages* BarImages() { return GImages; }
ICommandBarHost* CommandBarHost() { return GHost; }

TCommandBar::TCommandBar(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAcceptDrops(true);
  setMouseTracking(true);
}

TCommandBar::~TCommandBar() {
  // Controls that others put on the bar outlive it; its own items go with it.
  const QObjectList children = this->children();
  // setParent(nullptr) takes the child out of the live list, so the loop runs over a copy.
  for (QObject* child : children) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget) continue;
    const bool own = std::any_of(FItems.begin(), FItems.end(), [&](const QPointer<QWidget>& p) { return p == widget; });
    if (!own) {
      widget->hide();
      widget->setParent(nullptr);
    }
  }
}

// Links both ways: BuildItems sends the overflow down through FPopupBar, and the drag code finds
// its way back up through OwnerBar.
void TCommandBar::SetPopupBar(TCommandBar* popupBar) {
  FPopupBar = popupBar;
  if (popupBar) {
    popupBar->IsPopupBar = true;
    popupBar->OwnerBar = this;
  }
}

void TCommandBar::StartHover(QWidget& item) {
  if (OnStartHover) OnStartHover(*this, item);
}

void TCommandBar::CancelHover() {
  if (OnCancelHover) OnCancelHover(*this);
}

void TCommandBar::RepaintBottomEdge() { repaint(0, height() - 3, width(), 3); }

int32_t TCommandBar::BannerTextWidth() const {
  const auto* band = qobject_cast<const TCommandBarBand*>(parentWidget());
  const QString caption = MenuText(band ? band->GetBannerCaption(*this) : BannerCaption(Tag, std::nullopt));
  const QFontMetrics metrics(band ? band->font() : font());
  int32_t widest = 0;
  for (const QString& line : caption.split(QRegularExpression(QStringLiteral("[\\r\\n]+"))))
    widest = std::max(widest, int32_t(metrics.horizontalAdvance(line)));
  return widest;
}

bool TCommandBar::HasBanner() const {
  return !(Tag == ClassicToolbar && GHost && GHost->ClassicMode());
}

void TCommandBar::SelectForCustomizing() {
  if (CommandManagerExists()) CommandManager().SelectCustomizedToolbar(Tag);
}

void TCommandBar::RemoveItems() {
  // Controls that others put on the bar are only taken off; the bar frees its own.
  const QObjectList children = this->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* widget = qobject_cast<QWidget*>(*it);
    if (!widget) continue;
    const bool own = std::any_of(FItems.begin(), FItems.end(), [&](const QPointer<QWidget>& p) { return p == widget; });
    widget->hide();
    widget->setParent(nullptr);
    // Deferred: a rebuild may come while one of the items is still inside its own mouse
    // handler (a drop that changed the toolbar).
    if (own) widget->deleteLater();
  }
  // The bar's own items live on, hidden and without a parent, until the event loop deletes them.
  // Dropping them from the list now keeps layout, drop and state code from touching them.
  FItems.clear();
}

int32_t TCommandBar::ComboWidth(int32_t command, bool listMode, int32_t toolbar) const {
  if (listMode) {
    return fontMetrics().horizontalAdvance(QString::fromStdString(CommandName(command, false))) +
           style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 10;
  }
  return GHost ? GHost->ComboBoxWidth(toolbar, command) : FallbackComboWidth;
}

// Rebuilds the bar from commands, starting at index first. No old item is reused, so whatever
// holds a pointer to one must let go of it or notice that it is gone. The popup bar goes through
// the same method with the rest of the list.
void TCommandBar::BuildItems(std::span<const int32_t> commands, int32_t first, uint32_t flags, int32_t toolbar,
                             int32_t rows, int32_t width) {
  CancelHover();
  RemoveItems();
  const bool listMode = (flags & BuildFlag::ListMode) != 0;
  FListMode = listMode;
  FDraggable = (Customizable && Customizing() && GHost->SelectedToolbar() == toolbar) || listMode;
  if (CanOverflow && FPopupBar) {
    uint8_t edges = BandAtSide() ? (BarEdge::Left | BarEdge::Right | BarEdge::Top) : (BarEdge::Left | BarEdge::Right);
    if (!(GHost && GHost->Banners() && HasBanner())) edges |= BarEdge::Bottom;
    FPopupBar->Edges = edges;
    FPopupBar->ExtHints = ExtHints;
  }
  const TCommandBarMetrics& m = CommandBarMetrics();
  TBarLayoutParams params;
  params.First = first;
  params.ListMode = listMode;
  params.Rows = rows;
  params.Width = width;
  params.CanOverflow = CanOverflow;
  params.IsPopupBar = IsPopupBar;
  params.Customizable = Customizable;
  params.BandAtSide = BandAtSide();
  const TBarLayout layout =
      LayoutBarItems(commands, params, m, [&](int32_t command) { return ComboWidth(command, listMode, toolbar); });
  for (const TBarSlot& slot : layout.Slots) {
    if (IsComboCommand(slot.Entry)) {
      CreateComboBox(slot, listMode);
    } else {
      CreateButton(slot);
    }
  }
  const int32_t count = static_cast<int32_t>(commands.size());
  // layout.Next is the first command not placed here. The size test must come first, as Next may
  // equal the count and then cannot be used as an index.
  const bool listUsedUp = layout.Next >= count || commands[layout.Next] == BarEntry::EndOfList;
  // The popup is also rebuilt when everything fitted but it still holds items from an earlier
  // build; starting at the end of the list, that build clears them out. DocumentToolbar is left
  // out of this clearing.
  if (CanOverflow && FPopupBar &&
      (layout.Overflow || (listUsedUp && FPopupBar->HasItems() && toolbar != DocumentToolbar))) {
    const int32_t popupWidth = BandAtSide() && GHost ? GHost->BuiltInToolbarWidth(toolbar) : width;
    FPopupBar->BuildItems(commands, layout.Next, 0, toolbar, MaxRows, popupWidth);
    if (BandAtSide()) {
      // A side band's popup is never wider than its items need.
      int32_t right = 0;
      for (const QPointer<QWidget>& item : FPopupBar->Items()) {
        if (item) right = std::max(right, item->geometry().right() + 1);
      }
      // The value in right is exclusive: an item whose last pixel is 72 gives 73, and with a
      // ButtonSpacing of 2 the popup needs 76. The test below only narrows the popup, it does not
      // widen it.
      int32_t needed = right + m.ButtonSpacing + 1;
      // The banner under the popup names the toolbar; the popup is kept as wide as its caption.
      if (GHost->Banners()) needed = std::max(needed, BannerTextWidth() + 30);
      if (needed < FPopupBar->width()) FPopupBar->resize(needed, FPopupBar->height());
    }
  }
  FRowCount = layout.RowCount;
  if (!(flags & BuildFlag::KeepBounds)) {
    setGeometry(x(), y(), width, LayoutBarHeight(params, FRowCount, m));
  }
  // Must follow the creation of the items: CreateButton shows each button, and this step hides the
  // row break markers again unless toolbars are being customized.
  UpdateItemStates();
  update();
}

// Makes one button, or two for a slot with an arrow: the main part and a narrow arrow part beside
// it with the same Tag and ListIndex. Both go into FItems, so code that counts list entries has to
// skip the arrow part.
void TCommandBar::CreateButton(const TBarSlot& slot) {
  const TCommandBarMetrics& m = CommandBarMetrics();
  const int32_t e = slot.Entry;
  auto* button = new TCommandBarButton(this);
  button->HomeLeft = slot.Left;
  if (e == BarEntry::Separator) {
    button->setGeometry(slot.Left, slot.Top, m.ArrowWidth, m.ButtonWidth);
    button->ImageWidth = m.GlyphWidth;
  } else {
    button->setGeometry(slot.Left, slot.Top, m.ButtonWidth, m.ButtonWidth);
  }
  button->Tag = e;
  button->ListIndex = slot.ListIndex;
  button->ImageIndex = GImages ? std::max(GImages->ToolbarImageIndex(e), 0) : 0;
  button->HasArrowPart = slot.Arrow;
  if (IsMenuButtonCommand(e) && GHost) button->DropDownMenu = GHost->DropDownMenu(e);
  if (e != BarEntry::Separator || Customizing()) button->setToolTip(QString::fromStdString(CommandName(e, !ExtHints)));
  button->OnClick = [this](TCommandBarButton& sender) {
    if (CommandManagerExists()) CommandManager().MenuItemClick({sender.Tag, false, Tag, Customizable});
  };
  if (e == BarEntry::RowBreakMarker) button->setVisible(Customizing());
  FItems.emplace_back(button);
  button->show();
  if (!slot.Arrow) return;
  auto* arrow = new TCommandBarButton(this);
  // Partner links both ways so that MarkDragged can mark the two halves as one, whichever was
  // grabbed.
  arrow->Partner = button;
  button->Partner = arrow;
  arrow->HomeLeft = slot.Left + m.ButtonWidth;
  arrow->setGeometry(slot.Left + m.ButtonWidth, slot.Top, m.ArrowWidth, m.ButtonWidth);
  arrow->Tag = e;
  arrow->ListIndex = slot.ListIndex;
  arrow->ImageIndex = GImages ? std::max(GImages->ToolbarImageIndex(BarEntry::ArrowGlyph), 0) : 0;
  arrow->ImageWidth = m.GlyphWidth;
  arrow->IsArrowPart = true;
  if (GHost) arrow->DropDownMenu = GHost->DropDownMenu(e);
  FItems.emplace_back(arrow);
  arrow->show();
}

void TCommandBar::CreateComboBox(const TBarSlot& slot, bool listMode) {
  const TCommandBarMetrics& m = CommandBarMetrics();
  auto* combo = new TCommandBarComboBox(this);
  combo->Tag = slot.Entry;
  combo->ListIndex = slot.ListIndex;
  combo->setToolTip(QString::fromStdString(CommandName(slot.Entry, !ExtHints)));
  QPalette palette = combo->palette();
  if (!Colors().Dark) {
    palette.setColor(QPalette::Base, Colors().BarBackground);
    palette.setColor(QPalette::Button, Colors().BarBackground);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
  }
  combo->setPalette(palette);
  // While customizing and in list mode the box merely stands for its command: it shows the name
  // and is not filled with choices.
  const bool nameOnly = (Customizable && Customizing()) || listMode;
  if (nameOnly) {
    combo->ShowCommandName(QString::fromStdString(CommandName(slot.Entry, false)));
  } else {
    combo->setEditable(slot.Entry != BarCombo::OutlineLevel);
    combo->FillForCommand();
    combo->ExtraListWidth = ScaleUI(12);
  }
  const int32_t height = combo->sizeHint().height();
  // Centres the box on the button row. With slot.Top 3, ButtonWidth 22, ButtonSpacing 3 and a box
  // 20 high, top is 3 - 3 + (28 - 20) / 2 = 4, so box and buttons share the middle line at 14.
  const int32_t top = slot.Top - m.ButtonSpacing + (m.ButtonWidth + 2 * m.ButtonSpacing - height) / 2;
  combo->setGeometry(slot.Left, top, slot.Width, height);
  FItems.emplace_back(combo);
  combo->show();
}

// Brings the items in line with the command manager and ends with those of the popup bar. Without
// a manager a command counts as disabled; while customizing, all count as enabled so that they can
// be picked up.
void TCommandBar::UpdateItemStates() {
  const bool customizing = Customizing();
  const bool manager = CommandManagerExists();
  for (const QPointer<QWidget>& item : FItems) {
    if (!item) continue;
    const int32_t tag = ItemTag(item);
    const bool enabled = (manager && CommandManager().IsEnabled(tag)) || customizing;
    if (auto* button = qobject_cast<TCommandBarButton*>(item.data())) {
      bool buttonEnabled = enabled;
      uint8_t state = 0;
      if (button->IsArrowPart) {
        state = button->State;
        if (tag == AddToFavoritesCommand) buttonEnabled = true;
      } else if (!customizing && manager) {
        const int32_t check = CommandManager().GetCheckState(tag);
        state = check == CheckState::Checked ? 1 : check == CheckState::Mixed ? 2 : 0;
      }
      if (customizing) state = 0;
      if (button->isEnabled() != buttonEnabled || button->State != state) {
        button->setEnabled(buttonEnabled);
        button->State = state;
        button->update();
      }
      if ((tag == UndoCommand || tag == RedoCommand) && !button->IsArrowPart) {
        std::string hint = CommandName(tag, !ExtHints);
        TDoc* doc = manager ? CommandManager().GetCommandDoc() : nullptr;
        if (buttonEnabled && !customizing && doc) {
          const TUndoList& undo = doc->UndoList();
          // UndoIndex points at the operation to undo, and the one after it is next to redo. With
          // 5 operations and UndoIndex 2, Undo names number 2 and Redo number 3; at UndoIndex 4
          // Redo would ask for 5, which fails the range test and adds nothing to the hint.
          const int32_t index = tag == UndoCommand ? undo.UndoIndex() : undo.UndoIndex() + 1;
          if (index >= 0 && index < undo.Count()) {
            hint += " " + std::string(OperationKindName(undo.Operation(index).Kind));
          }
        }
        button->setToolTip(QString::fromStdString(hint));
      }
      if (tag == BarEntry::RowBreakMarker) {
        button->setVisible(customizing);
        // The marker is cut off 3 pixels before the bar's right edge: on a bar 200 wide, one at x
        // 190 gets at most 7 pixels. Past the edge the width is 0, not negative.
        const int32_t w = std::max(0, std::min(CommandBarMetrics().ButtonWidth, width() - button->x() - 3));
        button->resize(w, button->height());
      }
    } else if (auto* combo = qobject_cast<TCommandBarComboBox*>(item.data())) {
      // The user's typing or choosing is left alone; only a changed style list reaches an open
      // Style box, which would otherwise list styles that are gone.
      const bool dropped = combo->view() && combo->view()->isVisible();
      const bool styleListNews = tag == StyleBoxCommand && GHost && GHost->StyleListChanged();
      // Skipped are a focused box with its list closed, and an open one unless it is the Style box
      // with a changed list. A skipped box keeps its enabled state as well as its content.
      if ((!dropped && combo->hasFocus()) || (dropped && !styleListNews)) continue;
      combo->setEnabled(enabled);
      if (!customizing && !FListMode) UpdateComboBoxContent(*combo);
    }
  }
  if (FPopupBar) FPopupBar->UpdateItemStates();
}

bool TCommandBar::SelectedAtSide() const {
  return Customizable && Customizing() && GHost->SelectedToolbar() == Tag && BandAtSide();
}

// Paints from back to front: fill, edge lines, context strip or top line, selection frame, then
// the format brush marks. A bar without size still yields a 1 by 1 image, since QPainter cannot
// paint on an empty one.
QImage TCommandBar::RenderBackground() const {
  const int32_t w = std::max(width(), 1);
  const int32_t h = std::max(height(), 1);
  QImage image(w, h, QImage::Format_RGB32);
  const TBarImageColors& colors = Colors();
  const QColor blue(0, 0, 255), red(255, 0, 0);
  image.fill(colors.BarBackground);
  QPainter p(&image);
  const bool customizing = Customizing();
  const bool selected = Customizable && customizing && GHost->SelectedToolbar() == Tag;
  const bool strip = ContextStrip && !customizing;
  const bool popupWithItems = OverflowShown && FPopupBar && FPopupBar->HasItems();
  const bool banners = GHost && GHost->Banners();
  bool bottom = (Edges & BarEdge::Bottom) != 0;
  // At the top, a bar leaves its bottom line out when popup items or a banner go with it, so that
  // they look like one piece.
  if (!IsPopupBar && BandPos() == BandPosition::Top && HasBanner() && OverflowShown && (popupWithItems || banners)) {
    bottom = false;
  }
  if (Edges & BarEdge::Left) Fill(p, 0, 0, 1, h, colors.Edge);
  if (Edges & BarEdge::Right) Fill(p, w - 1, 0, w, h, colors.Edge);
  if (bottom) Fill(p, 0, h - 1, w, h, colors.Edge);
  if (strip) {
    const QColor stripColor(255, 128, 144);
    if (BandAtSide() && (Edges & BarEdge::Top)) Fill(p, 0, 0, w, 1, colors.Edge);
    if (BandPos() == BandPosition::Top) Fill(p, 1, 0, w - 1, 3, stripColor);
    else if (BandPos() == BandPosition::Left) Fill(p, 0, 1, 3, h - 1, stripColor);
    else Fill(p, w - 3, 1, w, h - 1, stripColor);
  } else if (Edges & BarEdge::Top) {
    Fill(p, 0, 0, w, 1, colors.Edge);
  }
  if (selected && BandAtSide()) {
    if (IsPopupBar) {
      p.setPen(blue);
      p.setBrush(Qt::NoBrush);
      p.drawRect(1, 1, w - 3, h - 3);
      p.drawRect(2, 2, w - 5, h - 5);
    } else {
      // The red bottom is the strip that OnResizeHandle tests for dragging the rows. The other red
      // edge is the right one in a left band and the left one in a right band; the remaining sides
      // are blue.
      const bool leftBand = BandPos() == BandPosition::Left;
      Fill(p, 3, 1, w - 3, 3, blue);
      Fill(p, 3, h - 3, w - 3, h - 1, red);
      Fill(p, 1, 1, 3, h - 1, leftBand ? blue : red);
      Fill(p, w - 3, 1, w - 1, h - 1, leftBand ? red : blue);
    }
  } else if (selected) {
    const int32_t top = (Edges & BarEdge::Top) ? 1 : 0;
    const int32_t bottomLimit = bottom ? h - 1 : h;
    if (Edges & BarEdge::Left) Fill(p, 1, top, 3, bottomLimit, SizedAtNearEdge ? red : blue);
    if (Edges & BarEdge::Right) {
      Fill(p, w - 3, top, w - 1, bottomLimit, (SizedAtNearEdge || Tag == HelpToolbar) ? blue : red);
    }
    if (Edges & BarEdge::Top) Fill(p, 1, 1, w - 1, 3, blue);
    // With items in the popup the frame stays open below, so that it can run on into the popup.
    if (!popupWithItems) Fill(p, 1, bottomLimit - 2, w - 1, bottomLimit, blue);
  }
  ICommandWindows* windows = CommandManagerExists() ? CommandManager().Services().Windows : nullptr;
  if (windows && !customizing && windows->MouseTool() == MouseTool::FormatBrush) {
    p.setPen(red);
    p.setBrush(Qt::NoBrush);
    for (const QPointer<QWidget>& item : FItems) {
      auto* combo = qobject_cast<TCommandBarComboBox*>(item.data());
      if (!combo || !IsFormatBrushCommand(combo->Tag)) continue;
      const QRect r = combo->geometry();
      // Two red rings directly outside the box. For a box from x 10 to 109 the first has its sides
      // at 9 and 110, the second at 8 and 111.
      p.drawRect(r.adjusted(-1, -1, 0, 0));
      p.drawRect(r.adjusted(-2, -2, 1, 1));
    }
  }
  return image;
}

void TCommandBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, FShowDragCanvas ? FDragCanvas : RenderBackground());
}

// Lists the items as drop targets with exclusive right and bottom. An arrow part is not listed but
// widens its button: a button at x 30, 23 wide, with an arrow 12 wide, reaches to 65. The two
// halves thus count as one entry of the command list.
std::vector<TDropItem> TCommandBar::DropItems() const {
  const int32_t arrowWidth = CommandBarMetrics().ArrowWidth;
  std::vector<TDropItem> items;
  for (const QPointer<QWidget>& item : FItems) {
    if (!item) continue;
    auto* button = qobject_cast<TCommandBarButton*>(item.data());
    if (button && button->IsArrowPart) continue;
    const QRect r = item->geometry();
    const int32_t right = r.x() + r.width() + (button && button->HasArrowPart ? arrowWidth : 0);
    items.push_back({r.x(), r.y(), right, r.y() + r.height(), ItemListIndex(item)});
  }
  return items;
}

TDropPosition TCommandBar::DropPosition(int32_t x, int32_t y) const {
  std::optional<int32_t> popupFirst;
  if (FPopupBar && FPopupBar->HasItems() && FPopupBar->Items().front()) {
    popupFirst = ItemListIndex(FPopupBar->Items().front());
  }
  const std::vector<TDropItem> items = DropItems();
  return tessarin::DropPosition(items, x, y, width(), height(), FRowCount, CommandBarMetrics(), popupFirst);
}

// Marks or unmarks an item as the one being dragged, arrow part included. Unmarking sets a
// button's State to 0 and not to its former check state, which the next UpdateItemStates brings
// back.
void TCommandBar::MarkDragged(QWidget* item, bool dragged) {
  if (auto* button = qobject_cast<TCommandBarButton*>(item)) {
    button->Dragging = dragged;
    button->State = dragged ? 1 : 0;
    button->update();
    if (button->Partner) {
      button->Partner->Dragging = dragged;
      button->Partner->State = dragged ? 1 : 0;
      button->Partner->update();
    }
  } else if (auto* combo = qobject_cast<TCommandBarComboBox*>(item)) {
    combo->Dragging = dragged;
    QPalette palette = combo->palette();
    const QPalette system = QApplication::palette();
    palette.setColor(QPalette::Base, dragged ? system.color(QPalette::Highlight) : system.color(QPalette::Base));
    palette.setColor(QPalette::Text, dragged ? system.color(QPalette::HighlightedText) : system.color(QPalette::Text));
    combo->setPalette(palette);
  }
}

// Remove is the answer only when a command taken from a toolbar hovers outside its own bars; a
// command from the list has no toolbar to leave, so it gets Refused.
TBarDragCursor BarDragCursor(bool accepted, bool fromList, bool overSourceBars) {
  if (accepted) return TBarDragCursor::Accepted;
  return fromList || overSourceBars ? TBarDragCursor::Refused : TBarDragCursor::Remove;
}

QPixmap BarDragCursorPixmap(TBarDragCursor cursor) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // The arrow, its tip at the hot spot.
  const QPolygon arrow({{0, 0}, {0, 16}, {4, 12}, {7, 19}, {9, 18}, {6, 11}, {11, 11}});
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(Qt::black);
  painter.drawPolygon(arrow);
  const QRect box(12, 17, 14, 10);
  switch (cursor) {
    case TBarDragCursor::Accepted:
      // A dotted box: a button going where the mark stands.
      painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
      painter.setBrush(Qt::white);
      painter.drawRect(box);
      break;
    case TBarDragCursor::Remove:
      // The box crossed out: the command leaves its toolbar.
      painter.setPen(QPen(Qt::black, 1));
      painter.setBrush(Qt::white);
      painter.drawRect(box);
      painter.setPen(QPen(QColor(200, 0, 0), 2));
      painter.drawLine(box.topLeft() + QPoint(2, 1), box.bottomRight() - QPoint(2, 1));
      painter.drawLine(box.topRight() + QPoint(-2, 1), box.bottomLeft() + QPoint(2, -1));
      break;
    case TBarDragCursor::Refused: {
      // A ring with a bar: no entry.
      const QRect ring(13, 13, 16, 16);
      painter.setPen(QPen(QColor(200, 0, 0), 3));
      painter.setBrush(Qt::white);
      painter.drawEllipse(ring);
      painter.drawLine(ring.topLeft() + QPoint(4, 4), ring.bottomRight() - QPoint(4, 4));
      break;
    }
  }
  return pixmap;
}

namespace {

// The drag under way, whose refused cursor the bars under the mouse choose.
QPointer<QDrag> GDragObject;

// Let go over the bars it came from, the command stays where it was; anywhere else it leaves
// its toolbar. The bar under the mouse decides, whether or not it takes part in the drag.
void UpdateRefusedCursor() {
  if (!GDragObject || !GDrag.Bar) return;
  const TCommandBar* source = GDrag.Bar;
  const TCommandBar* under = nullptr;
  // widgetAt returns the innermost widget, which may be an item, so the search climbs to the bar
  // that holds it.
  for (QWidget* widget = QApplication::widgetAt(QCursor::pos()); widget && !under; widget = widget->parentWidget())
    under = qobject_cast<const TCommandBar*>(widget);
  const bool overSource = under && (under == source || under == source->PopupBar() || under == source->OwnerBar.data());
  const bool fromList = GHost && GDrag.Bar == GHost->AvailableBar();
  GDragObject->setDragCursor(BarDragCursorPixmap(BarDragCursor(false, fromList, overSource)), Qt::IgnoreAction);
}

}  // namespace

// Runs the whole drag: exec returns only when the drag has ended, and the bars' drag events arrive
// meanwhile. They read GDrag, which therefore must be filled before exec and emptied after it.
void TCommandBar::StartItemDrag(QWidget& item) {
  GDrag = {this, &item, ItemTag(&item), ItemListIndex(&item)};
  MarkDragged(&item, true);
  auto* drag = new QDrag(this);
  auto* mime = new QMimeData;
  mime->setData(ItemMimeType, QByteArray::number(GDrag.Command));
  drag->setMimeData(mime);
  GDragObject = drag;
  drag->setDragCursor(BarDragCursorPixmap(TBarDragCursor::Accepted), Qt::MoveAction);
  UpdateRefusedCursor();
  // The platform's drag takes the cursor anew at every move; it is kept up to date meanwhile.
  auto* follow = new QTimer(drag);
  connect(follow, &QTimer::timeout, drag, [] { UpdateRefusedCursor(); });
  follow->start(30);
  const Qt::DropAction action = drag->exec(Qt::MoveAction);
  const TBarDragSource source = GDrag;
  GDrag = {};
  // A drop may have rebuilt the bar and taken the item away, hence the test.
  if (source.Item) MarkDragged(source.Item, false);
  EndItemDrag(source, action != Qt::IgnoreAction, QCursor::pos());
}

// Handles a drag that no bar took. An item from the list, or one let go over its own bars, changes
// nothing; any other is taken off its toolbar. An item with ListIndex 4 let go over the document,
// for example, has entry 4 handed to RemoveDraggedOff, and the list is stored if that returns
// true.
void TCommandBar::EndItemDrag(const TBarDragSource& source, bool dropped, QPoint globalPoint) {
  if (dropped || !source.Bar || !GHost) return;
  if (source.Bar == GHost->AvailableBar()) return;
  TCommandBar* bar = source.Bar;
  if (Contains(bar, globalPoint) || Contains(bar->FPopupBar, globalPoint) || Contains(bar->OwnerBar, globalPoint)) {
    return;
  }
  const int32_t toolbar = bar->Tag;
  std::vector<int32_t> list = GHost->ToolbarCommands(toolbar);
  if (RemoveDraggedOff(list, source.ListIndex)) GHost->StoreToolbarCommands(toolbar, list, false);
}

// Only the toolbar being customized takes drops, and only where DropPosition finds a place. A move
// that would leave the list as it is gets refused too, so no insertion mark appears for it.
bool TCommandBar::AcceptsDrop(const TBarDragSource& source, QPoint point) {
  if (!Customizing() || !Customizable || GHost->SelectedToolbar() != Tag) return false;
  const TDropPosition p = DropPosition(point.x(), point.y());
  if (p.Index == -1) return false;
  const bool fromList = source.Bar && source.Bar == GHost->AvailableBar();
  const int32_t count = static_cast<int32_t>(GHost->ToolbarCommands(Tag).size());
  return DropChangesToolbar(fromList, source.ListIndex, p.Index, count);
}

// Works out the position anew from the drop point and edits its own list of the commands, which
// goes back to the host only if ApplyDrop succeeds. Without a host, Host() throws.
bool TCommandBar::DropItem(const TBarDragSource& source, QPoint point) {
  const TDropPosition p = DropPosition(point.x(), point.y());
  if (p.Index == -1) return false;
  ICommandBarHost& host = Host();
  const bool fromList = source.Bar && source.Bar == host.AvailableBar();
  std::vector<int32_t> list = host.ToolbarCommands(Tag);
  if (!ApplyDrop(list, source.Command, fromList, source.ListIndex, p.Index)) return false;
  host.StoreToolbarCommands(Tag, list, fromList);
  return true;
}

void TCommandBar::dragEnterEvent(QDragEnterEvent* event) {
  // The mime type alone is not enough: the source bar and item come from GDrag, which is filled
  // only during a drag started in this process.
  if (!event->mimeData()->hasFormat(ItemMimeType) || !GDrag.Bar) return;
  FDragSnapshot = grab().toImage();
  dragMoveEvent(event);
}

void TCommandBar::dragMoveEvent(QDragMoveEvent* event) {
  const QPoint point = event->position().toPoint();
  if (!GDrag.Bar || !AcceptsDrop(GDrag, point)) {
    event->ignore();
    if (FShowDragCanvas) {
      FShowDragCanvas = false;
      update();
    }
    return;
  }
  event->acceptProposedAction();
  const TDropPosition p = DropPosition(point.x(), point.y());
  // Each move begins again from the snapshot taken on entry, which wipes out the mark at the
  // former position.
  FDragCanvas = FDragSnapshot.convertToFormat(QImage::Format_RGB32);
  QPainter painter(&FDragCanvas);
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  // XOR with white inverts what lies below, so the mark shows on light and dark colours: 0xC8D0D4
  // turns into 0x372F2B.
  painter.fillRect(QRect(p.CaretX, p.CaretY, 2, CommandBarMetrics().ButtonWidth), Qt::white);
  painter.end();
  FShowDragCanvas = true;
  update();
}

void TCommandBar::dragLeaveEvent(QDragLeaveEvent*) {
  FShowDragCanvas = false;
  update();
}

void TCommandBar::dropEvent(QDropEvent* event) {
  FShowDragCanvas = false;
  update();
  if (!GDrag.Bar || !DropItem(GDrag, event->position().toPoint())) {
    event->ignore();
    return;
  }
  // Accepting makes exec in StartItemDrag return something other than IgnoreAction, which tells
  // EndItemDrag not to take the item off its toolbar.
  event->acceptProposedAction();
}

bool TCommandBar::WidthEdgeOn() const {
  if (!Customizable || !Customizing()) return false;
  const int32_t selected = GHost->SelectedToolbar();
  // At a side the edge sizes the whole band and runs down all of it, so it lies beside every bar
  // while a toolbar is customized; the popup does not continue it. At the top only the customized
  // toolbar's end moves, and the Help toolbar ends the band and has no edge of its own to drag.
  if (BandAtSide()) return selected >= 0 && !IsPopupBar;
  return selected == Tag && Tag != HelpToolbar;
}

int32_t TCommandBar::EdgeToolbar() const { return BandAtSide() ? GHost->SelectedToolbar() : Tag; }

void TCommandBar::WidthLimits(int32_t& least, int32_t& most) const {
  if (!BandAtSide()) {
    const QScreen* s = screen();
    least = Host().ToolbarMinWidth(Tag);
    most = s ? s->availableGeometry().width() : std::numeric_limits<int32_t>::max();
    return;
  }
  const auto* band = qobject_cast<const TCommandBarBand*>(parentWidget());
  SideBandWidthLimits(band ? band->ShownSet : 1u << Tag, least, most);
}

// A side band must fit the largest minimum width among the toolbars in shownSet, one bit each.
// With bits 1 and 3 set and minimums of 120 and 180, least is 180; if ToolBandMaxWidth then gives
// 150, most is raised to 180, so most is never below least.
void SideBandWidthLimits(uint32_t shownSet, int32_t& least, int32_t& most) {
  least = 0;
  for (int32_t toolbar = 0; toolbar < ToolbarCount; ++toolbar)
    if ((shownSet >> toolbar & 1u) != 0) least = std::max(least, Host().ToolbarMinWidth(toolbar));
  most = std::max(Host().ToolBandMaxWidth(), least);
}

bool TCommandBar::ComboEdgesOn() const { return Customizable && Customizing() && GHost->SelectedToolbar() == Tag; }

bool TCommandBar::OnWidthEdge(QPoint point) const {
  return WidthEdgeOn() && point.y() >= 0 && point.y() < height() && OnSizingEdge(point.x(), width(), SizedAtNearEdge);
}

// The handle is the bottom 3 pixels without the 3 at either end, which stay free for the width
// edge: on a bar 200 wide and 60 high it covers x 3 to 196 and y 57 to 59.
bool TCommandBar::OnResizeHandle(QPoint point) const {
  return !IsPopupBar && SelectedAtSide() && QRect(3, height() - 3, width() - 6, 3).contains(point);
}

void TCommandBar::ShowResizeLine(int32_t rows) {
  const TCommandBarMetrics& m = CommandBarMetrics();
  if (!FResizeLine) FResizeLine = std::make_unique<QRubberBand>(QRubberBand::Line);
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  // The rubber band has no parent, so it is a window of its own and needs screen coordinates. The
  // line lies at the foot of the last row: with ButtonSpacing 3, ButtonWidth 22 and 2 rows it
  // starts 3 + 2 * 25 - 2 = 51 pixels below the bar's top.
  FResizeLine->setGeometry(origin.x(), origin.y() + m.ButtonSpacing + rows * (m.ButtonWidth + m.ButtonSpacing) - 2,
                           width(), 2);
  FResizeLine->show();
}

// FResizeRows is left as it is, since mouseReleaseEvent reads it after this call.
void TCommandBar::EndResize() {
  FResizingRows = false;
  if (FResizeLine) FResizeLine->hide();
}

void TCommandBar::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton && OnResizeHandle(point)) {
    FResizeGrabOffset = height() - point.y() - 3;
    FResizeRows = RowsAtLine(height() - 3, CommandBarMetrics());
    FResizingRows = true;
    ShowResizeLine(FResizeRows);
    return;
  }
  if (event->button() == Qt::LeftButton && OnWidthEdge(point)) {
    int32_t least = 0, most = 0;
    WidthLimits(least, most);
    FWidthDrag.Start(*this, SizedAtNearEdge, int32_t(event->globalPosition().x()), least, most);
    return;
  }
  QWidget::mousePressEvent(event);
}

void TCommandBar::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (FResizingRows) {
    const int32_t rows = RowsAtLine(point.y() + FResizeGrabOffset, CommandBarMetrics());
    if (rows != FResizeRows) {
      FResizeRows = rows;
      ShowResizeLine(rows);
    }
    return;
  }
  if (FWidthDrag.Active()) {
    FWidthDrag.Move(int32_t(event->globalPosition().x()));
    return;
  }
  setCursor(OnResizeHandle(point) ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

void TCommandBar::mouseReleaseEvent(QMouseEvent* event) {
  if (FResizingRows && event->button() == Qt::LeftButton) {
    EndResize();
    Host().SetBarRows(Tag, FResizeRows);
    return;
  }
  if (FWidthDrag.Active() && event->button() == Qt::LeftButton) {
    // The release may come at a point that no move event reported, so it is taken in before Finish
    // gives the size.
    FWidthDrag.Move(int32_t(event->globalPosition().x()));
    const int32_t size = FWidthDrag.Finish();
    // Storing the width rebuilds the bars at once; this bar stays, its items go.
    Host().BarEdgeResized(EdgeToolbar(), size);
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

// Qt sends a double click in place of the second press, so the reset comes after the first click's
// release has already reported its size.
void TCommandBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (OnResizeHandle(event->position().toPoint())) {
    EndResize();
    Host().ResetBarRows(Tag);
    return;
  }
  if (OnWidthEdge(event->position().toPoint())) {
    FWidthDrag.Cancel();
    Host().BarEdgeReset(EdgeToolbar());
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

bool TCommandBar::event(QEvent* event) {
  // Losing the mouse (a window popping up, Escape on a drag) drops the resize unapplied.
  if (FResizingRows && (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate)) {
    EndResize();
  }
  // The host is told of a new size only in mouseReleaseEvent, so a drag dropped here leaves the
  // stored rows and width as they were.
  if (FWidthDrag.Active() && (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate)) {
    FWidthDrag.Cancel();
  }
  return QWidget::event(event);
}

}  // namespace tessarin
