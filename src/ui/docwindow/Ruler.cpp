/*
 * Implements the ruler widget around a copy of the host's model and the geometry computed from it;
 * painting, hit tests and hints all read these two. Refresh fetches a new model and redraws only
 * when it differs, while during a drag FollowScroll takes over just the page's new place. Mouse
 * moves feed either the running drag or the preview of a new tab. The list of rulers and the
 * selected tab kind are shared by the whole program without locking, so they belong to the GUI
 * thread.
 */
#include "ui/docwindow/Ruler.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <vector>

#include "document/model/ModelHelpers.h"
#include "foundation/TColorManager.h"
#include "platform/ISoundEvents.h"
#include "ui/docwindow/RulerPaint.h"

namespace tessarin {

namespace {

// Red sits in the lowest byte: 0x00DEC4B0 gives red 0xB0, green 0xC4 and blue 0xDE. The top byte
// is ignored.
QColor FromColorRef(int32_t color) {
  const auto c = uint32_t(color);
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

constexpr int32_t TabKindCount = 5;
int32_t TheTabKind = 0;

// A local static is built at its first use, so the list exists whenever the first ruler registers
// itself.
std::vector<TRuler*>& AllRulers() {
  static std::vector<TRuler*> rulers;
  return rulers;
}

char DecimalSeparator() {
  const QString separator = QLocale().decimalPoint();
  // The result has to fit one char, so a separator that is longer or not ASCII, such as the Arabic
  // U+066B, falls back to a point.
  return separator.size() == 1 && separator[0].unicode() < 0x80 ? char(separator[0].unicode()) : '.';
}

}  // namespace

TRulerColors RulerColorsFromPalette() {
  TRulerColors colors;
  // Without a colour manager the default colours of TRulerColors are used.
  if (!ColorManagerExists()) return colors;
  const TColorPalette& palette = ColorManager().ActivePalette();
  colors.Background = FromColorRef(palette.Color(TColorItem::RulerBackground));
  colors.Margin = FromColorRef(palette.Color(TColorItem::RulerMargin));
  colors.Core = FromColorRef(palette.Color(TColorItem::RulerCore));
  colors.Text = FromColorRef(palette.Color(TColorItem::RulerText));
  colors.Tab = FromColorRef(palette.Color(TColorItem::RulerTabPosition));
  colors.Disabled = FromColorRef(palette.Color(TColorItem::RulerGrayedTabPosition));
  colors.Preview = FromColorRef(palette.Color(TColorItem::RulerNewTabPosition));
  return colors;
}

TRuler::TRuler(IRulerHost& host, bool vertical, QWidget* parent)
    : QWidget(parent), FHost(host), FVertical(vertical), FColors(RulerColorsFromPalette()) {
  // Every pixel is painted, so there is nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Otherwise Qt reports moves only while a button is held, and the tab preview and the cursor
  // shapes need them while hovering.
  setMouseTracking(true);
  const int32_t thickness = 24;
  if (vertical)
    setFixedWidth(thickness);
  else
    setFixedHeight(thickness);
  AllRulers().push_back(this);
}

TRuler::~TRuler() {
  // NextRulerTabKind walks this list, so a ruler left in it would be used after its end.
  std::erase(AllRulers(), this);
  // The dotted lines belong to the document window, which may outlive the ruler.
  for (QWidget* line : FLines) delete line;
}

void TRuler::Recompute() {
  // The size passed is the ruler's thickness: the width of a vertical ruler, the height of a
  // horizontal one.
  FGeometry = ComputeRulerGeometry(FModel, FVertical, FVertical ? width() : height(), Metrics());
}

void TRuler::Draw(const TRulerModel& model) {
  FModel = model;
  Recompute();
  update();
}

void TRuler::Refresh() {
  // A window on its way out (detached from its document) has nothing to show.
  if (FRefreshBlocked || !FHost.RulerWindowReady()) return;
  // A drag draws its markers from the model taken at the press; the document still holds the
  // old places until the release applies them.
  if (FDrag.Kind != RulerDragKind::None) return;
  const TRulerModel model = FHost.BuildRulerModel(FVertical);
  const bool changed = FVertical ? VerticalRulerDiffers(model, FModel) : HorizontalRulerDiffers(model, FModel);
  if (changed) Draw(model);
}

void TRuler::FollowScroll() {
  if (FDrag.Kind == RulerDragKind::None) {
    Refresh();
    return;
  }
  if (FRefreshBlocked || !FHost.RulerWindowReady()) return;
  // The drag keeps the values it took at the press; only where the page now stands is new.
  const TRulerModel fresh = FHost.BuildRulerModel(FVertical);
  // The values taken at the press belong to that page, so once another page is current they must
  // not be moved onto it.
  if (fresh.PageIndex != FDragModel.PageIndex) return;
  // Both copies get the new place: FModel is what is drawn, FDragModel what the drag started from,
  // and the two must agree on where the page stands.
  for (TRulerModel* model : {&FModel, &FDragModel}) {
    model->PageRect = fresh.PageRect;
    model->TextOrigin = fresh.TextOrigin;
    model->ScrollX = fresh.ScrollX;
    model->ScrollY = fresh.ScrollY;
  }
  Recompute();
  update();
}

void TRuler::CancelMode() {
  FModel = TRulerModel{};
  if (!FRefreshBlocked) Refresh();
}

TRulerHit TRuler::HitTest(QPoint point) const {
  return RulerHitTest(FModel, FGeometry, Metrics(), {point.x(), point.y()});
}

void TRuler::GetColumnExtent(int32_t& x, int32_t& rightRemainder, int32_t& width) const {
  // The qualified name is needed, as the member of the same name hides the free function.
  tessarin::GetColumnExtent(FModel, FGeometry, x, rightRemainder, width);
}

QString TRuler::HintAt(QPoint point) const {
  const std::u16string text = RulerHint(FModel, FGeometry, HitTest(point), FPreview, DecimalSeparator());
  return QString::fromStdU16String(text);
}

bool TRuler::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // While some widget holds the mouse, as during a drag, the text is empty, which hides the tip
    // below.
    const QString text = QWidget::mouseGrabber() ? QString() : HintAt(help->pos());
    if (text.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), text, this);
    }
    return true;
  }
  return QWidget::event(event);
}

void TRuler::paintEvent(QPaintEvent*) {
  if (!FHost.RulerWindowReady()) return;
  // The pending mark replaces the paint skipped here. FPaintedOnce stays as it was, so a first
  // paint put off this way still builds the model later.
  if (FHost.RulerPaintingSuspended()) {
    FHost.MarkRulerRepaintPending();
    return;
  }
  // Until the first paint the model may be empty, as nothing requires a Refresh before it.
  if (!FPaintedOnce) {
    FModel = FHost.BuildRulerModel(FVertical);
    Recompute();
  }
  // Taken at every paint: a new colour scheme or desktop colours reach rulers already open.
  FColors = RulerColorsFromPalette();
  // Qt's backing store is the off-screen picture: the ruler is drawn there whole and copied
  // to the screen once.
  QPainter painter(this);
  PaintRuler(painter, size(), FModel, FGeometry, Metrics(), FColors, {FPreview});
  FPaintedOnce = true;
}

void TRuler::UpdatePreview(QPoint point, Qt::MouseButtons buttons) {
  if (FVertical) return;
  // While a button drag or another mouse operation runs, the preview is left as it is.
  if (!FMouseOver || FHost.MouseOperationRunning() || (buttons & Qt::LeftButton)) return;
  const auto snap = [](int32_t twips) { return SnapRulerPosition(twips, UndefValue, {}, false); };
  SetPreview(RulerTabPreview(FModel, FGeometry, {point.x(), point.y()}, snap));
}

void TRuler::SetPreview(std::optional<int32_t> preview) {
  // Moves arrive for every pixel, but only a new snapped place, or its coming or going, is worth a
  // repaint.
  if (preview == FPreview) return;
  FPreview = preview;
  update();
}

void TRuler::mouseMoveEvent(QMouseEvent* event) {
  // Set here as well as on entering, so a move counts even when no enter event came before it.
  FMouseOver = true;
  const QPoint point = event->position().toPoint();
  if (FDrag.Kind != RulerDragKind::None) {
    DragMove(point, (event->modifiers() & Qt::AltModifier) != 0);
    // Tested again, so the host hears only of a drag that is still running after DragMove.
    if (FDrag.Kind != RulerDragKind::None) FHost.RulerDragAt(FVertical, point.x(), point.y());
    event->accept();
    return;
  }
  UpdatePreview(point, event->buttons());
  if (FHost.RulerWindowReady()) {
    switch (HitTest(point).Part) {
      case TRulerPart::LeftMarginEdge:
      case TRulerPart::RightMarginEdge:
      case TRulerPart::ColumnGapLeft:
      case TRulerPart::ColumnGapGrip:
      case TRulerPart::ColumnGapRight: setCursor(Qt::SizeHorCursor); break;
      case TRulerPart::TopMarginEdge:
      case TRulerPart::BottomMarginEdge: setCursor(Qt::SizeVerCursor); break;
      // Gives the cursor back once the pointer leaves a grip; otherwise the sizing shape would
      // stay.
      default: unsetCursor(); break;
    }
  }
  // A visible tip is kept in step with the pointer here, as Qt sends ToolTip events only after the
  // mouse has rested.
  if (QToolTip::isVisible()) {
    const QString text = HintAt(point);
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(event->globalPosition().toPoint(), text, this);
  }
  QWidget::mouseMoveEvent(event);
}

void TRuler::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && FHost.RulerWindowReady()) {
    DragPress(event->position().toPoint(), (event->modifiers() & Qt::AltModifier) != 0);
    event->accept();
    return;
  }
  if (event->button() == Qt::RightButton) {
    // The right button ends both the ruler's own drag and the window's mouse operation, then still
    // goes to the base class.
    CancelDrag();
    FHost.CancelWindowMouse();
  }
  QWidget::mousePressEvent(event);
}

void TRuler::enterEvent(QEnterEvent* event) {
  FMouseOver = true;
  QWidget::enterEvent(event);
}

void TRuler::leaveEvent(QEvent* event) {
  FMouseOver = false;
  SetPreview(std::nullopt);
  QWidget::leaveEvent(event);
}

void TRuler::resizeEvent(QResizeEvent* event) {
  // The geometry was computed for the old size.
  Recompute();
  QWidget::resizeEvent(event);
}

void InstallRulers(int32_t screenPpi) { SetRulerMetrics(ScaleRulerMetrics(screenPpi)); }

void RepaintAllRulers(std::span<TRuler* const> horizontalRulers) {
  for (TRuler* ruler : horizontalRulers)
    if (ruler && !ruler->Vertical()) ruler->Refresh();
  // Sounds once for each call, however many rulers were refreshed.
  SoundEvents().PlayEvent(TabSwitchSound);
}

int32_t SelectedRulerTabKind() { return TheTabKind; }

void NextRulerTabKind() {
  // Runs through 0 to 4 and round again: after 4 comes (4 + 1) % 5 = 0.
  TheTabKind = (TheTabKind + 1) % TabKindCount;
  // A copy, so the span below stays valid even if the shared list grows during the refresh.
  const std::vector<TRuler*> rulers = AllRulers();
  RepaintAllRulers(rulers);
}

}  // namespace tessarin
