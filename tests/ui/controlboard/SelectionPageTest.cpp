#include "ui/controlboard/SelectionPage.h"

#include <gtest/gtest.h>

#include <array>

#include "document/editing/Fields.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "document/model/UndoTestHelpers.h"

namespace tessarin::test {
namespace {

TEST(SelectionPageTest, ARowIsOneLineOfTheFragmentsTextCutAfterItsLength) {
  const std::u16string longText(LockRowTextLength + 10, u'x');
  const struct {
    std::u16string text, row;
  } cases[] = {
      {u"One two", u"One two"},
      {u"  One\r\r\ttwo\r", u"One two"},
      {u"", u"(no text)"},
      {u"\r\r", u"(no text)"},
      {longText, std::u16string(size_t(LockRowTextLength), u'x') + u"..."},
  };
  for (const auto& c : cases) EXPECT_EQ(LockRowText(c.text), c.row);
}

class LockedFragmentsTest : public TUndoFixture {
protected:
  void SetUp() override {
    TUndoFixture::SetUp();
    RegisterFieldBodies();
  }
  void TearDown() override {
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
  static TSpan SpanOf(const TDocRange& r) { return {r.Start.Par, r.Start.Offset, r.Finish.Par, r.Finish.Offset}; }
  static std::vector<TSpan> SelectedRanges(TDoc& doc) {
    std::vector<TSpan> ranges;
    for (int32_t i = 0; i < doc.Selection().Count(); ++i) ranges.push_back(SpanOf(doc.Selection().GetRange(i)));
    return ranges;
  }
};

TEST_F(LockedFragmentsTest, EachDocumentKeepsItsHighlightedFragmentsInDocumentOrder) {
  auto first = LockedDoc("Alpha beta gamma delta\n", {{11, 16}, {0, 5}});
  auto second = LockedDoc("Other text\n", {{0, 5}});
  TLockPanel panel(nullptr, {});
  panel.Refresh(first.get());
  ASSERT_EQ(panel.count(), 2);
  EXPECT_EQ(panel.item(0)->text(), QStringLiteral("Alpha"));
  EXPECT_EQ(panel.item(1)->text(), QStringLiteral("gamma"));
  panel.item(1)->setSelected(true);
  panel.Refresh(second.get());
  ASSERT_EQ(panel.count(), 1);
  EXPECT_TRUE(panel.Highlighted().empty());
  panel.Refresh(first.get());
  EXPECT_EQ(panel.Highlighted(), std::vector<TField*>{panel.Fragments()[1]}) << "switching back restores the rows";

  auto empty = Builder.Build("Nothing locked\n");
  panel.Refresh(empty.get());
  EXPECT_EQ(panel.count(), 1);
  EXPECT_FALSE(panel.isEnabled());
}

TEST_F(LockedFragmentsTest, TheCommandsActOnTheHighlightedFragments) {
  auto doc = LockedDoc("Alpha beta gamma delta\n", {{0, 5}, {11, 16}, {17, 22}});
  const std::vector<TField*> locks = doc->FieldIndex().LockFields();
  ASSERT_EQ(locks.size(), 3u);
  std::vector<TField*> chosen{locks[0], locks[1]};
  std::vector<int32_t> executed;
  std::vector<std::vector<TSpan>> selectedThen;
  int32_t focused = 0;
  TLockPanelHooks hooks;
  hooks.ExecuteCommand = [&](int32_t id) {
    executed.push_back(id);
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

  RunLockedFragmentCommandOn(*doc, LockCmd::Delete, chosen, hooks);
  EXPECT_EQ(executed.back(), 3220);
  EXPECT_EQ(selectedThen.back(), both);

  RunLockedFragmentCommandOn(*doc, LockCmd::Exclude, {locks[1]}, hooks);
  const std::vector<TField*>& left = doc->FieldIndex().LockFields();
  EXPECT_EQ(left.size(), 2u);
  EXPECT_TRUE(std::find(left.begin(), left.end(), locks[1]) == left.end());
}

}  // namespace
}  // namespace tessarin::test
