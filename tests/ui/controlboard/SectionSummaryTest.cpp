/*
 * Checks the text that BuildSectionSummary produces for one section, given its zero-based index
 * and a byte of fold bits. Most tests build a document from marked-up text, call UpdateSections
 * and then look for exact pieces of the summary, control characters included. Links stand in that
 * text as \x02, an id, \x03, the visible words and \x01. The last test goes through a
 * TSectionPanel instead: it runs a link action, then undoes it.
 */
#include "ui/controlboard/SectionSummary.h"

#include <gtest/gtest.h>

#include "document/editing/DirectFormatting.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TSection.h"
#include "document/model/UndoTestHelpers.h"
#include "ui/controlboard/SectionsPage.h"

namespace tessarin::test {
namespace {

bool HasLine(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

class SectionSummaryTest : public TUndoFixture {
protected:
  SectionSummaryTest() { RegisterDirectFormattingBodies(); }
  // Registered bodies outlive the fixture object, so the types listed here are set back to null
  // when a test ends.
  ~SectionSummaryTest() override {
    for (uint8_t type : {otChangePageSettings, otFormatParagraph, otFormatFont, otAdjustFontAttribute, otFormatTabs,
                         otAdjustParagraphAttribute, otShrinkPageCount})
      RegisterOperationBody(type, nullptr);
  }
};

TEST_F(SectionSummaryTest, OneSectionStartsWithPageSettings) {
  auto doc = Builder.Build("Only text\n");
  doc->UpdateSections();
  const std::string text = BuildSectionSummary(*doc, 0, 255);
  // With position 0, rfind can match only at the very start, so this is a prefix test. The
  // literals are split because a \x escape takes in every hex digit that follows: "\x021" would be
  // one character, not \x02 and then 1.
  EXPECT_EQ(text.rfind("\r\x01\x02" "1\x03\x06\x01\x0C\x05\x02" "1\x03Page Settings:", 0), 0u) << text.substr(0, 40);
  EXPECT_FALSE(HasLine(text, "Breaks"));
  EXPECT_FALSE(HasLine(text, " before.")) << "section 1 has no break before it";
  EXPECT_TRUE(HasLine(text, "1 column. "));
  EXPECT_EQ(text.substr(text.size() - 2), "\r\r");
  EXPECT_EQ(BuildSectionSummary(*doc, -1, 255), "\x0F<No section selected>");
}

TEST_F(SectionSummaryTest, BreaksNameTheirKindWithACapital) {
  auto doc = Builder.Build("One{sect A}Two{sect B}Three\n");
  // The mark on A governs the break that ends section 0, so that one reads as continuous while B's
  // break is still a next page break.
  Builder.Continuous("A");
  doc->UpdateSections();
  const std::string first = BuildSectionSummary(*doc, 0, 255);
  EXPECT_TRUE(HasLine(first, "7\x03" "Continuous section break\x01 after."));
  EXPECT_FALSE(HasLine(first, " before."));
  const std::string last = BuildSectionSummary(*doc, 2, 255);
  EXPECT_TRUE(HasLine(last, "6\x03Next page section break\x01 before."));
  EXPECT_FALSE(HasLine(last, " after.")) << "the last section has no break after it";
}

TEST_F(SectionSummaryTest, ASectionAfterAContinuousBreakNamesWhosePageItShows) {
  auto doc = Builder.Build("One{sect A}Two\n");
  Builder.Continuous("A");
  doc->UpdateSections();
  const std::string text = BuildSectionSummary(*doc, 1, 255);
  EXPECT_TRUE(HasLine(text, "currently display with the margins and page format of \x01\x02" "44\x03Section 1\x01"));
  EXPECT_TRUE(HasLine(text, "6\x03" "Click here to change break type."));
  EXPECT_TRUE(HasLine(text, "The document pages of Section 2 use headers and footers of previous section"));
  EXPECT_FALSE(HasLine(text, "Different header and footer on the first page")) << "its pages belong to section 1";
}

TEST_F(SectionSummaryTest, HeaderKindsFollowTheirOrderAndLinkIds) {
  auto doc = Builder.Build("One\n");
  doc->UpdateSections();
  const std::string text = BuildSectionSummary(*doc, 0, 255);
  const char* const order[] = {"No own Odd Page header", "No own Odd Page footer", "No own Even Page header",
                               "No own Even Page footer", "No own First Page header", "No own First Page footer"};
  size_t at = 0;
  // Each search starts at the previous match, so a kind that comes earlier in the text than its
  // predecessor is not found and the test stops there.
  for (const char* kind : order) {
    const size_t found = text.find(kind, at);
    ASSERT_NE(found, std::string::npos) << kind;
    at = found;
  }
  EXPECT_TRUE(HasLine(text, "No own Odd Page header. \x01\x02" "20\x03" "Create\x01"));
  // With four ids to a slot, 36 - 20 = 16 puts this slot four above the odd page header's,
  // although it comes five places later in the text: slot numbers do not follow the order of
  // display.
  EXPECT_TRUE(HasLine(text, "No own First Page footer. \x01\x02" "36\x03" "Create\x01"));
  EXPECT_TRUE(HasLine(text, "40\x03\x08\x01" "Different header and footer on the first page of Section 1"));
}

TEST_F(SectionSummaryTest, FoldedBlocksKeepTheirHeadingWithoutColon) {
  auto doc = Builder.Build("One{sect A}Two\n");
  doc->UpdateSections();
  // A set bit keeps a block open. 255 without bit 4 (16) and bit 0 (1) is 238, which folds the
  // blocks whose heading links have the ids 4 and 0. A folded heading has \x07 where an open one
  // has \x06.
  const uint8_t folds = uint8_t(255 & ~(1u << 4) & ~1u);
  const std::string text = BuildSectionSummary(*doc, 1, folds);
  EXPECT_TRUE(HasLine(text, "4\x03\x07\x01\x0C\x05\x02" "4\x03Headers/Footers\x0C\x05"));
  EXPECT_TRUE(HasLine(text, "0\x03\x07\x01\x0C\x05\x02" "0\x03" "Breaks\x0C\x05"));
  EXPECT_FALSE(HasLine(text, "Odd Page header"));
  EXPECT_FALSE(HasLine(text, " before."));
  EXPECT_TRUE(HasLine(text, "Footnote location: "));
}

TEST_F(SectionSummaryTest, NumberingAndNotesInTheirFormats) {
  auto doc = Builder.Build("One\n");
  doc->UpdateSections();
  TSection& s = doc->Section(0);
  s.PageNumberFormat = PageNumberFormat::LowerRoman;
  // The sample list still begins at i; only the second half of the sentence uses the 4, written as
  // iv in the section's own format.
  s.PageNumberStart = 4;
  s.Footnotes.Restart = NoteRestart::EachPage;
  const std::string text = BuildSectionSummary(*doc, 0, 255);
  EXPECT_TRUE(HasLine(text, "Default number format: i, ii, iii, iv, v, ...; numbering starts at iv. "));
  EXPECT_TRUE(HasLine(text, "numbering restarts on each new page."));
}

TEST_F(SectionSummaryTest, CheckBoxLinksToggleAsOneUndoStep) {
  auto doc = BuildRecordingDoc(Builder, {"One{sect A}Two\n", {}, {}, {}});
  doc->UpdateSections();
  TSectionPanel panel(nullptr, {});
  SectionsStateOf(*doc).Remembered = 1;
  panel.resize(300, 400);
  panel.Refresh(doc.get());
  ASSERT_EQ(panel.Highlighted(), 1);
  const uint8_t before = doc->Section(1).PageParams.DifferentFirstPage;
  panel.RunLinkAction(SectionLink::DifferentFirstPage);
  EXPECT_NE(doc->Section(1).PageParams.DifferentFirstPage, before);
  // The toggle changed the document under the panel, so this second Refresh must find its way back
  // to section 1.
  panel.Refresh(doc.get());
  EXPECT_EQ(panel.Highlighted(), 1) << "the page's own change keeps the highlighted section";
  doc->Undo(false);
  EXPECT_EQ(doc->Section(1).PageParams.DifferentFirstPage, before);
}

}  // namespace
}  // namespace tessarin::test
