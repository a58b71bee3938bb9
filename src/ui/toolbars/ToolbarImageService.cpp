/*
 * Converts the program's strip bitmap and COLORREF bar colours into Qt pictures and colours for
 * painting. Strip() keeps its converted copy and compares version numbers on each call, so a
 * reload is picked up at the next draw without any notification. Colors() has no such check and
 * recomputes each time. CommandImage() looks up the command's index and cuts that square out of
 * the converted strip.
 */
#include "ui/toolbars/ToolbarImageService.h"

#include <QIcon>
#include <QPixmap>

#include <algorithm>
#include <cstring>

#include "ui/toolbars/BarColors.h"
#include "ui/toolbars/ToolbarImages.h"
#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin {

namespace {

// A COLORREF has red in its lowest byte: 0x0000FF becomes red 255, green 0, blue 0.
QColor FromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

}  // namespace

QImage ToolbarStripImage(const TBitmap32& strip) {
  if (strip.Empty() || strip.Stride < strip.Width * 4 ||
      strip.Pixels.size() < size_t(strip.Stride) * size_t(strip.Height))
    return {};
  QImage image(strip.Width, strip.Height, QImage::Format_RGB32);
  for (int32_t y = 0; y < strip.Height; ++y)
    std::memcpy(image.scanLine(y), strip.Pixels.data() + size_t(y) * size_t(strip.Stride), size_t(strip.Width) * 4);
  return image;
}

TBarImageColors BarImageColorsFor(const TToolbarSettings* settings) {
  TBarImageColors result;
  const TBarColors& bar = BarColors();
  result.BarBackground = FromColorRef(bar.BarBackground);
  result.Edge = FromColorRef(bar.EdgeColor);
  result.HotFrame = FromColorRef(bar.PaintColors[10]);
  if (!settings) return result;
  result.BackgroundColor = FromColorRef(settings->BackgroundColor);
  result.BarDarkness = bar.BarDarkness;
  result.Dark = IsDarkColor(settings->BackgroundColor);
  result.IconBrightness = settings->IconBrightness;
  return result;
}

TToolbarImageService::TToolbarImageService(std::function<const TToolbarSettings*()> currentSettings)
    : FCurrentSettings(std::move(currentSettings)) {}

int32_t TToolbarImageService::ToolbarImageIndex(int32_t command) { return tessarin::ToolbarImageIndex(command); }

const QImage& TToolbarImageService::Strip() {
  // The flag is needed beside the version: both versions can be 0 at the first call, and the empty
  // picture would then pass for a current one.
  if (!FHaveStrip || FStripVersion != ToolbarImageStripVersion()) {
    FStrip = ToolbarStripImage(ToolbarImageStrip());
    FStripVersion = ToolbarImageStripVersion();
    FHaveStrip = true;
  }
  return FStrip;
}

const TBarImageColors& TToolbarImageService::Colors() {
  FColors = BarImageColorsFor(FCurrentSettings ? FCurrentSettings() : nullptr);
  return FColors;
}

QIcon TToolbarImageService::CommandImage(int32_t id) {
  const int32_t index = ToolbarImageIndex(id);
  const int32_t size = ToolbarImageSize();
  const QImage& strip = Strip();
  // Index 0, the fallback image, gives an empty icon just as -1 does. The width test catches a
  // number list longer than the strip: with 24-pixel images in a 240-pixel strip, index 9 passes
  // and 10 does not.
  if (index <= 0 || size <= 0 || (index + 1) * size > strip.width()) return {};
  return QIcon(QPixmap::fromImage(strip.copy(index * size, 0, size, std::min(size, strip.height()))));
}

void InstallToolbarImageService(TToolbarImageService& service, ICommandBarHost* host) {
  InstallCommandBarServices(&service, host);
  SetMenuItemImages(&service);
}

}  // namespace tessarin
