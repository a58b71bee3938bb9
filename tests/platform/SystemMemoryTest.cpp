/*
 * Checks that the MemTotal line is found wherever it stands, that a kB value is multiplied by 1024
 * and a bare one taken as bytes, and that text without a usable number gives 0.
 */
#include "platform/SystemMemory.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

TEST(SystemMemoryTest, MemTotalIsReadInBytes) {
  const struct {
    const char* text;
    int64_t bytes;
  } cases[] = {
      {"MemTotal:       16318392 kB\nMemFree:         1000 kB\n", int64_t(16318392) * 1024},
      {"MemFree:  5 kB\nMemTotal: 2048 kB", 2048 * 1024},
      {"MemTotal: 4096\n", 4096},
      {"MemTotal: lots kB\n", 0},
      {"MemTotal: 99999999999999999999 kB\n", 0},
      {"SwapTotal: 100 kB\n", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMemTotal(c.text), c.bytes) << c.text;
}

TEST(SystemMemoryTest, TheMachineTellsItsMemory) { EXPECT_GT(TotalPhysicalMemory(), 0); }

}  // namespace
}  // namespace tessarin
