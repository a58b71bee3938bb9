/*
 * Checks the conversion between UTF-16 and UTF-8 in both directions. Tables of short texts go
 * through WideToUtf8 and Utf8ToWide, and Hex and Units turn the results into readable lists, so a
 * failure shows the exact bytes or units. Broken input must give U+FFFD and not an error, except
 * that a sequence cut off by the end is dropped. A last test sends a long text there and back.
 */
#include "foundation/Utf8.h"

#include <gtest/gtest.h>

#include "support/HexText.h"

#include <cstdio>
#include <string>

namespace tessarin {

namespace {

using test::Hex;
using test::Units;

}  // namespace

// The rows sit on the borders of the lengths: U+07FF is the last character with two bytes, U+0800
// the first with three, and U+10000 the first with four.
TEST(Utf8Test, EncodesEachCharacterInItsShortestForm) {
  const struct {
    std::u16string text;
    const char* bytes;
  } cases[] = {
      {u"A", "41"},
      {u"\u00E9", "C3 A9"},
      {u"\u07FF", "DF BF"},
      {u"\u0800", "E0 A0 80"},
      {u"\u20AC", "E2 82 AC"},
      {u"\uFFFF", "EF BF BF"},
      {u"\U0001F600", "F0 9F 98 80"},   // a surrogate pair is one four-byte sequence
      {u"\U0010FFFF", "F4 8F BF BF"},
      {u"a\U00010000b", "61 F0 90 80 80 62"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(WideToUtf8(c.text)), c.bytes) << Units(c.text);
}

TEST(Utf8Test, LoneSurrogateHalvesBecomeReplacementCharacter) {
  const struct {
    std::u16string text;
    const char* bytes;
  } cases[] = {
      {std::u16string{0xD800}, "EF BF BD"},
      {std::u16string{0xDC00}, "EF BF BD"},
      {std::u16string{0xD83D, u'A'}, "EF BF BD 41"},
      {std::u16string{0xDE00, 0xD83D}, "EF BF BD EF BF BD"},  // low before high is no pair
      {std::u16string{0xD83D, 0xD83D, 0xDE00}, "EF BF BD F0 9F 98 80"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(WideToUtf8(c.text)), c.bytes) << Units(c.text);
}

TEST(Utf8Test, BufferFormCountsBytesAndIgnoresAnOddSourceByte) {
  const std::u16string text = u"\u00E9\U0001F600x";
  uint8_t out[16] = {};
  // The source length is in bytes: four units are 8, and the extra one makes 9. The output is 2
  // bytes for the accented letter, 4 for the pair and 1 for x, so 7.
  EXPECT_EQ(WideToUtf8Buf(text.data(), out, int32_t(text.size() * 2 + 1)), 7);
  EXPECT_EQ(Hex(std::string_view(reinterpret_cast<char*>(out), 7)), "C3 A9 F0 9F 98 80 78");
  // A pair cut by the end of the source is a lone half.
  EXPECT_EQ(WideToUtf8Buf(text.data(), out, 4), 5);
  EXPECT_EQ(Hex(std::string_view(reinterpret_cast<char*>(out), 5)), "C3 A9 EF BF BD");
}

TEST(Utf8Test, DecodesWellFormedSequences) {
  const struct {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"a\xF0\x90\x80\x80z", u"a\U00010000z"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(Units(Utf8ToWide(c.bytes)), Units(c.text)) << Hex(c.bytes);
}

TEST(Utf8Test, MalformedBytesBecomeReplacementCharactersWithoutSwallowingText) {
  // Literals such as "\x80" "ABCD" are split because a hex escape takes in every hex digit that
  // follows it. A valid but unfinished start, E2 82, gives one FFFD; in E0 80 AF the 80 may not
  // follow E0, so each byte counts as bad by itself.
  const struct {
    std::string bytes;
    const char* units;
  } cases[] = {
      {"\x80" "ABCD", "FFFD 0041 0042 0043 0044"},  // a stray continuation byte is one bad byte
      {"\xBF\x80", "FFFD FFFD"},
      {"\xC3" "A", "FFFD 0041"},                // a lead byte without its continuation
      {"\xE2\x82" "A", "FFFD 0041"},            // a well-formed start counts once
      {"\xF0\x9F\x98" "A", "FFFD 0041"},
      {"\xC0\x80", "FFFD FFFD"},                // overlong forms
      {"\xC1\xBF", "FFFD FFFD"},
      {"\xE0\x80\xAF", "FFFD FFFD FFFD"},
      {"\xF0\x8F\xBF\xBF", "FFFD FFFD FFFD FFFD"},
      {"\xED\xA0\x80", "FFFD FFFD FFFD"},       // an encoded surrogate half
      {"\xED\xBF\xBF", "FFFD FFFD FFFD"},
      {"\xF4\x90\x80\x80", "FFFD FFFD FFFD FFFD"},  // above U+10FFFF
      {"\xF5\x80", "FFFD FFFD"},
      {"\xFE\xFF" "a", "FFFD FFFD 0061"},
  };
  for (const auto& c : cases) EXPECT_EQ(Units(Utf8ToWide(c.bytes)), c.units) << Hex(c.bytes);
}

TEST(Utf8Test, SequenceCutOffByTheEndEndsTheText) {
  const struct {
    std::string bytes;
    const char* units;
  } cases[] = {
      {"\xC3\xA9\xC3", "00E9"},
      {"A\xE2\x82", "0041"},
      {"A\xF0\x9F\x98", "0041"},
      {"A\xF0\x80", "0041 FFFD FFFD"},  // broken before the end: not a cut-off sequence
  };
  for (const auto& c : cases) EXPECT_EQ(Units(Utf8ToWide(c.bytes)), c.units) << Hex(c.bytes);
}

TEST(Utf8Test, EveryCharacterSurvivesTheRoundTrip) {
  std::u16string text;
  // Above U+FFFF a step of 97 takes samples, which keeps the text short enough.
  for (char32_t ch = 1; ch < 0x110000; ch += ch < 0x10000 ? 1 : 97) {
    // Lone halves would come back as U+FFFD, so they can't survive the trip.
    if (ch >= 0xD800 && ch <= 0xDFFF) continue;
    if (ch < 0x10000) {
      text += char16_t(ch);
    } else {
      // For U+1F600 the remainder is F600: its upper bits, 3D, give D83D and its lower ten, 200,
      // give DE00.
      text += char16_t(0xD800 + ((ch - 0x10000) >> 10));
      text += char16_t(0xDC00 + ((ch - 0x10000) & 0x3FF));
    }
  }
  EXPECT_TRUE(Utf8ToWide(WideToUtf8(text)) == text);
}

}  // namespace tessarin
