// NumberWords.h — the number texts of fields and lists: letters, roman numerals, ordinals in
// digits, and cardinal and ordinal numbers in words.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tessarin {

// Results are 8-bit text in code page 1252, as fields put them into documents. Language
// parameters are Windows language ids; only the primary language (bits 0..9) counts.

// "A".."Z", then "AA".."ZZ", "AAA"...: the letter of (n - 1) mod 26, (n - 1) div 26 + 1 times.
// Empty for n <= 0.
std::string IntToLetters(int32_t n);
// Upper-case roman numeral; empty for n <= 0. Thousands are written as that many "M".
std::string IntToRoman(int32_t n);
// Sums the upper-case roman digits, a digit before a greater one counting as the difference.
// 0 for the empty text; defaultValue for any other character or a sum beyond INT32_MAX.
int32_t RomanToInt(std::string_view text, int32_t defaultValue);

// The decimal number with the language's ordinal suffix ("1st", "2nd", "1er", "1.", "3:e").
std::string IntToOrdinal(int32_t n, int32_t language);

// Numbers in words for German, English, Spanish and French; any other language gets English.
// The first letter is a capital. Settled ranges: English the whole non-negative 32-bit range,
// French too, German and Spanish 0..999,999. Outside its range (and for negative numbers) a
// language gives the decimal number, and for ordinals IntToOrdinal.
std::string IntToCardinalWords(int32_t n, int32_t language);
std::string IntToOrdinalWords(int32_t n, int32_t language);

}  // namespace tessarin
