#include "language/SpellUnits.h"

#include <gtest/gtest.h>

#include "SpellPassFixture.h"
#include "document/model/TField.h"

namespace tessarin::test {
namespace {

using SpellUnitsTest = TSpellPassTest;

TEST_F(SpellUnitsTest, TheUnitAtAPosition) {
  const struct {
    const char* text;
    int32_t offset;
    const char* unit;
  } cases[] = {
      {"the cat sat\n", 5, "cat"},
      {"the \xABquoted\xBB text\n", 6, "quoted"},            // guillemets go
      {"the 'quoted' text\n", 6, "quoted"},                  // so do straight single quotes
      {"a word... now\n", 3, "word"},                        // an ellipsis is not part of the word
      {"see e.g. this\n", 5, "e.g."},                        // an accepted abbreviation stays whole
      {"see U.S.A. now\n", 6, "U.S.A."},                     // so do initials with their stops
      {"see etc. now\n", 5, "etc."},
      {"the well-known cat\n", 6, "well-known"},             // an accepted compound stays whole
      {"the green-tree cat\n", 11, "tree"},                  // parts all accepted: split
      {"the grean-tree cat\n", 11, "tree"},                  // one part wrong: split at the position
      {"the grean-tree cat\n", 5, "grean"},
      {"the grean-trea cat\n", 5, "grean-trea"},             // two parts wrong: reported whole
      {"the -cat- now\n", 5, "cat"},                         // stray hyphens trimmed
      {"cat,dog now\n", 1, "cat,dog"},                       // glued by punctuation without a blank
      {"the cat.Dog now\n", 5, "cat.Dog"},
      {"the word(s) now\n", 5, "word"},                      // an optional ending is not taken in
      {"we read 1234,5678 now\n", 9, "1234"},                // a number is never widened
      {"see O'Brien now\n", 6, "O'Brien"},
      {"see www.example.com now\n", 6, "@www.example.com"},  // an address, passed over
      {"see mail@example.org now\n", 6, "@mail@example.org"},
      {"the cat  sat\n", 8, "-"},                            // between words
      {"xii page\n", 1, "xii"},                              // Roman letters in ordinary text
  };
  for (const auto& c : cases) {
    Make(c.text);
    EXPECT_EQ(UnitAt(0, c.offset), c.unit) << c.text << " at " << c.offset;
  }
}

TEST_F(SpellUnitsTest, AnAddressIsAWordWhenTheOptionIsOff) {
  Options().Spellcheck.Flags2 &= uint16_t(~SpellSwitch::IgnoreAddresses);
  Make("see www.example.com now\n");
  EXPECT_EQ(UnitAt(0, 6), "www.example.com");
}

TEST_F(SpellUnitsTest, ARomanPageNumberFieldGivesNothing) {
  Make("{<p}xii{>p} page\n");
  Builder().Field("p").Type = 33;  // PAGE
  EXPECT_EQ(UnitAt(0, 2), "-");
  Builder().Field("p").Type = 3;  // a REF field: its text is not checked either
  EXPECT_EQ(UnitAt(0, 2), "-");
}

TEST_F(SpellUnitsTest, TextLaterInAFieldIsCutAtTheField) {
  Make("grean{<r}cat{>r} now\n");
  Builder().Field("r").Type = 3;
  EXPECT_EQ(UnitAt(0, 2), "grean");
}

TEST_F(SpellUnitsTest, DottedAbbreviations) {
  const struct {
    const char* text;
    bool dotted;
  } cases[] = {{"e.g.", true}, {"U.S.A.", true}, {"\"e.g.\"", true}, {"etc.", false}, {"", false},
               {"e.g", false}, {"ab.c.", false}, {"a-b.", true}};
  for (const auto& c : cases) EXPECT_EQ(IsDottedAbbreviation(c.text), c.dotted) << c.text;
}

TEST_F(SpellUnitsTest, OptionalEndingsInParenthesesFollowTheLanguage) {
  const struct {
    const char* text;
    int32_t offset;
    int32_t length;
    uint32_t language;
    bool ending;
  } cases[] = {
      {"the word(s) now\n", 9, 1, 1033, true},    // the ending itself
      {"the word(Es) now\n", 9, 2, 1033, true},   // in any case
      {"the word(e) now\n", 9, 1, 1033, false},   // not an English ending
      {"le mot(e) ici\n", 7, 1, 1036, true},      // French: one letter, e or s
      {"le mot(S) ici\n", 7, 1, 1036, true},
      {"le mot(es) ici\n", 7, 2, 1036, false},
      {"das Wort(e) hier\n", 9, 1, 1031, false},  // other languages have none
      {"the word(s) now\n", 4, 4, 1033, true},    // a word with the ending glued after it
      {"le mot(e) ici\n", 3, 3, 1036, true},
  };
  for (const auto& c : cases) {
    TDoc& doc = Make(c.text);
    const TSpellRange range{TDocPos{0, c.offset, 0, 0}, c.length};
    EXPECT_EQ(IsOptionalEndingInParens(doc, range, GetSpellText(doc, range), c.language), c.ending)
        << c.text << " at " << c.offset << " in " << c.language;
  }
}

TEST_F(SpellUnitsTest, TurkishAndBalticWordsAreReadInTheirOwnCodePage) {
  // U+015F (s with cedilla) is 0xFE in the Turkish page and U+0161 (s with caron) 0xF0 in the
  // Baltic one; the paragraph's own bytes do not hold either.
  TDoc& doc = Make("ba{u+015F} {u+0161}is\n");
  EXPECT_EQ(GetRangeTextForLanguage(doc, TSpellRange{TDocPos{0, 0, 0, 0}, 3}, 1055), "ba\xFE");
  EXPECT_EQ(GetRangeTextForLanguage(doc, TSpellRange{TDocPos{0, 4, 0, 0}, 3}, 1062), "\xF0is");
  EXPECT_EQ(GetRangeTextForLanguage(doc, TSpellRange{TDocPos{0, 4, 0, 0}, 3}, 1063), "\xF0is");
  // Every other language reads the bytes as they stand.
  EXPECT_EQ(GetRangeTextForLanguage(doc, TSpellRange{TDocPos{0, 0, 0, 0}, 2}, 1033), "ba");
}

}  // namespace
}  // namespace tessarin::test
