#include "foundation/TFrequencyMemList.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarin {

TEST(TFrequencyMemListTest, TheFirstOfEqualCountsStaysHighest) {
  const struct {
    std::string uses;  // one record per letter, each used once unless a digit follows
    char highest;
    int32_t count;
  } cases[] = {
      {"A1B5", 'B', 5},
      {"A1A1B2", 'A', 2},  // B ties with A and does not take its place
      {"A1B1B1", 'B', 2},
      {"C3", 'C', 3},
  };
  for (const auto& c : cases) {
    TFrequencyMemList list(4);
    for (size_t i = 0; i < c.uses.size(); i += 2) {
      const char record[4] = {c.uses[i], 0, 0, 0};
      list.AddUse(record, c.uses[i + 1] - '0');
    }
    ASSERT_GE(list.HighestIndex(), 0) << c.uses;
    EXPECT_EQ(char(list.Item(list.HighestIndex())[0]), c.highest) << c.uses;
    EXPECT_EQ(list.HighestCount(), c.count) << c.uses;
  }
}

TEST(TFrequencyMemListTest, RecordsAreComparedOverTheirWholeSize) {
  TFrequencyMemList list(3);
  const uint8_t a[3] = {1, 2, 3};
  const uint8_t b[3] = {1, 2, 4};
  list.AddUse(a, 1);
  list.AddUse(b, 1);
  list.AddUse(a, 1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.IndexOf(b), 1);
  EXPECT_EQ(list.UseCount(0), 2);
  const uint8_t c[3] = {0, 0, 0};
  EXPECT_EQ(list.IndexOf(c), -1);
}

}  // namespace tessarin
