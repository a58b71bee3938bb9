/*
 * Checks the conversion between moments in UTC and ISO 8601 text in both directions, along with
 * two small helpers for digits and day numbers. Expected moments come from Utc, which uses
 * calendar arithmetic alone and so does not depend on the machine's time zone. The reader reports
 * success by its result and delivers the moment through its second argument, which some tests fill
 * beforehand to see whether it was written.
 */
#include "foundation/IsoDateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace tessarin {

namespace {
using namespace std::chrono;

// Durations are simply added and nothing is range-checked, so callers must pass a real date and
// time.
sys_seconds Utc(year_month_day date, int h, int m, int s) {
  return sys_days(date) + hours(h) + minutes(m) + seconds(s);
}
}  // namespace

TEST(IsoDateTimeTest, TwoDigitsPadsBelowTen) {
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(10), "10");
  EXPECT_EQ(TwoDigits(123), "123");
}

TEST(IsoDateTimeTest, DateToDayNumberOrdersDatesOfAYear) {
  // Every month counts as 31 days, so the numbers put dates in order but do not measure distance:
  // 28 February gives 2 * 31 + 28 = 90 and 1 March gives 94.
  EXPECT_EQ(DateToDayNumber(2021y / 3 / 4), 2021 * 365 + 3 * 31 + 4);
  EXPECT_LT(DateToDayNumber(2021y / 1 / 31), DateToDayNumber(2021y / 2 / 1));
}

TEST(IsoDateTimeTest, WritesUtcWithZ) {
  EXPECT_EQ(DateTimeToISO8601(Utc(2021y / 3 / 4, 5, 6, 7)), "2021-03-04T05:06:07Z");
  EXPECT_EQ(DateTimeToISO8601(sys_seconds{}), "1970-01-01T00:00:00Z");
  EXPECT_EQ(DateTimeToISO8601(Utc(1969y / 12 / 31, 23, 59, 59)), "1969-12-31T23:59:59Z");
  const auto withFraction = Utc(2021y / 3 / 4, 5, 6, 7) + milliseconds(999);
  // floor goes to the earlier second, so 999 milliseconds do not carry 05:06:07 on to 05:06:08.
  EXPECT_EQ(DateTimeToISO8601(floor<seconds>(withFraction)), "2021-03-04T05:06:07Z");
  // Four-digit years, or the text would not read back.
  EXPECT_EQ(DateTimeToISO8601(Utc(999y / 1 / 2, 3, 4, 5)), "0999-01-02T03:04:05Z");
  EXPECT_EQ(DateTimeToISO8601(Utc(1y / 1 / 1, 0, 0, 0)), "0001-01-01T00:00:00Z");
}

// The "Z" promises UTC: the text must not follow the machine's time zone.
TEST(IsoDateTimeTest, TextDoesNotDependOnTheLocalTimeZone) {
  const char* saved = std::getenv("TZ");
  // Copied at once, because setenv may invalidate the pointer from getenv. No value means that TZ
  // was unset and has to be unset again.
  const std::optional<std::string> savedZone = saved ? std::optional<std::string>(saved) : std::nullopt;
  // At 23:30 UTC it is already 08:30 on the next day nine hours further east, so a local
  // conversion would change the date as well.
  const auto moment = Utc(2021y / 3 / 4, 23, 30, 0);
  for (const char* zone : {"UTC0", "JST-9", "EST5EDT"}) {
    setenv("TZ", zone, 1);
    tzset();
    EXPECT_EQ(DateTimeToISO8601(moment), "2021-03-04T23:30:00Z") << zone;
    sys_seconds back;
    ASSERT_TRUE(ISO8601ToDateTime("2021-03-04T23:30:00Z", back));
    EXPECT_EQ(back, moment) << zone;
  }
  if (savedZone) setenv("TZ", savedZone->c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST(IsoDateTimeTest, ReadsTheBasicAndExtendedFormsAsUtc) {
  const auto expected = Utc(2021y / 3 / 4, 5, 6, 7);
  for (const char* text :
       {"2021-03-04T05:06:07Z", "20210304T050607", "2021-03-04T05:06:07.125Z", "2021-03-04T05:06:07"}) {
    sys_seconds moment;
    ASSERT_TRUE(ISO8601ToDateTime(text, moment)) << text;
    EXPECT_EQ(moment, expected) << text;
  }
  // Starts at another moment, so that a result equal to the epoch proves it was written.
  sys_seconds epoch = Utc(2000y / 1 / 1, 0, 0, 0);
  ASSERT_TRUE(ISO8601ToDateTime("1970-01-01T00:00:00Z", epoch));
  EXPECT_EQ(epoch, sys_seconds{});
}

TEST(IsoDateTimeTest, RejectsOtherFormsAndImpossibleDates) {
  // A failed read must leave the caller's value alone.
  const auto untouched = Utc(2001y / 2 / 3, 4, 5, 6);
  for (const char* text : {"", "Z", "2021-03-04", "2021-3-4T5:6:7", "2021-02-30T00:00:00", "2021-13-01T00:00:00",
                           "0000-01-01T00:00:00", "2021-03-04T24:00:00", "2021-03-04T12:60:00",
                           "2021-03-04T12:00:60", "2021-03-04T05:06:07z", "2021-03-04T05:06:07+01:00",
                           "2021-03-0xT05:06:07", "+2021-03-04T05:06:07"}) {
    auto moment = untouched;
    EXPECT_FALSE(ISO8601ToDateTime(text, moment)) << text;
    EXPECT_EQ(moment, untouched) << text;
  }
}

TEST(IsoDateTimeTest, RoundTripsThroughUtc) {
  // Covers the first year and the last with four digits, and 29 February in 1600, a leap year
  // because 400 divides it.
  const sys_seconds moments[] = {Utc(2021y / 3 / 4, 5, 6, 7), Utc(2024y / 2 / 29, 23, 59, 59),
                                              Utc(1999y / 12 / 31, 0, 0, 0), Utc(9999y / 12 / 31, 12, 0, 0),
                                  Utc(1y / 1 / 1, 0, 0, 0), Utc(1600y / 2 / 29, 1, 2, 3)};
  for (const auto& moment : moments) {
    sys_seconds back;
    ASSERT_TRUE(ISO8601ToDateTime(DateTimeToISO8601(moment), back)) << DateTimeToISO8601(moment);
    EXPECT_EQ(back, moment) << DateTimeToISO8601(moment);
  }
}

}  // namespace tessarin
