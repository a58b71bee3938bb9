// Shrinking the page count on the fake measurer: a 12-point word of ten letters fills a line
// and pages hold two lines of 12-point text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../model/UndoTestHelpers.h"
#include "document/editing/DirectFormatting.h"
#include "document/layout/PaginationFixture.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TOptionsHolder.h"

namespace tessarin::test {
namespace {

// Each test works on a document from Open and needs the options holder, which is created after the
// base setup and freed before the base teardown.
class TShrinkPageCountTest : public TPaginationTest {
protected:
  void SetUp() override {
    TPaginationTest::SetUp();
    CreateOptionsHolder();
  }
  void TearDown() override {
    // The document goes first, while the options still exist.
    FDoc.reset();
    FreeOptionsHolder();
    TPaginationTest::TearDown();
  }

  TDoc& Open(std::string_view main) {
    TDoc& doc = Build(main);
    doc.SetState(EditState::Hidden, false);
    SetPages(doc, 2);
    return doc;
  }

  // Counts the paragraph marks too, since the loop runs to the full length; a mark left at the old
  // size would show.
  static std::vector<int32_t> Sizes(TDoc& doc) {
    std::vector<int32_t> sizes;
    for (int32_t p = 0; p <= doc.StoryLastPar(Story::Main); ++p)
      for (int32_t k = 0; k < doc.Par(p).Length(); ++k) sizes.push_back(CharFormatAtOffset(doc.Par(p), k)[CharValue::Size]);
    return sizes;
  }
};

// Size 24 is 12 points, so four lines at two to a page make two pages. The text has to shrink
// until all of it fits on one.
TEST_F(TShrinkPageCountTest, StepsTheTextDownUntilAPageIsSaved) {
  TDoc& doc = Open("{sz24}" + Lines(4));
  PaginateAll(doc);
  ASSERT_EQ(doc.PageCount(), 2);
  const std::vector<std::string> before = Snapshot(FBuilder.Pars(), doc);
  doc.Selection().SetRange(0, 3, 0, 5);
  bool dropped = false;
  Record(doc, [&] { dropped = ShrinkPageCount(doc); });
  EXPECT_TRUE(dropped);
  EXPECT_EQ(doc.PageCount(), 1);
  const std::vector<int32_t> sizes = Sizes(doc);
  EXPECT_LT(sizes.front(), 24);
  EXPECT_EQ(std::count(sizes.begin(), sizes.end(), sizes.front()), int32_t(sizes.size())) << "one size throughout";
  EXPECT_EQ(doc.Selection().GetRange(0).Start.Offset, 3) << "the selection is kept";
  EXPECT_EQ(doc.Selection().GetRange(0).Finish.Offset, 5);
  doc.Undo(false);
  EXPECT_EQ(Snapshot(FBuilder.Pars(), doc), before);
}

TEST_F(TShrinkPageCountTest, AtTheOnePointFloorEveryStepIsTakenBack) {
  TDoc& doc = Open("{sz8}ab {sz6}cd\n");
  const std::vector<std::string> before = Snapshot(FBuilder.Pars(), doc);
  // Starts as true, so the false expected below must come from the call. The document already has
  // one page and can't lose another.
  bool dropped = true;
  TOperation* operation = Record(doc, [&] { dropped = ShrinkPageCount(doc); });
  EXPECT_FALSE(dropped);
  EXPECT_EQ(operation, nullptr) << "no undo entry";
  EXPECT_EQ(Snapshot(FBuilder.Pars(), doc), before);
  EXPECT_EQ(doc.PageCount(), 1);
}

}  // namespace
}  // namespace tessarin::test
