/*
 * Judges from the characters alone whether an 8-bit text looks like an Internet address; no name
 * is looked up. IsInternetAddressText demands a domain-like dot first and then one of three signs:
 * a scheme or "www", an "@", or an ending found in the caller's list of domains. Case is folded
 * byte by byte through FoldWesternCase, so the result does not depend on the C locale.
 */
#include "foundation/InternetAddresses.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tessarin {

namespace {

constexpr std::array<std::string_view, 11> KnownSchemes = {"ftp",  "http", "https",  "gopher", "mailto",  "news",
                                                           "nntp", "telnet", "wais", "file",   "prospero"};

// A byte is upper case when folding changes it, so digits and punctuation never are.
bool IsUpper(uint8_t c) { return FoldWesternCase(c) != c; }

// Letters of the Western code page: ASCII, the accented letters and the extras of 128 to 159.
bool IsLetter(uint8_t c) {
  // Setting bit 5 moves A to Z onto a to z, and no byte other than an ASCII letter lands in that
  // range.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented letters.
  if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
  switch (c) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB5: case 0xBA:
      return true;
    default:
      return false;
  }
}

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (FoldWesternCase(uint8_t(text[i])) != FoldWesternCase(uint8_t(prefix[i]))) return false;
  return true;
}

std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = char(FoldWesternCase(uint8_t(c)));
  return folded;
}

// An upper-case first letter and no upper-case letter after it, in some part between blanks,
// apostrophes and hyphens.
bool IsCapitalisedWord(std::string_view text) {
  size_t start = 0;
  // The last part sets end to the text's size, so start passes it and the loop stops. "co-Uk" is
  // split into "co" and "Uk", and the second makes the result true. "COM" is not capitalised in
  // this sense, while "Com" is.
  while (start <= text.size()) {
    size_t end = text.find_first_of(" '-", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    if (!part.empty() && IsUpper(uint8_t(part[0])) &&
        std::none_of(part.begin() + 1, part.end(), [](char c) { return IsUpper(uint8_t(c)); }))
      return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

uint8_t FoldWesternCase(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return uint8_t(c + 32);
  // Accented capitals stand 32 below their small letters, as in ASCII, so 0xC4 becomes 0xE4. The
  // three extras of the next line stand only 16 below: 0x8A becomes 0x9A.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return uint8_t(c + 32);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return uint8_t(c + 16);
  return c;
}

bool HasSchemeOrWWW(std::string_view text) {
  // "www" needs nothing particular behind it, while a scheme counts only with its colon. "https:"
  // fails on the entry "http", whose next character is "s", and matches on its own entry.
  if (StartsWithNoCase(text, "www")) return true;
  for (const std::string_view scheme : KnownSchemes)
    if (text.size() > scheme.size() && StartsWithNoCase(text, scheme) && text[scheme.size()] == ':') return true;
  return false;
}

bool HasDomainLikeDot(std::string_view text) {
  // A dot at the very end is not looked at. "v1.2" and "a.bc" pass, "a.b" does not, because a
  // single letter is too little.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '.') continue;
    if (IsDigit(uint8_t(text[i + 1]))) return true;
    if (i + 2 < text.size() && IsLetter(uint8_t(text[i + 1])) && IsLetter(uint8_t(text[i + 2]))) return true;
  }
  return false;
}

bool HasKnownTopLevelDomain(std::string_view text, const std::vector<std::string>& domains) {
  const size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = text.substr(dot + 1);
  if (extension.empty() || extension.find_first_of("\\:") != std::string_view::npos) return false;
  // This runs on the text as written, before folding would hide the capitals: "x.COM" goes on to
  // the list, "x.Com" stops here.
  if (IsCapitalisedWord(extension)) return false;
  const std::string folded = Folded(extension);
  return std::any_of(domains.begin(), domains.end(), [&](const std::string& d) { return Folded(d) == folded; });
}

bool IsInternetAddressText(std::string_view text, const std::vector<std::string>& domains) {
  // The dot is required even with a scheme or an "@", so "mailto:someone" alone is no address.
  if (text.empty() || !HasDomainLikeDot(text)) return false;
  return HasSchemeOrWWW(text) || text.find('@') != std::string_view::npos || HasKnownTopLevelDomain(text, domains);
}

}  // namespace tessarin
