#include "ui/controlboard/TDocMap.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "document/editing/EditTestHelpers.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Styles.h"
#include "document/model/TEditDispatcher.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"
#include "foundation/TOptions.h"

namespace tessarin::test {
namespace {

// An outline of three sections; "A" has the subheading "A1".
//   0 A (1)   1 a   2 A1 (2)   3 a1   4 B (1)   5 b   6 C (1)   7 c
class DocMapTest : public TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    CreateStyleManager(0);
    RegisterTypingBodies();
    RegisterStyleBodies();
    Document = Doc("A\na\nA1\na1\nB\nb\nC\nc\n");
    auto normal = Document->Styles().NewStyle();
    normal->Name = normal->DisplayName = "Normal";
    Document->Styles().Add(std::move(normal));
    const int32_t levels[] = {0, 9, 1, 9, 0, 9, 0, 9};
    for (int32_t par = 0; par < 8; ++par) Document->Par(par).Format()[ParValue::OutlineLevel] = levels[par];
    Map = std::make_unique<TDocMap>(nullptr);
    Map->resize(220, 300);
    Map->show();
    Map->RefreshFrom(Document.get());
  }
  void TearDown() override {
    Map.reset();
    TEditFixture::TearDown();
  }
  QPoint TextOf(int32_t row) const { return Map->RowTextRect(row).center(); }
  QPoint BoxOf(int32_t row) const {
    const QRect text = Map->RowTextRect(row);
    return QPoint(text.left() - 7, text.center().y());
  }
  void Send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(Map->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(Map.get(), &event);
  }
  void Drag(QPoint from, QPoint to) {
    Send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    const QPoint step = (to - from) / 4;
    for (int i = 1; i <= 4; ++i) Send(QEvent::MouseMove, from + step * i, Qt::LeftButton);
    Send(QEvent::MouseMove, to, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (int32_t par = 0; par <= Document->StoryLastPar(Story::Main); ++par) {
      const TPar& p = Document->Par(par);
      texts.emplace_back(reinterpret_cast<const char*>(p.Plain().Data()), size_t(std::max(0, p.Length() - 1)));
    }
    return texts;
  }
  TDocMapItem& Item(int32_t index) { return Map->Items()->Items[size_t(index)]; }

  std::unique_ptr<TDoc> Document;
  std::unique_ptr<TDocMap> Map;
};

TEST_F(DocMapTest, FollowsTheCaretAndClickJumpsToAHeading) {
  ASSERT_EQ(Map->Rows().size(), 4u);
  EXPECT_TRUE(Item(0).Selected) << "the heading of the caret";
  Send(QEvent::MouseButtonPress, TextOf(2), Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, TextOf(2), Qt::NoButton);
  EXPECT_EQ(Document->Caret().Par, 4);
  EXPECT_EQ(Map->Items()->Focused, 2);
  EXPECT_TRUE(Item(2).Selected);
  EXPECT_FALSE(Item(0).Selected);
  Document->Caret() = TDocPos{7, 0, 0, 0};
  Map->RefreshFrom(Document.get());
  EXPECT_TRUE(Item(3).Selected) << "a single selection follows the caret";
  EXPECT_FALSE(Item(2).Selected);
}

TEST_F(DocMapTest, DoubleClickAndBoxFoldWithoutMovingTheCaret) {
  Document->Caret() = TDocPos{5, 0, 0, 0};
  Map->RefreshFrom(Document.get());
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(TextOf(0)), QPointF(Map->mapToGlobal(TextOf(0))), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Map.get(), &dbl);
  EXPECT_TRUE(Item(0).Collapsed);
  EXPECT_EQ(Map->Rows().size(), 3u);
  Send(QEvent::MouseButtonRelease, TextOf(0), Qt::NoButton);
  EXPECT_EQ(Document->Caret().Par, 5) << "the release after a double click is no click";
  Send(QEvent::MouseButtonPress, BoxOf(0), Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, BoxOf(0), Qt::NoButton);
  EXPECT_FALSE(Item(0).Collapsed);
  EXPECT_EQ(Document->Caret().Par, 5);
}

TEST_F(DocMapTest, CollapsingTheParentOfTheSelectedHeadingSelectsTheParent) {
  Document->Caret() = TDocPos{3, 0, 0, 0};
  Map->RefreshFrom(Document.get());
  ASSERT_TRUE(Item(1).Selected);
  Send(QEvent::MouseButtonPress, BoxOf(0), Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, BoxOf(0), Qt::NoButton);
  EXPECT_TRUE(Item(0).Collapsed);
  EXPECT_TRUE(Item(0).Selected);
  EXPECT_FALSE(Item(1).Selected);
}

TEST_F(DocMapTest, DeletingACollapsedHeadingWithBodyTakesItsSubtreeInOneStep) {
  Item(0).Collapsed = true;
  Map->UpdateItems(0);
  const int32_t undo = Document->UndoIndex();
  Map->DeleteHeadings(true);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"B", "b", "C", "c"}));
  EXPECT_EQ(Document->UndoIndex(), undo + 1);
  Document->Undo(false);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "a", "A1", "a1", "B", "b", "C", "c"}));
}

TEST_F(DocMapTest, VerticalDragMovesTheSelectedSectionsInOrder) {
  Send(QEvent::MouseButtonPress, TextOf(0), Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, TextOf(0), Qt::NoButton);
  QMouseEvent ctrl(QEvent::MouseButtonRelease, QPointF(TextOf(2)), QPointF(Map->mapToGlobal(TextOf(2))), Qt::LeftButton,
                   Qt::NoButton, Qt::ControlModifier);
  Send(QEvent::MouseButtonPress, TextOf(2), Qt::LeftButton);
  QApplication::sendEvent(Map.get(), &ctrl);
  ASSERT_EQ(Map->Items()->SelectedCount(), 2);
  const QRect last = Map->RowTextRect(3);
  Drag(TextOf(0), QPoint(TextOf(0).x(), last.bottom() + 2));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"A1", "a1", "C", "c", "A", "a", "B", "b"}));
  EXPECT_EQ(Document->Caret().Par, 4) << "the caret goes to the first moved section";
}

TEST_F(DocMapTest, HorizontalDragDemotesTheSelectedHeading) {
  Drag(TextOf(2), TextOf(2) + QPoint(24, 0));
  EXPECT_EQ(Document->Par(4).Format()[ParValue::OutlineLevel], 1);
  EXPECT_EQ(Map->Rows().size(), 4u);
  Options().View.DocMap_Lvls = 0;
  Map->ForgetLists();
  Map->RefreshFrom(Document.get());
  const int32_t undo = Document->UndoIndex();
  Drag(TextOf(0), TextOf(0) + QPoint(24, 0));
  EXPECT_EQ(Document->UndoIndex(), undo) << "with level 1 only no level drag starts";
}

TEST_F(DocMapTest, EmptyMapSaysSo) {
  for (int32_t par = 0; par < 8; ++par) Document->Par(par).Format()[ParValue::OutlineLevel] = 9;
  Map->RefreshFrom(Document.get());
  EXPECT_TRUE(Map->Rows().empty());
  EXPECT_EQ(Map->ClipboardText(), u"<No heading in document>");
  EXPECT_FALSE(Map->CanShift(1));
}

// A freed document's list goes at once: a document made later at the same address is shown its
// own headings, not the folds of the one before.
TEST_F(DocMapTest, AForgottenDocumentLeavesNoListForTheNextAtItsAddress) {
  Send(QEvent::MouseButtonPress, BoxOf(0), Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, BoxOf(0), Qt::NoButton);
  ASSERT_TRUE(Item(0).Collapsed);
  Map->ForgetDoc(*Document);
  EXPECT_EQ(Map->Doc(), nullptr);
  EXPECT_EQ(Map->Items(), nullptr);
  EXPECT_TRUE(Map->Rows().empty());
  Map->RefreshFrom(Document.get());
  EXPECT_FALSE(Item(0).Collapsed);
  EXPECT_EQ(Map->Rows().size(), 4u);
}

TEST_F(DocMapTest, ForgettingAnotherDocumentKeepsTheShownList) {
  auto other = Doc("X\nx\n");
  Map->ForgetDoc(*other);
  EXPECT_EQ(Map->Doc(), Document.get());
  EXPECT_EQ(Map->Rows().size(), 4u);
}

}  // namespace
}  // namespace tessarin::test
