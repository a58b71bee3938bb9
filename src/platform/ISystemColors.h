// ISystemColors.h — the colours of the desktop's theme, which several built-in defaults follow.
#pragma once
#include <cstdint>

namespace tessarin {

// Colours are 0x00BBGGRR (red in the low byte). Indexes are the system colour numbers the
// settings and palettes were written with: 5 window background, 8 window text, 13 selection,
// 14 selected text, 15 button face, and so on; an index without a colour gives 0 (black).
class ISystemColors {
public:
  virtual ~ISystemColors() = default;
  virtual int32_t SysColor(int32_t index) const = 0;
};

}  // namespace tessarin
