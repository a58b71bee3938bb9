/*
 * Shows a short text with inline ^ codes, wrapped to the width of the widget. SetText and later
 * resizes run Layout, which breaks the text into lines measured with TextWidth; painting walks
 * those lines and applies the codes again as it goes. Both use FontFor, so measured and drawn
 * widths agree. The margin and size setters do not lay out again, so they belong before SetText.
 */
#include "controls/TRichViewer.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace tessarin {

namespace {

// Red is in the low byte: 0xFF8000 gives red 0, green 128, blue 255.
QColor ColorOfRef(uint32_t color) { return QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF)); }

}  // namespace

TRichViewer::TRichViewer(QWidget* parent)
    : QWidget(parent), FTextColor(palette().color(QPalette::WindowText)), FBackColor(palette().color(QPalette::Window)) {}

QFont TRichViewer::FontFor(const TViewerFormat& format) const {
  QFont font(QStringLiteral("Arial"));
  // Points become pixels: 8 points at 96 dpi are 10.67, rounded to 11. Qt rejects a pixel size of
  // 0.
  font.setPixelSize(std::max(1, int(std::lround(FFontSize * logicalDpiY() / 72.0))));
  font.setBold(format.Bold != 0);
  font.setItalic(format.Italic != 0);
  font.setUnderline(format.Underline != 0);
  font.setStrikeOut(format.StrikeOut != 0);
  return font;
}

int32_t TRichViewer::TextWidth(const TViewerFormat& format, std::u16string_view text) const {
  return QFontMetrics(FontFor(format)).horizontalAdvance(QString::fromUtf16(text.data(), qsizetype(text.size())));
}

void TRichViewer::SetText(const std::u16string& text) {
  FText = text;
  Layout();
  update();
}

void TRichViewer::Layout() {
  FLineHeight = QFontMetrics(FontFor(FDefaultFormat)).height();
  FLines = LayoutViewerText(FText, width() - 2 * FMargin, FDefaultFormat,
                            [this](const TViewerFormat& format, std::u16string_view run) { return TextWidth(format, run); });
  FLaidOut = true;
}

void TRichViewer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (FLaidOut) Layout();
}

void TRichViewer::paintEvent(QPaintEvent*) {
  if (!FLaidOut) return;
  QPainter painter(this);
  painter.fillRect(rect(), FBackColor);
  int32_t y = FMargin;
  for (const TMessageLine& line : FLines) {
    // Each line brings its own starting format, so codes from earlier lines need no replay.
    TViewerFormat format = line.StartFormat;
    int32_t x = FMargin;
    auto drawRun = [&](size_t from, size_t to) {
      if (to <= from) return;
      const QString run = QString::fromUtf16(FText.data() + from, qsizetype(to - from));
      painter.setFont(FontFor(format));
      painter.setPen(format.Color == ViewerColor::Automatic ? FTextColor : ColorOfRef(ViewerColorValue(format.Color)));
      const QFontMetrics metrics(painter.font());
      painter.drawText(x, y + metrics.ascent(), run);
      x += metrics.horizontalAdvance(run);
    };
    const size_t end = size_t(line.Start + line.Length);
    size_t runStart = size_t(line.Start);
    // A ^ and the character after it are not drawn: "ab^bcd" draws "ab", applies code b, then
    // draws "cd" in the new format.
    for (size_t i = runStart; i < end; ++i) {
      if (FText[i] != u'^') continue;
      drawRun(runStart, i);
      if (i + 1 < end) ApplyViewerCode(FText[i + 1], format, FDefaultFormat);
      ++i;
      runStart = i + 1;
    }
    drawRun(runStart, end);
    y += FLineHeight;
  }
}

}  // namespace tessarin
