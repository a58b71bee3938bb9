/*
 * Answers questions about text from three sources: the top-level domains in the options, a C
 * library locale and per-language lists of exceptions. InstallTextServices builds the character
 * tables, then registers pointers to function-local statics, so the registered objects outlive the
 * call. Exception lists can be filled later through InstalledCapitalExceptions, which returns the
 * same object that was registered.
 */
#include "document/layout/TextServices.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include <algorithm>
#include <array>

#include "foundation/TOptions.h"

namespace tessarin {

namespace {

std::string Folded(std::string_view text) {
  std::string folded(text);
  // The cast to uint8_t keeps bytes above 127 from reaching the folding as negative numbers where
  // char is signed.
  for (char& c : folded) c = char(FoldWesternCase(uint8_t(c)));
  return folded;
}

locale_t AsLocale(void* locale) { return static_cast<locale_t>(locale); }

}  // namespace

bool TInternetAddresses::IsInternetAddress(std::string_view text) const {
  return IsInternetAddressText(text, Options().TopLevelDomains);
}

TWideCharTypes::TWideCharTypes() : FLocale(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr))) {}

TWideCharTypes::~TWideCharTypes() {
  if (FLocale) freelocale(AsLocale(FLocale));
}

bool TWideCharTypes::IsAlphaNumeric(char16_t ch) const {
  if (ch >= 0xD800 && ch <= 0xDFFF) return false;
  // newlocale may have failed and left FLocale null; then only ASCII letters and digits count.
  if (!FLocale) return ch < 128 && std::iswalnum(wint_t(ch));
  return iswalnum_l(wint_t(ch), AsLocale(FLocale)) != 0;
}

std::u16string TWideCharTypes::UpperCase(std::u16string_view text) const {
  std::u16string upper(text);
  for (char16_t& ch : upper) {
    if (ch >= 0xD800 && ch <= 0xDFFF) continue;
    const wint_t mapped = FLocale ? towupper_l(wint_t(ch), AsLocale(FLocale))
                                  : (ch >= u'a' && ch <= u'z' ? wint_t(ch - 32) : wint_t(ch));
    // Each unit is replaced in place, so the result keeps the length of the input.
    if (mapped <= 0xFFFF && !(mapped >= 0xD800 && mapped <= 0xDFFF)) ch = char16_t(mapped);
  }
  return upper;
}

void TCapitalExceptions::SetList(int32_t langId, std::vector<std::string> entries) {
  for (std::string& entry : entries) entry = Folded(entry);
  std::sort(entries.begin(), entries.end());
  // The low ten bits are the primary language: 0x0409 and 0x0809 both become 9 and share one list.
  // A new list replaces the old one.
  FLists[langId & 0x3FF] = std::move(entries);
}

bool TCapitalExceptions::IsCapitalException(int32_t langId, std::string_view text) const {
  const auto list = FLists.find(langId & 0x3FF);
  if (list == FLists.end()) return false;
  // The binary search relies on SetList having folded and sorted the entries; the text needs the
  // same folding to match.
  return std::binary_search(list->second.begin(), list->second.end(), Folded(text));
}

TCapitalExceptions& InstalledCapitalExceptions() {
  static TCapitalExceptions exceptions;
  return exceptions;
}

void InstallTextServices(int32_t userLanguage) {
  static const TInternetAddresses addresses;
  static const TWideCharTypes charTypes;
  SetUpCharClasses(userLanguage);
  SetInternetAddresses(&addresses);
  SetWideCharTypes(&charTypes);
  SetCapitalExceptions(&InstalledCapitalExceptions());
}

}  // namespace tessarin
