/*
 * Ties the toolbar images to the screen and the bar colours at start-up, reload and shutdown.
 * InstallToolbarImages must run before a reload, which uses the pixels per inch and the image
 * numbers it stored.
 */
#include "ui/toolbars/ToolbarImagesInstall.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "controls/WindowHelpers.h"
#include "ui/toolbars/BarColors.h"
#include "ui/toolbars/ToolbarImages.h"
#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin {

void InstallToolbarImages() {
  TToolbarScreen screen;
  // Without a primary screen the resolution and monitor width keep the defaults of TToolbarScreen.
  if (const QScreen* primary = QGuiApplication::primaryScreen()) {
    screen.PixelsPerInch = int32_t(std::lround(primary->logicalDotsPerInch()));
    screen.MonitorWidth = ScreenArea().Width();
  }
  screen.VertScrollBarWidth = DefaultVertScrollBarWidth();
  SetToolbarScreen(screen);
  LoadToolbarImageNumbers();
}

void ReloadToolbarImages(int32_t imageSize, const TToolbarSettings* currentSettings, IPictureDecoder& decoder) {
  // Runs first, so a failed load throws before any colour is changed.
  LoadToolbarImages(imageSize, ToolbarScreen().PixelsPerInch, decoder);
  UpdateBarBackground(currentSettings);
  ApplyToolbarColorScheme(currentSettings);
}

void ShutdownToolbarImages() {
  FreeToolbarImages();
  SetToolbarImageNumbers({});
}

}  // namespace tessarin
