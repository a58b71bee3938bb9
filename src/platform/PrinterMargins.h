// PrinterMargins.h — the default printer's unprintable margins for a paper, as page painting and
// the page settings check ask for them while no print job runs.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace tessarin {

// Asking a printer is slow and painting asks for every page: the answers for one printer are
// kept per paper until another printer becomes the default.
class TMinMarginsCache {
public:
  // The margins (left, top, right, bottom, twips) of a printer for a paper in twips as oriented.
  using TMeasure = std::function<TRect(const std::string& printer, int32_t width, int32_t height, bool landscape)>;

  // Empty without a printer name.
  TRect Get(const std::string& printer, int32_t width, int32_t height, bool landscape, const TMeasure& measure);

private:
  struct TEntry {
    int32_t Width = 0;
    int32_t Height = 0;
    bool Landscape = false;
    TRect Margins;
  };
  std::string FPrinter = "?";  // no printer is called so
  std::vector<TEntry> FEntries;
};

// The system's default printer's minimal margins for the paper; empty when there is no default
// printer, no window system, or the printer does not tell.
TRect DefaultPrinterMinimalMargins(int32_t widthTwips, int32_t heightTwips, bool landscape);

}  // namespace tessarin
