#include "foundation/Version.h"

#include <gtest/gtest.h>

namespace tessarin {

TEST(VersionTest, VersionToNumber) {
  const struct {
    const char* text;
    int32_t number;
  } cases[] = {
      {"5.2.1.3", 50201003}, {"5.2", 50200000}, {"x.1", 100000},   {"3.2.13.5", 30213005},
      {"1.2.3.4.5.6", 10203006}, {"", 0},       {"1..2", 10000000 + 2000}, {"999.0.0.0", INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionToNumber(c.text), c.number) << c.text;
  EXPECT_EQ(VersionToNumber(ProgramVersion), 20407001);
  static_assert(VersionToNumber("3.2.13.5") == SettingsVersionNumber);
}

}  // namespace tessarin
