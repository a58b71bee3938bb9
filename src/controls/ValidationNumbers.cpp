/*
 * Turns a 32-bit integer into the text an edit shows and reads typed text back into an integer.
 * Formatting picks a notation by the format's kind. Reading takes two stages: GetNumberText brings
 * the notation down to plain decimal text, and ToInt32 then decides whether that text really is a
 * number, so what the first stage lets through can still be refused by the second. A fixed-point
 * value is the shown number times 10^Digits: with 2 digits, 1250 stands for 12.5. Nothing here
 * keeps state between calls.
 */
#include "controls/ValidationNumbers.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "foundation/NumberWords.h"

namespace tessarin {

namespace {

constexpr std::array<char16_t, 4> FootnoteSymbols = {u'*', u'\u2020', u'\u2021', u'\u00A7'};

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string LowerAscii(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return text;
}

std::u16string Decimal(int64_t value) { return Widen(std::to_string(value)); }

// A number text beyond any real count would make a text without bound.
constexpr int32_t MaxRepeats = 255;

// A count outside 1 to 255 gives an empty text, not a shortened one.
std::u16string Repeated(char16_t c, int64_t count) {
  if (count < 1 || count > MaxRepeats) return {};
  return std::u16string(size_t(count), c);
}

// Takes one optional sign and then digits to the very end; a blank, a separator or a lone sign
// makes the whole text unreadable.
std::optional<int32_t> ToInt32(const std::u16string& text) {
  if (text.empty()) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (text[0] == u'-' || text[0] == u'+') {
    negative = text[0] == u'-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    value = value * 10 + (text[i] - u'0');
    // Checked after each digit, so the 64-bit sum cannot overflow however long the text is. The
    // limit is one above the largest int32 so that "-2147483648" gets through; the range check
    // after the sign then refuses +2147483648.
    if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return int32_t(value);
}

}  // namespace

std::u16string FormatValidationValue(int32_t value, const TValidationFormat& format) {
  switch (format.Kind) {
    case NumberKind::FixedPoint: {
      // Widened first, because the absolute value of the smallest int32 does not fit in 32 bits.
      std::u16string digits = Decimal(std::llabs(int64_t(value)));
      // With 2 digits, 5 is padded to "005" and becomes "0.05"; 1250 becomes "12.50" and then
      // "12.5"; 1200 ends as "12". Stripping zeros stops at the separator, so zeros of the whole
      // part stay.
      if (format.Digits > 0) {
        while (digits.size() <= size_t(format.Digits)) digits.insert(digits.begin(), u'0');
        digits.insert(digits.size() - size_t(format.Digits), 1, format.DecimalSeparator);
        while (digits.back() == u'0') digits.pop_back();
        if (digits.back() == format.DecimalSeparator) digits.pop_back();
      }
      // The sign goes on last, since the padding above counts characters and must see digits only.
      if (value < 0) digits.insert(digits.begin(), u'-');
      return digits + format.Tail;
    }
    case NumberKind::FootnoteSymbols:
      // The symbols run through in turn and then double: 1 to 4 are the single symbols, 5 is "**".
      // The last value with a text is 1020, which is 255 times the fourth symbol.
      if (value < 1) return {};
      return Repeated(FootnoteSymbols[size_t((value - 1) % 4)], (int64_t(value) - 1) / 4 + 1);
    case NumberKind::UpperRoman:
      return Widen(IntToRoman(value));
    case NumberKind::LowerRoman:
      return LowerAscii(Widen(IntToRoman(value)));
    case NumberKind::UpperLetters:
      // Letters are used up to 255 * 26 = 6630; larger values appear as decimal digits.
      return value > MaxRepeats * 26 ? Decimal(value) : Widen(IntToLetters(value));
    case NumberKind::LowerLetters:
      return value > MaxRepeats * 26 ? Decimal(value) : LowerAscii(Widen(IntToLetters(value)));
    case NumberKind::LeadingZero:
      // 7 becomes "07", while 10 and -7 stay as they are.
      return (value >= 0 && value < 10 ? u"0" : u"") + Decimal(value);
    default:
      return Decimal(value);
  }
}

std::u16string NormalizeDecimalText(const std::u16string& input, int32_t digits, char16_t localeSeparator) {
  // Without this test a lone "-" or "." would be padded with zeros and read as zero.
  if (std::none_of(input.begin(), input.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) return {};
  if (digits <= 0) return input;
  std::u16string text = input;
  size_t p = text.find(localeSeparator);
  if (p == std::u16string::npos) p = text.find(u',');
  if (p == std::u16string::npos) p = text.find(u'.');
  if (p == std::u16string::npos) return text + std::u16string(size_t(digits), u'0');
  // ".5" and "-.5" get their missing zero. The increment keeps p on the separator, which the
  // insertion has moved one place to the right.
  if (p == 0 || (p == 1 && text[0] == u'-')) text.insert(p++, 1, u'0');
  std::u16string fraction = text.substr(p + 1);
  // One resize both cuts and pads: with 2 digits, "12.345" gives "1234" and "12.5" gives "1250".
  fraction.resize(size_t(digits), u'0');
  return text.substr(0, p) + fraction;
}

std::u16string GetNumberText(const std::u16string& input, const TValidationFormat& format) {
  switch (format.Kind) {
    case NumberKind::FootnoteSymbols: {
      if (input.empty()) return {};
      const auto symbol = std::find(FootnoteSymbols.begin(), FootnoteSymbols.end(), input[0]);
      if (symbol == FootnoteSymbols.end()) return {};
      if (input.find_first_not_of(input[0]) != std::u16string::npos) return {};
      // The symbol's place gives 1 to 4 and each repetition adds 4, the inverse of
      // FormatValidationValue: two daggers are 1 + 1 + 4 = 6.
      return Decimal(int64_t(symbol - FootnoteSymbols.begin()) + 1 + int64_t(input.size() - 1) * 4);
    }
    case NumberKind::UpperRoman:
    case NumberKind::LowerRoman: {
      if (input.empty()) return {};
      std::string upper;
      for (char16_t c : input) {
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
        // Refused before the narrowing to char, which would otherwise turn a foreign character
        // into some other letter.
        if (c > 127) return {};
        upper += char(c);
      }
      const int32_t value = RomanToInt(upper, -1);
      return value < 0 ? std::u16string() : Decimal(value);
    }
    case NumberKind::UpperLetters:
    case NumberKind::LowerLetters: {
      if (input.empty()) return {};
      const char16_t c = input[0];
      const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
      // The same letter in the same case must fill the text, so "AB" and "Aa" are refused. "BB"
      // reads as 1 + 1 + 26 = 28.
      if (!letter || input.find_first_not_of(c) != std::u16string::npos) return {};
      const int32_t upper = c >= u'a' ? c - u'a' : c - u'A';
      return Decimal(int64_t(upper) + 1 + int64_t(input.size() - 1) * 26);
    }
    default: {
      std::u16string text = input;
      // The tail is matched without its leading blanks, so with the tail " cm" both "12.5cm" and
      // "12.5 cm" come down to "12.5".
      size_t blanks = 0;
      while (blanks < format.Tail.size() && format.Tail[blanks] == u' ') ++blanks;
      const std::u16string trimmedTail = format.Tail.substr(blanks);
      if (!trimmedTail.empty()) {
        if (const size_t p = text.find(trimmedTail); p != std::u16string::npos) text.erase(p, trimmedTail.size());
      }
      while (!text.empty() && text.back() == u' ') text.pop_back();
      int32_t value = 0;
      // The dialog's reading sees the text without its unit, and its value counts as already
      // scaled, so it skips NormalizeDecimalText.
      if (format.TextToValue && format.TextToValue(text, value)) return Decimal(value);
      return NormalizeDecimalText(text, format.Digits, format.DecimalSeparator);
    }
  }
}

std::optional<int32_t> ReadValidationValue(const std::u16string& text, const TValidationFormat& format) {
  return ToInt32(GetNumberText(text, format));
}

int32_t SteppedValue(int32_t value, int32_t step, int32_t min, int32_t max) {
  if (step == 0) return value;
  const int64_t m = std::llabs(int64_t(step));
  // With step 5, 7 goes to 10 and -7 to 0; with step -5, 7 goes to 0. The 64-bit sum cannot
  // overflow near the int32 limits.
  int64_t next = int64_t(value) - int64_t(value) % m + step;  // % keeps the sign of the value
  // Only the bound ahead is applied: with a maximum of 100, 150 stepped by -10 gives 140 and does
  // not jump to 100.
  if (step < 0) next = std::max(next, int64_t(min));
  if (step > 0) next = std::min(next, int64_t(max));
  return int32_t(std::clamp(next, int64_t(std::numeric_limits<int32_t>::min()),
                            int64_t(std::numeric_limits<int32_t>::max())));
}

}  // namespace tessarin
