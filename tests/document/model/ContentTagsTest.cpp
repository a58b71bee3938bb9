/*
 * Turns short brace notations into paragraph content through TParBuilder and checks the stored
 * bytes, the plain text taken from them, and the way back to the notation. The tables pair a
 * notation with its expected hex dump, so a change to the tag layout or to a kind number shows up
 * here first. Two further tests call the kind predicates and the break searches directly on raw
 * bytes, without a builder.
 */
#include "document/model/ContentTags.h"

#include <gtest/gtest.h>

#include "ModelFakes.h"
#include "support/ParBuilder.h"

namespace tessarin {

using test::HexBytes;
using test::PlainOf;
using test::TParBuilder;

// A tag is a 00 marker, the kind, a 00 byte, four value bytes with the lowest first, and a closing
// 01. So 300, which is 0x12C, is stored as 2C 01 00 00, and -3 as FD FF FF FF.
TEST(ContentTagsTest, TagsAreEightBytesWithMarkersAndLittleEndianValue) {
  test::TFakeObject picture(false);
  TParBuilder b;
  b.Name("p", picture);
  // The picture's number is read from the object, so its row is put together at run time. Two
  // value bytes are printed and the upper two are expected to be zero, which holds for references
  // below 65536.
  const int32_t pictureRef = picture.TagRef();
  const uint8_t r0 = uint8_t(pictureRef), r1 = uint8_t(pictureRef >> 8);
  char pictureBytes[40];
  std::snprintf(pictureBytes, sizeof pictureBytes, "00 1C 00 %02X %02X 00 00 01", r0, r1);
  const struct { const char* notation; std::string bytes; } cases[] = {
      {"{b1}", "00 02 00 01 00 00 00 01"},
      {"{sz24}", "00 01 00 18 00 00 00 01"},
      {"{col0xFF000000}", "00 0F 00 00 00 00 FF 01"},
      {"{up-3}", "00 14 00 FD FF FF FF 01"},
      {"{par}", "00 17 00 02 00 00 00 01"},
      {"{u+263A}", "00 18 00 3A 26 00 00 01"},
      {"{sect 300}", "00 19 00 2C 01 00 00 01"},
      {"{cell}", "00 1A 00 00 00 00 00 01"},
      {"{row 0x01020304}", "00 1B 00 04 03 02 01 01"},
      {"{pic p}", pictureBytes},
      {"{obj 9}", "00 1D 00 09 00 00 00 01"},
      {"{<#5}", "00 1E 00 05 00 00 00 01"},
      {"{>#5}", "00 1F 00 05 00 00 00 01"},
      {"a{{b", "61 7B 62"}};
  for (const auto& c : cases) EXPECT_EQ(HexBytes(b.Content(c.notation)), c.bytes) << c.notation;
}

// The plain text keeps one code per character tag and drops its value: {u+263A} becomes 12
// whatever the character. Format and field tags leave nothing, so the last row shrinks to the
// single x.
TEST(ContentTagsTest, CharacterTagsTakeOnePlainPositionAndOthersNone) {
  TParBuilder b;
  const struct { const char* notation; std::string plain; } cases[] = {
      {"ab{par}", "61 62 02"},
      {"{tab}{line}{page}{colbreak}{nbsp}{nbhy}", "09 07 08 06 0C 0D"},
      {"{emdash}{endash}{opthy}{note}{ensp}{emsp}{qsp}", "0E 0F 10 11 13 14 15"},
      {"{u+263A}{sect 1}{cell}{row 1}{pic 1}{obj 1}", "12 03 04 05 0A 0B"},
      {"{b1}{<x}{i1}x{>x}{f3}", "78"}};
  for (const auto& c : cases) EXPECT_EQ(HexBytes(PlainOf(b.Content(c.notation))), c.plain) << c.notation;
}

TEST(ContentTagsTest, KindSetsSplitFormatCharacterAndField) {
  // Running to 39 covers kinds above 31, which must belong to no set.
  for (int kind = 0; kind < 40; ++kind) {
    const uint8_t k = uint8_t(kind);
    EXPECT_EQ(IsFormatKind(k), kind <= 22) << kind;
    EXPECT_EQ(IsCharKind(k), kind >= 23 && kind <= 29) << kind;
    EXPECT_EQ(IsFieldKind(k), kind == 30 || kind == 31) << kind;
    EXPECT_EQ(IsZeroWidthKind(k), kind <= 22 || kind == 30 || kind == 31) << kind;
  }
}

TEST(ContentTagsTest, BreakCodeSearches) {
  // 07 counts as a break but not as a layout break, 03 the other way round, and 06 and 08 as both.
  const struct { const char* plain; bool breaks, layoutBreaks; } cases[] = {
      {"abc\x02", false, false}, {"a\x07", true, false}, {"\x06", true, true},
      {"\x08z", true, true},     {"x\x03", false, true}, {"", false, false}};
  for (const auto& c : cases) {
    const auto* p = reinterpret_cast<const uint8_t*>(c.plain);
    const int32_t n = int32_t(std::char_traits<char>::length(c.plain));
    EXPECT_EQ(ContainsBreakCodes(p, n), c.breaks) << HexBytes(TMemory().AppendBuffer(p, n));
    EXPECT_EQ(ContainsLayoutBreakCodes(p, n), c.layoutBreaks) << HexBytes(TMemory().AppendBuffer(p, n));
  }
}

TEST(ContentTagsTest, BuilderDescribesWhatItBuilt) {
  TParBuilder b;
  const char* notations[] = {"{<x}{b1}Bold{b0} text{>x}{par}", "{col0xFF0000}{u+00E9}{tab}{{{cell}",
                             "{sect 4}{row 5}{obj 6}{<#7}{up-2}"};
  for (const char* n : notations) {
    // Field references are numbered program-wide: a field named in one notation may get the
    // number another notation writes raw, so each notation has a builder of its own.
    TParBuilder fresh;
    EXPECT_EQ(fresh.Describe(fresh.Content(n)), n);
  }
  // An unknown name, an unclosed brace and a raw control character are refused; a tab has to be
  // written as {tab}.
  EXPECT_THROW(b.Content("{bogus}"), std::invalid_argument);
  EXPECT_THROW(b.Content("{b"), std::invalid_argument);
  EXPECT_THROW(b.Content("a\tb"), std::invalid_argument);
}

}  // namespace tessarin
