/*
 * Shows a picture or a document's pages in a modal window that closes on a click. A picture gets
 * either a frameless window that scrolls it at full size or a sizeable one that scales it to the
 * client area and tells the zoom in its caption. Pages are laid out once by TDocPreviewForm and
 * drawn on demand by TPageSheet, which keeps the latest few images. The two Show functions at the
 * end create a form, show it and wait in exec, so the caller's pages must live until they return.
 */
#include "ui/filedialogs/PreviewForms.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/TColorManager.h"
#include "ui/filedialogs/FilePreviewRules.h"

namespace tessarin {

namespace {

// The panel around the sizeable window's picture: a single border and a border width of 3.
constexpr int32_t PictureInset = 4;
// Holds for the window's minimum width and for its first size, so a narrower picture still gets a
// window this wide.
constexpr int32_t MinPictureWidth = 120;
// Room kept free around the sizeable window besides its frame and caption.
constexpr int32_t ScreenSlack = 50;

QRect AvailableScreen(const QWidget* parent) {
  // The parent's screen comes first, then the primary one; with no screen at all a fixed 1024x768
  // area lets the size calculation go on.
  const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QColor InterpageColor() {
  if (!ColorManagerExists()) return QColor(128, 128, 128);
  const auto color = uint32_t(ColorManager().SchemePalette().Color(TColorItem::InterpageSpace));
  // Red sits in the lowest byte and blue in the third: 0xC08040 becomes red 0x40, green 0x80, blue
  // 0xC0.
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// A picture that closes its window when clicked.
class TClosingLabel final : public QLabel {
public:
  using QLabel::QLabel;

protected:
  void mousePressEvent(QMouseEvent*) override {
    // The label sits inside a scroll area, so the dialog is reached as the top-level window, not
    // as the parent.
    if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->accept();
  }
};

// Home/End and the page and arrow keys over a scroll area; false for other keys.
bool ScrollByKey(QScrollArea& area, int key, int verticalStepFactor, bool pageKeysGoToEnds) {
  // The scroll bars clamp what setValue gets, so the steps below need no bounds of their own.
  QScrollBar& vertical = *area.verticalScrollBar();
  QScrollBar& horizontal = *area.horizontalScrollBar();
  switch (key) {
    case Qt::Key_Home: vertical.setValue(vertical.minimum()); return true;
    case Qt::Key_End: vertical.setValue(vertical.maximum()); return true;
    case Qt::Key_PageUp:
      // The picture window passes true and jumps to the ends; the page window passes false and
      // moves by one page.
      vertical.setValue(pageKeysGoToEnds ? vertical.minimum() : vertical.value() - vertical.pageStep());
      return true;
    case Qt::Key_PageDown:
      vertical.setValue(pageKeysGoToEnds ? vertical.maximum() : vertical.value() + vertical.pageStep());
      return true;
    case Qt::Key_Up: vertical.setValue(vertical.value() - vertical.singleStep() * verticalStepFactor); return true;
    case Qt::Key_Down: vertical.setValue(vertical.value() + vertical.singleStep() * verticalStepFactor); return true;
    case Qt::Key_Left: horizontal.setValue(horizontal.value() - horizontal.singleStep()); return true;
    case Qt::Key_Right: horizontal.setValue(horizontal.value() + horizontal.singleStep()); return true;
    default: return false;
  }
}

QScrollArea* MakeScrollArea(QDialog& owner, const QImage& image, const QColor& background) {
  auto* layout = new QVBoxLayout(&owner);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* area = new QScrollArea(&owner);
  area->setFrameShape(QFrame::NoFrame);
  area->setAlignment(Qt::AlignCenter);
  QPalette colours = area->palette();
  colours.setColor(QPalette::Window, background);
  area->setPalette(colours);
  area->setBackgroundRole(QPalette::Window);
  // Made without a parent because setWidget hands it to the scroll area, which deletes it.
  auto* label = new TClosingLabel;
  label->setPixmap(QPixmap::fromImage(image));
  // One image pixel to one widget pixel; a picture larger than the window is scrolled, not shrunk.
  label->resize(image.size());
  area->setWidget(label);
  layout->addWidget(area);
  return area;
}

}  // namespace

TImagePreviewForm::TImagePreviewForm(const QImage& picture, const std::filesystem::path& file, bool sizeable,
                                     QWidget* parent)
    : QDialog(parent), FPicture(picture), FSizeable(sizeable) {
  // The icon is the one the system shows for the file's type.
  setWindowIcon(QFileIconProvider().icon(QFileInfo(QString::fromStdString(file.string()))));
  if (!sizeable) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    FScroll = MakeScrollArea(*this, picture, palette().color(QPalette::Window));
    // ScrollByKey is called with a factor of 1, so the doubled step here is what makes the Up and
    // Down keys move faster.
    FScroll->verticalScrollBar()->setSingleStep(FScroll->verticalScrollBar()->singleStep() * 2);
    FPlannedMaximised = true;
    // The rest plans the sizeable window; FScroll is set only on this frameless path.
    return;
  }
  setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setMinimumWidth(MinPictureWidth + PictureInset * 2);
  const QRect screen = AvailableScreen(parent);
  const int32_t frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2;
  const int32_t caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
  const int32_t roomWidth = screen.width() - frame - ScreenSlack;
  const int32_t roomHeight = screen.height() - frame - caption - ScreenSlack;
  // A picture of 3000x1500 in a room of 1500x1000 gives 2 and 1.5, so it is shrunk by 2 to
  // 1500x750 and the planned window is 1508x758 with the insets.
  double factor = 1.0;
  if (picture.width() > 0) factor = PictureWindowFactor(picture.width(), picture.height(), roomWidth, roomHeight);
  const int32_t width = std::max(MinPictureWidth, int32_t(std::lround(picture.width() / factor)));
  const int32_t height = int32_t(std::lround(picture.height() / factor));
  FPlannedSize = QSize(width + PictureInset * 2, height + PictureInset * 2);
  // A picture that had to be shrunk opens maximised to get the most room; one that fits opens
  // centred at its own size.
  FPlannedMaximised = factor > 1.0;
  resize(FPlannedSize);
  if (!FPlannedMaximised) move(screen.center() - QPoint(FPlannedSize.width() / 2, FPlannedSize.height() / 2));
  // Uses the planned size, so the caption is right before the first resize event arrives.
  setWindowTitle(QString::fromStdU16String(PictureWindowCaption(PictureRect(FPlannedSize).width(), picture.width())));
}

// The place of the picture in a client area: inset by 4 pixels, scaled with its proportions kept,
// and centred. It also enlarges: a 200x100 picture in a 408x308 client has a 400x300 room, is
// shown at 400x200 from (4, 54), and the caption says 200%.
QRect TImagePreviewForm::PictureRect(const QSize& client) const {
  const QRect room = QRect(QPoint(0, 0), client).adjusted(PictureInset, PictureInset, -PictureInset, -PictureInset);
  // A null picture or a client smaller than the insets returns the bare room, since there is
  // nothing to scale.
  if (FPicture.isNull() || room.width() <= 0 || room.height() <= 0) return room;
  const QSize shown = FPicture.size().scaled(room.size(), Qt::KeepAspectRatio);
  return QRect(room.left() + (room.width() - shown.width()) / 2, room.top() + (room.height() - shown.height()) / 2,
               shown.width(), shown.height());
}

void TImagePreviewForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Keeps the zoom in the caption in step with the window; the frameless kind has no caption.
  if (FSizeable)
    setWindowTitle(QString::fromStdU16String(PictureWindowCaption(PictureRect(size()).width(), FPicture.width())));
}

void TImagePreviewForm::keyPressEvent(QKeyEvent* event) {
  // Keys that do not scroll go on to QDialog, which closes the window on Escape.
  if (!FSizeable && FScroll && ScrollByKey(*FScroll, event->key(), 1, true)) return;
  QDialog::keyPressEvent(event);
}

// Catches the clicks that do not land on a TClosingLabel, such as those beside a small picture.
void TImagePreviewForm::mousePressEvent(QMouseEvent* event) {
  QDialog::mousePressEvent(event);
  accept();
}

void TImagePreviewForm::paintEvent(QPaintEvent* event) {
  // In the frameless window the label in the scroll area shows the picture, so nothing is drawn
  // here.
  if (!FSizeable) {
    QDialog::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::Mid));
  // One pixel less on the right and bottom, because drawRect's line falls just outside a
  // rectangle's width and height.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Scaled from the full picture at every paint, so repeated resizing loses no detail.
  painter.drawImage(PictureRect(size()), FPicture);
}

namespace {

// Used between the pages and around them; TDocPreviewForm's layout and the sheet's size both count
// on it.
constexpr int32_t PageGap = 10;
// Pages drawn once and kept while the window is open; beyond this the oldest go.
constexpr size_t KeptPages = 8;

// The sheet of pages inside the scroll area: it draws the pages that overlap what is shown.
class TPageSheet final : public QWidget {
public:
  TPageSheet(IPreviewPages& pages, const std::vector<QRect>& rects) : FPages(pages), FRects(rects) {
    int32_t width = 0;
    int32_t height = PageGap;
    for (const QRect& rect : rects) {
      // QRect's right is its last column, hence the 1: a page from 10 with width 600 ends at 609
      // and makes the sheet 620 wide.
      width = std::max(width, rect.right() + 1 + PageGap);
      height = std::max(height, rect.bottom() + 1 + PageGap);
    }
    resize(width, height);
    setAutoFillBackground(false);
  }

protected:
  void mousePressEvent(QMouseEvent*) override {
    if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->accept();
  }
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), InterpageColor());
    // A little slack around the band so that page frames are never cut.
    const QRect band = event->rect().adjusted(0, -5, 0, 10);
    for (size_t i = 0; i < FRects.size(); ++i) {
      const QRect& rect = FRects[i];
      // The pages run from top to bottom, so the first one below the band ends the search;
      // unsorted rectangles would lose pages here.
      if (rect.top() > band.bottom()) break;
      if (!rect.intersects(band)) continue;
      painter.fillRect(rect, Qt::white);
      painter.drawImage(rect.topLeft(), Page(int32_t(i)));
      painter.setPen(Qt::black);
      // The frame lies just outside the page and covers none of it: a page in columns 10 to 609
      // gets its lines in 9 and 610.
      painter.drawRect(rect.adjusted(-1, -1, 0, 0));
    }
  }

private:
  // Returns a kept image or renders the page and keeps it. The reference points into FKept and
  // holds only until the next call, so it must be used at once.
  const QImage& Page(int32_t index) {
    for (const auto& kept : FKept)
      if (kept.first == index) return kept.second;
    // The first entry is the one rendered longest ago; finding a page again does not move it back.
    if (FKept.size() >= KeptPages) FKept.erase(FKept.begin());
    FKept.emplace_back(index, FPages.RenderPage(index));
    return FKept.back().second;
  }

  IPreviewPages& FPages;
  std::vector<QRect> FRects;
  std::vector<std::pair<int32_t, QImage>> FKept;
};

}  // namespace

// Measures all pages first, since centring needs the widest, then stacks them. Pages 600 and 800
// wide start at 110 and 10; if the first is 1000 high, the tops are 10 and 1020.
TDocPreviewForm::TDocPreviewForm(IPreviewPages& pages, QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  int32_t widest = 0;
  const int32_t count = pages.PageCount();
  std::vector<QSize> sizes;
  for (int32_t i = 0; i < count; ++i) {
    sizes.push_back(pages.PageSize(i));
    widest = std::max(widest, sizes.back().width());
  }
  int32_t top = PageGap;
  for (const QSize& size : sizes) {
    FRects.emplace_back(PageGap + (widest - size.width()) / 2, top, size.width(), size.height());
    top += size.height() + PageGap;
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FScroll = new QScrollArea(this);
  FScroll->setFrameShape(QFrame::NoFrame);
  FScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QPalette colours = FScroll->palette();
  colours.setColor(QPalette::Window, InterpageColor());
  FScroll->setPalette(colours);
  FScroll->setBackgroundRole(QPalette::Window);
  FScroll->setWidget(new TPageSheet(pages, FRects));
  layout->addWidget(FScroll);
  // Five percent of the height, so 480 pixels give 24; the floor of 1 keeps the keys working in a
  // very low window.
  const int32_t step = std::max(1, height() * 5 / 100);
  FScroll->verticalScrollBar()->setSingleStep(step);
  FScroll->horizontalScrollBar()->setSingleStep(step);
}

void TDocPreviewForm::keyPressEvent(QKeyEvent* event) {
  if (ScrollByKey(*FScroll, event->key(), 1, false)) return;
  QDialog::keyPressEvent(event);
}

void ShowPicturePreview(const QImage& picture, const std::filesystem::path& file, bool sizeable, QWidget* parent) {
  auto form = std::make_unique<TImagePreviewForm>(picture, file, sizeable, parent);
  form->setModal(true);
  // Shown before exec, which would otherwise open the window in its normal state; exec then only
  // waits for it to close.
  if (form->PlannedMaximised()) form->showMaximized();
  else form->show();
  form->exec();
}

void ShowDocPreview(IPreviewPages& pages, QWidget* parent) {
  // The form has a parent but is owned here: it is destroyed on return and takes itself off the
  // parent's list of children.
  auto form = std::make_unique<TDocPreviewForm>(pages, parent);
  form->setModal(true);
  form->showMaximized();
  form->exec();
}

}  // namespace tessarin
