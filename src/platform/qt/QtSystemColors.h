// QtSystemColors.h — the system colours from the application palette of the desktop's theme.
#pragma once
#include "platform/ISystemColors.h"

namespace tessarin {

// Read from the palette at every call, so a change of theme shows when the colour scheme is
// applied again. Needs the GUI application.
class TQtSystemColors final : public ISystemColors {
public:
  int32_t SysColor(int32_t index) const override;
};

}  // namespace tessarin
