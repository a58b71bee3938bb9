#include "document/editing/TypedCharCodes.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

TEST(TypedCharCodesTest, PrefixesChooseTheCodePageAndTheFont) {
  const struct {
    const char* text;
    char16_t character;
    uint8_t kind;
    bool typingFont;
  } cases[] = {
      {"0233", 233, CharCodeKind::Ansi, true},        // ANSI é in the typing font
      {"233", 0x0398, CharCodeKind::Oem, false},      // DOS 233 is Θ
      {"00233", 0x00E9, CharCodeKind::Unicode, false},
      {"X41", u'A', CharCodeKind::Oem, false},
      {"X041", 0x41, CharCodeKind::Ansi, true},
      {"X0041", u'A', CharCodeKind::Unicode, false},
      {"X00E9", 0x00E9, CharCodeKind::Unicode, false},
      {"31", 0x25BC, CharCodeKind::Oem, false},       // DOS control codes show as pictures
      {"1", 0x263A, CharCodeKind::Oem, false},
      {"8364", 0x20AC, CharCodeKind::Unicode, false}, // above 255 is Unicode whatever the prefix
      {"0300", 0x012C, CharCodeKind::Unicode, false},
      {"255", 0x00A0, CharCodeKind::Oem, true},       // the DOS no-break space keeps the typing font
      {"240", 0x2261, CharCodeKind::Oem, false},
      {"0128", 0x20AC, CharCodeKind::Ansi, true},     // the code page's euro sign, not a control code
      {"0150", 0x2013, CharCodeKind::Ansi, true},
      {"0133", 0x2026, CharCodeKind::Ansi, true},
      {"0159", 0x0178, CharCodeKind::Ansi, true},
  };
  for (const auto& c : cases) {
    TCharCode code;
    ASSERT_TRUE(ParseCharCode(c.text, code)) << c.text;
    EXPECT_EQ(code.Char, c.character) << c.text;
    EXPECT_EQ(code.Kind, c.kind) << c.text;
    EXPECT_EQ(code.TypingFont, c.typingFont) << c.text;
  }
}

TEST(TypedCharCodesTest, RejectsWhatNamesNoCharacter) {
  for (const char* text : {"", "X", "0", "00", "0065534", "65534", "0031", "031", "0", "-5", "12a", "X0G", "0000",
                           "99999999999999", "0129", "0157"}) {
    TCharCode code;
    EXPECT_FALSE(ParseCharCode(text, code)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace tessarin
