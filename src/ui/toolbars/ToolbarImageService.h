// ToolbarImageService.h — hands the bars and menus the program's image strip and bar colours:
// the strip the toolbar images loaded, converted for painting once per reload, and the colours
// derived from the current toolbar layout.
#pragma once
#include <QImage>

#include <cstdint>
#include <functional>

#include "ui/commands/MenuBinding.h"
#include "ui/toolbars/CommandBarServices.h"

namespace tessarin {

class TToolbarSettings;
struct TBitmap32;

// The strip as a picture the bars draw from (opaque, 32 bits per pixel).
QImage ToolbarStripImage(const TBitmap32& strip);

// The colours a bar paints its buttons with, for a layout (nullptr: a white bar), taken from
// the program's bar colours once those were computed for that layout.
TBarImageColors BarImageColorsFor(const TToolbarSettings* settings);

class TToolbarImageService : public IBarImages, public IMenuItemImages {
public:
  // currentSettings answers the layout of the current toolbar mode; it may answer nullptr.
  explicit TToolbarImageService(std::function<const TToolbarSettings*()> currentSettings);

  int32_t ToolbarImageIndex(int32_t command) override;
  const QImage& Strip() override;
  const TBarImageColors& Colors() override;
  QIcon CommandImage(int32_t id) override;

private:
  std::function<const TToolbarSettings*()> FCurrentSettings;
  QImage FStrip;
  uint32_t FStripVersion = 0;
  bool FHaveStrip = false;
  TBarImageColors FColors;
};

// Installs the service for the command bars and the menus (with the toolbar host, which may be
// nullptr); the service must outlive every bar and menu.
void InstallToolbarImageService(TToolbarImageService& service, ICommandBarHost* host);

}  // namespace tessarin
