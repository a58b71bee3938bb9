/*
 * Builds small stories of one-word paragraphs and table cells, paginates them and compares the
 * effective space before and after of the paragraphs with a table of cases. A case gives its text,
 * the lines a page holds, the settings to apply and the expected spacing, and where page breaks
 * matter also the expected pages. The fixture attaches a table layout for the length of the test,
 * while document and builder are made afresh for each case, so that no setting carries over.
 */
#include "document/layout/PlaceParagraphs.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "document/layout/PaginationFixture.h"
#include "document/layout/TableLayout.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

// The setting for automatic space. The cases expect it to come out as 280 or as 0, depending on
// the neighbours, so the negative number itself must not reach the effective spacing.
constexpr int32_t Auto = -20;

// Paragraph spacing as placing gives it, on pages of one-word lines (and cells of 720 twips).
class TSpacingTest : public TPaginationTest {
protected:
  void SetUp() override {
    TPaginationTest::SetUp();
    SetTableLayout(&FLayout);
  }
  // Detaches the layout while FLayout still exists and before the base fixture goes, the reverse
  // of SetUp.
  void TearDown() override {
    SetTableLayout(nullptr);
    TPaginationTest::TearDown();
  }

  // The effective space before and after of every paragraph, "before/after" each.
  static std::string Spacing(const TDoc& doc) {
    std::string text;
    for (int32_t p = 0; p < doc.ParCount(); ++p) {
      if (p) text += ' ';
      text += std::to_string(doc.Par(p).SpaceBefore()) + "/" + std::to_string(doc.Par(p).SpaceAfter());
    }
    return text;
  }

  TTableBuilder FTables;
  TTableLayout FLayout;
};

// Collapsing leaves the larger of two spaces: 200 after meets 300 before, so the lower paragraph
// keeps 300 - 200 = 100; where 200 after meets 150 before, 0 is left.
TEST_F(TSpacingTest, SpaceBeforeAndAfterFollowTheParagraphRules) {
  struct TSetting {
    int32_t par, value, setting;  // a setting of -1 goes to every paragraph
  };
  const std::string word = Lines(1);
  const struct {
    const char* name;
    std::string text;
    int32_t pageLines;
    std::vector<TSetting> settings;
    // One pair per paragraph. A row's end mark counts as a paragraph too, so Before, a, b, c and
    // After give six pairs.
    const char* spacing;
    const char* pages;  // nullptr: not checked
  } cases[] = {
      {"automatic before is 280, none at the top of the text box", word + word + word, 10,
       {{-1, ParValue::SpaceBefore, Auto}}, "0/0 280/0 280/0", nullptr},
      {"automatic after is 280, none after the story's last", word + word + word, 10,
       {{-1, ParValue::SpaceAfter, Auto}}, "0/280 0/280 0/0", nullptr},
      {"no automatic space inside one list", word + word + word, 10,
       {{-1, ParValue::SpaceBefore, Auto}, {-1, ParValue::SpaceAfter, Auto}, {0, ParValue::AutoList, 3},
        {1, ParValue::AutoList, 3}},
       "0/0 0/280 0/0", nullptr},
      {"space before collapses with the space after above it", word + word + word, 10,
       {{0, ParValue::SpaceAfter, 200}, {1, ParValue::SpaceBefore, 300}, {1, ParValue::SpaceAfter, 200},
        {2, ParValue::SpaceBefore, 150}},
       "0/200 100/200 0/0", nullptr},
      {"at the top of a page space before goes", word + word + word, 3, {{-1, ParValue::SpaceBefore, 120}},
       "120/0 120/0 0/0", "0.0 1.0 | 2.0"},
      {"but not after a section break that starts a new page", word + "wwwwwwwwww{sect A}" + word, 3,
       {{-1, ParValue::SpaceBefore, 120}}, "120/0 120/0 120/0", "0.0 1.0 | 2.0"},
      {"nor with page break before", word + word + word, 3,
       {{-1, ParValue::SpaceBefore, 120}, {2, ParValue::PageBreakBefore, 1}}, "120/0 120/0 120/0",
       "0.0 1.0 | 2.0"},
      {"the page's last line goes without its space after", word + word + word, 3,
       {{1, ParValue::SpaceAfter, 300}}, "0/0 0/300 0/0", "0.0 1.0 | 2.0"},
      {"before a table the space after stays; a cell's last paragraph has none",
       "Before\n[[a\nb{cell}c{cell}{row r}]]After\n", 10, {{-1, ParValue::SpaceAfter, Auto}},
       "0/280 0/280 0/0 0/0 0/0 0/0", nullptr},
      {"the same-style rule looks inside the cell",
       "[[a\nb{cell}c{cell}{row r}]]", 10,
       {{-1, ParValue::NoSpaceSameStyle, 1}, {0, ParValue::SpaceBefore, 200}, {1, ParValue::SpaceBefore, 200},
        {2, ParValue::SpaceBefore, 200}, {0, ParValue::SpaceAfter, 200}, {1, ParValue::SpaceAfter, 200},
        {2, ParValue::SpaceAfter, 200}},
       "200/0 0/200 200/200 0/0", nullptr},
  };
  for (const auto& c : cases) {
    FDoc.reset();
    FTables = TTableBuilder();
    FTables.Row("r", {720, 1440});
    FDoc = FTables.Build(c.text);
    TDoc& doc = *FDoc;
    SetPages(doc, c.pageLines);
    SetAll(doc, ParValue::WidowControl, 0);
    // Applied in order, so a setting for one paragraph has to come after the general one it
    // overrides.
    for (const TSetting& s : c.settings) {
      if (s.par < 0) SetAll(doc, s.value, s.setting);
      else doc.Par(s.par).Format()[s.value] = s.setting;
    }
    // Spacing and pages are both results of placing, so they are read only after this call.
    Paginate(doc, 0, All);
    EXPECT_EQ(Spacing(doc), c.spacing) << c.name;
    if (c.pages) {
      EXPECT_EQ(Pages(doc), c.pages) << c.name;
    }
  }
}

}  // namespace
}  // namespace tessarin::test
