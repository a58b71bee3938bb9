// ToolbarImagesInstall.h — start-up and shutdown of the toolbar images, bar colours and layout
// constants, for the program's start-up to call.
#pragma once
#include <cstdint>

namespace tessarin {

class IPictureDecoder;
class TToolbarSettings;

// Once, before the toolbar layouts are loaded: takes the screen's pixels per inch, monitor width
// and scroll-bar width for the layouts' pixel constants, and reads the image number list.
void InstallToolbarImages();
// After the settings are loaded and whenever the button size or spacing changes, once the
// command-bar metrics are set: reloads the strip at imageSize and recomputes the bar colours from
// the current layout (nothing of the colours without one).
void ReloadToolbarImages(int32_t imageSize, const TToolbarSettings* currentSettings, IPictureDecoder& decoder);
void ShutdownToolbarImages();

}  // namespace tessarin
