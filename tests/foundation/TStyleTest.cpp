/*
 * Checks how style formats are combined, described and named. Formats are records in which a value
 * may be unset; applying one record to another copies the set values, with special arithmetic for
 * the two indents. GetEffectiveFormat builds on that by combining the defaults, the chain of base
 * styles and the style itself, under flags that change what is filled in. The fixture gives each
 * test its own sheet filled from the default styles, while the value and name tests need no sheet.
 */
#include "foundation/TStyle.h"

#include <gtest/gtest.h>

#include "FormatManagersFixture.h"
#include "foundation/TStyleList.h"

namespace tessarin {

namespace {

constexpr int32_t U = UndefValue;

class TStyleTest : public test::TFormatManagersTest {
protected:
  // The base set-up has to run first, because DefaultStyles is reached through the managers it
  // provides. Tests then change FSheet rather than the manager's sheet, which is handed out as
  // const.
  void SetUp() override {
    TFormatManagersTest::SetUp();
    FSheet.Assign(StyleManager().DefaultStyles());
  }

  // The name must exist in the sheet: the index found is passed on without a check for a failed
  // search.
  TStyle& Named(const char* name) { return FSheet.Style(FSheet.IndexOfName(name)); }

  // A base of -1 makes a style without a base. The return value is the position in the sheet,
  // which other styles use as their BaseIndex.
  int32_t AddUserStyle(const char* name, int32_t base) {
    auto style = FSheet.NewStyle();
    style->Name = name;
    style->DisplayName = name;
    style->BaseIndex = base;
    return FSheet.Add(std::move(style));
  }

  TStyleList FSheet{nullptr};
};

}  // namespace

TEST(TStyleValuesTest, IndentsAreAppliedAsAPair) {
  // The left indent includes the width of a hanging first line. A new left of 720 over a first
  // line of -360 becomes 720 + 360 = 1080, so the first line itself starts at 720. Changing only
  // the first line from -360 to -720 first takes the old hang off, 1080 - 360 = 720, then adds the
  // new one, giving 1440. A positive first line adds nothing, and an unset left stays unset when
  // only a first line arrives.
  const struct { const char* name; int32_t destFirst, destLeft, srcFirst, srcLeft, first, left; } cases[] = {
      {"both given", -360, 1000, 100, 200, 100, 200},
      {"destination has neither", U, U, U, 720, U, 720},
      {"left under a hanging first line", -360, 500, U, 720, -360, 1080},
      {"left under an indented first line", 200, 500, U, 720, 200, 720},
      {"left under an unset first line", U, 500, U, 720, U, 720},
      {"left where only a hanging first line is set", -360, U, U, 720, -360, 1080},
      {"hanging first line over a hanging one", -360, 1080, -720, U, -720, 1440},
      {"indented first line over a hanging one", -360, 1080, 200, U, 200, 720},
      {"first line without a left indent", -360, U, -100, U, -100, U},
      {"neither given", -360, 1080, U, U, -360, 1080},
  };
  for (const auto& c : cases) {
    TParFormat dest = UndefParFormat();
    dest[ParValue::FirstIndent] = c.destFirst;
    dest[ParValue::LeftIndent] = c.destLeft;
    TParFormat src = UndefParFormat();
    src[ParValue::FirstIndent] = c.srcFirst;
    src[ParValue::LeftIndent] = c.srcLeft;
    ApplyParFormatValues(dest, src);
    EXPECT_EQ(dest[ParValue::FirstIndent], c.first) << c.name;
    EXPECT_EQ(dest[ParValue::LeftIndent], c.left) << c.name;
  }
}

TEST(TStyleValuesTest, SetValuesReplaceAndUnsetOnesAreKept) {
  TParFormat dest = DefParFormat();
  TParFormat src = UndefParFormat();
  src[ParValue::Alignment] = 2;
  src[ParValue::Table] = 1;
  ApplyParFormatValues(dest, src);
  TParFormat expected = DefParFormat();
  expected[ParValue::Alignment] = 2;
  expected[ParValue::Table] = 1;
  // Comparing whole records also catches a value that was changed without being set in the source.
  EXPECT_EQ(dest, expected);

  TCharFormat chars = DefCharFormat();
  TCharFormat changes = UndefCharFormat();
  changes[CharValue::Bold] = 1;
  changes[CharValue::Language] = 1036;
  ApplyCharFormatValues(chars, changes);
  TCharFormat expectedChars = DefCharFormat();
  expectedChars[CharValue::Bold] = 1;
  expectedChars[CharValue::Language] = 1036;
  EXPECT_EQ(chars, expectedChars);
}

TEST_F(TStyleTest, EffectiveFormatInheritsFromTheDefaultsAndTheBaseChain) {
  TCharFormat chars;
  TParFormat pars;
  Named("Heading 2").GetEffectiveFormat(&chars, &pars, 0);
  TCharFormat expectedChars = DefCharFormat();
  // Font and size come from Normal, the base of Heading 2; the style index and outline level are
  // its own. Language comes out unset unless KeepLanguage is passed.
  expectedChars[CharValue::Font] = FontManager().ArialIndex();
  expectedChars[CharValue::Size] = 20;
  expectedChars[CharValue::Language] = U;
  EXPECT_EQ(chars, expectedChars);
  TParFormat expectedPars = DefParFormat();
  expectedPars[ParValue::WidowControl] = 0;
  expectedPars[ParValue::Table] = U;
  expectedPars[ParValue::OutlineLevel] = 1;
  expectedPars[ParValue::Style] = FSheet.IndexOfName("Heading 2");
  // Heading styles carry a list level in the sheet, but this one names no list, so the result
  // falls back to 0.
  expectedPars[ParValue::ListLevel] = 0;
  EXPECT_EQ(pars, expectedPars);

  // The same records are passed again still holding the first result. The unset values expected
  // below therefore also show that old contents are overwritten, not merged.
  Named("Heading 2").GetEffectiveFormat(&chars, &pars, EffectiveFlag::DifferencesOnly | EffectiveFlag::KeepLanguage);
  TCharFormat differences = UndefCharFormat();
  differences[CharValue::Font] = FontManager().ArialIndex();
  differences[CharValue::Size] = 20;
  EXPECT_EQ(chars, differences);
  EXPECT_EQ(pars[ParValue::OutlineLevel], 1);
  EXPECT_EQ(pars[ParValue::ListLevel], U);
  EXPECT_EQ(pars[ParValue::WidowControl], U);

  // Either output may be null when the caller wants just the other one.
  Named("Normal").GetEffectiveFormat(&chars, nullptr, EffectiveFlag::KeepLanguage);
  EXPECT_EQ(chars[CharValue::Language], DefCharFormat()[CharValue::Language]);
  Named("Index 1").GetEffectiveFormat(nullptr, &pars, 0);
  EXPECT_EQ(pars[ParValue::FirstIndent], -240);
  EXPECT_EQ(pars[ParValue::LeftIndent], 480);
  EXPECT_EQ(pars[ParValue::WidowControl], 1);
}

TEST_F(TStyleTest, OutlineLevelAndListAreNeverInherited) {
  const int32_t child = AddUserStyle("Heading Child", FSheet.IndexOfName("Heading 1"));
  TParFormat pars;
  FSheet.Style(child).GetEffectiveFormat(nullptr, &pars, 0);
  // Heading 1 has outline level 0; its child gets 9, the value for a style with no level of its
  // own.
  EXPECT_EQ(pars[ParValue::OutlineLevel], 9);

  // This reference is used again after another style has been added, so the list must keep its
  // styles in place when it grows.
  TStyle& listed = FSheet.Style(AddUserStyle("Listed", 0));
  listed.ParFormat[ParValue::AutoList] = 3;
  listed.ParFormat[ParValue::ListLevel] = 1;
  listed.ParFormat[ParValue::LeftIndent] = 100;
  const int32_t below = AddUserStyle("Below Listed", FSheet.IndexOfName("Listed"));
  FSheet.Style(below).GetEffectiveFormat(nullptr, &pars, 0);
  EXPECT_EQ(pars[ParValue::AutoList], 0);
  EXPECT_EQ(pars[ParValue::ListLevel], 0);
  // Ordinary values such as the indent still pass down, although the list and its level do not.
  EXPECT_EQ(pars[ParValue::LeftIndent], 100);

  listed.GetEffectiveFormat(nullptr, &pars, 0);
  EXPECT_EQ(pars[ParValue::AutoList], 3);
  EXPECT_EQ(pars[ParValue::ListLevel], 1);
  EXPECT_EQ(pars[ParValue::LeftIndent], 100);
  // With ListIndents the indents of the list level replace the style's own: the left indent of 100
  // gives way to 1440, and with -360 the first line starts at 1080.
  listed.GetEffectiveFormat(nullptr, &pars, EffectiveFlag::ListIndents);
  EXPECT_EQ(pars[ParValue::FirstIndent], -360);
  EXPECT_EQ(pars[ParValue::LeftIndent], 1440);
}

TEST_F(TStyleTest, ALeftIndentOverAHangingBaseKeepsTheTextEdge) {
  const int32_t hanging = AddUserStyle("Hanging", 0);
  FSheet.Style(hanging).ParFormat[ParValue::FirstIndent] = -360;
  const int32_t child = AddUserStyle("Indented", hanging);
  FSheet.Style(child).ParFormat[ParValue::LeftIndent] = 720;
  TParFormat pars;
  FSheet.Style(child).GetEffectiveFormat(nullptr, &pars, 0);
  // The hang comes from the base and the left indent from the child, so the pair rule has to work
  // across the chain: 720 + 360 = 1080.
  EXPECT_EQ(pars[ParValue::LeftIndent], 1080);
  EXPECT_EQ(pars[ParValue::FirstIndent], -360);
}

TEST_F(TStyleTest, ACycleOfBasesInADamagedSheetEnds) {
  const int32_t a = AddUserStyle("A", -1);
  const int32_t b = AddUserStyle("B", a);
  // A is added without a base because B has no index yet; closing the loop afterwards makes each
  // the base of the other. A walk that did not notice the repeat would not return.
  FSheet.Style(a).BaseIndex = b;
  FSheet.Style(a).CharFormat[CharValue::Bold] = 1;
  TCharFormat chars;
  FSheet.Style(b).GetEffectiveFormat(&chars, nullptr, 0);
  EXPECT_EQ(chars[CharValue::Bold], 1);
  std::vector<int32_t> chain;
  FSheet.GetBaseChain(b, chain);
  EXPECT_LE(chain.size(), size_t(FSheet.Count()));
}

TEST_F(TStyleTest, DescriptionsNameTheBaseAndTheHotKey) {
  const int32_t plain = AddUserStyle("Plain", 0);
  const int32_t loose = AddUserStyle("Loose", -1);
  // A style with no differences shows just its base's name, and one without a base is written out
  // in full from the defaults. Stored values are converted for display: size 20 is in half-points
  // and reads 10 pt, and outline level 0 reads 1. A hot key of 99 has no text and adds no line.
  // The line break before the hot key appears only when something precedes it.
  const struct { const char* name; bool withBase; int32_t hotKey; const char* text; } cases[] = {
      {"Normal", true, 0, "font: Arial; font size: 10\xA0pt"},
      {"Normal", false, 0, "font: Arial; font size: 10\xA0pt"},
      {"Heading 1", true, 0, "Normal + outline level: 1"},
      {"Heading 1", false, 0, "outline level: 1"},
      {"Heading 1", true, 5, "Normal + outline level: 1\r\nHot key: Ctrl+5"},
      {"Heading 1", true, 99, "Normal + outline level: 1"},
      {"Plain", true, 0, "Normal"},
      {"Plain", false, 7, "Hot key: Ctrl+7"},
      {"Loose", true, 0, "font: Times\xA0New\xA0Roman; font size: 12\xA0pt"},
      {"Loose", false, 0, ""},
  };
  for (const auto& c : cases) {
    TStyle& style = Named(c.name);
    style.HotKey = c.hotKey;
    EXPECT_EQ(style.GetDescription(c.withBase), c.text) << c.name << " " << c.withBase << " " << c.hotKey;
    // Cleared because Heading 1 and other styles recur in the table and would carry the key into
    // later cases.
    style.HotKey = 0;
  }
  FSheet.Style(plain).HotKey = 3;
  // Without the text provider a description fails only if the style has a hot key, as the last
  // line of the test shows.
  SetHotKeyTexts(nullptr);
  EXPECT_THROW(FSheet.Style(plain).GetDescription(true), TNotAvailable);
  EXPECT_EQ(FSheet.Style(loose).GetDescription(false), "");
}

TEST(TStyleNamesTest, StandardBuiltInStylesExcludeNormalIndentAndMacroText) {
  // The cases sit at the edges of the accepted ids: 28 and 45 are gaps between accepted
  // neighbours, and 47 is the first id past the end.
  const struct { int32_t id; bool standard; } cases[] = {{-1, false}, {0, false}, {1, true},   {27, true},
                                                         {28, false}, {44, true}, {45, false}, {46, true},
                                                         {47, false}, {91, false}};
  for (const auto& c : cases) {
    TStyle style(nullptr);
    style.BuiltInId = c.id;
    EXPECT_EQ(IsStandardBuiltInStyle(style), c.standard) << c.id;
  }
  EXPECT_EQ(StdStyleName(0), "Normal");
  EXPECT_EQ(StdStyleName(47), "List");
  EXPECT_EQ(StdStyleName(78), "Body Text First Indent 2");
  EXPECT_EQ(StdStyleName(91), "TOC Title");
  EXPECT_EQ(StdStyleName(92), "");
}

TEST(TStyleNamesTest, FrenchNamesGiveTheStandardName) {
  // The whole name has to match, without regard to case even for accented letters, and a name that
  // is already English gives an empty result. When adding rows, note that a hex escape takes in
  // all hex digits after it: a letter from A to F straight after an accent needs a split literal.
  const struct { const char* french; const char* standard; } cases[] = {
      {"titre 1", "Heading 1"},
      {"Titre", "Title"},
      {"Heading 1", ""},
      {"EN-T\xCATE", "Header"},
      {"liste \xE0 puces 3", "List Bullet 3"},
      {"Normal centr\xE9", "Block Text"},
      {"TM 9", "TOC 9"},
      {"Titre TM", "TOC Title"},
      {"Titre 10", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetStdStyleNameFromFrench(c.french), c.standard) << c.french;
}

TEST(TStyleNamesTest, StyleNamesCompareWithoutRegardToCase) {
  EXPECT_TRUE(SameStyleName("heading 1", "HEADING 1"));
  // The bytes E9 and C9 are the small and capital forms of the same accented letter, so folding
  // plain ASCII letters would not be enough.
  EXPECT_TRUE(SameStyleName("L\xE9gende", "L\xC9GENDE"));
  EXPECT_FALSE(SameStyleName("List", "List 2"));
  EXPECT_FALSE(SameStyleName("List 2", "List 3"));
}

}  // namespace tessarin
