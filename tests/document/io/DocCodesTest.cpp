/*
 * Checks the conversions between the program's values and the codes of Word files: packed dates,
 * section starts and the default section properties. The two helpers build both sides of a date
 * independently, so each direction is compared with a value that the code under test didn't
 * produce. Unusable input has two outcomes: a date that can't be packed gives 0, while a packed
 * value with impossible fields reads as the current time.
 */
#include "document/io/DocCodes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "foundation/UndefValue.h"
#include "foundation/Paths.h"

namespace tessarin {

namespace {

using namespace std::chrono;

// Days since 30 December 1899 with the time as a fraction of a day: 1 January 1900 at noon is 2.5.
double DateTime(int y, unsigned m, unsigned d, int hour, int minute, int second = 0) {
  const auto days = (sys_days{year{y} / month{m} / day{d}} - sys_days{1899y / December / 30}).count();
  return double(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

// From the lowest bit up: 6 bits of minute, 5 of hour, 5 of day, 4 of month, then the year from
// 1900. Nothing is checked, so tests can also pack a month 13 or an hour 24.
uint32_t Packed(uint32_t y, uint32_t m, uint32_t d, uint32_t hour, uint32_t minute) {
  return (y - 1900) << 20 | m << 16 | d << 11 | hour << 6 | minute;
}

}  // namespace

TEST(DocCodesTest, DttmBothWays) {
  // The first value is written out: month 1 gives 0x10000 and day 1 gives 0x800. 2411 is the last
  // year that fits, as nine bits end at 511.
  const struct {
    int Year;
    unsigned Month, Day;
    int Hour, Minute;
    uint32_t Packed;
  } cases[] = {
      {1900, 1, 1, 0, 0, 0x00010800},
      {2024, 2, 29, 12, 35, Packed(2024, 2, 29, 12, 35)},
      {1999, 12, 31, 23, 59, Packed(1999, 12, 31, 23, 59)},
      {2411, 12, 31, 23, 59, Packed(2411, 12, 31, 23, 59)},
  };
  for (const auto& c : cases) {
    const double dateTime = DateTime(c.Year, c.Month, c.Day, c.Hour, c.Minute);
    EXPECT_EQ(DateTimeToDttm(dateTime), c.Packed) << c.Year << "-" << c.Month << "-" << c.Day;
    EXPECT_NEAR(DttmToDateTime(c.Packed), dateTime, 1e-9) << c.Year << "-" << c.Month << "-" << c.Day;
  }
}

TEST(DocCodesTest, ZeroMeansNoDateAndTheWeekdayIsIgnored) {
  EXPECT_EQ(DateTimeToDttm(0), 0u);
  EXPECT_EQ(DttmToDateTime(0), 0);
  // Just the three weekday bits are set, so no date is left once they are ignored.
  EXPECT_EQ(DttmToDateTime(0xE0000000u), 0);
  const uint32_t packed = Packed(2010, 6, 15, 8, 5);
  EXPECT_EQ(DttmToDateTime(packed | 0x60000000u), DttmToDateTime(packed));
}

TEST(DocCodesTest, SecondsAreDropped) {
  EXPECT_EQ(DateTimeToDttm(DateTime(2020, 3, 4, 12, 34, 59)), Packed(2020, 3, 4, 12, 34));
  // 12:35 has no exact binary fraction of a day; it must not come back as 12:34.
  for (int minute = 0; minute < 60; ++minute)
    EXPECT_EQ(DateTimeToDttm(DateTime(2020, 3, 4, 12, minute)) & 63, uint32_t(minute)) << minute;
}

TEST(DocCodesTest, InvalidPackedValuesGiveTheCurrentTime) {
  const uint32_t cases[] = {
      Packed(2021, 2, 31, 10, 0),  // 31 February
      Packed(2021, 2, 29, 10, 0),  // not a leap year
      Packed(2021, 13, 1, 10, 0),
      Packed(2021, 0, 1, 10, 0),
      Packed(2021, 1, 0, 10, 0),
      Packed(2021, 1, 1, 24, 0),
      Packed(2021, 1, 1, 10, 60),
  };
  for (uint32_t packed : cases) {
    // The clock moves during the test, so the result must fall between a reading before and one
    // after. The margin of 1e-6 day is just under a tenth of a second.
    const double before = NowDateTime();
    const double read = DttmToDateTime(packed);
    const double after = NowDateTime();
    EXPECT_GE(read, before - 1e-6) << std::hex << packed;
    EXPECT_LE(read, after + 1e-6) << std::hex << packed;
  }
}

TEST(DocCodesTest, DatesThePackedFormCannotHoldGiveZero) {
  // One date before 1900 and one past 2411, then values that are no usable date. NaN, infinity and
  // 1e300 have to be caught before a conversion to an integer, which C++ leaves undefined for
  // them.
  const double cases[] = {DateTime(1899, 12, 31, 12, 0), DateTime(2412, 1, 1, 0, 0), -5.25, 1e300,
                          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  for (double dateTime : cases) EXPECT_EQ(DateTimeToDttm(dateTime), 0u) << dateTime;
}

TEST(DocCodesTest, SectionStartCodesBothWays) {
  // Kind and code add up to 5 in every pair.
  const struct {
    int32_t Kind, Code;
  } pairs[] = {{1, 4}, {2, 3}, {3, 2}, {4, 1}};
  for (const auto& p : pairs) {
    EXPECT_EQ(SectionBreakToBkc(p.Kind), p.Code);
    EXPECT_EQ(BkcToSectionBreak(p.Code), p.Kind);
  }
  // The extremes would overflow a plain subtraction from 5, so the range has to be checked first.
  for (int32_t other : {0, 5, -1, 255, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(SectionBreakToBkc(other), 0) << other;
    EXPECT_EQ(BkcToSectionBreak(other), 0) << other;
  }
}

TEST(DocCodesTest, DefaultSectionIsLetterPortraitWithUnsetNoteOptions) {
  using namespace DocSectionValue;
  EXPECT_EQ(DefaultDocSection[DmOrientPage], 1);
  // Measures are in twips, 1440 to the inch: 12240 by 15840 is 8.5 by 11 inches, and the left
  // margin of 1800 is 1.25 inches.
  EXPECT_EQ(DefaultDocSection[XaPage], 12240);
  EXPECT_EQ(DefaultDocSection[YaPage], 15840);
  EXPECT_EQ(DefaultDocSection[DxaLeft], 1800);
  EXPECT_EQ(DefaultDocSection[DyaBottom], 1440);
  EXPECT_EQ(DefaultDocSection[DyaHdrBottom], 720);
  EXPECT_EQ(DefaultDocSection[ColumnCount], 0);
  EXPECT_EQ(DefaultDocSection[Bkc], 2);
  EXPECT_EQ(DefaultDocSection[FEvenlySpaced], 1);
  EXPECT_EQ(DefaultDocSection[DxaColumns], 720);
  EXPECT_EQ(DefaultDocSection[PgnStart], 1);
  EXPECT_EQ(DefaultDocSection[FPgnRestart], 0);
  // Walks the index constants, so it depends on the note options standing next to each other from
  // Fpc to RncEdn.
  for (int32_t i = Fpc; i <= RncEdn; ++i) EXPECT_EQ(DefaultDocSection[size_t(i)], UndefValue) << i;
  EXPECT_EQ(DefaultDocSection[FEndnote], 1);
  EXPECT_EQ(DefaultDocSection.size(), 27u);
}

}  // namespace tessarin
