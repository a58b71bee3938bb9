// SystemMemory.h — how much physical memory the machine has, for budgets that scale with it.
#pragma once
#include <cstdint>
#include <string_view>

namespace tessarin {

// Bytes of physical memory from /proc/meminfo; 0 when it cannot be told.
int64_t TotalPhysicalMemory();
// The "MemTotal:" line of meminfo text in bytes; 0 when there is none or it is not a number.
int64_t ParseMemTotal(std::string_view meminfo);

}  // namespace tessarin
