/*
 * Checks the default character and paragraph records and the operations on them: merging the
 * formats of a selection, filling undefined values, clearing values equal to a reference, and
 * copying a paragraph format. UndefValue ties these together, standing for "not set" in a change
 * and for "mixed" in a merged selection. The defaults are shared by the whole program, so the
 * fixture resets fonts and language after each test.
 */
#include "foundation/FormatRecords.h"

#include <gtest/gtest.h>

#include "document/model/ModelFakes.h"

namespace tessarin {

namespace {

// Changes of the program-wide defaults are undone after each test.
class FormatRecordsTest : public ::testing::Test {
protected:
  // Tests here read the defaults without setting them first, so fonts 0 and language 1033 must be
  // back whatever order the tests run in.
  void TearDown() override {
    SetFormatRecordFonts(0, 0);
    SetUpFormatRecords(1033);
  }
};

}  // namespace

TEST_F(FormatRecordsTest, DefaultRecordsHoldTheirDocumentedValues) {
  const TCharFormat& def = DefCharFormat();
  // Every value is compared, so one missing from the switch must be 0; a newly added value with
  // another default fails here.
  for (int32_t i = 0; i < CharValue::Count; ++i) {
    int32_t expected = 0;
    switch (i) {
      case CharValue::Size: expected = 24; break;
      case CharValue::UnderlineColor: case CharValue::FontColor: case CharValue::Highlight: expected = AutoColor; break;
      case CharValue::CharStyle: expected = -1; break;
      case CharValue::Scale: expected = 100; break;
      case CharValue::Language: expected = 1033; break;
      default: break;
    }
    EXPECT_EQ(def[i], expected) << "char value " << i;
  }
  EXPECT_TRUE(IsCharFormatUnset(UndefCharFormat()));
  EXPECT_TRUE(IsParFormatUnset(UndefParFormat()));

  const TParFormat& par = DefParFormat();
  for (int32_t i = 0; i < ParValue::Count; ++i) {
    int32_t expected = 0;
    if (i == ParValue::LineSpacing) expected = 240;
    if (i == ParValue::LineSpacingMultiple) expected = 1;
    if (i == ParValue::OutlineLevel) expected = 9;
    if (i == ParValue::TabTable) expected = -1;
    EXPECT_EQ(par[i], expected) << "par value " << i;
  }
  TParFormat table = DefParFormat();
  table[ParValue::Table] = 1;
  EXPECT_EQ(DefTableParFormat(), table);

  TParFormat rtf = DefParFormat();
  // Indents and alignment are left undefined in both base records; the Doc one differs from the
  // Rtf one only by widow control.
  for (int32_t i : {ParValue::FirstIndent, ParValue::LeftIndent, ParValue::RightIndent, ParValue::Alignment})
    rtf[i] = UndefValue;
  EXPECT_EQ(RtfBaseParFormat(), rtf);
  rtf[ParValue::WidowControl] = 1;
  EXPECT_EQ(DocBaseParFormat(), rtf);
}

TEST_F(FormatRecordsTest, StartUpLanguageAndFontsReachTheDerivedRecords) {
  SetUpFormatRecords(1031);
  // The first font goes to the default record, the second to the mark and label records.
  SetFormatRecordFonts(7, 3);
  EXPECT_EQ(DefCharFormat()[CharValue::Language], 1031);
  EXPECT_EQ(DefCharFormat()[CharValue::Font], 7);

  TCharFormat plain = DefCharFormat();
  plain[CharValue::Font] = UndefValue;
  plain[CharValue::Size] = UndefValue;
  // The language becomes 0, a set value, while font and size become undefined.
  plain[CharValue::Language] = 0;
  EXPECT_EQ(PlainCharFormat(), plain);

  TCharFormat mark = DefCharFormat();
  mark[CharValue::Font] = 3;
  EXPECT_EQ(MarkCharFormat(), mark);
  mark[CharValue::Bold] = 1;
  EXPECT_EQ(LabelCharFormat(), mark);

  // A later language change keeps the fonts.
  SetUpFormatRecords(1036);
  EXPECT_EQ(MarkCharFormat()[CharValue::Font], 3);
  EXPECT_EQ(MarkCharFormat()[CharValue::Language], 1036);
}

TEST_F(FormatRecordsTest, MergeMarksDifferingValuesMixed) {
  TCharFormat sel = DefCharFormat();
  TCharFormat bold = DefCharFormat();
  bold[CharValue::Bold] = 1;
  MergeCharFormat(sel, bold);
  // Comparing two conditions checks both ways: Bold must be mixed and every other value must not
  // be.
  for (int32_t i = 0; i < CharValue::Count; ++i)
    EXPECT_EQ(sel[i] == UndefValue, i == CharValue::Bold) << "value " << i;
  // HasUnsetCharValue asks for at least one undefined value, IsCharFormatUnset for all of them.
  EXPECT_TRUE(HasUnsetCharValue(sel));
  EXPECT_FALSE(IsCharFormatUnset(sel));

  TCharFormat noSize = DefCharFormat();
  // An undefined value on the incoming side also makes the result mixed, though the selection had
  // a size.
  noSize[CharValue::Size] = UndefValue;
  MergeCharFormat(sel, noSize);
  EXPECT_EQ(sel[CharValue::Size], UndefValue);
  // Mixed stays mixed even when the next format has the first value again.
  MergeCharFormat(sel, DefCharFormat());
  EXPECT_EQ(sel[CharValue::Bold], UndefValue);
  EXPECT_FALSE(HasUnsetCharValue(DefCharFormat()));

  TParFormat psel = DefParFormat();
  TParFormat centred = DefParFormat();
  centred[ParValue::Alignment] = 1;
  MergeParFormat(psel, centred);
  for (int32_t i = 0; i < ParValue::Count; ++i)
    EXPECT_EQ(psel[i] == UndefValue, i == ParValue::Alignment) << "par value " << i;
}

TEST_F(FormatRecordsTest, FontsOfOneFamilyCountAsTheSame) {
  test::TModelHooksGuard hooks;
  // Fonts 4 and 5 belong to family 1, and font 6 to family 2.
  hooks.Fonts.FamilyOf = {{4, 1}, {5, 1}, {6, 2}};
  const struct { int32_t selFont, font; int32_t merged; int32_t cleared; } cases[] = {
      {4, 5, 4, UndefValue},           // one family: the selection's font stays; clearing drops it
      {4, 6, UndefValue, 4},           // two families: mixed; clearing keeps the difference
      {4, 4, 4, UndefValue},
      {UndefValue, 4, UndefValue, UndefValue},
      {4, UndefValue, UndefValue, 4}};  // a mixed font is never asked about
  for (const auto& c : cases) {
    TCharFormat sel = DefCharFormat();
    TCharFormat other = DefCharFormat();
    sel[CharValue::Font] = c.selFont;
    other[CharValue::Font] = c.font;
    // Both operations change their first argument, so each gets its own copy of the selection.
    TCharFormat merged = sel;
    MergeCharFormat(merged, other);
    EXPECT_EQ(merged[CharValue::Font], c.merged) << c.selFont << " with " << c.font;
    TCharFormat cleared = sel;
    ClearSameCharValues(cleared, other);
    EXPECT_EQ(cleared[CharValue::Font], c.cleared) << c.selFont << " against " << c.font;
  }
}

TEST_F(FormatRecordsTest, FillTakesSetSourceValuesAndClearKeepsTheDifference) {
  TCharFormat change = UndefCharFormat();
  change[CharValue::Italic] = 1;
  TCharFormat filled = change;
  FillUndefCharFormat(filled, DefCharFormat());
  TCharFormat expected = DefCharFormat();
  expected[CharValue::Italic] = 1;
  EXPECT_EQ(filled, expected);

  TCharFormat cleared = expected;
  // Clearing against the same defaults undoes the fill and gives back the change. This works
  // because Italic 1 differs from the default 0; a change equal to its default would be lost.
  ClearSameCharValues(cleared, DefCharFormat());
  EXPECT_EQ(cleared, change);

  TParFormat pchange = UndefParFormat();
  pchange[ParValue::SpaceAfter] = 120;
  TParFormat pfilled = pchange;
  FillUndefParFormat(pfilled, DefParFormat());
  TParFormat pexpected = DefParFormat();
  pexpected[ParValue::SpaceAfter] = 120;
  EXPECT_EQ(pfilled, pexpected);
  EXPECT_TRUE(SameParFormat(pfilled, pexpected));
  EXPECT_FALSE(SameParFormat(pfilled, DefParFormat()));
}

TEST_F(FormatRecordsTest, ClearSameParValuesTreatsIndentsAndSpacingAsPairs) {
  using namespace ParValue;
  // The line spacing and its flag stay together if either differs: 240 with flag 0 keeps both,
  // since 240 means nothing without the flag. For indents, a differing first indent keeps the left
  // one even when equal (360 and 0 both stay), but a differing left indent does not keep an equal
  // first indent.
  const struct {
    const char* name;
    int32_t first, left, spacing, multiple;        // the format; the reference is DefParFormat
    int32_t eFirst, eLeft, eSpacing, eMultiple;    // what stays
  } cases[] = {
      {"all equal", 0, 0, 240, 1, UndefValue, UndefValue, UndefValue, UndefValue},
      {"zero first, other left", 0, 720, 240, 1, UndefValue, 720, UndefValue, UndefValue},
      {"other first, same left", 360, 0, 240, 1, 360, 0, UndefValue, UndefValue},
      {"same spacing, other flag", 0, 0, 240, 0, UndefValue, UndefValue, 240, 0},
      {"other spacing, same flag", 0, 0, 360, 1, UndefValue, UndefValue, 360, 1}};
  for (const auto& c : cases) {
    TParFormat f = DefParFormat();
    f[FirstIndent] = c.first;
    f[LeftIndent] = c.left;
    f[LineSpacing] = c.spacing;
    f[LineSpacingMultiple] = c.multiple;
    // Differs from the default in every case, to show that an unpaired value is judged by itself.
    f[Alignment] = 3;
    ClearSameParValues(f, DefParFormat());
    EXPECT_EQ(f[FirstIndent], c.eFirst) << c.name;
    EXPECT_EQ(f[LeftIndent], c.eLeft) << c.name;
    EXPECT_EQ(f[LineSpacing], c.eSpacing) << c.name;
    EXPECT_EQ(f[LineSpacingMultiple], c.eMultiple) << c.name;
    EXPECT_EQ(f[Alignment], 3) << c.name;
    // Starting at RightIndent relies on the four paired values being numbered before it, as some
    // of them stay set.
    for (int32_t i = RightIndent; i < ParValue::Count; ++i) {
      if (i != Alignment) {
        EXPECT_EQ(f[i], UndefValue) << c.name << " value " << i;
      }
    }
  }
}

TEST_F(FormatRecordsTest, CopiedParagraphFormatNeverCarriesStyleOutlineListOrTable) {
  // The table record already has Table set to 1, so all five values that must be dropped start out
  // set.
  TParFormat f = DefTableParFormat();
  f[ParValue::Style] = 4;
  f[ParValue::OutlineLevel] = 2;
  f[ParValue::AutoList] = 17;
  f[ParValue::ListLevel] = 3;
  f[ParValue::LeftIndent] = 720;
  // With no data object left, the copy has to create an empty one itself.
  ParFormatClipboard().Data.reset();
  CopyParFormat(f, "Heading");
  const TParFormatClipboard& clip = ParFormatClipboard();
  EXPECT_TRUE(clip.Copied);
  EXPECT_EQ(clip.Text, "Heading");
  ASSERT_NE(clip.Data, nullptr);
  EXPECT_EQ(clip.Data->Count(), 0);
  for (int32_t i : {ParValue::Style, ParValue::OutlineLevel, ParValue::AutoList, ParValue::ListLevel, ParValue::Table})
    EXPECT_EQ(clip.Format[i], UndefValue) << "value " << i;
  EXPECT_EQ(clip.Format[ParValue::LeftIndent], 720);

  // A string left from an earlier copy must not survive the next one, even when that has an empty
  // text.
  ParFormatClipboard().Data->AppendString("old");
  CopyParFormat(DefParFormat(), "");
  EXPECT_EQ(ParFormatClipboard().Data->Count(), 0);
}

}  // namespace tessarin
