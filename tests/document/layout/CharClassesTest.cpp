/*
 * Checks the tables that sort 8-bit character codes into classes such as word separators, sentence
 * ends and blanks. The accessors return references to shared tables, so a write through one stays
 * in force until SetUpCharClasses rebuilds them for a locale. The fixture therefore rebuilds them
 * after each test. Besides plain membership, the tests cover the Spanish variant, the apostrophe
 * switch, and the guard that puts changed tables back.
 */
#include "document/layout/CharClasses.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/Errors.h"

namespace tessarin::test {
namespace {

class CharClassesTest : public ::testing::Test {
protected:
  // Returns the tables to US English (1033), since a test may leave another locale or edited
  // entries behind for the next one.
  void TearDown() override { SetUpCharClasses(1033); }
};

// Many codes sit next to the edge of a range, so a shifted bound fails: 15 and 17 are separators
// while 16 and 18 are not.
TEST_F(CharClassesTest, MembersOfEachClass) {
  const struct {
    const char* name;
    const TCharClass& table;
    uint8_t code;
    bool member;
  } cases[] = {
      {"separators", WordSeparators(), 2, true},         {"separators", WordSeparators(), 15, true},
      {"separators", WordSeparators(), 16, false},       {"separators", WordSeparators(), 17, true},
      {"separators", WordSeparators(), 18, false},       {"separators", WordSeparators(), ' ', true},
      {"separators", WordSeparators(), '%', true},       {"separators", WordSeparators(), '&', false},
      {"separators", WordSeparators(), '\'', false},     {"separators", WordSeparators(), '-', true},
      {"separators", WordSeparators(), '@', true},       {"separators", WordSeparators(), '_', true},
      {"separators", WordSeparators(), '`', false},      {"separators", WordSeparators(), '~', true},
      {"separators", WordSeparators(), 128, true},       {"separators", WordSeparators(), 129, false},
      {"separators", WordSeparators(), 145, false},      {"separators", WordSeparators(), 146, false},
      {"separators", WordSeparators(), 147, true},       {"separators", WordSeparators(), 153, true},
      {"separators", WordSeparators(), 161, false},      {"separators", WordSeparators(), 187, true},
      {"separators", WordSeparators(), 191, false},      {"separators", WordSeparators(), 'a', false},
      {"no blank", WordSeparatorsNoBlank(), ' ', false}, {"no blank", WordSeparatorsNoBlank(), '.', true},
      {"breaks", BreakChars(), 2, true},                 {"breaks", BreakChars(), 8, true},
      {"breaks", BreakChars(), 9, false},                {"ends", SentenceEnds(), '?', true},
      {"ends", SentenceEnds(), ';', false},              {"blanks", BlankChars(), 9, true},
      {"blanks", BlankChars(), 10, false},               {"blanks", BlankChars(), 12, true},
      {"blanks", BlankChars(), 21, true},                {"quotes", QuoteChars(), '"', true},
      {"quotes", QuoteChars(), 133, false},              {"quotes", QuoteChars(), 145, true},
      {"openers", SpanishOpeners(), 191, true},          {"address", AddressChars(), '!', true},
      {"address", AddressChars(), '[', false},           {"address", AddressChars(), '\\', true},
      {"address", AddressChars(), '`', false},           {"address", AddressChars(), 132, false},
      {"address", AddressChars(), 171, false},           {"address", AddressChars(), 255, true},
      {"address trim", AddressTrimChars(), '+', true},   {"address trim", AddressTrimChars(), '/', false},
      {"address trim", AddressTrimChars(), '=', false},  {"file separators", FileNameSeparators(), '\\', true},
      {"file separators", FileNameSeparators(), '.', false},
      {"file trim", FileNameTrimChars(), '.', true},     {"file trim", FileNameTrimChars(), '_', false},
      {"list followers", ListNumberFollowers(), ')', true},
      {"list followers", ListNumberFollowers(), ']', false},
  };
  for (const auto& c : cases) EXPECT_EQ(InClass(c.table, c.code), c.member) << c.name << " " << int(c.code);
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  // The blank is skipped as the one code on which the two tables differ.
  for (int code = 0; code < 256; ++code) {
    if (code == ' ') continue;
    EXPECT_EQ(WordSeparatorsNoBlank()[size_t(code)], WordSeparators()[size_t(code)]) << code;
  }
}

TEST_F(CharClassesTest, SpanishUserSeparatesInvertedMarks) {
  // 0x0C0A is Spanish and 0x0407 German; 161 and 191 are the inverted exclamation and question
  // marks. Going straight from one locale to the other shows that set-up also removes what the
  // Spanish one added.
  SetUpCharClasses(0x0C0A);
  EXPECT_TRUE(InClass(WordSeparators(), 161));
  EXPECT_TRUE(InClass(WordSeparatorsNoBlank(), 191));
  SetUpCharClasses(0x0407);
  EXPECT_FALSE(InClass(WordSeparators(), 161));
  EXPECT_FALSE(InClass(WordSeparators(), 191));
}

TEST_F(CharClassesTest, ApostrophesSwitchInBothTablesAndSetUpUndoesChanges) {
  ExcludeApostrophesFromWords();
  // Straight apostrophe, grave accent and, in Windows-1252, the two curly single quotes. Excluding
  // them from words means making them separators.
  for (const uint8_t code : {39, 96, 145, 146}) {
    EXPECT_TRUE(InClass(WordSeparators(), code)) << int(code);
    EXPECT_TRUE(InClass(WordSeparatorsNoBlank(), code)) << int(code);
  }
  IncludeApostrophesInWords();
  for (const uint8_t code : {39, 96, 145, 146}) EXPECT_FALSE(InClass(WordSeparators(), code)) << int(code);
  WordSeparators()['x'] = 1;
  SetUpCharClasses(1033);
  EXPECT_FALSE(InClass(WordSeparators(), 'x'));
}

TEST_F(CharClassesTest, GuardRestoresTablesAlsoAfterAnException) {
  // This has to be a copy: a reference would follow the table and equal it whatever the guard did.
  const TCharClass before = WordSeparators();
  // The guard's destructor runs while the exception unwinds the inner block, so the tables must be
  // back before the checks below. One table loses an entry and the other gains one, to show that
  // both are restored.
  EXPECT_THROW(
      {
        TWordSeparatorsGuard guard;
        WordSeparators()['.'] = 0;
        WordSeparatorsNoBlank()['a'] = 1;
        throw std::runtime_error("look-up failed");
      },
      std::runtime_error);
  EXPECT_EQ(WordSeparators(), before);
  EXPECT_FALSE(InClass(WordSeparatorsNoBlank(), 'a'));
}

TEST_F(CharClassesTest, CharacterTypesAreNotAvailableUntilInstalled) {
  SetWideCharTypes(nullptr);
  EXPECT_THROW(WideCharTypes(), TNotAvailable);
}

}  // namespace
}  // namespace tessarin::test
