// The printer's paper that takes a page of a given size.
#include "tools/print/PrintJob.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

TEST(FittingPaperTest, TheSmallestPaperThatHoldsTheSizeWithATenthOfAMillimetreToSpare) {
  const std::vector<TPrinterPaper> papers = {{16838, 23811}, {12240, 15840}, {11906, 16838}, {8391, 11906}};
  const struct {
    int32_t width, height;
    TPrinterPaper paper;
  } cases[] = {
      {11906, 16838, {11906, 16838}},  // A4 itself
      {11912, 16844, {11906, 16838}},  // a page a tenth of a millimetre larger than A4 still fits on it
      {5940, 13680, {12240, 15840}},   // an envelope on letter paper, narrower than A4 but not shorter
      {4000, 6000, {8391, 11906}},
      {20000, 30000, {20000, 30000}},  // nothing holds it: the size itself
  };
  for (const auto& c : cases)
    EXPECT_EQ(FittingPaper(papers, c.width, c.height), c.paper) << c.width << " x " << c.height;
  EXPECT_EQ(FittingPaper({}, 5940, 13680), (TPrinterPaper{5940, 13680}));
}

}  // namespace
}  // namespace tessarin
