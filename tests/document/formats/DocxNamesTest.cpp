/*
 * Checks the tables that translate between DOCX attribute names and the program's numeric codes.
 * Sort order, the round trip from code to name and back, chosen pairs and failed lookups are each
 * tested against the same shared tables. Reading is case-sensitive even though the tables are
 * sorted without regard to case.
 */
#include "document/formats/DocxNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "foundation/FormatRecords.h"

namespace tessarin {

namespace {

// The cast to uint8_t matters because tolower is undefined for negative values, which a signed
// char can hold.
std::string Folded(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = char(std::tolower(uint8_t(c)));
  return r;
}

struct TNamedTable {
  const char* Label;
  std::span<const TDocxName> Table;
};

const TNamedTable Tables[] = {
    {"border", TDOCX_BorderType}, {"underline", TDOCX_UnderlineType}, {"highlight", TDOCX_HiliteColor}};

}  // namespace

TEST(DocxNamesTest, TablesAreSortedIgnoringCase) {
  // The strict comparison also rejects two names that differ only in case.
  for (const auto& t : Tables)
    for (size_t i = 1; i < t.Table.size(); ++i)
      EXPECT_LT(Folded(t.Table[i - 1].Name), Folded(t.Table[i].Name)) << t.Label;
  for (size_t i = 1; i < DocxTableStyleConditions.size(); ++i)
    EXPECT_LT(Folded(DocxTableStyleConditions[i - 1]), Folded(DocxTableStyleConditions[i]));
}

// Whatever the writer writes for a code, the reader reads back as that code.
TEST(DocxNamesTest, EveryCodeSurvivesWritingAndReading) {
  for (const auto& t : Tables) {
    // A set, since several names may share a code: "nil" and "none" both mean 255. Starting from
    // codes avoids expecting every name to come back unchanged.
    std::set<int32_t> codes;
    for (const TDocxName& entry : t.Table) codes.insert(entry.Code);
    for (int32_t code : codes) {
      const std::string_view name = DocxCodeToName(t.Table, code);
      ASSERT_FALSE(name.empty()) << t.Label << " " << code;
      EXPECT_EQ(DocxNameToCode(t.Table, name), code) << t.Label << " " << name;
    }
  }
}

TEST(DocxNamesTest, NamesBothWays) {
  const struct {
    std::span<const TDocxName> Table;
    std::string_view Name;
    int32_t Code;
    // Differs from Name where an alias is read but another spelling is written.
    std::string_view Written;
  } cases[] = {
      {TDOCX_BorderType, "nil", 255, "nil"},
      {TDOCX_BorderType, "none", 255, "nil"},  // the first entry with the code is written
      {TDOCX_BorderType, "single", 1, "single"},
      {TDOCX_BorderType, "threeDEngrave", 25, "threeDEngrave"},
      {TDOCX_UnderlineType, "none", 0, "none"},
      {TDOCX_UnderlineType, "dashLongHeavy", 55, "dashLongHeavy"},
      {TDOCX_UnderlineType, "words", 2, "words"},
      {TDOCX_HiliteColor, "none", AutoColor, "none"},
      {TDOCX_HiliteColor, "black", 0x000000, "black"},
      {TDOCX_HiliteColor, "blue", 0xFF0000, "blue"},
      {TDOCX_HiliteColor, "darkRed", 0x000080, "darkRed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DocxNameToCode(c.Table, c.Name), c.Code) << c.Name;
    EXPECT_EQ(DocxCodeToName(c.Table, c.Code), c.Written) << c.Name;
  }
}

TEST(DocxNamesTest, UnknownNamesAndCodesFindNothing) {
  // Wrong case, a trailing space and the empty string must all miss, so the lookup neither folds
  // nor trims.
  for (std::string_view name : {"Single", "NONE", "", "single ", "dashdotstroked", "wavy"})
    EXPECT_FALSE(DocxNameToCode(TDOCX_BorderType, name).has_value()) << name;
  EXPECT_FALSE(DocxNameToCode(TDOCX_HiliteColor, "Yellow").has_value());
  // Code 0 has a name among the underlines but none among the borders.
  EXPECT_TRUE(DocxCodeToName(TDOCX_BorderType, 0).empty());
  EXPECT_TRUE(DocxCodeToName(TDOCX_UnderlineType, 5).empty());
  EXPECT_TRUE(DocxCodeToName(TDOCX_HiliteColor, 0x123456).empty());
}

}  // namespace tessarin
