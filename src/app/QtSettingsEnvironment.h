// QtSettingsEnvironment.h — the screen and measurement facts that defaults of the settings
// depend on, from QScreen and QLocale.
#pragma once
#include "foundation/OptionsServices.h"

namespace tessarin {

// The primary screen in the device-independent pixels window positions are given in, and its
// logical dots per inch. Needs the GUI application; throws std::runtime_error when no screen
// is there to examine.
class TQtSettingsEnvironment final : public ISettingsEnvironment {
public:
  // The clipboard knows rich text by MIME type here; this number only has to stay the same
  // from run to run, as the settings keep the paste format chosen last by it.
  static constexpr int32_t RtfClipboardFormatNumber = 0xC0A0;

  int32_t ScreenWidth() const override;
  int32_t ScreenHeight() const override;
  int32_t ScreenPixelsPerInch() const override;
  bool UsesUSMeasurement() const override;
  int32_t RtfClipboardFormat() const override { return RtfClipboardFormatNumber; }
};

}  // namespace tessarin
