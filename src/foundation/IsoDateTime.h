// IsoDateTime.h — the ISO 8601 date-time text of document properties and settings, and small
// date helpers.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessarin {

// Year × 365 + month × 31 + day: orders dates, but is no day count.
int32_t DateToDayNumber(std::chrono::year_month_day date);
// The decimal text with a "0" in front below 10.
std::string TwoDigits(int32_t value);

// Moments are whole seconds: a clock in nanoseconds spans only the years 1678 to 2261, and a
// document may carry any date from year 1 to 9999.
// "YYYY-MM-DDTHH:MM:SSZ" in UTC, which is what the "Z" says. The year has at least four digits,
// as ISO 8601 and the reader below require, so every year from 1 to 9999 reads back.
std::string DateTimeToISO8601(std::chrono::sys_seconds moment);
// Reads "YYYY-MM-DDTHH:MM:SS" with or without the separators, a fraction of a second and a
// final "Z", as UTC. False, leaving moment unchanged, for any other form or an impossible date
// or time.
bool ISO8601ToDateTime(std::string_view text, std::chrono::sys_seconds& moment);

}  // namespace tessarin
