/*
 * Reads the kernel's memory report whole and takes the total from one line of it; an unreadable
 * file ends as 0, just as an unusable line does.
 */
#include "platform/SystemMemory.h"

#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace tessarin {

int64_t ParseMemTotal(std::string_view meminfo) {
  constexpr std::string_view key = "MemTotal:";
  size_t at = 0;
  while (at < meminfo.size()) {
    size_t end = meminfo.find('\n', at);
    if (end == std::string_view::npos) end = meminfo.size();
    std::string_view line = meminfo.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, key.size()) != key) continue;
    size_t i = key.size();
    while (i < line.size() && line[i] == ' ') ++i;
    int64_t value = 0;
    bool digits = false;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      // The bound leaves room for one more digit and for the later × 1024, so neither step can
      // overflow.
      if (value > (std::numeric_limits<int64_t>::max() / 1024 - 9) / 10) return 0;
      value = value * 10 + (line[i] - '0');
      digits = true;
    }
    if (!digits) return 0;
    while (i < line.size() && line[i] == ' ') ++i;
    // The kernel writes kB; a line without a unit counts bytes.
    return line.substr(i) == "kB" ? value * 1024 : value;
  }
  return 0;
}

int64_t TotalPhysicalMemory() {
  std::ifstream in("/proc/meminfo");
  if (!in) return 0;
  std::ostringstream text;
  // Copies to the end of the stream, since files under /proc report a size of 0.
  text << in.rdbuf();
  return ParseMemTotal(text.str());
}

}  // namespace tessarin
