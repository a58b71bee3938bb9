/*
 * Draws and runs a bar of document tabs that stands alone along a window edge or sits inside a
 * command bar's toolbar. Rebuild reads the options, takes the document list, sorts it if asked and
 * makes one button per tab; Layout then places, checks and shows those buttons, and runs again
 * after resizes, paging and removals. An embedded bar that runs out of room hands its remaining
 * documents to a second bar in the toolbar's popup, and the two point at each other through
 * FLinked. Buttons forward clicks, hovering and drags to their bar, which acts on documents
 * through the hooks. Rebuild drops the active index, so SetActiveDoc has to follow it.
 */
#include "ui/tabbar/TDocBar.h"

#include <QApplication>
#include <QCollator>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QFileIconProvider>
#include <QIcon>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "foundation/TOptions.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/CommandBar.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/CommandBarServices.h"
#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin {

namespace {

// A press has to travel more than this many pixels on one axis to become a tab drag: 4 pixels is
// still a click, 5 starts the drag.
constexpr int32_t DragThreshold = 4;
// Depth in pixels of the strip along the bar's free edge that resizes the bar when dragged and
// hides it on a double click.
constexpr int32_t SizingBand = 2;
constexpr int32_t CloseImage = 1000000000;
constexpr int32_t VizariVevaImage = 1000000022;
constexpr int32_t VizariVevaCollectingImage = 1000000023;
constexpr int32_t UpImage = 151122;
constexpr int32_t DownImage = 151123;
constexpr int32_t IconSize = 16;
constexpr int32_t CloseSize = 12;
// The width a tab of an embedded bar needs: as many tabs per row as fit.
constexpr int32_t EmbeddedTabUnit = 120;

QString ToQ(const std::u16string& text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }
std::u16string FromQ(const QString& text) { return text.toStdU16String(); }

// Sizes are stated for a row of 26 and grow with the real row. Multiplying before dividing keeps
// the fraction: with a row of 39, 16 becomes 16 * 39 / 26 = 24, while dividing first would leave
// it at 16.
int32_t Scale(int32_t value, const TDocBarSizes& sizes) { return value * sizes.Row / 26; }

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// Without a command bar host the band counts as being at the top.
bool BandAtSide() { return CommandBarHost() && CommandBarHost()->BandPosition() != BandPosition::Top; }
bool BandBanners() { return CommandBarHost() && CommandBarHost()->Banners(); }

// The cursor shown while a tab is dragged far enough off the bar to close its document.
const QCursor& RemoveCursor() {
  // Built on the first call and kept. The hot spot 16,16 is the centre of the 32 pixel image,
  // where the two strokes cross.
  static const QCursor cursor = [] {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The wide white strokes go first, so that the thinner black ones leave a white rim and the
    // cross shows on dark ground too.
    painter.setPen(QPen(Qt::white, 5));
    painter.drawLine(8, 8, 24, 24);
    painter.drawLine(24, 8, 8, 24);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawLine(8, 8, 24, 24);
    painter.drawLine(24, 8, 8, 24);
    painter.end();
    return QCursor(pixmap, 16, 16);
  }();
  return cursor;
}

// Without the image strip a scroll button draws its arrow itself.
void PaintArrow(TCommandBarButton& button, QPainter& painter, int32_t image) {
  // The arrow is placed around the centre and sized by the shorter side: a 20 by 20 button gives r
  // = 4, so the left arrow runs from 4 left of the centre to 2 right of it. Very small buttons
  // still get r = 3.
  const QPointF c(button.width() / 2.0, button.height() / 2.0);
  const double r = std::max(3.0, std::min(button.width(), button.height()) / 5.0);
  QPolygonF arrow;
  switch (image) {
    case BarEntry::ScrollLeft: arrow << c + QPointF(-r, 0) << c + QPointF(r / 2, -r) << c + QPointF(r / 2, r); break;
    case BarEntry::ScrollRight: arrow << c + QPointF(r, 0) << c + QPointF(-r / 2, -r) << c + QPointF(-r / 2, r); break;
    case UpImage: arrow << c + QPointF(0, -r) << c + QPointF(-r, r / 2) << c + QPointF(r, r / 2); break;
    // Takes DownImage and also any other id that has no picture in the strip.
    default: arrow << c + QPointF(0, r) << c + QPointF(-r, -r / 2) << c + QPointF(r, -r / 2); break;
  }
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(button.isEnabled() ? QColor(0, 0, 0) : QColor(160, 160, 160));
  painter.drawPolygon(arrow);
}

// Gives a button its picture from the strip, or size 0 when there is no strip or the strip lacks
// the id. A size of 0 is what the constructor tests to learn that the close button must paint its
// own cross.
void SetImage(TCommandBarButton& button, int32_t image) {
  IBarImages* images = BarImages();
  const int32_t index = images ? images->ToolbarImageIndex(image) : -1;
  button.ImageIndex = std::max(0, index);
  const int32_t size = index >= 0 ? CommandBarMetrics().ImageSize : 0;
  button.ImageWidth = size;
  button.ImageHeight = size;
  // The choice is made anew at each call, since Layout swaps the scroll images when the bar turns:
  // a picture that is found removes the arrow painter set earlier. The close button is left out of
  // both branches, so its own painter is not overwritten.
  if (index < 0 && image != CloseImage)
    button.OnPaintContent = [image](TCommandBarButton& sender, QPainter& painter) { PaintArrow(sender, painter, image); };
  else if (image != CloseImage)
    button.OnPaintContent = nullptr;
}

// The insertion mark: an I of two-pixel lines with caps, drawn over the tabs.
class TDropMark : public QWidget {
public:
  TDropMark(QWidget* parent, bool vertical) : QWidget(parent), FVertical(vertical) {
    // The mark lies over the tabs; letting the mouse through keeps it from taking moves and
    // hovering away from them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }
  // Vertical refers to the run of the tabs, not to the line: for tabs stacked downwards the mark
  // is a horizontal line with upright caps.
  void SetVertical(bool vertical) { FVertical = vertical; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int32_t w = width();
    const int32_t h = height();
    if (FVertical) {
      painter.fillRect(0, h / 2 - 1, w, 2, Qt::black);
      painter.fillRect(0, 0, 2, h, Qt::black);
      painter.fillRect(w - 2, 0, 2, h, Qt::black);
    } else {
      painter.fillRect(w / 2 - 1, 0, 2, h, Qt::black);
      painter.fillRect(0, 0, w, 2, Qt::black);
      painter.fillRect(0, h - 2, w, 2, Qt::black);
    }
  }

private:
  bool FVertical;
};

}  // namespace

// ---- TDocBarButton

TDocBarButton::TDocBarButton(TDocBar& bar, TDoc* doc) : TCommandBarButton(&bar), FBar(bar), FDoc(doc) {
  DrawFrame = true;
  // The base button leaves its content to this callback, which draws icon and caption. For the
  // overflow bar's More button, LayoutEmbedded later replaces OnClick, because that button has no
  // document to activate.
  OnPaintContent = [this](TCommandBarButton&, QPainter& painter) { PaintContent(painter); };
  OnClick = [this](TCommandBarButton&) { FBar.ActivateTab(*this); };
  resize(bar.Sizes().Unit, bar.Sizes().Row);
  // Stays hidden until Layout has a place for it. The resize above has to come before UpdateTab,
  // which fits the caption to the button's width as long as no length has been set.
  hide();
  UpdateTab();
}

// Takes name, tooltip and modified state from the document again. With the extensions flag
// "plan.txt" is shown in full, without it as "plan"; the tooltip has the full path in both cases.
// A button without a document is the More button.
void TDocBarButton::UpdateTab() {
  if (!FDoc) {
    FShortName = u"More...";
  } else {
    const std::filesystem::path& file = FDoc->FileName();
    const bool extensions = OptionsExist() && (Options().View.Flags & DocBarFlag::Extensions) != 0;
    FShortName = FromQ(QString::fromStdString((extensions ? file.filename() : file.stem()).string()));
    setToolTip(QString::fromStdString(file.string()));
  }
  ModifiedDocTab = FDoc && FDoc->Modified();
  // Forced, because the name may have changed while the length stayed the same, and FitCaption
  // would then return early.
  FitCaption(FFittedLength < 0 ? width() : FFittedLength, true);
}

// Shortening measures text, so a call with an unchanged length does nothing unless forced. That
// keeps the frequent Layout passes from measuring and repainting tabs that kept their size.
void TDocBarButton::FitCaption(int32_t length, bool force) {
  if (!force && length == FFittedLength) return;
  FFittedLength = length;
  FCaption = FitDocBarCaption(FShortName, length, FBar.Sizes(),
                              [this](const std::u16string& text) { return FBar.TextWidth(text); });
  update();
}

// Draws in coordinates that run along the tab, so that one set of sums serves upright and turned
// tabs. Here e is the thickness across the tab, s the icon size and m the margin around the icon.
// With a row of 26 and a tab 26 thick, s = 16 and m = 5, and the caption starts at 2 * 5 + 16 =
// 26.
void TDocBarButton::PaintContent(QPainter& painter) {
  const bool turned = FBar.Mode() == TDocBarMode::Columns;
  const int32_t w = width();
  const int32_t h = height();
  const int32_t e = turned ? w : h;
  const int32_t s = Scale(IconSize, FBar.Sizes());
  const int32_t m = std::max(0, (e - s) / 2);
  painter.save();
  if (turned) {
    // Reads from top to bottom: a quarter turn clockwise.
    painter.translate(w, 0);
    // After the shift and the turn a point (x, y) lands at (w - y, x): x runs down the tab and y
    // from its right edge to the left. Turning without the shift would draw outside the button.
    painter.rotate(90);
  }
  painter.setFont(FBar.font());
  // Records the state that is really being painted, so that Layout's comparison asks for a repaint
  // when the document differs from what is on screen.
  ModifiedDocTab = FDoc && FDoc->Modified();
  painter.setPen(ModifiedDocTab ? QColor(255, 0, 0) : QColor(0, 0, 0));
  const QFontMetrics metrics(FBar.font());
  const QString caption = ToQ(FCaption);
  const int32_t length = turned ? h : w;
  // The More button has no icon, so its caption is centred; a document's caption starts after the
  // icon and its margins.
  const int32_t x = FDoc ? 2 * m + s : (length - metrics.horizontalAdvance(caption)) / 2;
  const int32_t y = (e - metrics.height()) / 2;
  // drawText takes the baseline, hence the ascent on top of the y of the text's upper edge.
  painter.drawText(QPoint(x, y + metrics.ascent()), caption);
  if (FDoc) {
    const QIcon& icon = FBar.IconFor(*this);
    if (!icon.isNull()) icon.paint(&painter, QRect(m, m, s, s));
  }
  painter.restore();
}

void TDocBarButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // While toolbars are being customized a left press selects the bar for that and goes no
    // further: no drag is armed and the base button does not see the press.
    if (FBar.Hooks().CustomizingToolbars && FBar.Hooks().CustomizingToolbars()) {
      if (FBar.Hooks().SelectForCustomizing) FBar.Hooks().SelectForCustomizing();
      return;
    }
    FDown = true;
    FDownPoint = event->position().toPoint();
  }
  TCommandBarButton::mousePressEvent(event);
}

void TDocBarButton::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // FDoc keeps the More button from being dragged. FDraggingTab makes the start happen once; later
  // moves go straight to DragTabTo below.
  if (FDown && FDoc && !FDraggingTab && (event->buttons() & Qt::LeftButton) &&
      (std::abs(point.x() - FDownPoint.x()) > DragThreshold || std::abs(point.y() - FDownPoint.y()) > DragThreshold)) {
    FDraggingTab = true;
    // The release that ends a drag does not reach the base class, so the pressed look has to be
    // taken off here.
    Pressed = false;
    Dragging = true;
    update();
    FBar.BeginTabDrag(*this);
  }
  // The bar works in its own coordinates, so the point is mapped there. The move that starts the
  // drag also comes here, and the mark appears without waiting for another one.
  if (FDraggingTab) FBar.DragTabTo(*this, mapTo(&FBar, point));
}

void TDocBarButton::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing any button ends a drag, but only the left one commits it; another button cancels the
  // move.
  if (FDraggingTab) {
    // The drag state is cleared before EndTabDrag, which calls hooks that may close the document
    // or reorder the tabs. Nothing uses the button after that call.
    FDraggingTab = false;
    FDown = false;
    Dragging = false;
    update();
    FBar.EndTabDrag(*this, mapTo(&FBar, event->position().toPoint()), event->button() == Qt::LeftButton);
    return;
  }
  FDown = false;
  TCommandBarButton::mouseReleaseEvent(event);
}

void TDocBarButton::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && FDoc) FBar.SaveTab(*this);
}

void TDocBarButton::enterEvent(QEnterEvent* event) {
  TCommandBarButton::enterEvent(event);
  // With a mouse button held, the pointer may be crossing the tabs in a drag, and the close button
  // must not follow it.
  if (QGuiApplication::mouseButtons() == Qt::NoButton && FDoc) FBar.HoverTab(*this);
}

void TDocBarButton::leaveEvent(QEvent* event) {
  TCommandBarButton::leaveEvent(event);
  FBar.LeaveTab(*this);
}

// ---- TDocBar

TDocBar::TDocBar(TDocBarHooks hooks, QWidget* parent) : QWidget(parent), FHooks(std::move(hooks)) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the sizes are taken for 96 dots per inch.
  FSizes = TDocBarSizes::Scaled(screen ? int32_t(screen->logicalDotsPerInch()) : 96);
  // Moves have to arrive with no button pressed, or the cursor could not change over the sizing
  // strip.
  setMouseTracking(true);
  hide();
  resize(FSizes.Unit, FSizes.Unit);
  FBack = new TCommandBarButton(this);
  FForward = new TCommandBarButton(this);
  // The tags are the paging directions that PageBy hands on: -1 back, 1 forward.
  FBack->Tag = -1;
  FForward->Tag = 1;
  for (TCommandBarButton* button : {FBack, FForward}) {
    button->DrawFrame = false;
    button->hide();
    button->OnClick = [this](TCommandBarButton& sender) { PageBy(sender.Tag); };
  }
  FClose = new TCommandBarButton(this);
  FClose->setToolTip("Close");
  FClose->DrawFrame = false;
  SetImage(*FClose, CloseImage);
  // No picture in the strip: the button draws its cross itself. The sums use the width for both
  // axes, as the button is made square below.
  if (FClose->ImageWidth == 0) {
    FClose->OnPaintContent = [](TCommandBarButton& sender, QPainter& painter) {
      painter.setPen(QPen(Qt::black, 1.5));
      const int32_t w = sender.width();
      painter.drawLine(3, 3, w - 4, w - 4);
      painter.drawLine(w - 4, 3, 3, w - 4);
    };
  }
  const int32_t close = Scale(CloseSize, FSizes);
  FClose->resize(close, close);
  FClose->hide();
  FClose->OnClick = [this](TCommandBarButton&) { CloseHovered(); };
  FMark = new TDropMark(this, false);
  setAcceptDrops(true);
}

// A bar in the popup deletes nothing, although its FLinked points back at the primary bar; without
// the FSecondary test each of the two would delete the other.
TDocBar::~TDocBar() {
  // The overflow bar lives in the band's popup but goes with its primary bar.
  if (!FSecondary && FLinked) delete FLinked.data();
}

// The hook decides when it is set; otherwise the list comes from the dispatcher in its order. With
// neither, the result is empty and the bar simply has no tabs.
std::vector<TDoc*> TDocBar::Documents() const {
  if (FHooks.Documents) return FHooks.Documents();
  std::vector<TDoc*> docs;
  if (!HasDocDispatcher()) return docs;
  TDocDispatcher& dispatcher = DocDispatcher();
  for (int32_t i = 0; i < dispatcher.DocCount(); ++i) docs.push_back(&dispatcher.Doc(i));
  return docs;
}

bool TDocBar::Sorted() const { return OptionsExist() && (Options().View.Flags & DocBarFlag::Sorted) != 0; }

// Takes alignment, mode, row count and thickness from the view options, in that order, since the
// mode depends on the alignment and the size on both. It places no tabs: Layout has to follow.
// Without options the present values stay.
void TDocBar::ReadOptions() {
  if (!OptionsExist()) return;
  const TViewOptions& view = Options().View;
  FAlign = AlignFromOptions();
  FMode = DocBarModeOf(FAlign, view.Flags);
  FRows = std::clamp(view.DocBarRows, 1, 5);
  static_cast<TDropMark*>(FMark)->SetVertical(FMode != TDocBarMode::Rows);
  // Takes off the fixed size of the previous mode. Otherwise a bar moved from the top to a side
  // would keep its fixed height.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // With a row of 26, two rows make 2 * 26 + 5 = 57 pixels.
  const int32_t across = FRows * FSizes.Row + 5;
  if (Embedded()) {
    FitToHost();
  } else if (FMode == TDocBarMode::Rows) {
    setFixedHeight(across);
  } else if (FMode == TDocBarMode::Columns) {
    setFixedWidth(across);
  } else {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int32_t third = screen ? screen->geometry().width() / 3 : 640;
    // The list may take up to a third of the screen: 640 of 1920. The inner max keeps the upper
    // limit from falling below the lower one on a narrow screen, which std::clamp does not allow.
    setFixedWidth(std::clamp(view.DocBarWidth, FSizes.MinWidth, std::max(FSizes.MinWidth, third)));
  }
}

// Makes the tabs of the whole pair from the current document list. Old buttons are dropped and new
// ones made, so pointers to tabs do not outlast this call, and no tab is active after it.
void TDocBar::Rebuild() {
  // The primary bar builds the pair.
  if (FSecondary) return;
  ReadOptions();
  std::vector<TDoc*> docs = Documents();
  if (Sorted()) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto name = [](const TDoc* doc) { return QString::fromStdString(doc->FileName().filename().string()); };
    std::stable_sort(docs.begin(), docs.end(), [&](TDoc* a, TDoc* b) {
      const int order = collator.compare(name(a), name(b));
      // Names that compare equal, such as the same file name in two folders, are ordered by
      // address, so that the result does not depend on the order the list came in.
      return order != 0 ? order < 0 : std::less<TDoc*>()(a, b);
    });
    // The sorted order is written back to the documents themselves, because drags treat a tab's
    // position as its document's position. The loop runs over a copy of the list, so the moves do
    // not disturb it.
    for (int32_t i = 0; i < int32_t(docs.size()); ++i) {
      if (FHooks.MoveDoc)
        FHooks.MoveDoc(*docs[size_t(i)], i);
      else if (HasDocDispatcher())
        DocDispatcher().MoveDocument(*docs[size_t(i)], i);
    }
  }
  setUpdatesEnabled(false);
  ClearTabs();
  if (FLinked) FLinked->ClearTabs();
  // ShowsDocuments compares against this list when the bar is embedded, since the tabs are then
  // divided between two bars.
  FBuiltDocs = docs;
  FBuiltStale = false;
  FActiveIndex = -1;
  if (!Embedded()) {
    for (TDoc* doc : docs) FTabs.push_back(new TDocBarButton(*this, doc));
    Layout();
    // The bar is out of the toolbar, so an overflow bar left from before is emptied and hidden.
    if (FLinked) FLinked->FillSecondary(docs, 0, 0, 1, 0, false);
  } else {
    const TCommandBarMetrics& metrics = CommandBarMetrics();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    TEmbeddedDocBarInput in;
    // Adds back the 3 pixels that FitToHost takes off at either side, as the split expects the
    // toolbar's own width.
    in.ToolbarWidth = width() + 6;
    // The last row needs no full gap after it, hence the + 2. With buttons of 22 and a spacing of
    // 2, a height of 46 gives 48 / 24 = 2 rows; without it the result would be 1.
    in.Rows = std::max(1, (height() + 2) / (metrics.ButtonWidth + metrics.ButtonSpacing));
    in.Count = int32_t(docs.size());
    in.SideDocked = BandAtSide();
    in.ScreenWidth = screenRect.width();
    in.ScreenHeight = screenRect.height();
    in.Spacing = metrics.ButtonSpacing;
    in.Button = metrics.ButtonWidth;
    in.TabUnit = Scale(EmbeddedTabUnit, FSizes);
    const TEmbeddedDocBarSplit split = SplitEmbeddedDocBar(in);
    FBuiltGrid = QSize(split.PrimaryPerRow, in.Rows);
    for (int32_t i = 0; i < split.PrimaryTabs; ++i) FTabs.push_back(new TDocBarButton(*this, docs[size_t(i)]));
    Layout();
    const bool spills = split.SecondaryTabs > 0 || split.More;
    // The overflow bar is made when tabs first spill over and is kept for later rebuilds. If the
    // host has no popup it is not made, and the spilled documents get no tab.
    if (spills && !FLinked && OverflowPopup()) {
      auto* secondary = new TDocBar(FHooks, OverflowPopup());
      // Role, alignment and link must be in place before FillSecondary: Layout, OverflowPopup and
      // SetPopupHeight all branch on them or follow them.
      secondary->FSecondary = true;
      secondary->FAlign = DocBarAlign::Embedded;
      secondary->FLinked = this;
      secondary->SetPopupMenu(FMenu);
      FLinked = secondary;
    }
    if (FLinked) {
      if (spills)
        FLinked->FillSecondary(docs, split.PrimaryTabs, split.SecondaryTabs, split.SecondaryPerRow,
                               split.SecondaryWidth, split.More);
      else
        FLinked->FillSecondary(docs, 0, 0, 1, 0, false);
    }
  }
  setUpdatesEnabled(true);
  update();
}

// The tabs vanish at once but are deleted later, because the call may come from a hook run by a
// tab's own mouse handler, which is then still on the stack. The hover goes first, as it points at
// one of these tabs.
void TDocBar::ClearTabs() {
  FClose->hide();
  FHovered = nullptr;
  for (TDocBarButton* tab : FTabs) {
    tab->hide();
    tab->deleteLater();
  }
  FTabs.clear();
  FActiveIndex = -1;
}

// The popup form that holds the overflow bar. The secondary bar is its child; the primary finds it
// through the toolbar it sits in. Null when the host is not a command bar or has no popup bar.
QWidget* TDocBar::OverflowPopup() const {
  if (FSecondary) return parentWidget();
  const auto* toolbar = qobject_cast<const TCommandBar*>(FHost);
  if (!toolbar || !toolbar->PopupBar()) return nullptr;
  return qobject_cast<TExtCommandBarForm*>(toolbar->PopupBar()->parentWidget());
}

// Tells the popup how much room the overflow bar takes; a height of 0 stores an invalid size,
// which stands for no hosted bar. It is called on the secondary bar, so the toolbar is found
// through the primary in FLinked.
void TDocBar::SetPopupHeight(int32_t width, int32_t height) {
  auto* popup = qobject_cast<TExtCommandBarForm*>(OverflowPopup());
  if (!popup) return;
  const QSize size = height > 0 ? QSize(width, height) : QSize();
  // An unchanged size stops here, so that ordinary refreshes do not make the band arrange its bars
  // again.
  if (popup->HostedSize == size) return;
  popup->HostedSize = size;
  // An open popup takes its new size (or closes) with the band's next arrangement.
  auto* toolbar = FLinked ? qobject_cast<TCommandBar*>(FLinked->FHost) : nullptr;
  auto* band = toolbar ? qobject_cast<TCommandBarBand*>(toolbar->parentWidget()) : nullptr;
  if (band && toolbar->OverflowShown) band->ArrangeBars(false);
}

// Gives the overflow bar its share of the documents, starting at first. With ten documents, first
// 6 and count 3 it shows those at 6, 7 and 8, and more adds the More button for the rest. No tabs
// and no More button means the bar hides and the popup gives up its room.
void TDocBar::FillSecondary(const std::vector<TDoc*>& docs, int32_t first, int32_t count, int32_t perRow, int32_t width,
                            bool more) {
  ClearTabs();
  FFirstDoc = first;
  FPerRow = std::max(1, perRow);
  FMoreNeeded = more;
  const int32_t last = std::min(int32_t(docs.size()), first + std::max(0, count));
  for (int32_t i = std::max(0, first); i < last; ++i) FTabs.push_back(new TDocBarButton(*this, docs[size_t(i)]));
  if (FTabs.empty() && !more) {
    if (FMore) FMore->hide();
    hide();
    setGeometry(x(), y(), std::max(1, width), 0);
    SetPopupHeight(0, 0);
    return;
  }
  const bool side = BandAtSide();
  setUpdatesEnabled(false);
  // The height is provisional, at least 1; Layout sets the real one from the rows it needs.
  setGeometry(3, side ? 3 : 0, width, std::max(1, height()));
  Layout();
  // Has to come after Layout, which settles the height read here. A bar 46 high in a band at the
  // top with banners asks for 46 + 5 - 3 = 48; at the side it asks for 51, and without banners for
  // one more.
  SetPopupHeight(width + 6, this->height() + 5 - (side ? 0 : 3) + (BandBanners() ? 0 : 1));
  show();
  raise();
  setUpdatesEnabled(true);
  update();
}

// Tells whether the tabs still match the list, order included. An embedded bar compares the list
// of its last rebuild and counts as different once marked stale; otherwise the tabs are compared
// one by one.
bool TDocBar::ShowsDocuments(const std::vector<TDoc*>& docs) const {
  if (Embedded()) return !FBuiltStale && FBuiltDocs == docs;
  if (TabCount() != int32_t(docs.size())) return false;
  for (int32_t i = 0; i < TabCount(); ++i)
    if (Tab(i).Doc() != docs[size_t(i)]) return false;
  return true;
}

// Takes the tab out of whichever bar has it. In the other one IndexOfDoc gives -1, which
// RemoveTabAt ignores.
void TDocBar::DocumentClosed(const TDoc& doc) {
  RemoveTabAt(IndexOfDoc(&doc));
  if (FLinked) FLinked->RemoveTabAt(FLinked->IndexOfDoc(&doc));
  // The tabs after it move up from the overflow bar at the next rebuild.
  if (Embedded()) FBuiltStale = true;
}

// Empties and hides the overflow bar and marks the split as out of date, so that an embedded bar
// no longer claims to show its documents.
void TDocBar::ReleaseOverflow() {
  FBuiltStale = true;
  if (FLinked && !FSecondary) FLinked->FillSecondary({}, 0, 0, 1, 0, false);
}

// Each bar of an embedded pair looks the document up among its own tabs. The one that lacks it
// gets index -1 and checks no tab, so the mark moves over when the active document is in the other
// bar. Null unchecks all tabs.
void TDocBar::SetActiveDoc(TDoc* doc, bool makeVisible) {
  FActiveIndex = IndexOfDoc(doc);
  Layout(makeVisible);
  if (!FSecondary && FLinked && Embedded()) FLinked->SetActiveDoc(doc, makeVisible);
}

// Embedded counts only while the parent really is a command bar; otherwise the bar falls back to
// the top. A secondary bar is embedded whatever the options say.
int32_t TDocBar::AlignFromOptions() const {
  if (FSecondary) return DocBarAlign::Embedded;
  if (!OptionsExist()) return FAlign;
  const int32_t align = std::clamp<int32_t>(Options().View.DocBarAlign, DocBarAlign::Embedded, DocBarAlign::Right);
  if (align == DocBarAlign::Embedded && !qobject_cast<const TCommandBar*>(parentWidget())) return DocBarAlign::Top;
  return align;
}

bool TDocBar::event(QEvent* event) {
  // The window moves the bar between its own layout and the band's toolbar.
  if (event->type() == QEvent::ParentChange) {
    // The filter moves along with the parent, so that resizes of the toolbar reach eventFilter and
    // those of the former parent no longer do.
    if (FHost) FHost->removeEventFilter(this);
    FHost = parentWidget();
    if (FHost) FHost->installEventFilter(this);
    // Into the toolbar or out of it: the tabs split between the pair differently.
    FBuiltStale = true;
    if (AlignFromOptions() != FAlign) {
      ReadOptions();
      Layout();
    }
    // Comes after the alignment has been settled, since it does nothing for a bar that is not
    // embedded.
    FitToHost();
  }
  return QWidget::event(event);
}

// Only watches: the event goes on to the host as usual.
bool TDocBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FHost && event->type() == QEvent::Resize) {
    FitToHost();
    QueueRebuildIfRegridded();
  }
  return QWidget::eventFilter(watched, event);
}

// Asks for a rebuild when the toolbar's new size changes how many tabs fit. With a tab unit of
// 120, growing from 480 to 600 goes from 4 to 5 per row and rebuilds; growing to 590 does not. A
// stale bar is left to the rebuild it is already waiting for, and several resizes share one queued
// call.
void TDocBar::QueueRebuildIfRegridded() {
  if (FSecondary || !Embedded() || FBuiltStale || FRebuildQueued || !isVisible()) return;
  const TCommandBarMetrics& metrics = CommandBarMetrics();
  const QSize grid(std::max(1, width() / Scale(EmbeddedTabUnit, FSizes)),
                   std::max(1, (height() + 2) / (metrics.ButtonWidth + metrics.ButtonSpacing)));
  if (grid == FBuiltGrid) return;
  // A toolbar that holds more or fewer tabs moves them between the pair; not while the band is
  // still placing its bars.
  FRebuildQueued = true;
  // With the bar as context object, Qt drops the queued call if the bar is destroyed before it
  // runs.
  QMetaObject::invokeMethod(
      this,
      [this] {
        FRebuildQueued = false;
        // The bar may have left the toolbar or been hidden between the request and this call.
        if (!Embedded() || !isVisible()) return;
        TDoc* active = FActiveIndex >= 0 ? Tab(FActiveIndex).Doc() : nullptr;
        Rebuild();
        SetActiveDoc(active, false);
      },
      Qt::QueuedConnection);
}

// Fills the toolbar except for 3 pixels on each side: a host of 300 by 54 gives a bar of 294 by
// 48. A host too small for that leaves the geometry as it was.
void TDocBar::FitToHost() {
  if (FSecondary || !Embedded() || !FHost) return;
  const QRect inside = FHost->rect().adjusted(3, 3, -3, -3);
  if (inside.isValid()) setGeometry(inside);
}

// Places the tabs of an embedded bar and fills FLayout, from which Layout and DropAt read. The
// primary works out what fits its present size: 500 wide with a unit of 120 and two rows gives 4 *
// 2 = 8, so of ten tabs the last two stay without a place. The secondary shows all it was given
// and adapts its height.
void TDocBar::LayoutEmbedded() {
  const TCommandBarMetrics& metrics = CommandBarMetrics();
  const int32_t g = metrics.ButtonSpacing;
  const int32_t b = metrics.ButtonWidth;
  int32_t perRow = FPerRow;
  int32_t shown = TabCount();
  if (!FSecondary) {
    // As many rows of tabs as the toolbar is high; the tabs beyond them wait for the next rebuild
    // to move to the overflow bar.
    perRow = std::max(1, width() / Scale(EmbeddedTabUnit, FSizes));
    const int32_t rows = std::max(1, (height() + 2) / (b + g));
    shown = std::min(TabCount(), rows * perRow);
  }
  const bool more = FSecondary && FMoreNeeded;
  const TEmbeddedDocBarLayout embedded =
      LayoutEmbeddedDocBar(width(), perRow, shown, !FSecondary, FSecondary && BandAtSide(), more, g, b);
  // The resize can lead through resizeEvent into Layout again; testing the height first ends that
  // once it fits.
  if (FSecondary && height() != std::max(0, embedded.Height)) resize(width(), std::max(0, embedded.Height));
  FLayout = TDocBarLayout{};
  FLayout.PerRow = perRow;
  FLayout.Visible = shown;
  FLayout.TabLength = embedded.Tabs.empty() ? 0 : embedded.Tabs.front().Width();
  FLayout.Tabs = embedded.Tabs;
  // Layout looks up a rectangle for each tab, so the list is filled up with empty ones, and the
  // tabs that get those are hidden.
  FLayout.Tabs.resize(size_t(TabCount()));
  FFirstVisible = 0;
  // Made when first needed and then kept, shown or hidden. It is not in FTabs, so it does not
  // count as a tab and ClearTabs leaves it alone.
  if (more && !FMore) {
    FMore = new TDocBarButton(*this, nullptr);
    FMore->Tag = MoreCommand;
    FMore->OnClick = [this](TCommandBarButton&) {
      if (FHooks.MoreDocuments) FHooks.MoreDocuments();
    };
  }
  if (!FMore) return;
  if (more) {
    FMore->setGeometry(ToQRect(embedded.More));
    FMore->FitCaption(embedded.More.Width(), false);
    FMore->show();
  } else {
    FMore->hide();
  }
}

// Places the tabs for the present size, checks the active one and hides those without room. It may
// be called at any time and makes no tabs itself; makeActiveVisible lets the paging move so that
// the active tab comes into view.
void TDocBar::Layout(bool makeActiveVisible) {
  const int32_t w = width();
  const int32_t h = height();
  // The overflow bar's height is the layout's to decide.
  if (w < 1 || (h < 1 && !FSecondary)) return;
  if (Embedded()) {
    LayoutEmbedded();
    FBack->hide();
    FForward->hide();
    for (int32_t i = 0; i < TabCount(); ++i) {
      TDocBarButton& tab = Tab(i);
      const TRect& rect = FLayout.Tabs[size_t(i)];
      if (rect.Width() <= 0 || rect.Height() <= 0) {
        tab.hide();
        continue;
      }
      tab.setGeometry(ToQRect(rect));
      tab.FitCaption(FLayout.TabLength, false);
      if (const bool modified = tab.Doc() && tab.Doc()->Modified(); modified != tab.ModifiedDocTab) {
        tab.ModifiedDocTab = modified;
        tab.update();
      }
      tab.SetChecked(i == FActiveIndex);
      tab.show();
    }
    // Tabs made since the last pass lie above older child widgets, so the close button is brought
    // to the front again.
    FClose->raise();
    return;
  }
  TDocBarLayoutInput in;
  in.Mode = FMode;
  in.RightOrLeftEdge = FMode == TDocBarMode::Columns ? FAlign == DocBarAlign::Right : FAlign == DocBarAlign::Left;
  in.Rows = FRows;
  in.Count = TabCount();
  in.Width = w;
  in.Height = h;
  in.FirstVisible = FFirstVisible;
  in.Active = FActiveIndex;
  in.MakeActiveVisible = makeActiveVisible;
  FLayout = LayoutDocBar(in, FSizes);
  // The layout may have shifted the first visible tab, for instance to show the active one;
  // keeping its answer makes the next pass and PageBy go on from there.
  FFirstVisible = FLayout.FirstVisible;

  // Here a list counts as turned as well, since it scrolls up and down, although PaintContent
  // turns the captions in column mode alone.
  const bool turned = FMode != TDocBarMode::Rows;
  SetImage(*FBack, turned ? UpImage : BarEntry::ScrollLeft);
  SetImage(*FForward, turned ? DownImage : BarEntry::ScrollRight);
  FBack->setVisible(FLayout.Paging);
  FForward->setVisible(FLayout.Paging);
  if (FLayout.Paging) {
    FBack->setGeometry(ToQRect(FLayout.Back));
    FForward->setGeometry(ToQRect(FLayout.Forward));
    FBack->setEnabled(FLayout.BackEnabled);
    FForward->setEnabled(FLayout.ForwardEnabled);
  }
  for (int32_t i = 0; i < TabCount(); ++i) {
    TDocBarButton& tab = Tab(i);
    const TRect& rect = FLayout.Tabs[size_t(i)];
    if (rect.Width() <= 0 || rect.Height() <= 0) {
      tab.hide();
      continue;
    }
    tab.setGeometry(ToQRect(rect));
    tab.FitCaption(FLayout.TabLength, false);
    // Every refresh comes through here: a tab whose document changed its modified state repaints.
    if (const bool modified = tab.Doc() && tab.Doc()->Modified(); modified != tab.ModifiedDocTab) {
      tab.ModifiedDocTab = modified;
      tab.update();
    }
    tab.SetChecked(i == FActiveIndex);
    tab.show();
  }
  FClose->raise();
}

// The position among this bar's own tabs, or -1. For the position among all documents
// FirstDocIndex has to be added.
int32_t TDocBar::IndexOfDoc(const TDoc* doc) const {
  if (!doc) return -1;
  for (int32_t i = 0; i < TabCount(); ++i)
    if (Tab(i).Doc() == doc) return i;
  return -1;
}

// Keeps the active index on the same document: with tab 3 active, removing tab 1 makes it 2, and
// removing tab 3 itself leaves -1. An index out of range does nothing.
void TDocBar::RemoveTabAt(int32_t index) {
  if (index < 0 || index >= TabCount()) return;
  TDocBarButton* tab = FTabs[size_t(index)];
  // Has to happen before the tab goes, or FHovered would point at a deleted button.
  if (tab == FHovered) ClearHover();
  FTabs.erase(FTabs.begin() + index);
  if (FActiveIndex == index)
    FActiveIndex = -1;
  else if (FActiveIndex > index)
    --FActiveIndex;
  tab->hide();
  tab->deleteLater();
  Layout();
}

TDocBarButton* TDocBar::FindDocButton(const TDoc* doc) const {
  const int32_t index = IndexOfDoc(doc);
  return index >= 0 ? FTabs[size_t(index)] : nullptr;
}

void TDocBar::ClearHover() {
  if (FHovered) FHovered->update();
  FHovered = nullptr;
  FClose->hide();
}

// Ends a hover the pointer has left, judging by the cursor's position. LeaveTab keeps the hover
// when the pointer moves onto the close button, and going from there off the bar brings no further
// leave event from the tab.
void TDocBar::CheckHover() {
  if (!FSecondary && FLinked) FLinked->CheckHover();
  if (!FHovered) return;
  const QPoint global = QCursor::pos();
  const bool overTab = FHovered->rect().contains(FHovered->mapFromGlobal(global));
  const bool overClose = FClose->isVisible() && FClose->rect().contains(FClose->mapFromGlobal(global));
  if (!overTab && !overClose) ClearHover();
}

void TDocBar::HoverTab(TDocBarButton& tab) {
  if (FHovered && FHovered != &tab) FHovered->update();
  FHovered = &tab;
  const QRect r = tab.geometry();
  const int32_t close = FClose->height();
  // QRect's right and bottom are one less than the true edge, hence the + 1. A tab at 100 with a
  // width of 120 and a close button of 12 puts the button at 219 + 1 - 12 - 2 = 206. In column
  // mode it sits at the lower end, where the turned caption ends.
  const int32_t y = FMode == TDocBarMode::Columns ? r.bottom() + 1 - close - 2 : r.top() + 2;
  FClose->move(r.right() + 1 - close - 2, y);
  FClose->raise();
  FClose->show();
}

void TDocBar::LeaveTab(TDocBarButton& tab) {
  if (FHovered != &tab) return;
  // The close button lies over the tab, so moving onto it leaves the tab. Ending the hover here
  // would hide the button just as it is reached.
  if (FClose->isVisible() && FClose->rect().contains(FClose->mapFromGlobal(QCursor::pos()))) return;
  ClearHover();
}

void TDocBar::CloseHovered() {
  // The tab and its document are picked up before ClearHover forgets them and before the hooks can
  // remove the tab.
  TDocBarButton* tab = FHovered;
  FClose->hide();
  if (!tab || !tab->Doc()) return;
  TDoc& doc = *tab->Doc();
  // An inactive tab disappears at once, so that it is not seen becoming active when the document
  // is activated for closing.
  if (FActiveIndex < 0 || Tab(FActiveIndex).Doc() != &doc) tab->hide();
  ClearHover();
  if (FHooks.Activate) FHooks.Activate(doc);
  if (FHooks.Close) FHooks.Close(doc);
}

void TDocBar::PageBy(int32_t tag) {
  FFirstVisible = PageDocBar(FLayout, TabCount(), tag);
  Layout();
}

// Measures in the bar's own font, the one PaintContent draws with, so that a fitted caption really
// fits.
int32_t TDocBar::TextWidth(const std::u16string& text) const { return fontMetrics().horizontalAdvance(ToQ(text)); }

// Finds the gap between tabs for a point in this bar's coordinates, using the rectangles of the
// last Layout. A negative Tab means the point is at no place for a tab, and FarOutside tells
// whether it is far enough off to close the document.
TDocBarDrop TDocBar::DropAt(QPoint point) const {
  if (Embedded()) {
    const TCommandBarMetrics& metrics = CommandBarMetrics();
    return EmbeddedDocBarDropAt(FLayout.Tabs, FLayout.Visible, FLayout.PerRow, !FSecondary, metrics.ButtonSpacing,
                                metrics.ButtonWidth, width(), height(), TPoint{point.x(), point.y()});
  }
  TDocBarLayoutInput in;
  in.Mode = FMode;
  in.Rows = FRows;
  in.Count = TabCount();
  in.Width = width();
  in.Height = height();
  return DocBarDropAt(in, FLayout, FSizes, TPoint{point.x(), point.y()});
}

void TDocBar::ActivateTab(TDocBarButton& tab) {
  if (tab.Doc() && FHooks.Activate) FHooks.Activate(*tab.Doc());
}

void TDocBar::SaveTab(TDocBarButton& tab) {
  if (!tab.Doc()) return;
  if (FHooks.Activate) FHooks.Activate(*tab.Doc());
  if (FHooks.Save) FHooks.Save(*tab.Doc());
}

// Returns the icon for a tab's document, kept by lower-case extension, so that ".TXT" and ".txt"
// share one. The two special states have keys starting with a control character, which no
// extension has, as those begin with a dot or are empty.
const QIcon& TDocBar::IconFor(const TDocBarButton& tab) {
  static const QIcon none;
  TDoc* doc = tab.Doc();
  if (!doc) return none;
  std::string key;
  QIcon made;
  if (doc->HasState(LoadState::VizariVeva)) {
    const bool collecting = FHooks.VizariVevaCollecting && FHooks.VizariVevaCollecting();
    key = collecting ? "\x01 collecting" : "\x01 bank";
    IBarImages* images = BarImages();
    const int32_t index = images ? images->ToolbarImageIndex(collecting ? VizariVevaCollectingImage : VizariVevaImage) : -1;
    if (index >= 0) {
      const int32_t size = CommandBarMetrics().ImageSize;
      // The pictures lie side by side in the strip: index 3 at size 16 starts at x = 48.
      made = QIcon(QPixmap::fromImage(images->Strip().copy(index * size, 0, size, size)));
    }
  } else {
    key = doc->FileName().extension().string();
    // Going through unsigned char matters, as tolower is undefined for the negative values that
    // non-ASCII bytes may have.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(QString::fromStdString(doc->FileName().filename().string()),
                                                            QMimeDatabase::MatchExtension);
    made = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    // Without an icon theme the style's plain file icon stands in.
    if (made.isNull()) made = QFileIconProvider().icon(QAbstractFileIconProvider::File);
  }
  for (const auto& [cached, icon] : FIcons)
    if (cached == key) return *icon;
  // The icons are held by pointer, so a reference returned earlier stays valid when the list
  // grows.
  FIcons.emplace_back(key, std::make_unique<QIcon>(made));
  return *FIcons.back().second;
}

void TDocBar::BeginTabDrag(TDocBarButton& tab) {
  ClearHover();
  // The order matters: the dragged tab comes above its neighbours, and the mark above the tab.
  tab.raise();
  FMark->raise();
}

void TDocBar::ShowMark(const TDocBarDrop& drop, bool refused, bool farOutside) {
  if (drop.Tab < 0 || refused) {
    FMark->hide();
    return;
  }
  (void)farOutside;
  const int32_t row = FSizes.Row;
  // The mark is 6 pixels thick and centred on the gap, hence the - 3: a gap at 120 is covered from
  // 117 to 122.
  if (Embedded())
    FMark->setGeometry(drop.Mark.X - 3, drop.Mark.Y + 2, 6, std::max(6, CommandBarMetrics().ButtonWidth - 4));
  else if (FMode == TDocBarMode::Rows)
    FMark->setGeometry(drop.Mark.X - 3, drop.Mark.Y, 6, row);
  else
    FMark->setGeometry(drop.Mark.X, drop.Mark.Y - 3, FMode == TDocBarMode::List ? width() - 2 * FSizes.Margin : row, 6);
  FMark->raise();
  FMark->show();
}

// Looks for a drop place on this bar and then, in an embedded pair, on the other one. The result
// names the bar whose tab was hit, since tab numbers mean something only within their bar.
TDocBar::TPairDrop TDocBar::PairDropAt(QPoint barPoint) {
  TPairDrop pair{this, DropAt(barPoint)};
  if (pair.Drop.Tab >= 0 || !Embedded() || !FLinked || !FLinked->isVisible()) return pair;
  // Off this bar: perhaps on the other bar of the pair (the popup is a window of its own).
  const QPoint there = FLinked->mapFromGlobal(mapToGlobal(barPoint));
  const TDocBarDrop linked = FLinked->DropAt(there);
  if (linked.Tab >= 0) return TPairDrop{FLinked.data(), linked};
  // Off both bars the drop is far outside only if it is so for both; near the popup a document
  // must not be closed.
  pair.Drop.FarOutside = pair.Drop.FarOutside && linked.FarOutside;
  return pair;
}

void TDocBar::DragTabTo(TDocBarButton& tab, QPoint barPoint) {
  const TPairDrop pair = PairDropAt(barPoint);
  const TDocBarDrop& drop = pair.Drop;
  // Both ends of the drag are counted in the whole document list, as they may lie in different
  // bars. In an overflow bar that starts at document 6, tab 2 is document 8.
  const int32_t index = FirstDocIndex() + IndexOfDoc(tab.Doc());
  const bool refused = drop.Tab >= 0 && IsRefusedDrop(index, pair.Bar->FirstDocIndex() + drop.Tab, Sorted());
  // The pointer may have crossed from one bar to the other, whose mark would otherwise stay
  // behind.
  for (TDocBar* bar : {this, FLinked.data()})
    if (bar && bar != pair.Bar) bar->FMark->hide();
  pair.Bar->ShowMark(drop, refused, drop.FarOutside);
  if (drop.Tab < 0)
    tab.setCursor(drop.FarOutside ? RemoveCursor() : QCursor(Qt::ForbiddenCursor));
  else
    tab.setCursor(refused ? Qt::ForbiddenCursor : Qt::DragMoveCursor);
}

// Finishes a drag: a drop on a tab place moves the document, one far outside closes it, and one
// just off the bar changes nothing. Marks and cursor are reset first, so that a cancelled drag
// leaves no trace either.
void TDocBar::EndTabDrag(TDocBarButton& tab, QPoint barPoint, bool commit) {
  FMark->hide();
  if (FLinked) FLinked->FMark->hide();
  tab.setCursor(Qt::ArrowCursor);
  TDoc* doc = tab.Doc();
  if (!commit || !doc) return;
  const TPairDrop pair = PairDropAt(barPoint);
  const TDocBarDrop& drop = pair.Drop;
  if (drop.Tab < 0) {
    if (drop.FarOutside) {
      if (FHooks.Activate) FHooks.Activate(*doc);
      if (FHooks.Close) FHooks.Close(*doc);
    }
    return;
  }
  const int32_t from = FirstDocIndex() + IndexOfDoc(doc);
  const int32_t target = pair.Bar->FirstDocIndex() + drop.Tab;
  if (IsRefusedDrop(from, target, Sorted())) return;
  const int32_t to = DropIndex(from, target);
  if (FHooks.MoveDoc)
    FHooks.MoveDoc(*doc, to);
  else if (HasDocDispatcher())
    DocDispatcher().MoveDocument(*doc, to);
  if (Embedded()) {
    // The tabs may change bars: the pair is rebuilt at the refresh that follows.
    TDocBar* primary = FSecondary ? FLinked.data() : this;
    if (primary) primary->FBuiltStale = true;
    if (FHooks.OrderChanged) FHooks.OrderChanged();
    return;
  }
  // Outside the toolbar one bar holds all the tabs, so document positions are tab positions and
  // the button itself can be moved instead of rebuilding. The position to counts with the moved
  // tab already taken out: of A B C D, moving 0 to 2 gives B C A D.
  TDocBarButton* moved = FTabs[size_t(from)];
  TDoc* active = FActiveIndex >= 0 ? Tab(FActiveIndex).Doc() : nullptr;
  FTabs.erase(FTabs.begin() + from);
  FTabs.insert(FTabs.begin() + to, moved);
  // The move may have shifted the active tab, so it is looked up again by its document.
  FActiveIndex = IndexOfDoc(active);
  Layout();
  if (FHooks.OrderChanged) FHooks.OrderChanged();
}

// The strip lies on the edge facing away from the side the bar is docked to: a top bar 57 high has
// it at y = 55 and 56. An embedded bar has none.
bool TDocBar::InSizingBand(QPoint point) const {
  switch (FAlign) {
    case DocBarAlign::Top: return point.y() >= height() - SizingBand;
    case DocBarAlign::Bottom: return point.y() < SizingBand;
    case DocBarAlign::Left: return point.x() >= width() - SizingBand;
    case DocBarAlign::Right: return point.x() < SizingBand;
    default: return false;
  }
}

void TDocBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  IBarImages* images = BarImages();
  static const TBarImageColors defaults;
  const TBarImageColors& colors = images ? images->Colors() : defaults;
  painter.fillRect(rect(), colors.BarBackground);
  if (Embedded()) return;
  painter.setPen(Qt::NoPen);
  painter.setBrush(colors.Edge);
  painter.drawRect(0, 0, width(), 1);
  // The left line is left out when the bar starts at its parent's left border.
  if (x() > 0) painter.drawRect(0, 0, 1, height());
  if (FAlign == DocBarAlign::Left) painter.drawRect(width() - 1, 0, 1, height());
}

void TDocBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void TDocBar::mousePressEvent(QMouseEvent* event) {
  // The sizing strip comes before customizing, so the bar can still be resized in that state.
  if (event->button() == Qt::LeftButton && InSizingBand(event->position().toPoint())) {
    FResizingRows = true;
    return;
  }
  if (event->button() == Qt::LeftButton && FHooks.CustomizingToolbars && FHooks.CustomizingToolbars() &&
      FHooks.SelectForCustomizing)
    FHooks.SelectForCustomizing();
  QWidget::mousePressEvent(event);
}

void TDocBar::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (!FResizingRows) {
    const bool band = InSizingBand(point);
    const bool sideways = FAlign == DocBarAlign::Left || FAlign == DocBarAlign::Right;
    setCursor(band ? (sideways ? Qt::SizeHorCursor : Qt::SizeVerCursor) : Qt::ArrowCursor);
    return;
  }
  if (!OptionsExist()) return;
  TViewOptions& view = Options().View;
  // The distance from the docked edge to the pointer, which is the thickness the bar should get.
  // For a bar at the bottom 31 high, dragging to y = -26 gives 31 + 26 = 57.
  int32_t d = 0;
  switch (FAlign) {
    case DocBarAlign::Top: d = point.y(); break;
    case DocBarAlign::Bottom: d = height() - point.y(); break;
    case DocBarAlign::Left: d = point.x(); break;
    default: d = width() - point.x(); break;
  }
  // A list follows the pointer by the pixel, the other modes by whole rows. An unchanged result
  // returns at once, which spares a new layout on most small moves.
  if (FMode == TDocBarMode::List) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int32_t third = screen ? screen->geometry().width() / 3 : 640;
    const int32_t w = std::clamp(d, FSizes.MinWidth, std::max(FSizes.MinWidth, third));
    if (w == view.DocBarWidth) return;
    view.DocBarWidth = w;
  } else {
    const int32_t rows = DocBarRowsForSize(d, FSizes);
    if (rows == FRows) return;
    view.DocBarRows = rows;
  }
  // The options are the one place the size is kept: the drag writes it there and ReadOptions
  // applies it, so later rebuilds find the same value.
  ReadOptions();
  Layout();
}

void TDocBar::mouseReleaseEvent(QMouseEvent* event) {
  if (FResizingRows) {
    FResizingRows = false;
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void TDocBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && InSizingBand(event->position().toPoint())) {
    FResizingRows = false;
    if (FHooks.HideBar) FHooks.HideBar();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

void TDocBar::contextMenuEvent(QContextMenuEvent* event) {
  // The tabs and buttons leave theirs to the bar.
  if (!FMenu) {
    // Ignoring the event lets Qt offer it to the parent widget.
    event->ignore();
    return;
  }
  FMenu->popup(event->globalPos());
  event->accept();
}

bool TDocBar::DropsAllowed() const { return OptionsExist() && (Options().Edit.Flags & 1) != 0; }

// Copy when Ctrl alone is held or the source does not allow a move, otherwise move. Ctrl together
// with Shift is not Ctrl alone, so it moves if the source allows that.
Qt::DropAction TDocBar::OfferedAction(const QDropEvent& event) const {
  const Qt::DropActions allowed = event.possibleActions();
  if (!(allowed & (Qt::CopyAction | Qt::MoveAction))) return Qt::IgnoreAction;
  const bool onlyCtrl = event.modifiers() == Qt::ControlModifier;
  return onlyCtrl || !(allowed & Qt::MoveAction) ? Qt::CopyAction : Qt::MoveAction;
}

TDocBarButton* TDocBar::TabAt(QPoint point) const {
  // Hidden tabs keep their former geometry, so visibility has to be tested as well.
  for (int32_t i = TabCount() - 1; i >= 0; --i)
    if (Tab(i).isVisible() && Tab(i).geometry().contains(point)) return &Tab(i);
  return nullptr;
}

// Reports a change of the tab under a drag. The hook first gets null, which ends the previous
// rest, and then the new document, unless that is the active one already. Repeated moves over one
// tab report nothing, so a wait begun by the hook is not restarted.
void TDocBar::SetDragOver(TDoc* doc) {
  if (doc == FDragOver) return;
  FDragOver = doc;
  if (!FHooks.DragRestsOn) return;
  FHooks.DragRestsOn(nullptr);
  TDoc* active = FHooks.ActiveDoc ? FHooks.ActiveDoc() : (FActiveIndex >= 0 ? Tab(FActiveIndex).Doc() : nullptr);
  if (doc && doc != active) FHooks.DragRestsOn(doc);
}

void TDocBar::dragEnterEvent(QDragEnterEvent* event) {
  FDragOver = nullptr;
  // The drag stays with the bar so that its moves over the tabs arrive; the action shows whether
  // a drop would do anything.
  event->accept();
  const TDocBarButton* tab = TabAt(event->position().toPoint());
  event->setDropAction(DropsAllowed() && tab ? OfferedAction(*event) : Qt::IgnoreAction);
}

void TDocBar::dragMoveEvent(QDragMoveEvent* event) {
  if (!DropsAllowed()) {
    event->ignore();
    return;
  }
  TDocBarButton* tab = TabAt(event->position().toPoint());
  // Comes before the action is chosen, so that moving off the tabs also ends the rest on the last
  // one.
  SetDragOver(tab ? tab->Doc() : nullptr);
  const Qt::DropAction action = tab && tab->Doc() ? OfferedAction(*event) : Qt::IgnoreAction;
  event->setDropAction(action);
  if (action == Qt::IgnoreAction)
    event->ignore();
  else
    event->accept();
}

void TDocBar::dragLeaveEvent(QDragLeaveEvent*) {
  FDragOver = nullptr;
  if (FHooks.DragRestsOn) FHooks.DragRestsOn(nullptr);
}

void TDocBar::dropEvent(QDropEvent* event) {
  FDragOver = nullptr;
  if (FHooks.DragRestsOn) FHooks.DragRestsOn(nullptr);
  // Nothing is inserted or opened here; items other than files get an explanation.
  if (event->mimeData() && !event->mimeData()->hasUrls() && FHooks.DroppedOnTab) FHooks.DroppedOnTab();
  // Reporting no action tells the source that nothing was taken, so a dragged move does not remove
  // the data there.
  event->setDropAction(Qt::IgnoreAction);
  event->ignore();
}

}  // namespace tessarin
