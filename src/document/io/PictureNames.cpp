/*
 * Builds numbered picture names and keeps the count going. TakeChosenName reads prefix, counter
 * and width out of a name the user chose, and NextFreeName tries numbers from the current counter
 * until a name is free. After either, Counter stands on the number for the next picture, not on
 * the one just named.
 */
#include "document/io/PictureNames.h"

#include <cstdint>
#include <limits>

namespace tessarin {

namespace {

constexpr const char* DefaultPrefix = "Picture";

}  // namespace

std::string TPictureNaming::NameFor(const std::string& extension) const {
  std::string digits = std::to_string(Counter);
  if (int32_t(digits.size()) < Width) digits.insert(0, size_t(Width) - digits.size(), '0');
  return Prefix + digits + "." + extension;
}

void TPictureNaming::Advance() { Counter = Counter == std::numeric_limits<uint32_t>::max() ? 1 : Counter + 1; }

void TPictureNaming::TakeChosenName(const std::filesystem::path& chosen, bool asked, bool oneObjectSelected) {
  const std::string stem = chosen.stem().string();
  size_t digitsAt = stem.size();
  while (digitsAt > 0 && stem[digitsAt - 1] >= '0' && stem[digitsAt - 1] <= '9') --digitsAt;
  const std::string digits = stem.substr(digitsAt);
  uint64_t number = 0;
  // Ten digits is the length of 4294967295, the largest counter. A longer run may overflow number,
  // but fits is already false then. "scan009" gives prefix "scan", counter 9 and width 3, so the
  // next name is "scan010".
  bool fits = !digits.empty() && digits.size() <= 10;
  for (const char c : digits) number = number * 10 + uint64_t(c - '0');
  fits = fits && number <= std::numeric_limits<uint32_t>::max();
  if (fits) {
    Prefix = stem.substr(0, digitsAt);
    Counter = uint32_t(number);
    Width = int32_t(digits.size());
  } else if (asked && oneObjectSelected) {
    Prefix = DefaultPrefix;
  } else {
    if (asked) Counter = 1;
    Prefix = stem.empty() ? DefaultPrefix : stem;
  }
  Advance();
}

std::filesystem::path TPictureNaming::NextFreeName(const std::filesystem::path& folder, const std::string& extension,
                                                   const std::function<bool(const std::filesystem::path&)>& exists) {
  // Bounded by the counter's range: a folder cannot hold a file of every number.
  for (uint64_t tries = 0; tries <= std::numeric_limits<uint32_t>::max(); ++tries) {
    const std::filesystem::path name = folder / NameFor(extension);
    // Moved on before the test, so the counter is already past a name that is returned.
    Advance();
    if (!exists(name)) return name;
  }
  return {};
}

}  // namespace tessarin
