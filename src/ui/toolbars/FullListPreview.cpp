/*
 * Polls the cursor and offers a full-size view of list items that are cut off. Registering a
 * source starts a shared timer; each tick IdleUpdate asks the sources under the mouse for an item
 * and places the one button beside it. The click hands the source and item to a new view, which
 * paints through the source's callback. GView holds the open view, and while it is set the polling
 * changes nothing.
 */
#include "ui/toolbars/FullListPreview.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

#include "ui/toolbars/BarButton.h"
#include "ui/toolbars/ToolbarImages.h"

namespace tessarin {
namespace {

constexpr int32_t PreviewPseudoCommand = 1000000024;
QPointer<TFullListPreviewForm> GView;

QRect DefaultWorkArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

// The button's side: 26 pixels, one more when its parity differs from the image width's.
int32_t ButtonSide(int32_t imageWidth) {
  int32_t side = 26;
  // An even difference leaves equal margins round the image: width 20 gives side 26 and 3 on each
  // side, width 21 gives 27 and again 3.
  if (side % 2 != imageWidth % 2) ++side;
  return side;
}

}  // namespace

QRect FullPreviewBounds(QPoint start, const TFullPreviewItem& item, const QRect& workArea) {
  // One pixel of frame on each side adds 2. An item spanning 10 to 310 is 302 wide; started at x
  // 1700 it would run from 1699 to 2001, so a work area ending at 1920 moves it to 1618.
  const int32_t width = item[3] - item[1] + 2, height = item[4] - item[2] + 2;
  int32_t left = start.x() - 1, top = start.y() - item[5] - 1;
  const int32_t workRight = workArea.x() + workArea.width(), workBottom = workArea.y() + workArea.height();
  if (left + width > workRight) {
    left = std::max(workArea.x(), workRight - width);
  } else if (left < workArea.x()) {
    left = workArea.x();
  }
  if (top + height > workBottom) {
    top = std::max(workArea.y(), workBottom - height);
  } else if (top < workArea.y()) {
    top = workArea.y();
  }
  return {left, top, width, height};
}

TFullListPreviewButtonForm::TFullListPreviewButtonForm()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setObjectName(QStringLiteral("FullListPreviewButtonForm"));
  auto* button = new TCommandBarButton(this);
  button->Tag = PreviewPseudoCommand;
  // A negative index, meaning no image, falls back to the strip's first one.
  button->ImageIndex = std::max(ToolbarImageIndex(PreviewPseudoCommand), 0);
  button->setToolTip(QStringLiteral("Full preview"));
  const int32_t side = ButtonSide(20);
  button->setGeometry(0, 0, side, side);
  button->OnClick = [this](TCommandBarButton&) { ShowFullPreview(); };
  FButton = button;
  setFixedSize(side, side);
}

void TFullListPreviewButtonForm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFullListPreviewButtonForm::ShowFullPreview() {
  hide();
  if (!Source) return;
  // The view copies the source and the item, so it does not depend on the registration once it is
  // open.
  auto* view = new TFullListPreviewForm(*Source, Item);
  const QRect work = FullPreviewSources().WorkArea ? FullPreviewSources().WorkArea() : DefaultWorkArea();
  view->setGeometry(FullPreviewBounds(Start, Item, work));
  view->show();
  // The view closes on losing the activation, so it has to gain it first.
  view->activateWindow();
}

TFullListPreviewForm::TFullListPreviewForm(const TFullPreviewSource& source, const TFullPreviewItem& item)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FSource(source), FItem(item) {
  setObjectName(QStringLiteral("FullListPreviewForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  // The old view is closed before GView moves on to the new one. Its deletion on close comes
  // later, which is why the destructor clears GView only if it still points to itself.
  if (GView) GView->close();
  GView = this;
}

TFullListPreviewForm::~TFullListPreviewForm() {
  if (GView == this) GView = nullptr;
}

void TFullListPreviewForm::paintEvent(QPaintEvent*) {
  // The owner paints before the frame's painter is opened, since a widget takes only one active
  // painter at a time; the frame thus lies on top.
  if (FSource.Paint) FSource.Paint(*this, FItem);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The view closes when it loses the focus or the activation.
bool TFullListPreviewForm::event(QEvent* event) {
  // close hides the view and can itself bring another deactivation; the visibility test stops a
  // second close.
  if ((event->type() == QEvent::WindowDeactivate || event->type() == QEvent::FocusOut) && isVisible()) close();
  return QWidget::event(event);
}

TFullListPreviewForm* FullListPreview() { return GView; }

// The timer belongs to the application, which may have deleted it already; FIdle is then null and
// the delete does nothing.
TFullPreviewSources::~TFullPreviewSources() { delete FIdle.data(); }

void TFullPreviewSources::Register(const TFullPreviewSource& source) {
  FSources.push_back(source);
  // Without an application object the source is only stored, and the next registration with one
  // starts the timer.
  if (!FIdle && QCoreApplication::instance()) {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [this] {
      const QPoint mouse = QCursor::pos();
      IdleUpdate(mouse, QApplication::widgetAt(mouse), QWidget::mouseGrabber() != nullptr);
    });
    timer->start(100);
    FIdle = timer;
  }
}

void TFullPreviewSources::Unregister(QWidget* list) {
  // The button points into the list node about to be erased, so it must let go of it first.
  if (FButton && FButton->Source && FButton->Source->List == list) {
    FButton->Source = nullptr;
    FButton->hide();
  }
  FSources.remove_if([list](const TFullPreviewSource& source) { return source.List == list; });
}

void TFullPreviewSources::IdleUpdate(QPoint mouse, QWidget* under, bool captured) {
  if (captured || GView) return;
  // Over the button the mouse is no longer over the list; without this return the button would
  // vanish before it could be clicked.
  if (FButton && under && (under == FButton || FButton->isAncestorOf(under))) return;
  // The latest registration is asked first, and the first source that accepts the mouse wins.
  for (auto it = FSources.rbegin(); it != FSources.rend(); ++it) {
    if (!under || !it->List || (under != it->List && !it->List->isAncestorOf(under)) || !it->ItemTest) continue;
    QPoint buttonPos, start;
    TFullPreviewItem item{};
    if (!it->ItemTest(mouse, buttonPos, start, item)) continue;
    if (!FButton) FButton = new TFullListPreviewButtonForm;
    FButton->Source = &*it;
    FButton->Start = start;
    FButton->Item = item;
    // Ticks that find the button already in place leave the window alone.
    if (FButton->pos() != buttonPos || FButton->isHidden()) {
      FButton->move(buttonPos);
      FButton->show();
    }
    return;
  }
  if (FButton && FButton->isVisible()) FButton->hide();
}

TFullPreviewSources& FullPreviewSources() {
  static TFullPreviewSources sources;
  return sources;
}

}  // namespace tessarin
