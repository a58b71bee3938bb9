/*
 * Builds the form that chooses position, alignment and first-page display of page numbers, and
 * redraws a small page picture when one of them changes. The controls themselves hold the state:
 * Options() reads them back, both for DrawPreview and for the caller after OK. The caret's page
 * and the number format command come through one shared set of services; the format command has to
 * be there before the form is built, or its button stays disabled. That command acts at once,
 * independently of OK.
 */
#include "ui/dialogs/format/PageNumDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/TDlgButtons.h"
#include "document/layout/PageThumbnail.h"
#include "platform/ICanvas.h"
#include "platform/TBitmap32.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

namespace {

constexpr int32_t PreviewSize = 120;
constexpr uint32_t ButtonFace = 0xF0F0F0;

TPageParams DefaultPage() {
  TPageParams params;
  params.PageWidth = 11906;
  params.PageHeight = 16838;
  params.LeftMargin = params.RightMargin = params.TopMargin = params.BottomMargin = 1417;
  params.HeaderDistance = params.FooterDistance = 709;
  return params;
}

}  // namespace

TPageNumDialogServices& PageNumDialogServices() {
  static TPageNumDialogServices services;
  return services;
}

// Both values are unsigned, so only the upper end needs a limit: a stored alignment of 7 becomes
// 4, the last item of the list.
TPageNumOptions ClampedPageNumOptions(TPageNumOptions options) {
  options.PageNumPos = std::min<uint8_t>(options.PageNumPos, 1);
  options.PageNumAlign = std::min<uint8_t>(options.PageNumAlign, 4);
  return options;
}

TPageNumForm::TPageNumForm(const TPageNumOptions& stored, QWidget* parent) : TStdDlgForm(360, 220, parent) {
  setWindowTitle(QStringLiteral("Insert Page Numbers"));
  SetHelpId(PageNumHelpTopic);
  const TPageNumOptions options = ClampedPageNumOptions(stored);
  PosCmbBx = new QComboBox(this);
  PosCmbBx->addItems({QStringLiteral("Top of page (Header)"), QStringLiteral("Bottom of page (Footer)")});
  AlignCmbBx = new QComboBox(this);
  AlignCmbBx->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right"),
                        QStringLiteral("Inside"), QStringLiteral("Outside")});
  FirstPageChkBx = new QCheckBox(QStringLiteral("&Show number on first page"), this);
  FormatBtn = new QPushButton(QStringLiteral("&Format..."), this);
  FormatBtn->setAutoDefault(false);
  FormatBtn->setEnabled(static_cast<bool>(PageNumDialogServices().FormatPageNumbers));
  auto* preview = new QGroupBox(QStringLiteral("Preview"), this);
  PreviewImg = new QLabel(preview);
  PreviewImg->setFixedSize(PreviewSize, PreviewSize);
  auto* previewLayout = new QVBoxLayout(preview);
  previewLayout->addWidget(PreviewImg);

  // Set before the signals are connected, so building the form draws the preview once, at its end,
  // and not for each value.
  PosCmbBx->setCurrentIndex(options.PageNumPos);
  AlignCmbBx->setCurrentIndex(options.PageNumAlign);
  FirstPageChkBx->setChecked(options.FirstPage);
  connect(PosCmbBx, &QComboBox::currentIndexChanged, this, [this] { DrawPreview(); });
  connect(AlignCmbBx, &QComboBox::currentIndexChanged, this, [this] { DrawPreview(); });
  connect(FirstPageChkBx, &QCheckBox::stateChanged, this, [this] { DrawPreview(); });
  connect(FormatBtn, &QPushButton::clicked, this, [this] { FormatClick(); });

  auto* grid = new QGridLayout;
  grid->addWidget(BuddyLabel(u"&Position:", PosCmbBx, this), 0, 0);
  grid->addWidget(PosCmbBx, 1, 0);
  grid->addWidget(BuddyLabel(u"&Alignment:", AlignCmbBx, this), 2, 0);
  grid->addWidget(AlignCmbBx, 3, 0);
  grid->addWidget(FirstPageChkBx, 4, 0);
  grid->addWidget(preview, 0, 1, 5, 1);
  grid->setRowStretch(5, 1);
  LayOutStdDialog(*this, grid, {FormatBtn});
  DrawPreview();
  PosCmbBx->setFocus();
}

TPageNumOptions TPageNumForm::Options() const {
  TPageNumOptions options;
  // A combo box without a selection reports -1, which the cast alone would turn into 255; here it
  // counts as the first item.
  options.PageNumPos = uint8_t(std::max(0, PosCmbBx->currentIndex()));
  options.PageNumAlign = uint8_t(std::max(0, AlignCmbBx->currentIndex()));
  options.FirstPage = FirstPageChkBx->isChecked();
  return options;
}

void TPageNumForm::DrawPreview() {
  const TPageNumDialogServices& services = PageNumDialogServices();
  const std::optional<TPageParams> caret = services.CaretPageParams ? services.CaretPageParams() : std::nullopt;
  TPageParams params = caret ? *caret : DefaultPage();
  const TPageNumOptions options = Options();
  // Inside and outside numbers only differ on facing pages.
  params.MirrorMargins = FacingPagesPreview(options.PageNumAlign) ? 1 : 0;
  TBitmap32 bitmap = TBitmap32::Make(PreviewImg->width(), PreviewImg->height());
  std::unique_ptr<ICanvas> canvas = MakeBitmapCanvas(bitmap);
  canvas->FillRect({0, 0, bitmap.Width, bitmap.Height}, ButtonFace);
  TThumbnailPageNumber number;
  number.Position = options.PageNumPos;
  number.Alignment = options.PageNumAlign;
  DrawPageThumbnail(*canvas, {0, -5, bitmap.Width, bitmap.Height}, params, nullptr, &number, 0, 0, ButtonFace);
  // The canvas ends before the pixels it drew are read. QImage only refers to the buffer it is
  // given, and the bitmap ends with this function, so copy() gives the image pixels of its own.
  canvas.reset();
  PreviewImg->setPixmap(QPixmap::fromImage(
      QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_RGB32).copy()));
}

void TPageNumForm::FormatClick() {
  const TPageNumDialogServices& services = PageNumDialogServices();
  if (!services.FormatPageNumbers) return;
  if (services.FormatPageNumbers()) {
    // The numbering has already changed and Cancel would not take it back, so the button now says
    // Close.
    if (TDlgButton* cancel = DlgButtons().Button(DlgButtonKind::Cancel)) cancel->setText(QStringLiteral("Close"));
  }
}

bool ExecutePageNumDialog(TPageNumOptions& options, QWidget* parent) {
  TPageNumForm form(options, parent);
  // A result other than 1, the accepted one, leaves the caller's options untouched.
  if (form.exec() != 1) return false;
  options = form.Options();
  return true;
}

}  // namespace tessarin
