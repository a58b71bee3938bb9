/*
 * Shows a modal box with a block of text beside a picture that is drawn in code rather than
 * loaded. The picture is made once, when the form is built, and stretched to its scaled place at
 * each repaint. The same rectangle sets the left margin of the layout, so moving or resizing the
 * picture moves the text with it.
 */
#include "ui/dialogs/common/AboutForm.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QVBoxLayout>

#include "foundation/GuiMetrics.h"
#include "foundation/Version.h"

namespace tessarin {

std::u16string AboutText() {
  const std::string version(ProgramVersion);
  // The version is widened character by character with no code page conversion, which is right
  // only for plain ASCII.
  std::u16string text = u"Tessarin Word Processor (version " + std::u16string(version.begin(), version.end()) + u")\n";
  text += u"Cipher strength: 256-bit\n";
  text += u"Made by the Tessarin developers\n";
  text += u"\nPC1 128-256 bits Encryption Algorithm,\nby its author, Alexander Pukall\n";
  text += u"\nJPEG compression support by\nThe Independent JPEG Group\n";
  text += u"\nZlib Data Compression Library,\nCopyright Jean-loup Gailly and Mark Adler";
  return text;
}

QPixmap AboutPicture() {
  constexpr int32_t Size = 120;
  constexpr int32_t Fold = 22;
  QPixmap picture(Size, Size);
  // A new pixmap has undefined contents, so it is cleared before painting. The area around the
  // sheet stays transparent.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // A sheet with its top right corner turned down.
  const QPolygon sheet({QPoint(8, 2), QPoint(Size - 8 - Fold, 2), QPoint(Size - 8, 2 + Fold), QPoint(Size - 8, Size - 2),
                        QPoint(8, Size - 2)});
  painter.setPen(QPen(QColor(96, 104, 120), 1.5));
  painter.setBrush(QColor(252, 252, 255));
  painter.drawPolygon(sheet);
  painter.setBrush(QColor(214, 220, 232));
  // The fold is the triangle (90,2), (90,24), (112,24), whose long side lies on the sheet's cut
  // corner.
  painter.drawPolygon(QPolygon({QPoint(Size - 8 - Fold, 2), QPoint(Size - 8 - Fold, 2 + Fold), QPoint(Size - 8, 2 + Fold)}));
  // Seven by seven tiles; the dark ones form the initial, the light ones vary a little like laid stones.
  constexpr int32_t Tiles = 7, Tile = 11, Gap = 2, Left = 16, Top = 22;
  painter.setPen(Qt::NoPen);
  // Tiles stand 13 apart, so the last one ends at 105 across and 111 down, inside the sheet's
  // edges at 112 and 118.
  for (int32_t row = 0; row < Tiles; ++row) {
    for (int32_t column = 0; column < Tiles; ++column) {
      // The top row is the bar of the letter and the middle column its stem.
      const bool letter = row == 0 || column == 3;
      // The shade is 0, 9, 18 or 27 and depends on position alone, so every drawing looks the
      // same. Row 1, column 3 gives 14 % 4 * 9 = 18 and the colour 42, 90, 168.
      const int32_t shade = (row * 5 + column * 3) % 4 * 9;
      painter.setBrush(letter ? QColor(24 + shade, 72 + shade, 150 + shade) : QColor(200 + shade / 2, 216, 226 - shade / 2));
      painter.drawRoundedRect(QRectF(Left + column * (Tile + Gap), Top + row * (Tile + Gap), Tile, Tile), 2, 2);
    }
  }
  return picture;
}

QRect TAboutForm::PictureRect() const {
  return QRect(ScaleUI(10), ScaleUI(10), ScaleUI(FPicture.width()), ScaleUI(FPicture.height()));
}

void TAboutForm::paintEvent(QPaintEvent* event) {
  // The base class paints first, so that the picture ends up on top.
  TFormEx::paintEvent(event);
  QPainter painter(this);
  // The pixmap keeps its unscaled size and may be enlarged here, which would look jagged without
  // smoothing.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(PictureRect(), FPicture);
}

TAboutForm::TAboutForm(QWidget* parent) : TFormEx(parent), FPicture(AboutPicture()) {
  setWindowTitle(QStringLiteral("About Tessarin Word Processor"));
  setObjectName(QStringLiteral("AboutForm"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  // The automatic fill uses the Window colour, so giving it the Base colour puts the box on the
  // background of text fields.
  palette.setColor(QPalette::Window, palette.color(QPalette::Base));
  setPalette(palette);
  Lbl = new QLabel(QString::fromStdU16String(AboutText()), this);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(9);
  Lbl->setFont(font);
  Lbl->setMinimumWidth(263);
  Lbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
  OkBtn = new QPushButton(QStringLiteral("OK"), this);
  OkBtn->setDefault(true);
  connect(OkBtn, &QPushButton::clicked, this, [this] { SetModalResult(1); });
  auto* layout = new QVBoxLayout(this);
  // The text stands right of the picture.
  layout->setContentsMargins(PictureRect().right() + ScaleUI(16), ScaleUI(10), ScaleUI(10), ScaleUI(10));
  layout->addWidget(Lbl);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(OkBtn);
  layout->addLayout(row);
  resize(424, 319);
}

void ShowAboutForm(QWidget* parent) {
  TAboutForm form(parent);
  // Blocks until the box is closed. The result is not needed, and the form is destroyed on return.
  form.exec();
}

}  // namespace tessarin
