// Version.h — the program's version numbers and the number form in which versions are compared.
#pragma once
#include <cstdint>
#include <string_view>

namespace tessarin {

// Written as "LastRunVer" with the settings; the thresholds at which older settings are read
// differently are numbers of this series.
inline constexpr int32_t SettingsVersionNumber = 30213005;
// The version the update check compares with the one offered on the web site.
inline constexpr std::string_view ProgramVersion = "2.4.7.1";

// "a.b.c.d" as a × 10,000,000 + b × 100,000 + c × 1,000 + d; a part that is no decimal number
// counts 0, and a fifth and every later part count 1 each.
constexpr int32_t VersionToNumber(std::string_view text) {
  constexpr int64_t Weights[] = {10000000, 100000, 1000, 1};
  int64_t total = 0;
  size_t index = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('.', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    int64_t value = 0;
    bool number = !part.empty() && part.size() <= 9;
    for (const char ch : part) {
      if (ch < '0' || ch > '9') number = false;
      if (number) value = value * 10 + (ch - '0');
    }
    total += index < 4 ? (number ? value : 0) * Weights[index] : 1;
    ++index;
    start = end + 1;
  }
  if (total > INT32_MAX) return INT32_MAX;
  return int32_t(total);
}

}  // namespace tessarin
