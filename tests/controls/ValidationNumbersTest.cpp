/*
 * Checks the plain functions that turn a validation edit's value into text and back, and the one
 * that steps it, without any widget. Tables of cases feed a small format builder, and each row is
 * one call with its expected result. Reading answers with an optional, so a text that can't be
 * read is told apart from a value of 0.
 */
#include "controls/ValidationNumbers.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarin {

namespace {

// The message stream takes no char16_t strings, so failures print this narrowed text; the
// comparison itself uses the full one.
std::string Narrow(const std::u16string& text) {
  std::string result;
  for (char16_t c : text) result += c < 128 ? char(c) : '?';
  return result;
}

TValidationFormat Format(int32_t kind, int32_t digits, std::u16string tail = {}, char16_t separator = u'.') {
  TValidationFormat format;
  format.Kind = kind;
  format.Digits = digits;
  format.Tail = std::move(tail);
  format.DecimalSeparator = separator;
  return format;
}

}  // namespace

// Zeros at the end of the fraction are dropped, and the separator too when nothing follows it: 150
// gives 1.5 and 100 gives 1. The sign stays even when the whole part is 0, as -5 shows. A Roman
// number takes no tail, although its format has one.
TEST(ValidationNumbersTest, ValuesAreShownInTheirKind) {
  // Letters and footnote symbols repeat once their set is used up. 29 is 26 + 3, so the third
  // letter stands twice; with four symbols, 7 is 4 + 3, so the third symbol stands twice.
  const struct {
    int32_t value, kind, digits;
    const char16_t* tail;
    char16_t separator;
    const char16_t* text;
  } cases[] = {
      {254, NumberKind::FixedPoint, 2, u" cm", u'.', u"2.54 cm"},
      {150, NumberKind::FixedPoint, 2, u"", u'.', u"1.5"},
      {100, NumberKind::FixedPoint, 2, u"", u'.', u"1"},
      {5, NumberKind::FixedPoint, 2, u"", u'.', u"0.05"},
      {0, NumberKind::FixedPoint, 2, u"", u'.', u"0"},
      {-5, NumberKind::FixedPoint, 2, u"", u',', u"-0,05"},
      {-1250, NumberKind::FixedPoint, 3, u" MB", u',', u"-1,25 MB"},
      {1200, NumberKind::FixedPoint, 0, u" MB", u'.', u"1200 MB"},
      {14, NumberKind::UpperRoman, 2, u" cm", u'.', u"XIV"},
      {14, NumberKind::LowerRoman, 2, u"", u'.', u"xiv"},
      {29, NumberKind::UpperLetters, 2, u"", u'.', u"CC"},
      {27, NumberKind::LowerLetters, 2, u"", u'.', u"aa"},
      {7, NumberKind::LeadingZero, 2, u"", u'.', u"07"},
      {12, NumberKind::LeadingZero, 2, u"", u'.', u"12"},
      {5, NumberKind::FootnoteSymbols, 2, u"", u'.', u"**"},
      {7, NumberKind::FootnoteSymbols, 2, u"", u'.', u"\u2021\u2021"},
      {1234, 57, 2, u" cm", u'.', u"1234"},  // an unknown kind: plain decimal, no tail
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatValidationValue(c.value, Format(c.kind, c.digits, c.tail, c.separator)), c.text)
        << c.value << " kind " << c.kind;
}

// Missing decimals are filled up, so 3 with two digits is 300. A repeated letter or symbol has to
// be the same one throughout: CC is 26 + 3 = 29, while CD is refused. Roman numerals are read in
// either case, whichever case the format shows.
TEST(ValidationNumbersTest, TypedTextsAreReadWithUnitsAndEitherSeparator) {
  const struct {
    const char16_t* text;
    int32_t kind, digits;
    const char16_t* tail;
    char16_t separator;
    std::optional<int32_t> value;
  } cases[] = {
      {u"3,5 cm", NumberKind::FixedPoint, 2, u" cm", u'.', 350},  // "," is taken when the locale's is missing
      {u"3.5cm  ", NumberKind::FixedPoint, 2, u" cm", u'.', 350},
      {u"1.234", NumberKind::FixedPoint, 2, u"", u'.', 123},  // cut, not rounded
      {u"1.5", NumberKind::FixedPoint, 2, u"", u'.', 150},
      {u"-.5", NumberKind::FixedPoint, 2, u"", u'.', -50},
      {u".5", NumberKind::FixedPoint, 2, u"", u'.', 50},
      {u"3", NumberKind::FixedPoint, 2, u"", u'.', 300},
      {u"2,345", NumberKind::FixedPoint, 2, u"", u'.', 234},
      {u"1.000,5", NumberKind::FixedPoint, 2, u"", u',', std::nullopt},  // the grouping dot is no digit
      {u"150", NumberKind::FixedPoint, 0, u"", u'.', 150},
      {u"+20", NumberKind::FixedPoint, 0, u"", u'.', 20},
      {u"1.5x", NumberKind::FixedPoint, 2, u"", u'.', std::nullopt},  // stray letters stay and spoil it
      {u"abc", NumberKind::FixedPoint, 2, u"", u'.', std::nullopt},
      {u"", NumberKind::FixedPoint, 2, u"", u'.', std::nullopt},
      {u"99999999999", NumberKind::FixedPoint, 0, u"", u'.', std::nullopt},  // beyond 32 bits
      {u"C", NumberKind::UpperLetters, 2, u"", u'.', 3},
      {u"CC", NumberKind::UpperLetters, 2, u"", u'.', 29},
      {u"cc", NumberKind::LowerLetters, 2, u"", u'.', 29},
      {u"CD", NumberKind::UpperLetters, 2, u"", u'.', std::nullopt},
      {u"xiv", NumberKind::UpperRoman, 2, u"", u'.', 14},
      {u"XIVQ", NumberKind::LowerRoman, 2, u"", u'.', std::nullopt},
      {u"**", NumberKind::FootnoteSymbols, 2, u"", u'.', 5},
      {u"\u00A7", NumberKind::FootnoteSymbols, 2, u"", u'.', 4},
      {u"*\u2020", NumberKind::FootnoteSymbols, 2, u"", u'.', std::nullopt},
      {u"07", NumberKind::LeadingZero, 2, u"", u'.', 700},  // read like a fixed-point number
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadValidationValue(c.text, Format(c.kind, c.digits, c.tail, c.separator)), c.value)
        << Narrow(c.text) << " kind " << c.kind;
}

TEST(ValidationNumbersTest, ADialogsOwnParserComesBeforeTheNumber) {
  TValidationFormat format = Format(NumberKind::FixedPoint, 0, u" MB");
  // Returning false hands the text on to the number reader, which is how 12 MB still gives 12.
  format.TextToValue = [](const std::u16string& text, int32_t& value) {
    if (text != u"No limit") return false;
    value = 0;
    return true;
  };
  EXPECT_EQ(ReadValidationValue(u"No limit", format), 0);
  EXPECT_EQ(ReadValidationValue(u"12 MB", format), 12);
}

// The value is first cut toward zero to a multiple of the step, then the step is added: 15 down by
// 10 is 10 - 10 = 0, and -15 up by 10 is -10 + 10 = 0. Only the limit in the direction of the step
// holds it back: 5 down by 10 would be -10 and stops at 0, while 150 down by 10 may rest at 140,
// above the maximum.
TEST(ValidationNumbersTest, StepsCutToAMultipleAndStayInRangeInTheirDirection) {
  const struct {
    int32_t value, step, min, max, result;
  } cases[] = {
      {15, 10, 0, 100, 20}, {15, -10, 0, 100, 0},  {20, -10, 0, 100, 10}, {-15, 10, -100, 100, 0},
      {5, -10, 0, 100, 0},  {95, 10, 0, 100, 100}, {-5, -10, -100, 100, -10},
      // A value already outside the range moves back toward it, never further away.
      {150, -10, 0, 100, 140}, {-20, 10, 0, 100, -10},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SteppedValue(c.value, c.step, c.min, c.max), c.result) << c.value << " by " << c.step;
}

}  // namespace tessarin
