// ValidationNumbers.h — the arithmetic of the validation edits: an integer value shown as a
// fixed-point number with a unit text or as a list number, read back from what the user typed,
// and stepped by the arrow keys. Plain code, so that the rules are tested without a widget.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tessarin {

// How a value is shown and read: the list-number format codes. Any other code is shown as plain
// decimal text and read like FixedPoint.
namespace NumberKind {
enum : int32_t {
  FixedPoint = 0, UpperRoman = 1, LowerRoman = 2, UpperLetters = 3, LowerLetters = 4,
  FootnoteSymbols = 9, LeadingZero = 22
};
}  // namespace NumberKind

struct TValidationFormat {
  int32_t Kind = NumberKind::FixedPoint;
  int32_t Digits = 2;           // decimals of the fixed-point number; 0 = whole numbers
  std::u16string Tail;          // unit text shown after the number, usually with a leading blank
  char16_t DecimalSeparator = u'.';  // the locale's
  // A dialog's own reading of some texts ("No limit" as 0); true when it took the text.
  std::function<bool(const std::u16string& text, int32_t& value)> TextToValue;
};

std::u16string FormatValidationValue(int32_t value, const TValidationFormat& format);
// The text as a decimal integer text; empty when it cannot be read.
std::u16string GetNumberText(const std::u16string& text, const TValidationFormat& format);
// The decimal text times 10^digits with the fraction cut (not rounded) to `digits` places. The
// separator is the locale's, else ",", else ".". Empty when the text holds no digit; with
// digits <= 0 the text unchanged.
std::u16string NormalizeDecimalText(const std::u16string& text, int32_t digits, char16_t localeSeparator);
// The value the text reads as; nothing when the number text is not wholly a 32-bit integer.
std::optional<int32_t> ReadValidationValue(const std::u16string& text, const TValidationFormat& format);

// One step: the value is first cut toward zero to a multiple of the step, then moved by it, and a
// step never leaves min..max in its own direction.
int32_t SteppedValue(int32_t value, int32_t step, int32_t min, int32_t max);

}  // namespace tessarin
