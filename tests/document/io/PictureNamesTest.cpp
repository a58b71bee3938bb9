/*
 * Checks how a chosen file name becomes the pattern for the names after it: TakeChosenName splits
 * off the prefix, count and width, then NameFor or NextFreeName builds the next name. No files are
 * needed, since the test for existing names is passed in as a function.
 */
#include "document/io/PictureNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

TEST(PictureNamesTest, ANameEndingInDigitsContinuesItsCountSkippingNamesThatExist) {
  TPictureNaming naming;
  naming.TakeChosenName("/pics/Holiday07.png", true, false);
  const std::set<fs::path> taken = {"/pics/Holiday08.png"};
  const auto exists = [&taken](const fs::path& file) { return taken.count(file) > 0; };
  EXPECT_EQ(naming.NextFreeName("/pics", "png", exists), fs::path("/pics/Holiday09.png"));
  EXPECT_EQ(naming.NextFreeName("/pics", "png", exists), fs::path("/pics/Holiday10.png"));
}

TEST(PictureNamesTest, ChosenNamesSetPrefixCounterAndWidth) {
  const struct {
    const char* chosen;
    bool asked;
    bool oneObject;
    const char* next;
  } cases[] = {
      {"/p/Scan0099.bmp", true, false, "Scan0100.bmp"},
      {"/p/Scan0099.bmp", false, false, "Scan0100.bmp"},
      {"/p/100% done.bmp", true, false, "100% done2.bmp"},  // a "%" stays text
      {"/p/%s%d%n.bmp", true, false, "%s%d%n2.bmp"},
      {"/p/Chart.bmp", true, true, "Picture6.bmp"},          // one object: the default prefix, the count goes on
      {"/p/7.bmp", true, false, "8.bmp"},
      {"/p/Big99999999999.bmp", true, false, "Big999999999992.bmp"},  // too large for a count: part of the name
      {"/p/", false, false, "Picture6.bmp"},  // no name at all
  };
  for (const auto& c : cases) {
    TPictureNaming naming;
    // Starting from 5 shows what became of the count: Picture6 carries it on, while "100% done2"
    // has begun again.
    naming.Counter = 5;
    naming.TakeChosenName(c.chosen, c.asked, c.oneObject);
    EXPECT_EQ(naming.NameFor("bmp"), c.next) << c.chosen;
  }
}

TEST(PictureNamesTest, TheCounterStartsAgainAfterItsLargestValue) {
  TPictureNaming naming;
  // 4294967295 is the largest 32-bit value; the next number is 1, not 0, padded to the ten digits
  // of the chosen name.
  naming.TakeChosenName("/p/Shot4294967295.png", false, false);
  EXPECT_EQ(naming.NameFor("png"), "Shot0000000001.png") << "the width stays";
}

}  // namespace
}  // namespace tessarin::test
