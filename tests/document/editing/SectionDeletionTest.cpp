/*
 * Checks that deleting a section removes its text and break as one undoable step and that the
 * remaining sections keep the right page settings. Sections get different left margins, so a
 * margin shows whose settings survived. A shared helper deletes, compares and undoes, which leaves
 * the document as it was found.
 */
#include "document/editing/SectionDeletion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../model/PageOpsTestHelpers.h"
#include "EditTestHelpers.h"

namespace tessarin::test {
namespace {

class TSectionDeletionTest : public TEditFixture {
protected:
  // The main story's text and each section's left margin.
  std::vector<std::string> Picture(TDoc& doc) {
    std::vector<std::string> lines = StoryText(doc, Story::Main);
    doc.UpdateSections();
    for (int32_t s = 0; s < doc.SectionCount(); ++s)
      lines.push_back("section " + std::to_string(doc.Section(s).PageParams.LeftMargin));
    return lines;
  }
  void DeleteAndCheckUndo(TDoc& doc, int32_t index, const std::vector<std::string>& expected) {
    const std::vector<std::string> before = Picture(doc);
    const int32_t undo = doc.UndoIndex();
    DeleteSection(doc, index);
    EXPECT_EQ(Picture(doc), expected) << "section " << index;
    ASSERT_EQ(doc.UndoIndex(), undo + 1) << "one undo step";
    doc.Undo(false);
    EXPECT_EQ(Picture(doc), before) << "undo of section " << index;
  }
};

TEST_F(TSectionDeletionTest, DeletingASectionTakesItsTextAndBreak) {
  auto doc = Doc("One{sect A}Two{sect B}Three\n");
  Builder.Section("A").PageParams.LeftMargin = 720;
  Builder.Section("B").PageParams.LeftMargin = 1080;
  doc->Section(2).PageParams.LeftMargin = 1800;
  // The undo inside the helper brings all three sections back, so the next call starts from the
  // full document and not from this result.
  DeleteAndCheckUndo(*doc, 1, {"One{3}", "Three|", "section 720", "section 1800"});
  DeleteAndCheckUndo(*doc, 0, {"Two{3}", "Three|", "section 1080", "section 1800"});
}

TEST_F(TSectionDeletionTest, DeletingTheLastSectionKeepsItsSettingsForTheDocumentsEnd) {
  auto doc = Doc("One{sect A}Two\nMore\n");
  Builder.Section("A").PageParams.LeftMargin = 720;
  doc->Section(1).PageParams.LeftMargin = 1800;
  // The break after "One" goes as well, so that paragraph falls under the margin 1800 stored for
  // the document's end and its own 720 is lost.
  DeleteAndCheckUndo(*doc, 1, {"One|", "section 1800"});
}

TEST_F(TSectionDeletionTest, TheOnlySectionStays) {
  auto doc = Doc("One\nTwo\n");
  const int32_t undo = doc->UndoIndex();
  DeleteSection(*doc, 0);
  DeleteSection(*doc, 5);
  EXPECT_EQ(StoryText(*doc, Story::Main), (std::vector<std::string>{"One|", "Two|"}));
  EXPECT_EQ(doc->UndoIndex(), undo);
}

}  // namespace
}  // namespace tessarin::test
