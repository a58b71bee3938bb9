#include "document/io/DocCodes.h"

#include <chrono>
#include <cmath>

#include "foundation/UndefValue.h"
#include "foundation/Paths.h"

namespace tessarin {

namespace {

using namespace std::chrono;

constexpr sys_days DateTimeEpoch = sys_days{1899y / December / 30};
constexpr int32_t FirstDttmYear = 1900;
constexpr int32_t LastDttmYear = FirstDttmYear + 511;
constexpr int64_t MillisecondsPerDay = 86400000;

}  // namespace

double DttmToDateTime(uint32_t packed) {
  packed &= 0x1FFFFFFF;  // without the day of the week
  if (packed == 0) return 0;
  const uint32_t minute = packed & 63;
  const uint32_t hour = (packed >> 6) & 31;
  const uint32_t dayOfMonth = (packed >> 11) & 31;
  const uint32_t month = (packed >> 16) & 15;
  const int32_t year = int32_t((packed >> 20) & 511) + FirstDttmYear;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{dayOfMonth}};
  if (minute > 59 || hour > 23 || !date.ok()) return NowDateTime();
  const double dayCount = double((sys_days{date} - DateTimeEpoch).count());
  return dayCount + double(hour * 60 + minute) / 1440.0;
}

uint32_t DateTimeToDttm(double dateTime) {
  if (dateTime == 0 || !std::isfinite(dateTime)) return 0;
  // Everything outside these days lies outside the years of the packed form; checking first
  // keeps the conversion to an integer defined.
  if (dateTime < 0 || dateTime > 200000) return 0;
  double whole = std::floor(dateTime);
  // Rounded to the millisecond first: 12:35 is not exact in binary and must not become 12:34.
  int64_t milliseconds = std::llround((dateTime - whole) * double(MillisecondsPerDay));
  if (milliseconds >= MillisecondsPerDay) {
    whole += 1;
    milliseconds -= MillisecondsPerDay;
  }
  const year_month_day date{DateTimeEpoch + days{int64_t(whole)}};
  const int32_t year = int32_t(date.year());
  if (year < FirstDttmYear || year > LastDttmYear) return 0;
  const auto minutes = uint32_t(milliseconds / 60000);
  return uint32_t(year - FirstDttmYear) << 20 | unsigned(date.month()) << 16 | unsigned(date.day()) << 11 |
         (minutes / 60) << 6 | (minutes % 60);
}

int32_t SectionBreakToBkc(int32_t kind) { return kind >= 1 && kind <= 4 ? 5 - kind : 0; }

int32_t BkcToSectionBreak(int32_t code) { return code >= 1 && code <= 4 ? 5 - code : 0; }

constexpr TDocSectionValues DefaultDocSection = {
    1,           // portrait
    12240,       // 8.5 by 11 inches
    15840,
    1800,        // left and right margins 1.25 inches
    1800,
    1440,        // top and bottom margins 1 inch
    1440,
    720,         // header and footer distances
    720,
    0,           // same first page
    0,           // no header/footer bits
    0,           // column count
    2,           // new page
    1,           // evenly spaced
    720,         // space between columns
    0,           // no line between columns
    0,           // decimal page numbers
    1,           // first page number
    0,           // page numbers continue
    UndefValue,  // footnote position
    UndefValue,  // footnote number format
    UndefValue,  // footnote start number
    UndefValue,  // footnote restart
    UndefValue,  // endnote number format
    UndefValue,  // endnote start number
    UndefValue,  // endnote restart
    1,           // endnote flag
};

}  // namespace tessarin
