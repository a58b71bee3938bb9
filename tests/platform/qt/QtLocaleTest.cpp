#include "platform/qt/QtLocale.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/CodePages.h"
#include "foundation/LangTags.h"
#include "platform/ICodePageConverter.h"

namespace tessarin {

namespace {

TLangIdTags EngineTags() { return {LangIdToTag, LangTagToLangId, GetLocaleCodePage}; }

}  // namespace

TEST(QtLocaleTest, UpperCaseFollowsTheLanguageAndKeepsTheLength) {
  const TQtLocale locale(EngineTags());
  const struct {
    const char* name;
    int32_t langId;
    std::string text, expected;
  } cases[] = {
      {"English", 1033, "abc xyz \xE9\xFF 1;", "ABC XYZ \xC9\x9F 1;"},
      // The dotted capital I of code page 1254, where other languages give plain I.
      {"Turkish", 1055, "istanbul", "\xDDSTANBUL"},
      {"German", 1031, "istanbul", "ISTANBUL"},
      // Sharp s has no one-letter capital: it stays.
      {"German sharp s", 1031, "stra\xDF" "e", "STRA\xDF" "E"},
      {"Russian in 1251", 1049, "\xEF\xF0\xE8\xE2\xE5\xF2 abc", "\xCF\xD0\xC8\xC2\xC5\xD2 ABC"},
      {"Greek in 1253", 1032, "\xE1\xE2\xE3", "\xC1\xC2\xC3"},
      {"unknown language", 0x7FFF, "abc", "ABC"},
      {"empty", 1033, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(locale.UpperCase(c.langId, c.text), c.expected) << c.name;
}

// A trail byte in the letter range must not be changed, or the character becomes another one.
TEST(QtLocaleTest, UpperCaseLeavesTheTrailBytesOfDoubleBytePagesAlone) {
  if (!CodePageConverter().IsSupported(932)) GTEST_SKIP() << "code page 932 is not available";
  const TQtLocale locale(EngineTags());
  const std::string text = "a\x83\x61" "b\x82\x70";
  EXPECT_EQ(locale.UpperCase(1041, text), "A\x83\x61" "B\x82\x70");
}

TEST(QtLocaleTest, DecimalSeparatorIsOneCharacterThatIsNoDigit) {
  const char separator = TQtLocale(EngineTags()).DecimalSeparator();
  EXPECT_TRUE(separator < '0' || separator > '9') << separator;
  EXPECT_NE(separator, '\0');
}

}  // namespace tessarin
