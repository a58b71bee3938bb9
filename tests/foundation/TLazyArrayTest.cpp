#include "foundation/TLazyArray.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarin::test {
namespace {

// Copying an element to a place beyond the stored ones grows the storage; the copy must be taken
// before that growth (the sanitizer build catches a read through the old storage).
TEST(TLazyArrayTest, CopyElementGrowsTheStorageAndKeepsTheSource) {
  TLazyArray<std::string, 64> items;
  items[0] = std::string(40, 'a');  // long enough to live outside the string object
  items.CopyElement(50, 0);
  EXPECT_EQ(items.Stored(), 51u);
  EXPECT_EQ(items[50], std::string(40, 'a'));
  EXPECT_EQ(items[0], std::string(40, 'a'));
  items.CopyElement(3, 60);  // from an element never written: the default
  EXPECT_EQ(items[3], "");
  EXPECT_EQ(items.Stored(), 51u) << "reading an unwritten element stores nothing";
  EXPECT_THROW(items.CopyElement(64, 0), std::out_of_range);
}

}  // namespace
}  // namespace tessarin::test
