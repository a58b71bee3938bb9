/*
 * Converts whole-second UTC moments to ISO 8601 text and back, with two small date helpers beside.
 * The reader removes separators first and then works by position on eight date digits and six time
 * digits, which is why the writer pads its fields to fixed widths.
 */
#include "foundation/IsoDateTime.h"

#include <algorithm>

namespace tessarin {

namespace {

// Empty text gives 0 and true. The digits are added up without an overflow check, so callers must
// limit the length, as the reader does with its tests for 8 and 6 characters.
bool ReadDigits(std::string_view text, int64_t& value) {
  value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + (ch - '0');
  }
  return true;
}

}  // namespace

int32_t DateToDayNumber(std::chrono::year_month_day date) {
  return int32_t(date.year()) * 365 + int32_t(unsigned(date.month())) * 31 + int32_t(unsigned(date.day()));
}

std::string TwoDigits(int32_t value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string DateTimeToISO8601(std::chrono::sys_seconds moment) {
  using namespace std::chrono;
  // Rounding down, not towards zero, keeps the time of day between 0 and 24 hours for moments
  // before 1970 too.
  const auto day = floor<days>(moment);
  const year_month_day date(day);
  const hh_mm_ss time(moment - day);
  std::string yearText = std::to_string(int32_t(date.year()));
  // Year 33 becomes "0033". Negative years are left alone, since zeros put in front would land
  // before the minus sign.
  if (date.year() >= year(0) && yearText.size() < 4) yearText.insert(0, 4 - yearText.size(), '0');
  return yearText + "-" + TwoDigits(int32_t(unsigned(date.month()))) + "-" +
         TwoDigits(int32_t(unsigned(date.day()))) + "T" + TwoDigits(int32_t(time.hours().count())) + ":" +
         TwoDigits(int32_t(time.minutes().count())) + ":" + TwoDigits(int32_t(time.seconds().count())) + "Z";
}

bool ISO8601ToDateTime(std::string_view text, std::chrono::sys_seconds& moment) {
  using namespace std::chrono;
  std::string compact(text);
  std::erase(compact, ':');
  std::erase(compact, '-');
  if (compact.empty()) return false;
  if (compact.back() == 'Z') compact.pop_back();
  const size_t t = compact.find('T');
  if (t == std::string::npos) return false;
  const std::string_view datePart = std::string_view(compact).substr(0, t);
  std::string_view timePart = std::string_view(compact).substr(t + 1);
  // A fraction is cut off, not rounded. Without a "." the find gives npos and substr keeps the
  // whole time.
  timePart = timePart.substr(0, timePart.find('.'));
  int64_t d = 0;
  int64_t h = 0;
  if (datePart.size() != 8 || timePart.size() != 6 || !ReadDigits(datePart, d) || !ReadDigits(timePart, h))
    return false;
  // For 20240229 the divisions give year 2024, then 229 / 100 = 2 as the month and 29 as the day.
  const year_month_day date{year(int(d / 10000)), month(unsigned(d % 10000 / 100)), day(unsigned(d % 100))};
  const int64_t hours = h / 10000;
  const int64_t minutes = h % 10000 / 100;
  const int64_t secs = h % 100;
  // The constructor accepts impossible dates such as 30 February, so ok() has to be asked before
  // the date is converted. A leap second written as 60 is refused.
  if (!date.ok() || date.year() < year(1) || hours > 23 || minutes > 59 || secs > 59) return false;
  moment = sys_days(date) + std::chrono::hours(hours) + std::chrono::minutes(minutes) + std::chrono::seconds(secs);
  return true;
}

}  // namespace tessarin
