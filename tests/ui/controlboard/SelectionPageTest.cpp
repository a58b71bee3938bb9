/*
 * Covers the rows of the selection page and the commands on locked fragments. SelectionRowRange
 * and FitSelectionRowText are called directly with worked inputs, while TSelPanel gets a document
 * through Refresh, called again after each change to the selection. The last fixture makes real
 * lock fields by running the lock operation. It then watches RunLockedFragmentCommandOn through
 * hooks that record the command and the selection at that moment.
 */
#include "ui/controlboard/SelectionPage.h"

#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

#include <array>

#include "document/editing/Fields.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "document/model/TDocSelection.h"
#include "document/model/UndoTestHelpers.h"

namespace tessarin::test {
namespace {

TEST(SelectionPageRowsTest, ARowShowsTheFirstParagraphOfItsFragmentUpTo100Characters) {
  TDocBuilder builder;
  // Paragraph 0 has 501 characters: 500 of text and the paragraph end. A row starting at 450 could
  // reach 550, so the paragraph's end limits it before the 100 characters do. The backwards range
  // must give an empty row at its own start, {1, 3}.
  auto doc = builder.Build(std::string(500, 'x') + "\nSecond\n");
  const struct {
    TDocRange range;
    TDocPos finish;
  } cases[] = {
      {{{0, 10}, {0, 20}}, {0, 20}},
      {{{0, 10}, {0, 400}}, {0, 110}},  // a long fragment: its first 100 characters
      {{{0, 450}, {1, 3}}, {0, 501}},   // over a paragraph end: to the end of the first paragraph
      {{{1, 3}, {1, 0}}, {1, 3}},       // backwards
  };
  for (const auto& c : cases) {
    const TDocRange row = SelectionRowRange(*doc, c.range);
    EXPECT_EQ(row.Finish.Par, c.finish.Par);
    EXPECT_EQ(row.Finish.Offset, std::min(c.finish.Offset, doc->Par(c.finish.Par).Length())) << c.range.Start.Offset;
  }
}

TEST(SelectionPageRowsTest, TextThatDoesNotFitIsCutWithAnEllipsis) {
  // Each character is 10 wide, so 100 holds ten. "short" needs 50 and stays whole. "a long
  // fragment" needs 150; seven characters and the dots would fill 100, but the seventh is a space,
  // and none is left before the dots. A width of 10 cannot hold even the dots (30), yet they are
  // returned whole.
  const auto width = [](const std::u16string& s) { return int32_t(s.size()) * 10; };
  EXPECT_EQ(FitSelectionRowText(u"short", width, 100), u"short");
  EXPECT_EQ(FitSelectionRowText(u"a long fragment", width, 100), u"a long...");
  EXPECT_EQ(FitSelectionRowText(u"abcdef", width, 10), u"...");
}

class SelectionPanelTest : public TUndoFixture {};

TEST_F(SelectionPanelTest, EachFragmentGetsARowAndNoSelectionHidesTheList) {
  auto doc = Builder.Build("First words here\nSecond line\n");
  TSelPanel panel(nullptr, {});
  panel.resize(300, 200);
  doc->Selection().Clear();
  doc->Caret() = TDocPos{0, 2};
  panel.Refresh(doc.get());
  EXPECT_EQ(panel.Caption().text(), QStringLiteral("<No selected fragments>"));
  EXPECT_FALSE(panel.Caption().font().bold());
  EXPECT_TRUE(panel.List().isHidden());

  // The count goes to zero first, so the two inserted ranges are the only ones and the caption
  // says 2. The finish offset is exclusive: 6 to 11 gives "words".
  doc->Selection().SetCount(0);
  doc->Selection().Insert(0, TDocRange{{0, 6}, {0, 11}});
  doc->Selection().Insert(1, TDocRange{{1, 0}, {1, 6}});
  panel.Refresh(doc.get());
  EXPECT_EQ(panel.Caption().text(), QStringLiteral("Selected fragments (2):"));
  EXPECT_TRUE(panel.Caption().font().bold());
  EXPECT_EQ(panel.List().count(), 2);
  EXPECT_EQ(panel.Texts(), (std::vector<std::u16string>{u"words", u"Second"}));
}

class LockedFragmentsTest : public TUndoFixture {
protected:
  void SetUp() override {
    TUndoFixture::SetUp();
    RegisterFieldBodies();
  }
  void TearDown() override {
    // The body is registered through a free function, not held by the fixture, so it has to be
    // taken back here.
    RegisterOperationBody(otLockUnlockSelection, nullptr);
    TUndoFixture::TearDown();
  }

  // Locks each range of the paragraph, given as offsets, in turn.
  std::unique_ptr<TDoc> LockedDoc(const char* text, std::vector<std::pair<int32_t, int32_t>> ranges) {
    auto doc = Builder.Build(text);
    for (const auto& [start, end] : ranges) {
      SetSelection(*doc, 0, start, 0, end, 0);
      doc->PerformOperation(otLockUnlockSelection, {});
    }
    ClearSelection(*doc, 0);
    return doc;
  }

  using TSpan = std::array<int32_t, 4>;
  // Order: start paragraph, start offset, finish paragraph, finish offset. A plain array can be
  // compared with ==.
  static TSpan SpanOf(const TDocRange& r) { return {r.Start.Par, r.Start.Offset, r.Finish.Par, r.Finish.Offset}; }
  static std::vector<TSpan> SelectedRanges(TDoc& doc) {
    std::vector<TSpan> ranges;
    for (int32_t i = 0; i < doc.Selection().Count(); ++i) ranges.push_back(SpanOf(doc.Selection().GetRange(i)));
    return ranges;
  }
};

TEST_F(LockedFragmentsTest, TheCommandsActOnTheHighlightedFragments) {
  auto doc = LockedDoc("Alpha beta gamma delta\n", {{0, 5}, {11, 16}, {17, 22}});
  const std::vector<TField*> locks = doc->FieldIndex().LockFields();
  ASSERT_EQ(locks.size(), 3u);
  // The third lock is left out, so a command that took every lock of the document would fail the
  // checks.
  std::vector<TField*> chosen{locks[0], locks[1]};
  std::vector<int32_t> executed;
  std::vector<std::vector<TSpan>> selectedThen;
  int32_t focused = 0;
  TSelectionPageHooks hooks;
  hooks.ExecuteCommand = [&](int32_t id) {
    executed.push_back(id);
    // Recorded inside the hook because Copy puts the old selection back before it returns.
    selectedThen.push_back(SelectedRanges(*doc));
  };
  hooks.FocusDocument = [&] { ++focused; };
  const std::vector<TSpan> both{SpanOf(locks[0]->Range), SpanOf(locks[1]->Range)};

  // Copying leaves the selection and the keyboard where they were.
  SetSelection(*doc, 0, 6, 0, 8, 0);
  RunLockedFragmentCommandOn(*doc, LockCmd::Copy, chosen, hooks);
  EXPECT_EQ(executed, std::vector<int32_t>{3340});
  EXPECT_EQ(selectedThen.back(), both);
  EXPECT_EQ(SelectedRanges(*doc), (std::vector<TSpan>{{0, 6, 0, 8}}));
  EXPECT_EQ(focused, 0);

  RunLockedFragmentCommandOn(*doc, LockCmd::Reselect, chosen, hooks);
  EXPECT_EQ(SelectedRanges(*doc), both);
  EXPECT_EQ(doc->Caret().Offset, locks[0]->Range.Start.Offset);
  EXPECT_EQ(focused, 1);

  // The hook only records the command, so nothing is deleted and the locks are still there for
  // Exclude.
  RunLockedFragmentCommandOn(*doc, LockCmd::Delete, chosen, hooks);
  EXPECT_EQ(executed.back(), 3220);
  EXPECT_EQ(selectedThen.back(), both);

  RunLockedFragmentCommandOn(*doc, LockCmd::Exclude, {locks[1]}, hooks);
  const std::vector<TField*>& left = doc->FieldIndex().LockFields();
  EXPECT_EQ(left.size(), 2u);
  // locks is a copy of the list made before the commands, so it still holds the pointer to look
  // for.
  EXPECT_TRUE(std::find(left.begin(), left.end(), locks[1]) == left.end());
}

}  // namespace
}  // namespace tessarin::test
