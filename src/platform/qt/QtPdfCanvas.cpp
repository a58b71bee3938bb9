#include "platform/qt/QtPdfCanvas.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace tessarin {

namespace {

constexpr double TwipsPerPoint = 20.0;

std::unique_ptr<QPaintDevice> MakeWriter(const std::filesystem::path& file, int32_t pageWidthTwips,
                                         int32_t pageHeightTwips, int32_t dotsPerInch) {
  if (pageWidthTwips <= 0 || pageHeightTwips <= 0 || dotsPerInch <= 0)
    throw TCanvasError("A PDF page needs a size and a resolution.");
  auto writer = std::make_unique<QPdfWriter>(QString::fromStdString(file.string()));
  writer->setResolution(dotsPerInch);
  const QPageSize size(QSizeF(pageWidthTwips / TwipsPerPoint, pageHeightTwips / TwipsPerPoint), QPageSize::Point,
                       QString(), QPageSize::ExactMatch);
  // The painters place everything on the page themselves, margins included.
  writer->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
  return writer;
}

}  // namespace

TQtPdfCanvas::TQtPdfCanvas(const std::filesystem::path& file, int32_t pageWidthTwips, int32_t pageHeightTwips,
                           int32_t dotsPerInch, TQtFontSystem& fonts) try
    : TQtCanvas(MakeWriter(file, pageWidthTwips, pageHeightTwips, dotsPerInch), fonts), FFile(file) {
} catch (const TCanvasError&) {
  throw TCanvasError("The PDF file " + file.string() + " cannot be created.");
}

void TQtPdfCanvas::NewPage() {
  if (!Painter().isActive()) return;
  if (!static_cast<QPdfWriter&>(Device()).newPage())
    throw TCanvasError("A page could not be added to the PDF file " + FFile.string() + ".");
  ResetAfterNewPage();
}

void TQtPdfCanvas::Finish() {
  if (!EndPainting()) throw TCanvasError("The PDF file " + FFile.string() + " could not be written.");
}

std::unique_ptr<IPagedCanvas> MakePdfCanvas(const std::filesystem::path& file, int32_t pageWidthTwips,
                                            int32_t pageHeightTwips, int32_t dotsPerInch) {
  return std::make_unique<TQtPdfCanvas>(file, pageWidthTwips, pageHeightTwips, dotsPerInch,
                                        static_cast<TQtFontSystem&>(SystemFonts()));
}

}  // namespace tessarin
