// HotKeySettings.h — the hot-key settings of section "General" as the start-up reads them,
// before the main window exists, and hands them to the hot-key manager.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tessarin {

struct THotKeySettings {
  std::vector<uint8_t> Overrides;              // a single 32-bit zero when none are stored
  std::array<std::string, 4> ComplexCommands;  // lines separated by CR LF
  std::string Symbols;
};

}  // namespace tessarin
