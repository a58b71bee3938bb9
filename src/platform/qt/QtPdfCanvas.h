// QtPdfCanvas.h — pages drawn into a PDF file, as printing draws them, so that print paths can be
// followed without a printer.
#pragma once
#include <filesystem>

#include "platform/qt/QtCanvas.h"

class QPdfWriter;

namespace tessarin {

class TQtPdfCanvas final : public TQtCanvas, public IPagedCanvas {
public:
  TQtPdfCanvas(const std::filesystem::path& file, int32_t pageWidthTwips, int32_t pageHeightTwips,
               int32_t dotsPerInch, TQtFontSystem& fonts);

  void NewPage() override;
  void Finish() override;

private:
  std::filesystem::path FFile;
};

}  // namespace tessarin
