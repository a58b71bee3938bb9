/*
 * Runs the docked side board: a caption with buttons, a selector of pages, one panel per page and
 * a toolbar for the current page. Pages are registered as classes and created the first time they
 * are refreshed, so a panel may stay empty. The current page index lives in the view options, and
 * ShowPage, RefreshPage and the layout code all read it from there. A resize leads to
 * UpdateLayout, which arranges the selector, places the panels and then shows the current page if
 * its panel is not the visible one. Clicks, commands and help go out through hooks, most of which
 * may be absent.
 */
#include "ui/controlboard/TControlBoard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

#include "document/model/TDoc.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TOptions.h"
#include "ui/commands/TCommandManager.h"
#include "ui/controlboard/ControlBoardPages.h"
#include "ui/toolbars/BarButton.h"
#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/CommandBar.h"

namespace tessarin {

namespace {

// Not an owner: the constructor sets it and the destructor clears it.
TControlBoard* GBoard = nullptr;

constexpr int32_t SettingsImage = 1000000025;
constexpr int32_t HelpImage = 1000000033;
constexpr int32_t CloseImage = 1000000026;
constexpr int32_t BoardHelpTopic = 222100;
constexpr int32_t NormalMouseTool = 700;
constexpr int32_t PickFormatTool = 6;
// Width in pixels of the strip along the inner edge that starts a resize.
constexpr int32_t EdgeGrip = 4;

int32_t ScreenWidth(const QWidget& widget) {
  // Falls back from the widget's screen to the primary one, and to a width of 1400 when there is
  // none, so the width limits always have a number to work with.
  const QScreen* screen = widget.screen() ? widget.screen() : QApplication::primaryScreen();
  return screen ? screen->geometry().width() : 1400;
}

// The narrowest width of the board; the page toolbar is also built to it.
int32_t ToolbarWidth() {
  const TCommandBarMetrics& m = CommandBarMetrics();
  return GetControlBoardToolbarWidth(m.ButtonWidth, m.ButtonSpacing);
}

// The caption buttons draw their own small glyphs: the toolbar strip has no images this small.
void PaintCaptionGlyph(int32_t image, QPainter& painter, const QRect& r) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(painter.pen().color(), 1.5));
  const QRectF box = QRectF(r).adjusted(3, 3, -3, -3);
  if (image == CloseImage) {
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
  } else if (image == HelpImage) {
    QFont font = painter.font();
    font.setBold(true);
    // The question mark follows the button's height: a button 16 high gives 14 pixels, and very
    // small ones stop at 8.
    font.setPixelSize(std::max(8, r.height() - 2));
    painter.setFont(font);
    painter.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
  } else {
    // A small triangle pointing down, as y grows downwards: its base lies 2 above the centre and
    // its tip 3 below.
    const qreal y = box.center().y();
    QPolygonF arrow;
    arrow << QPointF(box.left(), y - 2) << QPointF(box.right(), y - 2) << QPointF(box.center().x(), y + 3);
    painter.setBrush(painter.pen().color());
    painter.drawPolygon(arrow);
  }
}

}  // namespace

TControlBoard* ControlBoard() { return GBoard; }

// Builds the fixed parts and one hidden, empty panel per page. No page is created here, so page
// classes can be set afterwards.
TControlBoard::TControlBoard(QWidget* parent, TControlBoardHooks hooks) : QWidget(parent), FHooks(std::move(hooks)) {
  setObjectName("ControlBoard");
  setAutoFillBackground(true);
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(true);
  FMenu = FHooks.PopupMenu ? FHooks.PopupMenu("CBOARD") : nullptr;
  FCaption = new QLabel(QStringLiteral("Control Board"), this);
  QFont font = FCaption->font();
  font.setPointSize(10);
  font.setBold(true);
  FCaption->setFont(font);
  FCaption->move(ScaleUI(5), ScaleUI(4));
  FCaption->adjustSize();
  // 12 pixels at 96 dpi and 18 at 144, never less than 12. The button is 4 larger, which leaves
  // room around the glyph.
  const int32_t side = std::max(12, 12 * logicalDpiX() / 96);
  const auto makeButton = [&](int32_t image, int32_t tag, const QString& hint) {
    auto* button = new TCommandBarButton(this);
    button->Tag = tag;
    button->resize(side + 4, side + 4);
    button->setToolTip(hint);
    button->OnPaintContent = [image](TCommandBarButton& self, QPainter& painter) {
      PaintCaptionGlyph(image, painter, self.rect());
    };
    return button;
  };
  FSettingsButton = makeButton(SettingsImage, 0, QStringLiteral("Control Board settings"));
  FHelpButton = makeButton(HelpImage, 0, QString::fromStdString(CommandManagerExists() ? CommandManager().GetCommandName(100000, false) : std::string("Help")));
  FCloseButton = makeButton(CloseImage, BoardToggleCommand, QStringLiteral("Close Control Board"));
  FSettingsButton->OnClick = [this](TCommandBarButton& sender) {
    if (FMenu) FMenu->popup(sender.mapToGlobal(QPoint(0, sender.height())));
  };
  FHelpButton->OnClick = [this](TCommandBarButton&) {
    if (FHooks.ShowHelp) FHooks.ShowHelp(BoardHelpTopic);
  };
  FCloseButton->OnClick = [this](TCommandBarButton&) {
    if (FHooks.ExecuteCommand) FHooks.ExecuteCommand(BoardToggleCommand);
  };
  FSelector = new TCommandBar(this);
  FSelector->setObjectName("BoardSelector");
  FPageBar = new TCommandBar(this);
  FPageBar->setObjectName("BoardPageBar");
  // These children would take the right click themselves, so each opens the board's menu at its
  // own position.
  for (QWidget* w : std::initializer_list<QWidget*>{FCaption, FSettingsButton, FHelpButton, FCloseButton, FSelector}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& at) {
      if (FMenu) FMenu->popup(w->mapToGlobal(at));
    });
  }
  for (size_t i = 0; i < FPanels.size(); ++i) {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("BoardPanel%1").arg(i));
    panel->setAutoFillBackground(true);
    panel->hide();
    // The filter lets the board see wheel events that reach a panel and pass them to the page's
    // main control.
    panel->installEventFilter(this);
    FPanels[i] = panel;
  }
  GBoard = this;
}

TControlBoard::~TControlBoard() {
  // If another board has been constructed since, the pointer belongs to that one and must stay.
  if (GBoard == this) GBoard = nullptr;
}

// Replaces the class only: a page already created from the old class stays in its panel. An index
// out of range is ignored.
void TControlBoard::SetPageClass(int32_t index, TBoardPageClass pageClass) {
  if (index < 0 || index >= BoardPageCount) return;
  FPageClasses[size_t(index)] = std::move(pageClass);
}

bool TControlBoard::HasPageClass(int32_t index) const {
  return index >= 0 && index < BoardPageCount && FPageClasses[size_t(index)].Create != nullptr;
}

// Bit i stands for page i, so pages 0 and 2 alone give 5. UpdateLayout passes this mask to
// FirstShownPage.
uint16_t TControlBoard::AvailablePages() const {
  uint16_t pages = 0;
  for (int32_t i = 0; i < BoardPageCount; ++i)
    if (HasPageClass(i)) pages = uint16_t(pages | (1u << i));
  return pages;
}

// Null for a bad index, for a page not created yet and for one that has been destroyed.
QWidget* TControlBoard::Page(int32_t index) const {
  return index >= 0 && index < BoardPageCount ? FPageObjects[size_t(index)].data() : nullptr;
}

int32_t TControlBoard::CurrentPage() const { return OptionsExist() ? Options().View.ControlBoardTab : 0; }

int32_t TControlBoard::VisiblePanel() const {
  // Asks for visibility relative to the board, so the answer is right even while the board itself
  // is hidden.
  for (int32_t i = 0; i < BoardPageCount; ++i)
    if (FPanels[size_t(i)]->isVisibleTo(this)) return i;
  return -1;
}

int32_t TControlBoard::MinWidth() const { return ToolbarWidth(); }

// Half the screen, but never below the minimum, so the bounds given to std::clamp while dragging
// stay in order.
int32_t TControlBoard::MaxWidth() const { return std::max(MinWidth(), ScreenWidth(*this) / 2); }

int32_t TControlBoard::PreferredWidth() const {
  // The options store only the excess over the minimum: with a minimum of 240 and an excess of 60
  // the board is 300 wide. A negative excess counts as none.
  const int32_t extra = OptionsExist() ? std::max(0, Options().View.ControlBoardWidthEx) : 0;
  return std::min(MaxWidth(), MinWidth() + extra);
}

bool TControlBoard::DockedRight() const { return OptionsExist() && Options().View.ControlBoardAlign == 4; }

void TControlBoard::ShowPage(int32_t index) {
  if (!OptionsExist() || index < 0 || index >= BoardPageCount) return;
  TViewOptions& view = Options().View;
  if (IsPageHidden(view.DisabledControlBoardTabs, index) || !HasPageClass(index)) return;
  // A page already shown is not refreshed again from here.
  if (FPanels[size_t(index)]->isVisibleTo(this)) return;
  // Must be set before the toolbar and page are updated, because both look up the page through
  // CurrentPage.
  view.ControlBoardTab = uint8_t(index);
  // The format-picking tool goes with the Format Palette page, so showing another page switches
  // back to the normal tool.
  if (index != BoardPage::FormatPalette && FHooks.MouseTool && FHooks.MouseTool() == PickFormatTool &&
      FHooks.ExecuteCommand)
    FHooks.ExecuteCommand(NormalMouseTool);
  UpdatePageToolbar();
  for (int32_t i = 0; i < BoardPageCount; ++i) FPanels[size_t(i)]->setVisible(i == index);
  RefreshPage();
  // A highlight the page just left was showing belongs to a row no longer on screen.
  TDoc* doc = FHooks.ActiveDoc ? FHooks.ActiveDoc() : nullptr;
  if (doc && doc->Highlighting().Step() != 0) doc->Highlighting().EndTemporaryHighlight();
}

void TControlBoard::RefreshPage() {
  // A board with no height has nothing to show, so no page is created or refreshed for it.
  if (height() < 1 || !OptionsExist()) return;
  const int32_t current = CurrentPage();
  for (const QPointer<QWidget>& item : FSelector->Items()) {
    if (auto* button = qobject_cast<TCommandBarButton*>(item.data())) {
      button->SetChecked(button->Tag == BoardSelectorBase + current);
      button->setEnabled(true);
    }
  }
  // Creates the page if needed, so it must precede the lookup. That lookup also checks the index,
  // so a page that is not null makes the array accesses below valid.
  CreatePage();
  QWidget* page = Page(current);
  if (page && FPageClasses[size_t(current)].Refresh) {
    ++FRefreshCount;
    FPageClasses[size_t(current)].Refresh(*page, FHooks.ActiveDoc ? FHooks.ActiveDoc() : nullptr);
  }
  FPageBar->UpdateItemStates();
}

void TControlBoard::CreatePage() {
  const int32_t current = CurrentPage();
  // Does nothing when the page already exists, which lets RefreshPage call it each time.
  if (current < 0 || current >= BoardPageCount || Page(current) || !HasPageClass(current)) return;
  QWidget* panel = FPanels[size_t(current)];
  QWidget* page = FPageClasses[size_t(current)].Create(panel);
  if (!page) return;
  // Parenting again puts the page in its panel whatever parent Create gave it. Changing a parent
  // hides a widget in Qt, and a child added to a visible parent starts hidden, hence the explicit
  // show below.
  page->setParent(panel);
  page->setGeometry(panel->rect());
  page->show();
  FPageObjects[size_t(current)] = page;
}

void TControlBoard::UpdatePageToolbar() {
  const int32_t current = CurrentPage();
  if (current < 0 || current >= BoardPageCount) return;
  std::vector<int32_t> commands;
  for (const int32_t id : BoardPages()[size_t(current)].Commands) {
    // Zero ends the page's command list; it is put back below because BuildItems is given a
    // zero-terminated list too.
    if (id == 0) break;
    commands.push_back(id);
  }
  commands.push_back(0);
  FPageBar->BuildItems(commands, 0, 0, -1, 1, ToolbarWidth());
  FPageBar->resize(std::max(0, ToolbarWidth() - 2), FPageBar->height());
}

void TControlBoard::ArrangePageButtons() {
  if (!OptionsExist()) return;
  const TCommandBarMetrics& m = CommandBarMetrics();
  const int32_t gap = m.ButtonSpacing;
  // Gives the board's width, but at least the toolbar's and at most half the screen: with a
  // toolbar of 240, a board of 300 gives 300 and one of 200 gives 240.
  const int32_t widthLeft = std::max(0, width() - ToolbarWidth());
  const int32_t w = std::min(ScreenWidth(*this) / 2, ToolbarWidth() + widthLeft);
  FSelector->move(0, ScaleUI(22) + gap);
  std::vector<int32_t> list;
  const uint16_t mask = Options().View.DisabledControlBoardTabs;
  for (int32_t i = 0; i < BoardPageCount; ++i)
    if (!IsPageHidden(mask, i) && HasPageClass(i)) list.push_back(BoardSelectorBase + i);
  // The grid is computed before the closing zero is added, so that zero is not counted as a
  // button.
  const TSelectorGrid grid = ComputeSelectorGrid(int32_t(list.size()), w, m.ButtonWidth, gap);
  list.push_back(0);
  FSelector->BuildItems(list, 0, 0, -1, std::max(1, grid.Rows), grid.PerRow * (m.ButtonWidth + gap) + gap + 2);
  FSelector->resize(std::max(0, w - 2), FSelector->height());
  // Each row is centred in the selector.
  std::vector<TCommandBarButton*> buttons;
  for (const QPointer<QWidget>& item : FSelector->Items())
    if (auto* button = qobject_cast<TCommandBarButton*>(item.data())) buttons.push_back(button);
  std::vector<std::pair<int32_t, int32_t>> rows;  // top, shift
  for (TCommandBarButton* button : buttons) {
    // Buttons with the same y form a row, and a row already measured is skipped. Positions are
    // read here and changed only in the next loop, so all measurements use the unshifted layout.
    if (std::ranges::any_of(rows, [&](const auto& row) { return row.first == button->y(); })) continue;
    int32_t left = INT32_MAX;
    int32_t right = 0;
    for (TCommandBarButton* other : buttons) {
      if (other->y() != button->y()) continue;
      left = std::min(left, other->x());
      right = std::max(right, other->x() + other->width());
    }
    // Evens out the space at both ends: in a selector 200 wide with buttons from 2 to 106 the
    // shift is 46, which puts them from 48 to 152.
    rows.emplace_back(button->y(), (FSelector->width() - right - left) / 2);
  }
  for (TCommandBarButton* button : buttons) {
    for (const auto& [top, shift] : rows)
      if (top == button->y()) button->move(button->x() + shift, button->y());
    const int32_t tag = button->Tag;
    button->setToolTip(QString::fromUtf8(BoardPages()[size_t(std::clamp(tag - BoardSelectorBase, 0, 9))].Caption));
    // The tag is captured by value; it is page index plus BoardSelectorBase, which ButtonClick
    // takes off again.
    button->OnClick = [this, tag](TCommandBarButton&) { ButtonClick(tag); };
  }
  QPalette colors = palette();
  for (QWidget* panel : FPanels) panel->setPalette(colors);
}

void TControlBoard::UpdateLayout() {
  // The flag stops a resize caused by the layout itself from starting a second layout inside the
  // first.
  if (FInLayout || width() <= 0 || height() <= 0) return;
  FInLayout = true;
  const TCommandBarMetrics& m = CommandBarMetrics();
  // Goes first because the separator and the panels are placed below the selector, whose height
  // depends on its number of rows.
  ArrangePageButtons();
  FSeparators[0] = 0;
  const int32_t g = ScaleUI(4);
  FCloseButton->move(width() - FCloseButton->width() - g, g);
  FHelpButton->move(FCloseButton->x() - FHelpButton->width() - g, g);
  FSettingsButton->move(FHelpButton->x() - FSettingsButton->width() - g, g);
  FSeparators[1] = FSelector->y() + FSelector->height() + 2;
  const int32_t panelTop = FSeparators[1] + 2;
  // Leaves room for the page toolbar. With a height of 600, buttons of 24 and spacing of 2, panels
  // end at 566, the separator lies at 568 and the toolbar starts at 570.
  const int32_t panelBottom = height() - (m.ButtonWidth + 2 * m.ButtonSpacing) - 6;
  for (QWidget* panel : FPanels) {
    panel->setGeometry(5, panelTop, std::max(0, width() - 3 - 5), std::max(0, panelBottom - panelTop));
  }
  for (size_t i = 0; i < FPageObjects.size(); ++i)
    if (FPageObjects[i]) FPageObjects[i]->setGeometry(FPanels[i]->rect());
  FPageBar->move((width() - FPageBar->width()) / 2, height() - m.ButtonWidth - 2 * m.ButtonSpacing - 2);
  FSeparators[2] = FPageBar->y() - 2;
  // Cleared before ShowPage, so a layout needed while a page is being shown is not refused.
  FInLayout = false;
  if (OptionsExist()) {
    // The current page may have gone from the selector: the first shown one takes its place.
    int32_t current = CurrentPage();
    if (IsPageHidden(Options().View.DisabledControlBoardTabs, current) || !HasPageClass(current)) {
      current = FirstShownPage(Options().View.DisabledControlBoardTabs, AvailablePages());
      // A negative index means there is no page to show; the stored tab is then left as it is and
      // the check below shows nothing.
      if (current >= 0) Options().View.ControlBoardTab = uint8_t(current);
    }
    if (current >= 0 && VisiblePanel() != current) ShowPage(current);
  }
  update();
}

void TControlBoard::ButtonClick(int32_t tag) {
  ShowPage(tag - BoardSelectorBase);
  if (FHooks.FocusDocument) FHooks.FocusDocument();
}

void TControlBoard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateLayout();
}

// Delete on the board would otherwise reach the document through the hot keys and delete text
// the user cannot see from here.
void TControlBoard::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && FHooks.ActiveDoc && FHooks.ActiveDoc()) {
    if (FHooks.FocusDocument) FHooks.FocusDocument();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The inner edge is the left one when docked right, otherwise the right one.
bool TControlBoard::OnInnerEdge(int32_t x) const { return DockedRight() ? x < EdgeGrip : x >= width() - EdgeGrip; }

void TControlBoard::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnInnerEdge(int32_t(event->position().x()))) {
    // Global coordinates, because the board's own may shift under the mouse as it is resized. A
    // start of 0 or more also marks a drag in progress.
    FDragStartX = int32_t(event->globalPosition().x());
    FDragStartWidth = width();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void TControlBoard::mouseMoveEvent(QMouseEvent* event) {
  if (FDragStartX >= 0) {
    const int32_t moved = int32_t(event->globalPosition().x()) - FDragStartX;
    // Docked right, moving left widens the board: from 300, a move of -40 gives 340.
    const int32_t wanted = std::clamp(FDragStartWidth + (DockedRight() ? -moved : moved), MinWidth(), MaxWidth());
    // Stored as the excess over the minimum, the form PreferredWidth reads, and before
    // WidthChanged runs so that the hook can already use it.
    if (OptionsExist()) Options().View.ControlBoardWidthEx = wanted - MinWidth();
    if (FHooks.WidthChanged) FHooks.WidthChanged();
    else setFixedWidth(wanted);
    return;
  }
  // Reached with no button held, since the board has mouse tracking on; it shows the resize cursor
  // over the grip strip.
  setCursor(OnInnerEdge(int32_t(event->position().x())) ? Qt::SizeHorCursor : Qt::ArrowCursor);
  QWidget::mouseMoveEvent(event);
}

void TControlBoard::mouseReleaseEvent(QMouseEvent* event) {
  // Ends the drag whichever button was released.
  FDragStartX = -1;
  QWidget::mouseReleaseEvent(event);
}

void TControlBoard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QColor(0x80, 0x80, 0x80));
  for (const int32_t y : FSeparators) painter.drawLine(0, y, width(), y);
  // The vertical line marks the same inner edge that can be dragged.
  const int32_t edge = DockedRight() ? 0 : width() - 1;
  painter.drawLine(edge, 0, edge, height());
}

// The wheel over a page's panel scrolls the page's main control.
bool TControlBoard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    for (size_t i = 0; i < FPanels.size(); ++i) {
      if (watched != FPanels[i] || !FPageObjects[i] || !FPageClasses[i].WheelTarget) continue;
      QWidget* target = FPageClasses[i].WheelTarget(*FPageObjects[i]);
      // A target equal to the panel is not sent the event, as it would come straight back into
      // this filter.
      if (target && target != watched) {
        QApplication::sendEvent(target, event);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tessarin
