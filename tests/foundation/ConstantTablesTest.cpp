/*
 * Guards constant tables of texts, code ranges and field descriptions against slips made while
 * editing them. Some tests check a rule over whole tables, such as ascending order or no empty
 * rows, and others pin single rows by index, since a row that moves changes its meaning for code
 * that looks it up by number. The last test checks the bytes of the texts, which are code page
 * 1252 and not UTF-8. The tests share no state and can run in any order.
 */
#include "foundation/ConstantTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>

#include "foundation/CommandTexts.h"
#include "foundation/DialogTexts.h"
#include "foundation/ToolTexts.h"
#include "foundation/WindowTexts.h"

namespace tessarin {

namespace {
bool NoRowEmpty(std::span<const std::string_view> rows) {
  return std::none_of(rows.begin(), rows.end(), [](std::string_view row) { return row.empty(); });
}

// A UTF-8 lead byte followed by a continuation byte means a row was typed in the wrong encoding.
bool LooksLikeUtf8(std::string_view row) {
  // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty row.
  for (size_t i = 0; i + 1 < row.size(); ++i) {
    // Plain char may be signed, and then a byte such as 0x93 would be negative and fail the range
    // tests.
    const auto lead = static_cast<unsigned char>(row[i]);
    const auto next = static_cast<unsigned char>(row[i + 1]);
    // A half sign typed as UTF-8 is C2 BD and is caught; the single byte BD of code page 1252 is
    // below C2 and passes.
    if (lead >= 0xC2 && lead <= 0xF4 && next >= 0x80 && next <= 0xBF) return true;
  }
  return false;
}
}  // namespace

TEST(ConstantTablesTest, UnicodeRangesAscendWithoutOverlapAndLeaveTheGaps) {
  EXPECT_EQ(UnicodeRanges.front().First, 0x0020);
  EXPECT_EQ(UnicodeRanges.back().Last, 0xFFEF);
  for (size_t i = 0; i < UnicodeRanges.size(); ++i) {
    EXPECT_LE(UnicodeRanges[i].First, UnicodeRanges[i].Last) << UnicodeRanges[i].Name;
    EXPECT_FALSE(UnicodeRanges[i].Name.empty());
    if (i > 0) {
      // Strictly less, so two neighbouring ranges may touch but not share a code.
      EXPECT_LT(UnicodeRanges[i - 1].Last, UnicodeRanges[i].First) << UnicodeRanges[i].Name;
    }
  }
  // No range holds a code of the gap between Thaana and Devanagari.
  for (const auto& range : UnicodeRanges) EXPECT_TRUE(range.Last < 0x07C0 || range.First > 0x08FF) << range.Name;
  // Pins the position as well as the content: a row added or lost anywhere before it would shift
  // this one.
  EXPECT_EQ(UnicodeRanges[100].Name, "CJK Unified Ideographs");
  EXPECT_EQ(UnicodeRanges[100].First, 0x4E00);
}

TEST(ConstantTablesTest, InsertableFieldsWithOwnCaptions) {
  const std::set<size_t> ownCaption = {7, 8, 9, 22, 23};
  for (size_t i = 0; i < InsertableFields.size(); ++i)
    EXPECT_EQ(!InsertableFields[i].Caption.empty(), ownCaption.count(i) == 1) << "row " << i;
  EXPECT_EQ(InsertableFields[0].FieldType, 15);
  EXPECT_EQ(InsertableFields[7].Switch, "\\p");
  EXPECT_EQ(InsertableFields[23].Switch, "\\n");
  EXPECT_TRUE(InsertableFields[21].Has(TInsertableFieldOption::BookmarkList));
  EXPECT_TRUE(InsertableFields[21].Has(TInsertableFieldOption::NoCaseFormat));
  // The exact sum, 64 + 2 + 1, also notices a change that the two flag checks above would let
  // through.
  EXPECT_EQ(InsertableFields[21].Options, 67);
  EXPECT_EQ(InsertableFields[22].Options, 48);
  EXPECT_TRUE(InsertableFields[14].Has(TInsertableFieldOption::TimeFormat));
  EXPECT_FALSE(InsertableFields[14].Has(TInsertableFieldOption::DateFormat));
}

TEST(ConstantTablesTest, OnlyFrenchAndSpanishHaveLanguageSpecificAutoCorrectOptions) {
  // Stops the test here on a wrong size, since rows 0 and 1 are indexed next.
  ASSERT_EQ(LangSpecificAutoCorrectFlags.size(), 2u);
  const auto& french = LangSpecificAutoCorrectFlags[0];
  // A primary language id, the low ten bits of a full one: French 1036 is 0x40C, which leaves 12.
  // Spanish gives 10 in the same way.
  EXPECT_EQ(french.Language, 12);
  EXPECT_EQ(french.Count, 3);
  EXPECT_EQ(french.Captions[2], "Accept unaccented UPPERCASE characters (EDITION)");
  const auto& spanish = LangSpecificAutoCorrectFlags[1];
  EXPECT_EQ(spanish.Language, 10);
  EXPECT_EQ(spanish.Count, 1);
  EXPECT_EQ(spanish.Captions[0],
            "Replace \"a\" and \"o\" in ordinals with \"\xAA\" and \"\xBA\" (\"1o\" >> \"1\xBA\")");
  // Each entry has three caption slots, filled from the front: Spanish has a Count of 1, so slots
  // 1 and 2 must be empty.
  for (const auto& entry : LangSpecificAutoCorrectFlags)
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(entry.Captions[size_t(i)].empty(), i >= entry.Count);
}

TEST(ConstantTablesTest, EmptyRowsAreOnlyWhereTheCodeHasNoText) {
  // Compared both ways: rows 12 to 15 must be empty and no other row may be.
  for (size_t i = 0; i < AutoCorrectActionNames.size(); ++i)
    EXPECT_EQ(AutoCorrectActionNames[i].empty(), i >= 12 && i <= 15) << "row " << i;
  EXPECT_TRUE(NoRowEmpty(DisabledReasons));
  EXPECT_TRUE(NoRowEmpty(CommandBarCategories));
  EXPECT_TRUE(NoRowEmpty(StatusBarFieldNames));
  EXPECT_TRUE(NoRowEmpty(FindSpecialItems));
  EXPECT_TRUE(NoRowEmpty(SymbolNames));
  EXPECT_TRUE(NoRowEmpty(RevealObjectKindNames));
}

TEST(ConstantTablesTest, ReasonsTakeTheirPlaceholdersWhereCallersFillThem) {
  // Also compared both ways, so a placeholder missing from a listed row fails just like a stray
  // one elsewhere.
  for (size_t i = 0; i < DisabledReasons.size(); ++i) {
    const std::string_view row = DisabledReasons[i];
    EXPECT_EQ(row.find("%d") != row.npos, i == 61 || i == 63) << "row " << i;
    EXPECT_EQ(row.find("%s") != row.npos, i == 69 || i == 70) << "row " << i;
  }
}

TEST(ConstantTablesTest, TextsAreCodePage1252WithRealControlCharacters) {
  // The literal is split because a hex escape takes in every hex digit that follows, and the "c"
  // of "curly" is one. "G" is not, so the German sample needs no split.
  EXPECT_EQ(QuoteStyleSamples[0], "\x93" "curly\x94");
  EXPECT_EQ(QuoteStyleSamples[2], "\x84German\x93");
  EXPECT_EQ(BorderWidthNames[4], "1 \xBD pt");
  EXPECT_EQ(CommandBarCategories[10], "Hyperlink\rHistory");
  EXPECT_EQ(RevealLanguageTexts[0], "\rThe document is marked as belonging to the \x01\x02%d\x03%s\x01 language.");
  EXPECT_EQ(RevealNoObjectsTexts[3].front(), '\x0f');
  using TRows = std::span<const std::string_view>;
  // A braced list needs elements of one type, so each table is wrapped in the same kind of span.
  for (const auto& rows : {TRows(QuoteStyleSamples), TRows(BorderWidthNames), TRows(AutoCorrectActionNames)})
    for (const auto row : rows) EXPECT_FALSE(LooksLikeUtf8(row)) << row;
  for (const auto& entry : LangSpecificAutoCorrectFlags)
    for (const auto caption : entry.Captions) EXPECT_FALSE(LooksLikeUtf8(caption));
}

}  // namespace tessarin
