/*
 * Checks the converter between Windows code pages and UTF-16: which pages it knows, what becomes
 * of bytes or characters without a counterpart, and that the global accessor creates one when none
 * is installed.
 */
#include "platform/qt/IconvCodePageConverter.h"

#include <gtest/gtest.h>

namespace tessarin {

TEST(IconvCodePageConverterTest, KnowsTheWindowsPagesAndNoInventedOnes) {
  TIconvCodePageConverter converter;
  for (const int32_t codePage :
       {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 437, 866}) {
    EXPECT_TRUE(converter.IsSupported(codePage)) << codePage;
  }
  // The last value is the smallest int32_t, written as a difference because its digits alone do
  // not fit an int.
  for (const int32_t codePage : {0, -1, 12345, 65001, -2147483647 - 1}) {
    EXPECT_FALSE(converter.IsSupported(codePage)) << codePage;
    EXPECT_EQ(converter.ToWide("abc", codePage), u"");
    EXPECT_EQ(converter.ToSingleBytes(u"abc", codePage, '#'), "###");
  }
}

TEST(IconvCodePageConverterTest, HolesOfAPagePassThroughBothWays) {
  TIconvCodePageConverter converter;
  // Page 1252 assigns nothing to 0x81 and 0x90, so they become the code points of the same number
  // and survive a round trip.
  EXPECT_EQ(converter.ToWide("\x81\x90", 1252), u"\u0081\u0090");
  EXPECT_EQ(converter.ToSingleBytes(u"\u0081\u0090", 1252, '?'), "\x81\x90");
  EXPECT_EQ(converter.ToWide("\xD2", 1253), u"\u00D2");
  // A hole never takes a character that the page holds at another byte.
  EXPECT_EQ(converter.ToSingleBytes(u"\u20AC", 1252, '?'), "\x80");
}

TEST(IconvCodePageConverterTest, SingleBytesReplaceWhatNeedsMoreThanOneByte) {
  TIconvCodePageConverter converter;
  // The kanji needs two bytes and becomes one '#', the half-width kana fits in 0xB1, and the emoji
  // gives two '#' because it is two UTF-16 units.
  EXPECT_EQ(converter.ToSingleBytes(u"a\u65E5\uFF71\U0001F600", 932, '#'), "a#\xB1##");
  EXPECT_EQ(converter.ToSingleBytes(u"\u00E9\u0301", 1258, '#'), "\xE9\xEC");
  EXPECT_EQ(converter.ToSingleBytes(u"\u1EBF", 1258, '#'), "#");
}

TEST(IconvCodePageConverterTest, BrokenDoubleByteSequencesGiveOneReplacementPerByte) {
  TIconvCodePageConverter converter;
  EXPECT_EQ(converter.ToWide("\x93\xFA", 932), u"\u65E5");
  // Only the lead byte is replaced; the space after it is no valid trail byte and is kept as text.
  EXPECT_EQ(converter.ToWide("\x81\x20z", 936), u"\uFFFD z");
  EXPECT_EQ(converter.ToWide("ab\xA4", 950), u"ab\uFFFD");
}

TEST(IconvCodePageConverterTest, AccessorMakesTheSystemConverterUntilAnotherIsInstalled) {
  SetCodePageConverter(nullptr);
  ICodePageConverter& first = CodePageConverter();
  EXPECT_NE(dynamic_cast<TIconvCodePageConverter*>(&first), nullptr);
  EXPECT_EQ(&CodePageConverter(), &first);
}

}  // namespace tessarin
