/*
 * Answers repeated margin queries for one printer from a list, and calls the measuring function
 * only for a paper not yet in it.
 */
#include "platform/PrinterMargins.h"

namespace tessarin {

TRect TMinMarginsCache::Get(const std::string& printer, int32_t width, int32_t height, bool landscape,
                            const TMeasure& measure) {
  if (printer.empty()) return {};
  if (printer != FPrinter) {
    FEntries.clear();
    FPrinter = printer;
  }
  for (const TEntry& entry : FEntries)
    if (entry.Width == width && entry.Height == height && entry.Landscape == landscape) return entry.Margins;
  const TRect margins = measure ? measure(printer, width, height, landscape) : TRect{};
  // Empty margins are kept too, so they are not measured again until the printer changes.
  FEntries.push_back({width, height, landscape, margins});
  return margins;
}

}  // namespace tessarin
