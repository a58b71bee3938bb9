// The default printer's minimal margins: asked once per paper, forgotten when the default
// printer changes.
#include "platform/PrinterMargins.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

TEST(MinMarginsCacheTest, EachPaperIsMeasuredOnceUntilAnotherPrinterBecomesTheDefault) {
  TMinMarginsCache cache;
  std::vector<std::string> asked;
  const TMinMarginsCache::TMeasure measure = [&asked](const std::string& printer, int32_t width, int32_t, bool landscape) {
    asked.push_back(printer + " " + std::to_string(width) + (landscape ? "L" : "P"));
    return TRect{width / 100, 360, 360, 360};
  };
  EXPECT_EQ(cache.Get("Office", 12240, 15840, false, measure), (TRect{122, 360, 360, 360}));
  EXPECT_EQ(cache.Get("Office", 12240, 15840, false, measure), (TRect{122, 360, 360, 360}));
  cache.Get("Office", 15840, 12240, true, measure);
  cache.Get("Office", 12240, 15840, false, measure);
  cache.Get("Hall", 12240, 15840, false, measure);
  cache.Get("Office", 12240, 15840, false, measure);
  EXPECT_EQ(asked, (std::vector<std::string>{"Office 12240P", "Office 15840L", "Hall 12240P", "Office 12240P"}));
  // Without a default printer nothing is asked and nothing is unprintable.
  EXPECT_EQ(cache.Get("", 12240, 15840, false, measure), TRect{});
  EXPECT_EQ(asked.size(), 4u);
}

}  // namespace
}  // namespace tessarin
