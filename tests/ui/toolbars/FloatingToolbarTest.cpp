#include "ui/toolbars/FloatingToolbar.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

TEST(FloatingToolbarTest, BrowsePaletteHasTwoRowsOfSevenAndSix) {
  const std::vector<std::vector<int32_t>> rows = PaletteRows(BrowseObjectPalette);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<int32_t>{4230, 4232, 4236, 4238, 4240, 4242, 4234}));
  EXPECT_EQ(rows[1], (std::vector<int32_t>{4231, 4235, 4237, 4239, 4241, 4233}));
  // The first row is the widest: gap + 2 then seven buttons with their gaps.
  EXPECT_EQ(PaletteClientSize(BrowseObjectPalette, 32, 4), QSize(4 + 2 + 7 * 36, 2 * 36 + 4 + 2));
}

}  // namespace
}  // namespace tessarin
