/*
 * Checks the UTF-8 and byte order mark functions on plain byte strings, without loading a
 * document. Well-formed and malformed strings go both through the decoder, which takes one
 * character, and through the measuring function, which covers a whole block, so the two have to
 * agree on what is UTF-8. The last table fixes which marks are recognised and how many bytes they
 * take.
 */
#include "document/io/text/PlainTextEncoding.h"

#include <gtest/gtest.h>

#include <string>

#include "document/model/TDoc.h"

namespace tessarin::test {
namespace {

// The pointer reaches into the string's own storage, so the string has to outlive its use.
const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

TEST(PlainTextEncodingTest, DecodesWellFormedSequencesAtTheirBounds) {
  const struct {
    std::string bytes;
    char32_t codePoint;
  } cases[] = {
      {"\x7F", 0x7F},
      {"\xC2\x80", 0x80},
      {"\xDF\xBF", 0x7FF},
      {"\xE0\xA0\x80", 0x800},
      {"\xED\x9F\xBF", 0xD7FF},
      {"\xEE\x80\x80", 0xE000},
      {"\xEF\xBF\xBF", 0xFFFF},
      {"\xF0\x90\x80\x80", 0x10000},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},
  };
  for (const auto& c : cases) {
    char32_t decoded = 0;
    EXPECT_EQ(DecodeUtf8Char(Bytes(c.bytes), int32_t(c.bytes.size()), decoded), int32_t(c.bytes.size()))
        << std::hex << uint32_t(c.codePoint);
    EXPECT_EQ(decoded, c.codePoint);
    bool multiByte = false;
    EXPECT_EQ(MeasureUtf8(Bytes(c.bytes), int32_t(c.bytes.size()), multiByte), int32_t(c.bytes.size()));
    EXPECT_EQ(multiByte, c.bytes.size() > 1) << std::hex << uint32_t(c.codePoint);
  }
}

TEST(PlainTextEncodingTest, MalformedSequencesAreRefusedAndCutOnesLeftForLater) {
  const struct {
    const char* name;
    std::string bytes;
    // Otherwise the number of bytes in front of the sequence that the end cuts off: "ab\xC3" gives
    // 2, because C3 may still get its second byte.
    int32_t measured;  // -1: malformed
  } cases[] = {
      {"lone continuation", "a\x80", -1},
      {"overlong two bytes", "\xC0\xAF", -1},
      {"overlong lead C1", "\xC1\xBF", -1},
      {"overlong three bytes", "\xE0\x9F\xBF", -1},
      {"encoded surrogate", "\xED\xA0\x80", -1},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", -1},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", -1},
      {"lead F5", "\xF5\x80\x80\x80", -1},
      {"lead FF", "\xFF", -1},
      {"missing continuation", "\xC3" "a", -1},
      {"two bytes cut", "ab\xC3", 2},
      {"three bytes cut", "a\xE2\x82", 1},
      {"four bytes cut", "\xC3\xA9\xF0\x9F\x98", 2},
  };
  for (const auto& c : cases) {
    bool multiByte = false;
    EXPECT_EQ(MeasureUtf8(Bytes(c.bytes), int32_t(c.bytes.size()), multiByte), c.measured) << c.name;
    char32_t decoded = 0;
    // Finds where the bad sequence starts. A malformed row is searched for its first byte other
    // than "a", so "a\x80" gives 1; a cut row starts where measuring stopped, so C3 A9 F0 9F 98
    // gives 2. The decoder answers 0 in both cases; the measured value tells them apart.
    const size_t last = c.measured < 0 ? c.bytes.find_first_not_of("a") : size_t(c.measured);
    EXPECT_EQ(DecodeUtf8Char(Bytes(c.bytes) + last, int32_t(c.bytes.size() - last), decoded), 0) << c.name;
  }
}

TEST(PlainTextEncodingTest, ByteOrderMarksNameTheirEncoding) {
  const struct {
    std::string bytes;
    TTextEncoding encoding;
    // Zero goes with EightBit: without a complete mark at the very start there is nothing to skip.
    int32_t size;
  } cases[] = {
      {"\xEF\xBB\xBF" "a", TTextEncoding::Utf8, 3},   {"\xFF\xFE" "a", TTextEncoding::Utf16LE, 2},
      {"\xFE\xFF", TTextEncoding::Utf16BE, 2},       {"\xEF\xBB", TTextEncoding::EightBit, 0},
      {"\xFF", TTextEncoding::EightBit, 0},          {"a\xFF\xFE", TTextEncoding::EightBit, 0},
  };
  for (const auto& c : cases) {
    const TByteOrderMark mark = FindByteOrderMark(Bytes(c.bytes), int32_t(c.bytes.size()));
    EXPECT_EQ(mark.Encoding, c.encoding) << c.bytes.size();
    EXPECT_EQ(mark.Size, c.size);
  }
}

}  // namespace
}  // namespace tessarin::test
