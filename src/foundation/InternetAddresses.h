// InternetAddresses.h — whether a text is an Internet address, by its scheme, its domain-like dots
// and the top-level domains of the options; the word queries and the hyperlink code both ask.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

// Lower case of a letter of the program's Western code page; anything else stays.
uint8_t FoldWesternCase(uint8_t c);

// Parts of the address test, on 8-bit text in the program's Western code page.
// Begins with a known scheme and ":", or with "www", without regard to case.
bool HasSchemeOrWWW(std::string_view text);
// A "." followed by two letters or by a digit.
bool HasDomainLikeDot(std::string_view text);
// The extension after the last "." (no "\" or ":" behind it) is a top-level domain of the
// options and no capitalised word, so that "Hello.World" is no address.
bool HasKnownTopLevelDomain(std::string_view text, const std::vector<std::string>& domains);
bool IsInternetAddressText(std::string_view text, const std::vector<std::string>& domains);

}  // namespace tessarin
