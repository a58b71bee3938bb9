/*
 * Previews a selected file as a scaled picture, text flowed to the panel's width, whole pages
 * shrunk to fit, or a list of properties. ShowFile decides whether to build anew, lets
 * BuildPicture or BuildDocument fill the state, and then UpdateControls sets caption, button and
 * scroll range. FLoaded says whether that state can be drawn; mode and width changes clear it to
 * ask for a new build. Painting goes from the paint box through Paint, with rectangles from
 * PlacePages and images that PageImage renders on demand. The full document preview opens the file
 * a second time, apart from the panel's copy.
 */
#include "ui/filedialogs/TFilePreviewPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>

#include "document/io/crypt/TEncryptionManager.h"
#include "document/layout/Pagination.h"
#include "document/layout/TPageParams.h"
#include "document/layout/WindowPaint.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocState.h"
#include "document/model/TObjectRegistry.h"
#include "platform/ICanvas.h"
#include "ui/docwindow/DocWindowServices.h"
#include "foundation/GuiMetrics.h"
#include "foundation/Paths.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "platform/TBitmap32.h"
#include "ui/filedialogs/FileDialogHooks.h"
#include "ui/filedialogs/PreviewForms.h"
#include "ui/toolbars/ToolbarImages.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

constexpr int32_t PreviewImageId = 1000000024;
// The properties view: the values start one inch (1728 twips at 96 dpi) from the labels.
constexpr int32_t PropertyTabPx = 115;
constexpr int32_t PropertyMarginPx = 7;
constexpr QRgb PropertyLabelColor = qRgb(0, 0, 128);
constexpr QRgb PropertyNoneColor = qRgb(192, 192, 192);
// The readable text keeps this much room from the frame's left; the page view this much
// between the pages and around them.
constexpr int32_t ReadableLeft = 10;
constexpr int32_t PanelPageGap = 6;

// A box of 300 gives a flow of 280, which leaves ReadableLeft on the left and 10 pixels on the
// right. Boxes under 100 count as 100, so the flow is at least 80 wide.
int32_t ReadableFlowWidth(int32_t boxWidth) { return std::max(100, boxWidth) - 20; }

// The picture of the first page lays out that page alone, yet counts the layout as complete:
// the rest is laid out here.
void PaginateWholeDocument(TDoc& doc) {
  doc.SetState(DocState::PaginationComplete, false);
  PaginateAll(doc);
}

// The height down to the last row that is not blank, with a little room below it; the page
// is blank where it has the colour of its top left corner.
int32_t UsedHeight(const QImage& page) {
  if (page.isNull()) return 0;
  const QRgb blank = page.pixel(0, 0);
  // Searching from the bottom, the first row with a differing pixel ends the search: row 399 on a
  // page 1000 high gives 399 + 1 + 10 = 410. Rows are read as raw 32-bit pixels, so the image must
  // have such a format.
  for (int32_t y = page.height() - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
    for (int32_t x = 0; x < page.width(); ++x)
      if (row[x] != blank) return std::min(page.height(), y + 1 + 10);
  }
  return std::min(page.height(), 10);
}

QColor SchemeColor(TColorItem item, QRgb fallback) {
  if (!ColorManagerExists()) return QColor(fallback);
  // The palette's number holds red in the lowest byte, then green, then blue: 0x0000FF is pure
  // red.
  const auto color = uint32_t(ColorManager().SchemePalette().Color(item));
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The mode when there are no options (tests without a program): one per setting for the run.
uint8_t& FallbackMode(TPreviewModeSetting setting) {
  static uint8_t open = 1;
  static uint8_t templates = 2;
  return setting == TPreviewModeSetting::OpenDialog ? open : templates;
}

// Returns a reference because ModeChanged also writes the user's choice through it. The open
// dialog and the template dialog keep separate choices.
uint8_t& StoredMode(TPreviewModeSetting setting) {
  if (!OptionsExist()) return FallbackMode(setting);
  TInternalOptions& internal = Options().Internal;
  return setting == TPreviewModeSetting::OpenDialog ? internal.OpenDlgPreview : internal.TemplateDlgPreview;
}

// The user's short date and long time of a date-time of the program (days since 30 December
// 1899, local time).
std::u16string DateTimeText(double value) {
  // 2.25 splits into 2 days and 0.25 * 86400000 = 21600000 ms, which is 1 January 1900, 06:00.
  // Rounding down keeps the time part positive before the start date too: -0.25 is 29 December
  // 1899, 18:00.
  const double days = std::floor(value);
  const auto ms = int64_t(std::llround((value - days) * 86400000.0));
  const QDateTime moment(QDate(1899, 12, 30).addDays(int64_t(days)), QTime(0, 0).addMSecs(int(ms)));
  const QLocale locale;
  // The long time format names the time zone as well, which a file's time does not need.
  QString timeFormat = locale.timeFormat(QLocale::LongFormat);
  timeFormat.remove(QLatin1Char('t'));
  const QString text = locale.toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                       locale.toString(moment.time(), timeFormat.trimmed());
  return text.toStdU16String();
}

char DecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  // The size text takes a single char, so a separator that is longer or outside ASCII is replaced
  // by a point.
  return point.size() == 1 && point[0].unicode() < 128 ? char(point[0].unicode()) : '.';
}

// Measuring and drawing both take their font from here; with different fonts the placed heights
// would not fit the text.
QFont PropertiesFont() {
  QFont font = QApplication::font();
  font.setPointSize(9);
  return font;
}

// A narrow preview moves the values nearer to their labels, but never into them.
int32_t PropertyTab(int32_t width) {
  static const int32_t widest = [] {
    QFont bold = QApplication::font();
    bold.setPointSize(9);
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(QStringLiteral("Last modified on:")) + 4;
  }();
  // A width of 200 gives (200 - 14) * 2 / 5 = 74, raised to the widest label if that needs more; a
  // width of 400 gives 154, cut to 115. The inner min keeps the lower bound from passing the upper
  // one, which std::clamp does not allow.
  return std::clamp((width - PropertyMarginPx * 2) * 2 / 5, std::min(widest, PropertyTabPx), PropertyTabPx);
}

int32_t PropertyValueWidth(int32_t width) {
  // At a width of 400 this leaves 400 - 14 - 115 = 271. The floor of 20 gives the word wrap some
  // room in a tiny panel.
  return std::max(20, width - PropertyMarginPx * 2 - PropertyTab(width));
}

// One property as placed in the properties view.
struct TPlacedLine {
  // Points into the vector given to PlaceProperties, so a placed line must not outlive it or a
  // change to it.
  const TPropertyLine* Line;
  int32_t Top;
  int32_t Height;
};

// ContentHeight and PaintProperties both place the lines through this function, which keeps the
// scroll range and the drawing in agreement.
std::vector<TPlacedLine> PlaceProperties(const std::vector<TPropertyLine>& lines, int32_t width) {
  const QFontMetrics metrics(PropertiesFont());
  const int32_t valueWidth = PropertyValueWidth(width);
  std::vector<TPlacedLine> placed;
  int32_t top = PropertyMarginPx;
  for (const TPropertyLine& line : lines) {
    // The rectangle's great height leaves the width as the limit, so the result is the height the
    // wrapped value needs. An empty value still gets one line from the max below.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, valueWidth, 100000), Qt::TextWordWrap | Qt::AlignLeft,
                                              QString::fromStdU16String(line.Value));
    const int32_t height = std::max(metrics.height(), bounds.height());
    placed.push_back({&line, top, height});
    // An empty line after every property.
    top += height + metrics.height();
  }
  return placed;
}

}  // namespace

// The preview's drawing surface: paints what the panel renders, scrolls with the wheel, and
// opens the full preview on a double click.
class TPreviewPaintBox final : public QWidget {
public:
  explicit TPreviewPaintBox(TFilePreviewPanel& panel) : QWidget(nullptr), FPanel(panel) {
    // Qt does not clear the background of such a widget, so Paint has to fill the whole box
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    // During a build the pages and images are partly replaced. The old picture stays on the
    // screen, and UpdateControls asks for a repaint once the build is over.
    if (FPanel.FBusy) return;
    QPainter painter(this);
    FPanel.Paint(painter, size());
  }
  void resizeEvent(QResizeEvent*) override { FPanel.SizeChanged(); }
  void mousePressEvent(QMouseEvent*) override {
    // Focus on the bar lets the arrow and page keys scroll the preview.
    if (FPanel.FScrollBar->isVisible()) FPanel.FScrollBar->setFocus();
  }
  void mouseDoubleClickEvent(QMouseEvent*) override { FPanel.FullPreview(); }
  void wheelEvent(QWheelEvent* event) override {
    QScrollBar& bar = *FPanel.FScrollBar;
    if (!bar.isVisible()) return;
    bar.setValue(WheelScrollPosition(bar.value(), event->angleDelta().y(), QApplication::wheelScrollLines(),
                                     bar.singleStep(), bar.maximum() + bar.pageStep(), bar.pageStep()));
    event->accept();
  }

private:
  TFilePreviewPanel& FPanel;
};

TFilePreviewPanel::TFilePreviewPanel(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  FModeList = new QComboBox(this);
  FModeList->setFixedWidth(ScaleUI(130));
  FCaption = new QLabel(this);
  FCaption->setMinimumWidth(0);
  FPreviewButton = new QToolButton(this);
  FPreviewButton->setToolTip(QStringLiteral("Preview"));
  FPreviewButton->setAutoRaise(true);
  FPreviewButton->setMinimumSize(ScaleUI(26), ScaleUI(26));
  if (ToolbarImageIndex(PreviewImageId) > 0) {
    TBitmap32 image;
    GetCommandImage(PreviewImageId, image);
    // The strip's images stand on white, which the buttons leave transparent.
    QPixmap icon = QPixmap::fromImage(
        QImage(image.Pixels.data(), image.Width, image.Height, image.Stride, QImage::Format_RGB32).copy());
    icon.setMask(icon.createMaskFromColor(Qt::white));
    FPreviewButton->setIcon(icon);
  } else {
    FPreviewButton->setText(QStringLiteral("Preview"));
    FPreviewButton->setMinimumWidth(FPreviewButton->sizeHint().width());
  }
  top->addWidget(FModeList);
  top->addWidget(FCaption, 1);
  top->addWidget(FPreviewButton);
  layout->addLayout(top);

  FFrame = new QFrame(this);
  FFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* frameLayout = new QHBoxLayout(FFrame);
  frameLayout->setContentsMargins(2, 2, 2, 2);
  frameLayout->setSpacing(0);
  // Created without a parent; adding it to the frame's layout makes the frame its parent and
  // owner.
  FPaintBox = new TPreviewPaintBox(*this);
  FScrollBar = new QScrollBar(Qt::Vertical, FFrame);
  frameLayout->addWidget(FPaintBox, 1);
  frameLayout->addWidget(FScrollBar);
  layout->addWidget(FFrame, 1);

  // A dialog being dragged larger resizes the preview many times: it is refreshed once it rests.
  FResizeTimer = new QTimer(this);
  FResizeTimer->setSingleShot(true);
  FResizeTimer->setInterval(150);
  connect(FResizeTimer, &QTimer::timeout, this, [this] { RefreshAfterResize(); });
  connect(FModeList, &QComboBox::currentIndexChanged, this, [this](int index) { ModeChanged(index); });
  connect(FPreviewButton, &QToolButton::clicked, this, [this] { FullPreview(); });
  connect(FScrollBar, &QScrollBar::valueChanged, FPaintBox, [this] { FPaintBox->update(); });
  UpdateControls();
}

TFilePreviewPanel::~TFilePreviewPanel() = default;

void TFilePreviewPanel::Setup(bool pictureDialog) {
  FPicture = pictureDialog;
  {
    // Filling the list moves its index, which ModeChanged would store as the user's choice once
    // FInitialised is set.
    const QSignalBlocker quiet(FModeList);
    FModeList->clear();
    for (const std::u16string& name : PreviewModeNames()) FModeList->addItem(QString::fromStdU16String(name));
    // The mode's number is used as the row here and turned back by a cast in ModeChanged, so the
    // names must stand in the order of the TPreviewMode values.
    FModeList->setCurrentIndex(int(Mode()));
  }
  FModeList->setVisible(!pictureDialog);
  FInitialised = true;
  UpdateControls();
}

// The panel holds no copy of the mode: each call reads the stored setting, so a value written
// there counts at once.
TPreviewMode TFilePreviewPanel::Mode() const {
  const TPreviewMode fallback =
      FModeSetting == TPreviewModeSetting::OpenDialog ? TPreviewMode::Readable : TPreviewMode::PageLayout;
  return PreviewModeOf(StoredMode(FModeSetting), fallback);
}

// Goes through the list so that ModeChanged stores the mode and reloads the file. Before Setup the
// list is empty and the call has no effect.
void TFilePreviewPanel::SetMode(TPreviewMode mode) { FModeList->setCurrentIndex(int(mode)); }

void TFilePreviewPanel::ModeChanged(int index) {
  if (!FInitialised || index < 0 || index >= PreviewModeCount) return;
  // Must come before the store below, since Mode() reads the stored value and would then find no
  // difference. What was built for the old mode does not serve the new one.
  if (TPreviewMode(index) != Mode()) FLoaded = false;
  StoredMode(FModeSetting) = uint8_t(index);
  ShowFile(FCurrentFile);
  if ((index == int(TPreviewMode::Readable) || index == int(TPreviewMode::PageLayout)) && FScrollBar->isVisible())
    FScrollBar->setFocus();
}

// Gives the width the box will have once the bar appears, which is after the build: a box of 300
// with a hidden bar of 16 counts as 284. Otherwise the text would flow too wide and be built
// twice.
int32_t TFilePreviewPanel::DocumentBoxWidth() const {
  // A document's preview always has its scroll bar, even while it is hidden for "(None)".
  return FScrollBar->isHidden() ? FPaintBox->width() - FScrollBar->sizeHint().width() : FPaintBox->width();
}

void TFilePreviewPanel::SizeChanged() {
  // Placing the pages is cheap and done at once; a new flow or a newly scaled picture waits for
  // the timer. Another start restarts it, so it fires 150 ms after the last change.
  PlacePages();
  UpdateScrollRange();
  if (FLoaded) FResizeTimer->start();
}

// Shrunk pages need no new build, as SizeChanged has already placed them. A picture is scaled to
// its new room by ShowFile, and a flow that differs by two pixels or less is kept.
void TFilePreviewPanel::RefreshAfterResize() {
  // The readable text flows at the preview's width, so a new width means a new flow.
  if (!FPicture && Mode() == TPreviewMode::Readable && FPages &&
      std::abs(FFlowWidth - ReadableFlowWidth(DocumentBoxWidth())) > 2)
    FLoaded = false;
  ShowFile(FCurrentFile);
}

// Frees nothing: the old document stays open until the next build, and the controls keep their
// state until the next ShowFile.
void TFilePreviewPanel::ForgetFile() {
  FCurrentFile.clear();
  FLoaded = false;
}

void TFilePreviewPanel::ShowFile(const fs::path& file) {
  // Turns away a call that arrives during a build, which would otherwise replace the data that
  // build is working on.
  if (FBusy) return;
  FBusy = true;
  std::error_code ec;
  bool build = true;
  // Nothing is read for "(None)", but the path is still stored below, so a later change of mode
  // knows which file to build.
  if (!FPicture && Mode() == TPreviewMode::None) {
    build = false;
  } else if (file.empty()) {
    if (file != FCurrentFile) FLoaded = false;
    build = false;
  } else if (file == FCurrentFile && FLoaded && fs::exists(file, ec)) {
    // The existence test matters for a file deleted since it was loaded: it goes on to a build,
    // which fails and leaves "(None)".
    build = false;
  }
  if (build) {
    if (FPicture) BuildPicture(file);
    else BuildDocument(file);
  }
  FCurrentFile = file;
  const QSize room = PictureRoom();
  // BuildPicture resets FPictureRoom to an invalid size of -1 by -1, so a new picture differs from
  // any real room and is scaled even if the panel kept its size. A null FScaledPicture means the
  // picture is drawn as it is.
  if (FPicture && FLoaded && room != FPictureRoom) {
    const TPictureFit fit = FitPicture(FPictureImage.width(), FPictureImage.height(), room.width(), room.height());
    FScaledPicture = fit.Scaled ? FPictureImage.scaled(fit.Width, fit.Height, Qt::IgnoreAspectRatio,
                                                       Qt::SmoothTransformation)
                                : QImage();
  }
  FPictureRoom = room;
  FBusy = false;
  UpdateControls();
}

QSize TFilePreviewPanel::PictureRoom() const {
  // Leaves two pixels free on either side of the centred picture: a box of 300 gives 296.
  return QSize(std::max(0, FPaintBox->width() - 4), std::max(0, FPaintBox->height() - 4));
}

void TFilePreviewPanel::BuildPicture(const fs::path& file) {
  // Everything is reset before the file is touched, so each early return leaves the panel in the
  // "(None)" state.
  FPictureImage = QImage();
  FScaledPicture = QImage();
  FLoaded = false;
  FPictureRoom = QSize();
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return;
  QImageReader reader(QString::fromStdString(file.string()));
  // Applies the orientation stored in the file, so a photo stands upright and the caption gives
  // its width and height as seen.
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (image.isNull()) return;
  FPictureImage = std::move(image);
  FLoaded = true;
}

namespace {

// The status bar's message is kept while a previewed file loads.
class TStatusMessageScope {
public:
  TStatusMessageScope() {
    if (FileDialogHooks().PushStatusMessage) FileDialogHooks().PushStatusMessage();
  }
  // Restoring in the destructor also covers an exception thrown while the file is opened.
  ~TStatusMessageScope() {
    if (FileDialogHooks().PopStatusMessage) FileDialogHooks().PopStatusMessage();
  }
  // A copy would restore the message a second time.
  TStatusMessageScope(const TStatusMessageScope&) = delete;
  TStatusMessageScope& operator=(const TStatusMessageScope&) = delete;
};

bool IsWildcardName(const fs::path& file) {
  const std::string name = file.filename().string();
  return name.find_first_of("*?") != std::string::npos;
}

}  // namespace

void TFilePreviewPanel::ReflowToWidth(TDoc& doc, int32_t width) {
  // 1440 twips to the inch at 96 dpi make 15 to the pixel, so a flow of 280 pixels becomes a page
  // width of 4200.
  constexpr int32_t TwipsPerPixel = 15;
  constexpr int32_t ReadablePageHeight = 31680;
  // A picture wider than the flow is narrowed to it; one that keeps its proportions keeps them.
  TObjectRegistry& objects = doc.ObjectRegistry();
  for (int32_t i = 0; i < objects.Count(); ++i) {
    TDocObject& object = objects.Object(i);
    TDocObjFormatParams& params = object.FormatParams();
    // The largest scale in percent that still fits: an object 560 pixels wide in a flow of 280
    // gets 280 * 100 / 560 = 50.
    const int32_t widest = int32_t(int64_t(width) * 100 / std::max(1, object.GetPixelSize().Width));
    if (params.HorzScale <= widest) continue;
    // Uses the old horizontal scale, so it must run before that is overwritten. With scales of 80
    // across and 40 down and a limit of 50, the vertical one becomes 40 * 50 / 80 = 25.
    if (params.GetProp(ShapeProp::LockAspectRatio) != 0)
      params.VertScale = int32_t(int64_t(params.VertScale) * widest / std::max(1, params.HorzScale));
    params.HorzScale = std::max(1, widest);
    params.VertScale = std::max(1, params.VertScale);
  }
  for (int32_t i = 0; i < doc.SectionCount(); ++i) {
    TPageParams& params = doc.Section(i).PageParams;
    // The defaults come first, as they would overwrite the width, height and margins set below.
    SetDefaultPageParams(params);
    params.PageWidth = width * TwipsPerPixel;
    params.PageHeight = ReadablePageHeight;
    params.LeftMargin = params.RightMargin = params.TopMargin = params.BottomMargin = 0;
  }
  // Scales and page sizes are parameters until now; this applies them to the text. The document is
  // the previewer's copy in memory, so the file does not change.
  doc.ReformatAll();
}

void TFilePreviewPanel::BuildDocument(const fs::path& file) {
  // What belongs to the last file goes first, so an early return leaves nothing of it. FPages
  // refers to the document closed here and must go with it, and an open full preview would
  // otherwise show the old file.
  FPreviewer.CloseDocument();
  FFullPreviewer.CloseDocument();
  FPages.reset();
  FPageRects.clear();
  FPageImages.clear();
  FFlowWidth = 0;
  FLastPageUsed = 0;
  FLines.clear();
  FLoaded = false;
  std::error_code ec;
  // A link to a folder is a folder here; only files are previewed.
  if (IsWildcardName(file) || !fs::is_regular_file(file, ec)) return;
  // Kept in a member because the full preview later opens the file in the same format.
  FFormat = FFormatSource ? FFormatSource() : 7;
  try {
    bool opened = false;
    {
      TStatusMessageScope status;
      // The properties view shows none of the text: only the properties are read.
      opened = FPreviewer.OpenFile(file, FFormat, Mode() == TPreviewMode::Properties);
    }
    if (!opened) return;
    TDoc& doc = *FPreviewer.Document();
    // The preview only looks: the file stays free for opening or saving.
    doc.CloseFileHandle();
    // Opening the same encrypted file right afterwards does not ask for its password again.
    if (doc.Password()) GetEncryptionManager().RememberForPreview(file, doc.Password());
    FLines = PropertyLines(doc.Props(), DateTimeText);
    if (Mode() != TPreviewMode::Properties) {
      TBitmap32 bitmap;
      // Readable: the text flows in pages as wide as the preview, without margins, at 100 %.
      if (Mode() == TPreviewMode::Readable) {
        FFlowWidth = ReadableFlowWidth(DocumentBoxWidth());
        ReflowToWidth(doc, FFlowWidth);
      }
      // The bitmap itself is not shown. Painting it makes the previewer lay out the document, and
      // an empty result means there is nothing to show.
      FPreviewer.PaintToBitmap(bitmap, false);
      if (bitmap.Empty()) return;
      // The whole document, not only what fits on the screen, is scrolled through.
      PaginateWholeDocument(doc);
      // Follows the pagination, because the page sizes used for placing are read from this
      // arrangement.
      doc.ArrangePages();
      FPages = DocPreviewPages(doc);
      // Without pages, the index of the last page below would be -1.
      if (FPages->PageCount() == 0) {
        FPages.reset();
        return;
      }
      // A flow page is 31680 / 15 = 2112 pixels high, mostly blank below a short text. The height
      // found here cuts the last page, so it has to be known before PlacePages runs.
      if (Mode() == TPreviewMode::Readable) FLastPageUsed = UsedHeight(FPages->RenderPage(FPages->PageCount() - 1));
      PlacePages();
    }
    // Set last, so that an exception or early return on the way leaves the file marked as not
    // loaded.
    FLoaded = true;
  } catch (const std::exception&) {
    // A file that cannot be shown shows "(None)", as a missing one does.
    FPreviewer.CloseDocument();
    FPages.reset();
    FPageRects.clear();
    FPageImages.clear();
    FLoaded = false;
  }
}

// isHidden tells whether the widget itself was switched off; isVisible would also be false while
// the dialog is not on the screen.
bool TFilePreviewPanel::PreviewButtonShown() const { return !FPreviewButton->isHidden(); }
bool TFilePreviewPanel::ScrollBarShown() const { return !FScrollBar->isHidden(); }
QString TFilePreviewPanel::CaptionText() const { return FCaption->text(); }

QString TFilePreviewPanel::FrameCaption() const {
  const bool showing = FLoaded && (FPicture || Mode() != TPreviewMode::None);
  return showing ? QString() : QStringLiteral("(None)");
}

QSize TFilePreviewPanel::PictureDrawnSize() const {
  if (!FPicture || !FLoaded) return {};
  return FScaledPicture.isNull() ? FPictureImage.size() : FScaledPicture.size();
}

void TFilePreviewPanel::UpdateControls() {
  const bool showing = FLoaded && (FPicture || Mode() != TPreviewMode::None);
  if (showing) {
    // The button goes away in the properties view, where FullPreview does nothing.
    FPreviewButton->setVisible(FPicture || Mode() != TPreviewMode::Properties);
    if (FPicture)
      FCaption->setText(QString::fromStdU16String(PictureCaption(
          FPictureImage.width(), FPictureImage.height(), FormatFileSizeOf(FCurrentFile, DecimalSeparator()))));
    else
      FCaption->clear();
    FScrollBar->setVisible(!FPicture);
  } else {
    FCaption->clear();
    FPreviewButton->setVisible(false);
    FScrollBar->setVisible(false);
  }
  UpdateScrollRange();
  FPaintBox->update();
}

int32_t TFilePreviewPanel::ContentHeight() const {
  if (FPicture || !FLoaded) return 0;
  const int32_t width = FPaintBox->width();
  switch (Mode()) {
    case TPreviewMode::Readable:
    case TPreviewMode::PageLayout:
      if (FPageRects.empty()) return 0;
      // QRect::bottom is the last row inside, hence the + 1: a page at 6 with a height of 400 ends
      // at 405, and the page view is 405 + 1 + 6 = 412 high.
      return FPageRects.back().bottom() + 1 + (Mode() == TPreviewMode::PageLayout ? PanelPageGap : 0);
    case TPreviewMode::Properties: {
      const std::vector<TPlacedLine> placed = PlaceProperties(FLines, width);
      if (placed.empty()) return 0;
      return placed.back().Top + placed.back().Height + PropertyMarginPx;
    }
    case TPreviewMode::None: break;
  }
  return 0;
}

int32_t TFilePreviewPanel::ScrollMaximum() const { return FScrollBar->maximum(); }

void TFilePreviewPanel::ScrollTo(int32_t position) { FScrollBar->setValue(position); }

void TFilePreviewPanel::PlacePages() {
  std::vector<QRect> rects;
  if (FPages && !FPicture) {
    const int32_t count = FPages->PageCount();
    rects.reserve(size_t(count));
    if (Mode() == TPreviewMode::Readable) {
      int32_t top = 0;
      for (int32_t i = 0; i < count; ++i) {
        QSize size = FPages->PageSize(i);
        // The flow ends where the text does, not at the end of its last (tall) page.
        if (i == count - 1 && FLastPageUsed > 0) size.setHeight(std::min(size.height(), FLastPageUsed));
        rects.emplace_back(ReadableLeft, top, size.width(), size.height());
        top += size.height();
      }
    } else {
      // Each page whole in the frame, one under the other on the space between pages.
      const int32_t roomWidth = std::max(2, FPaintBox->width() - PanelPageGap * 2);
      const int32_t roomHeight = std::max(2, FPaintBox->height() - PanelPageGap * 2);
      int32_t top = PanelPageGap;
      for (int32_t i = 0; i < count; ++i) {
        const QSize size = FPages->PageSize(i);
        const TPictureFit fit = FitPicture(size.width(), size.height(), roomWidth, roomHeight);
        rects.emplace_back((FPaintBox->width() - fit.Width) / 2, top, fit.Width, fit.Height);
        top += fit.Height + PanelPageGap;
      }
    }
  }
  // Unchanged rectangles keep the images, which saves rendering them again. A new file could give
  // the same rectangles, so BuildDocument clears the images itself.
  if (rects != FPageRects) FPageImages.clear();
  FPageRects = std::move(rects);
}

// The reference points into the cache, so use it before the next call, which may drop that image.
// One of another size is rendered again and replaced.
const QImage& TFilePreviewPanel::PageImage(int32_t index, const QSize& size) const {
  auto found = FPageImages.find(index);
  if (found != FPageImages.end() && found->second.size() == size) return found->second;
  // Only the pages around the one in view are kept.
  constexpr size_t KeptPages = 6;
  // The keys run in page order, so the farthest page is at one of the two ends. With pages 2 to 7
  // kept and page 8 wanted, the distances are 6 and 1, and page 2 goes.
  while (FPageImages.size() >= KeptPages) {
    auto farthest = FPageImages.begin();
    if (std::abs(std::prev(FPageImages.end())->first - index) > std::abs(farthest->first - index))
      farthest = std::prev(FPageImages.end());
    FPageImages.erase(farthest);
  }
  QImage image = FPages->RenderPage(index);
  // The readable flow's last page is cut where its text ends; the page view shrinks whole pages.
  if (Mode() == TPreviewMode::Readable && image.width() == size.width() && image.height() >= size.height())
    image = image.copy(0, 0, size.width(), size.height());
  else if (image.size() != size)
    image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return FPageImages[index] = std::move(image);
}

void TFilePreviewPanel::UpdateScrollRange() {
  const int32_t page = std::max(1, FPaintBox->height());
  const int32_t frame = std::max(1, FFrame->height());
  // setRange may move the value, and the repaint this would trigger is not needed: UpdateControls
  // asks for its own and a resize brings one.
  const QSignalBlocker quiet(FScrollBar);
  // A frame 400 high scrolls by 20 for a step and 360 for a page, so a tenth of the frame stays in
  // view when paging.
  FScrollBar->setSingleStep(std::max(1, frame * 5 / 100));
  FScrollBar->setPageStep(std::max(1, frame * 90 / 100));
  // The range ends where the content's last row reaches the bottom of the box: content of 1000 in
  // a box of 380 gives 620, and shorter content gives 0.
  FScrollBar->setRange(0, std::max(0, ContentHeight() - page));
}

QImage TFilePreviewPanel::Render() const {
  // A painter cannot start on an empty image, hence at least one pixel each way.
  QImage image(FPaintBox->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  QPainter painter(&image);
  Paint(painter, image.size());
  return image;
}

void TFilePreviewPanel::Paint(QPainter& painter, const QSize& size) const {
  const QRect box(QPoint(0, 0), size);
  const bool showing = FLoaded && (FPicture || Mode() != TPreviewMode::None);
  if (!showing) {
    painter.fillRect(box, palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(box, Qt::AlignCenter, FrameCaption());
    return;
  }
  if (FPicture) {
    painter.fillRect(box, palette().color(QPalette::Window));
    const QImage& shown = FScaledPicture.isNull() ? FPictureImage : FScaledPicture;
    painter.drawImage(QPoint((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2), shown);
    return;
  }
  if (Mode() == TPreviewMode::Properties) PaintProperties(painter, size);
  else PaintDocument(painter, size);
}

void TFilePreviewPanel::PaintDocument(QPainter& painter, const QSize& size) const {
  const QRect box(QPoint(0, 0), size);
  const bool readable = Mode() == TPreviewMode::Readable;
  painter.fillRect(box, readable ? SchemeColor(TColorItem::PageBackground, qRgb(255, 255, 255))
                                 : SchemeColor(TColorItem::InterpageSpace, qRgb(128, 128, 128)));
  if (!FPages) return;
  // Limited again for the size passed in, which can differ from the one the scroll range was set
  // for.
  const int32_t y0 = std::clamp(FScrollBar->value(), 0, std::max(0, ContentHeight() - size.height()));
  for (size_t i = 0; i < FPageRects.size(); ++i) {
    const QRect page = FPageRects[i].translated(0, -y0);
    // The rectangles run from top to bottom, so the first one below the box ends the loop. Pages
    // out of view are not rendered.
    if (page.top() >= size.height()) break;
    if (page.bottom() < 0) continue;
    painter.drawImage(page.topLeft(), PageImage(int32_t(i), page.size()));
    if (!readable) {
      painter.setPen(SchemeColor(TColorItem::PageBorder, qRgb(0, 0, 0)));
      // Puts the line just outside the page: for a page over columns 10 to 109 the lines stand at
      // 9 and 110, so no page content is covered.
      painter.drawRect(page.adjusted(-1, -1, 0, 0));
    }
  }
}

void TFilePreviewPanel::PaintProperties(QPainter& painter, const QSize& size) const {
  painter.fillRect(QRect(QPoint(0, 0), size), SchemeColor(TColorItem::PageBackground, qRgb(255, 255, 255)));
  QFont font = PropertiesFont();
  QFont bold = font;
  bold.setBold(true);
  const int32_t y0 = FScrollBar->value();
  const int32_t tab = PropertyTab(size.width());
  const int32_t valueLeft = PropertyMarginPx + tab;
  const int32_t valueWidth = PropertyValueWidth(size.width());
  // The pointers in the placed lines lead into FLines, which stays unchanged while this loop
  // draws.
  for (const TPlacedLine& placed : PlaceProperties(FLines, size.width())) {
    const int32_t top = placed.Top - y0;
    if (top > size.height()) break;
    if (top + placed.Height < 0) continue;
    painter.setFont(bold);
    painter.setPen(QColor(PropertyLabelColor));
    painter.drawText(QRect(PropertyMarginPx, top, tab, placed.Height), Qt::AlignLeft | Qt::AlignTop,
                     QString::fromStdU16String(placed.Line->Label));
    painter.setFont(font);
    painter.setPen(placed.Line->Empty ? QColor(PropertyNoneColor) : QColor(Qt::black));
    painter.drawText(QRect(valueLeft, top, valueWidth, placed.Height), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     QString::fromStdU16String(placed.Line->Value));
  }
}

namespace {

// The pages of a document laid out at 100 %, each painted as it would be printed.
class TDocPreviewPages final : public IPreviewPages {
public:
  // Keeps a reference, so the document must stay open as long as the pages are in use.
  explicit TDocPreviewPages(TDoc& doc) : FDoc(doc) {}

  int32_t PageCount() override { return FDoc.PageCount(); }

  QSize PageSize(int32_t index) override {
    // Falls back to the section's page size when there is no arrangement or its rectangle is
    // empty; at least one pixel each way is kept for the bitmap.
    if (const TPageArrangement* arrangement = FDoc.PageArrangement()) {
      const TRect rect = GetPageRect(*arrangement, index);
      if (rect.Width() > 0 && rect.Height() > 0) return {rect.Width(), rect.Height()};
    }
    const TPageParams& params = FDoc.SectionOfPage(index).PageParams;
    return {std::max(1, params.PageWidthPx), std::max(1, params.PageHeightPx)};
  }

  QImage RenderPage(int32_t index) override {
    const QSize size = PageSize(index);
    TBitmap32 bitmap = TBitmap32::Make(size.width(), size.height());
    try {
      std::unique_ptr<ICanvas> canvas = MakeBitmapCanvas(bitmap);
      canvas->FillRect({0, 0, bitmap.Width, bitmap.Height}, 0xFFFFFF);
      DocWindowPaintHost().SetPreviewPainting(true);
      TPushedState output(FDoc.State(), DocState::Printing);
      PagePainter().PaintPage(FDoc.Page(index), *canvas, 0, 0, nullptr);
    } catch (const std::exception&) {
      // A page that cannot be painted stays blank; the others still show.
    }
    // Stands after the catch so that the shared paint host leaves preview painting even when a
    // page failed.
    DocWindowPaintHost().SetPreviewPainting(false);
    // The QImage merely borrows the bitmap's memory, which ends with this method, so the copy
    // gives the result pixels of its own.
    return QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_RGB32).copy();
  }

private:
  TDoc& FDoc;
};

}  // namespace

std::unique_ptr<IPreviewPages> DocPreviewPages(TDoc& doc) { return std::make_unique<TDocPreviewPages>(doc); }

TDoc* TFilePreviewPanel::FullPreviewDocument() {
  // Once opened, the document is kept for further full previews until BuildDocument closes it.
  if (FFullPreviewer.Loaded()) return FFullPreviewer.Document();
  if (!FLoaded || FPicture || FCurrentFile.empty()) return nullptr;
  // A document of its own is needed because ReflowToWidth has changed the pages of the panel's one
  // in readable mode, while the full preview shows the real pages.
  try {
    {
      TStatusMessageScope status;
      if (!FFullPreviewer.OpenFile(FCurrentFile, FFormat)) return nullptr;
    }
    TDoc& doc = *FFullPreviewer.Document();
    doc.CloseFileHandle();
    // Lays the document out at 100 % for a window of its page's size, then every page.
    TBitmap32 first;
    FFullPreviewer.PaintToBitmap(first, false);
    PaginateWholeDocument(doc);
    doc.ArrangePages();
    return &doc;
  } catch (const std::exception&) {
    FFullPreviewer.CloseDocument();
    return nullptr;
  }
}

void TFilePreviewPanel::FullPreview() {
  if (!FLoaded) return;
  if (FPicture) {
    // Passes the picture at its own size, not the copy scaled for the panel.
    ShowPicturePreview(FPictureImage, FCurrentFile, true, this);
    return;
  }
  if (Mode() == TPreviewMode::Properties || Mode() == TPreviewMode::None) return;
  TDoc* doc = FullPreviewDocument();
  if (!doc || doc->PageCount() == 0) return;
  // The window uses the pages by reference; the call below is modal, so they outlive it.
  const std::unique_ptr<IPreviewPages> pages = DocPreviewPages(*doc);
  ShowDocPreview(*pages, this);
}

}  // namespace tessarin
