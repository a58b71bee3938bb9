#include "document/io/rtf/RtfTokens.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace tessarin {

namespace {

// The token of the control word at the start of text (after its backslash), scanned in a buffer
// that ends exactly where the text does.
struct TScan {
  std::vector<char> Buffer;
  TRtfToken Token;
};

TScan Scan(const std::string& text) {
  TScan s;
  s.Buffer.assign(text.begin() + 1, text.end());
  ScanRtfControlWord(s.Buffer.data(), s.Buffer.data() + s.Buffer.size(), s.Token);
  return s;
}

std::string Bytes(const std::vector<uint8_t>& bytes, size_t count) {
  return {reinterpret_cast<const char*>(bytes.data()), count};
}

}  // namespace

TEST(RtfTokensTest, TokenEndsAndParameters) {
  const struct {
    const char* Text;
    size_t Letters, End, ParamLength;
    int32_t Value, OrDefault;
  } cases[] = {
      {"\\fs24 x", 2, 5, 2, 24, 24},  // the delimiting blank belongs to the token
      {"\\fs24  x", 2, 5, 2, 24, 24},  // a second blank is text
      {"\\b0\\i", 1, 2, 1, 0, 0},
      {"\\li-x", 2, 3, 1, 0, 0},
      {"\\li- x", 2, 4, 1, 0, 0},
      {"\\li-720 ", 2, 7, 4, -720, -720},
      {"\\ul", 2, 2, 0, 0, 1},
      {"\\ul ", 2, 3, 0, 0, 1},
      {"\\ul0", 2, 3, 1, 0, 0},
      {"\\par}", 3, 3, 0, 0, 1},
      {"\\fi007", 2, 5, 3, 7, 7},
      {"\\fi-0;", 2, 4, 2, 0, 0},
  };
  for (const auto& c : cases) {
    const TScan s = Scan(c.Text);
    EXPECT_EQ(s.Token.LetterCount, c.Letters) << c.Text;
    EXPECT_EQ(s.Token.End, c.End) << c.Text;
    EXPECT_EQ(RtfParamLength(s.Token), c.ParamLength) << c.Text;
    EXPECT_EQ(RtfParamValue(s.Token), c.Value) << c.Text;
    EXPECT_EQ(RtfParamOrDefault(s.Token), c.OrDefault) << c.Text;
  }
}

TEST(RtfTokensTest, ParametersSaturateAtInt32Limits) {
  const struct {
    const char* Text;
    int32_t Value;
  } cases[] = {
      {"\\fi2147483647", INT32_MAX},
      {"\\fi2147483648", INT32_MAX},
      {"\\fi4294967296 ", INT32_MAX},  // would wrap to 0
      {"\\fi99999999999999999999999999", INT32_MAX},
      {"\\fi-2147483647", -INT32_MAX},
      {"\\fi-2147483648", INT32_MIN},
      {"\\fi-2147483649", INT32_MIN},
      {"\\fi-99999999999999999999999999", INT32_MIN},
      {"\\fi0000000000000000000000000042", 42},
  };
  for (const auto& c : cases) EXPECT_EQ(RtfParamValue(Scan(c.Text).Token), c.Value) << c.Text;
}

TEST(RtfTokensTest, ScanStopsAtTheEndOfTheInput) {
  const struct {
    const char* Text;
    size_t Letters, End;
  } cases[] = {
      {"\\", 0, 0}, {"\\par", 3, 3}, {"\\fs", 2, 2}, {"\\fs-", 2, 3}, {"\\fs12", 2, 4}, {"\\fs12 ", 2, 5},
  };
  for (const auto& c : cases) {
    const TScan s = Scan(c.Text);
    EXPECT_EQ(s.Token.LetterCount, c.Letters) << c.Text;
    EXPECT_EQ(s.Token.End, c.End) << c.Text;
  }
}

TEST(RtfTokensTest, RecognisesControlWordsAndIgnorableDestinations) {
  const std::string text = "{\\*\\x\\a\\1\\";
  const char* p = text.data();
  const char* end = p + text.size();
  EXPECT_TRUE(IsRtfIgnorableDestination(p, end));
  EXPECT_FALSE(IsRtfIgnorableDestination(p, p + 2));
  EXPECT_FALSE(IsRtfIgnorableDestination(p + 1, end));
  EXPECT_FALSE(IsRtfControlWord(p + 1, end));  // "\*"
  EXPECT_TRUE(IsRtfControlWord(p + 3, end));
  EXPECT_TRUE(IsRtfControlWord(p + 5, end));
  EXPECT_FALSE(IsRtfControlWord(p + 7, end));  // "\1"
  EXPECT_FALSE(IsRtfControlWord(end - 1, end));  // a backslash at the very end
}

TEST(RtfTokensTest, DecodesHexPairs) {
  const std::string text = "0a1B 7f}";
  const char* cursor = text.data();
  const char* end = text.data() + text.size();
  std::vector<uint8_t> out(8);
  EXPECT_EQ(DecodeHexText(cursor, end, out.data(), out.size()), 2u);
  EXPECT_EQ(Bytes(out, 2), "\x0a\x1b");
  EXPECT_EQ(*cursor, ' ');
  ++cursor;  // the caller skips what stands between pairs
  EXPECT_EQ(DecodeHexText(cursor, end, out.data() + 2, out.size() - 2), 1u);
  EXPECT_EQ(out[2], 0x7F);
  EXPECT_EQ(*cursor, '}');

  cursor = text.data();
  EXPECT_EQ(DecodeHexText(cursor, end, out.data(), 1), 1u);  // the maximum count ends it
  EXPECT_EQ(cursor, text.data() + 2);
}

// A lone digit must not take the closing brace or a line break as its partner, and is not
// lost either: it stays for the caller, which pairs it with the next digit it meets. One at the
// end of the buffer waits for the next fill the same way.
TEST(RtfTokensTest, HexDataWithALoneDigit) {
  std::vector<uint8_t> out(4, 0xEE);
  for (const std::string text : {"abc}", "abc\r\nd"}) {
    const char* cursor = text.data();
    EXPECT_EQ(DecodeHexText(cursor, text.data() + text.size(), out.data(), out.size()), 1u) << text;
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[1], 0xEE);
    EXPECT_EQ(cursor, text.data() + 2) << text;
  }

  const std::string cut = "abc";
  const char* cursor = cut.data();
  EXPECT_EQ(DecodeHexText(cursor, cut.data() + cut.size(), out.data(), out.size()), 1u);
  EXPECT_EQ(cursor, cut.data() + 2);
}

TEST(RtfTokensTest, DecodesEscapeRunsInPlace) {
  std::string text = "\\'41\\'e9abcd";
  EXPECT_EQ(DecodeRtfHexEscapes(text.data(), text.size()), 4u);  // two of three groups decoded
  EXPECT_EQ(text.substr(0, 2), "A\xe9");

  std::string upper = "\\'4A\\'FF";
  EXPECT_EQ(DecodeRtfHexEscapes(upper.data(), upper.size()), 0u);
  EXPECT_EQ(upper.substr(0, 2), "J\xff");

  // Damaged escapes end the run undecoded: the brace and the backslash stay for the reader.
  for (const char* damaged : {"\\'41\\'4}xx", "\\'41\\'\\'41", "\\'41\\'zz"}) {
    std::string t = damaged;
    EXPECT_EQ(DecodeRtfHexEscapes(t.data(), 8), 4u) << damaged;
    EXPECT_EQ(t.substr(4), std::string(damaged).substr(4)) << damaged;
  }

  std::string partial = "\\'41\\'";  // the count covers one whole group only
  EXPECT_EQ(DecodeRtfHexEscapes(partial.data(), partial.size()), 2u);
  EXPECT_EQ(DecodeRtfHexEscapes(partial.data(), 3), 3u);
}

TEST(RtfTokensTest, EncodesLowerCaseHex) {
  const uint8_t bytes[] = {0xAB, 0x00, 0xFF, 0x5C};
  std::string hex(8, '?'), escapes(16, '?');
  EncodeHexText(bytes, hex.data(), 4);
  EncodeRtfHexEscapes(bytes, escapes.data(), 4);
  EXPECT_EQ(hex, "ab00ff5c");
  EXPECT_EQ(escapes, "\\'ab\\'00\\'ff\\'5c");

  const char* cursor = hex.data();
  std::vector<uint8_t> back(4);
  EXPECT_EQ(DecodeHexText(cursor, hex.data() + hex.size(), back.data(), back.size()), 4u);
  EXPECT_EQ(Bytes(back, 4), std::string(reinterpret_cast<const char*>(bytes), 4));
}

TEST(RtfTokensTest, CharClassesAndRuns) {
  for (int c = 0; c < 256; ++c) {
    uint8_t expected = c < 32 ? RtfCharClass::Control : c < 128 ? RtfCharClass::Plain : RtfCharClass::High;
    if (c == '\\' || c == '{' || c == '}') expected = RtfCharClass::Special;
    EXPECT_EQ(RtfCharClasses[size_t(c)], expected) << c;
  }
  const struct {
    std::string Text;
    size_t Plain, Hex;
  } cases[] = {
      {"abc{d", 3, 0}, {"abc", 3, 0}, {"\\x", 0, 0}, {"\t", 0, 0}, {"\xe9\xff a", 0, 2}, {"", 0, 0}, {" ~\x7f\x80", 3, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountRtfPlainChars(c.Text.data(), c.Text.size()), c.Plain) << c.Text;
    EXPECT_EQ(CountRtfHexChars(c.Text.data(), c.Text.size()), c.Hex) << c.Text;
  }
}

}  // namespace tessarin
