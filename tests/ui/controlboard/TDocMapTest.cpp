/*
 * Exercises the document map, the outline of headings beside a document, mostly by sending it
 * mouse events at positions taken from its own rows. RefreshFrom lists the headings by outline
 * level and selects the one the caret belongs to. Clicks, folds, drags and hovering then act on
 * the map, and the tests check the document's text, caret, highlight and undo index. The map keeps
 * a list for each document, so folds last when another document is shown, until the list is
 * forgotten.
 */
#include "ui/controlboard/TDocMap.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "document/editing/EditTestHelpers.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Styles.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"
#include "foundation/TOptions.h"
#include "support/QuietHighlightServices.h"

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
    // Levels count from 0, and 9 marks body text. The headings are paragraphs 0, 2, 4 and 6, so
    // with nothing folded rows 0 to 3 are A, A1, B and C.
    const int32_t levels[] = {0, 9, 1, 9, 0, 9, 0, 9};
    for (int32_t par = 0; par < 8; ++par) Document->Par(par).Format()[ParValue::OutlineLevel] = levels[par];
    Map = std::make_unique<TDocMap>(nullptr);
    Map->resize(220, 300);
    Map->show();
    Map->RefreshFrom(Document.get());
  }
  void TearDown() override {
    // The map still refers to Document, so it is destroyed first.
    Map.reset();
    TEditFixture::TearDown();
  }
  QPoint TextOf(int32_t row) const { return Map->RowTextRect(row).center(); }
  // The fold box lies just left of the heading's text, so a point 7 pixels before the text hits
  // it.
  QPoint BoxOf(int32_t row) const {
    const QRect text = Map->RowTextRect(row);
    return QPoint(text.left() - 7, text.center().y());
  }
  // buttons holds what is down after the event: none for a release. A move with none down is
  // hovering, and a move with the left button down is part of a drag.
  void Send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(Map->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(Map.get(), &event);
  }
  // Several moves are sent so that the map sees a drag under way before the release. A distance of
  // 24 goes in steps of 6. The extra move to the target makes up for rounding when the distance
  // does not divide by four.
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
      // Leaves out the paragraph end: "A" has length 2 and gives one character. The max keeps a
      // length of 0 from turning into a huge size_t.
      texts.emplace_back(reinterpret_cast<const char*>(p.Plain().Data()), size_t(std::max(0, p.Length() - 1)));
    }
    return texts;
  }
  // Counts headings in the document's list, including those hidden under a fold, whereas TextOf
  // and BoxOf count visible rows. The two agree only while nothing above is folded.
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

TEST_F(DocMapTest, ACaretInANoteHighlightsTheHeadingOfItsReference) {
  // 0 A (1)   1 a with a footnote   2 B (1)   3 b with an endnote; the notes follow as 4 and 5.
  auto doc = Doc(TStoryTexts{"A\na{<f}{note}{>f}\nB\nb{<e}{note}{>e}\n", "{<ft}{note} See{par}{>ft}",
                             "{<et}{note} Also{par}{>et}", {}});
  // Builder names the fields by their tags. Linking each note text to its reference gives the map
  // a way from a caret in the note back to a body paragraph.
  for (const auto& [text, ref] : {std::pair{"ft", "f"}, std::pair{"et", "e"}}) {
    Builder.Field(ref).Class = FieldClass::NoteReference;
    Builder.Field(text).Class = FieldClass::NoteText;
    Builder.Field(text).NoteRef = &Builder.Field(ref);
  }
  const int32_t levels[] = {0, 9, 0, 9};
  for (int32_t par = 0; par < 4; ++par) doc->Par(par).Format()[ParValue::OutlineLevel] = levels[par];
  const int32_t footnote = doc->StoryFirstPar(Story::Footnotes), endnote = doc->StoryFirstPar(Story::Endnotes);
  // The footnote's reference is in paragraph 1, under A, and the endnote's in paragraph 3, under
  // B. The last two cases put the caret in those body paragraphs themselves and expect the same
  // headings.
  const struct {
    int32_t caret, heading;
  } cases[] = {{footnote, 0}, {endnote, 1}, {3, 1}, {1, 0}};
  for (const auto& c : cases) {
    doc->Caret() = TDocPos{c.caret, 1, 0, 0};
    Map->RefreshFrom(doc.get());
    ASSERT_EQ(Map->Items()->Items.size(), 2u);
    EXPECT_TRUE(Item(c.heading).Selected) << "caret in paragraph " << c.caret;
    EXPECT_FALSE(Item(1 - c.heading).Selected) << "caret in paragraph " << c.caret;
  }
}

// Resting the mouse on a heading's text previews the heading in the document; beside the text,
// or outside the map, the preview goes.
TEST_F(DocMapTest, HoveringOverAHeadingPreviewsIt) {
  TQuietHighlightServices services;
  Options().View.Flags |= 0x200u;
  Send(QEvent::MouseMove, TextOf(2), Qt::NoButton);
  EXPECT_NE(Document->Highlighting().Step(), 0);
  Send(QEvent::MouseMove, QPoint(Map->width() - 2, TextOf(2).y()), Qt::NoButton);
  EXPECT_EQ(Document->Highlighting().Step(), 0) << "beside the text";
  // Starts a fresh preview, so that the Leave event has one to end.
  Send(QEvent::MouseMove, TextOf(1), Qt::NoButton);
  ASSERT_NE(Document->Highlighting().Step(), 0);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(Map.get(), &leave);
  EXPECT_EQ(Document->Highlighting().Step(), 0);
  Options().View.Flags &= ~0x200u;
  Send(QEvent::MouseMove, TextOf(2), Qt::NoButton);
  EXPECT_EQ(Document->Highlighting().Step(), 0) << "previews are off";
}

// Moving from one preview onto the heading the user had selected before shows that selection
// again: the preview's own selection is not the one that counts.
TEST_F(DocMapTest, APreviewEndsOverTheHeadingSelectedBeforeIt) {
  TQuietHighlightServices services;
  Options().View.Flags |= 0x200u;
  // The finish paragraph is the last argument: this selects offsets 0 to 1 of paragraph 4.
  SetSelection(*Document, 4, 0, 0, 1, 4);  // "B"
  Send(QEvent::MouseMove, TextOf(3), Qt::NoButton);
  ASSERT_NE(Document->Highlighting().Step(), 0) << "C previews";
  // The preview of C has put its own selection in the document, so the map must compare B with the
  // selection from before the preview.
  Send(QEvent::MouseMove, TextOf(2), Qt::NoButton);
  EXPECT_EQ(Document->Highlighting().Step(), 0) << "B is selected already";
  ASSERT_EQ(Document->Selection().Count(), 1);
  EXPECT_EQ(Document->Selection().GetRange(0).Start.Par, 4);
  Options().View.Flags &= ~0x200u;
}

TEST_F(DocMapTest, DoubleClickAndBoxFoldWithoutMovingTheCaret) {
  // The caret is in B's body, away from A, so a fold that also jumped to the heading would show.
  Document->Caret() = TDocPos{5, 0, 0, 0};
  Map->RefreshFrom(Document.get());
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(TextOf(0)), QPointF(Map->mapToGlobal(TextOf(0))), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Map.get(), &dbl);
  EXPECT_TRUE(Item(0).Collapsed);
  // A1 is hidden under A, so three of the four headings have rows.
  EXPECT_EQ(Map->Rows().size(), 3u);
  Send(QEvent::MouseButtonRelease, TextOf(0), Qt::NoButton);
  EXPECT_EQ(Document->Caret().Par, 5) << "the release after a double click is no click";
  Send(QEvent::MouseButtonPress, BoxOf(0), Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, BoxOf(0), Qt::NoButton);
  EXPECT_FALSE(Item(0).Collapsed);
  EXPECT_EQ(Document->Caret().Par, 5);
}

TEST_F(DocMapTest, CollapsingTheParentOfTheSelectedHeadingSelectsTheParent) {
  // The caret in a1 selects A1, whose row disappears once A is folded. The selection must move to
  // a heading that is still visible.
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
  // Setting the flag directly does not rebuild the rows; UpdateItems does. A is the selected
  // heading because the caret is still in its section, and being folded it stands for paragraphs 0
  // to 3.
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
  // The press carries no modifier and the release carries Ctrl, which is enough to add B to the
  // selection instead of replacing A.
  Send(QEvent::MouseButtonPress, TextOf(2), Qt::LeftButton);
  QApplication::sendEvent(Map.get(), &ctrl);
  ASSERT_EQ(Map->Items()->SelectedCount(), 2);
  const QRect last = Map->RowTextRect(3);
  // The drop is 2 pixels below the last row, so the sections go to the end. A is not folded, so
  // only "A" and "a" move with it and A1 stays behind. B follows A as before, leaving A1, a1, C,
  // c, A, a, B, b.
  Drag(TextOf(0), QPoint(TextOf(0).x(), last.bottom() + 2));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"A1", "a1", "C", "c", "A", "a", "B", "b"}));
  EXPECT_EQ(Document->Caret().Par, 4) << "the caret goes to the first moved section";
}

TEST_F(DocMapTest, HorizontalDragDemotesTheSelectedHeading) {
  // A drag of 24 pixels to the right is one level: B goes from 0 to 1, while its row stays in the
  // map.
  Drag(TextOf(2), TextOf(2) + QPoint(24, 0));
  EXPECT_EQ(Document->Par(4).Format()[ParValue::OutlineLevel], 1);
  EXPECT_EQ(Map->Rows().size(), 4u);
  Options().View.DocMap_Lvls = 0;
  // Drops the lists, so that the next refresh builds them for the new choice of levels.
  Map->ForgetLists();
  Map->RefreshFrom(Document.get());
  const int32_t undo = Document->UndoIndex();
  Drag(TextOf(0), TextOf(0) + QPoint(24, 0));
  EXPECT_EQ(Document->UndoIndex(), undo) << "with level 1 only no level drag starts";
}

// Another choice of levels drops what was selected for the old ones, not the folds of any map.
TEST_F(DocMapTest, ShowingOtherLevelsKeepsEachDocumentsFoldsButNotItsSelection) {
  auto other = Doc("X\nx\nY\n");
  other->Par(0).Format()[ParValue::OutlineLevel] = 0;
  other->Par(2).Format()[ParValue::OutlineLevel] = 0;
  Map->RefreshFrom(other.get());
  // Marks a heading away from the caret in a list that is about to go out of view, to see whether
  // LevelsChanged reaches lists that are not shown.
  Item(1).Selected = true;
  Map->RefreshFrom(Document.get());
  Send(QEvent::MouseButtonPress, BoxOf(0), Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, BoxOf(0), Qt::NoButton);
  ASSERT_TRUE(Item(0).Collapsed);
  Options().View.DocMap_Lvls = 0;
  Map->LevelsChanged();
  EXPECT_TRUE(Map->Rows().empty()) << "the rows are built anew";
  Map->RefreshFrom(Document.get());
  EXPECT_TRUE(Item(0).Collapsed);
  Map->RefreshFrom(other.get());
  ASSERT_EQ(Map->Items()->Items.size(), 2u);
  EXPECT_FALSE(Item(1).Selected) << "the other document's selection is gone";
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
  // Refreshing from the same object gives the map an address it has seen before, without relying
  // on the allocator to reuse one.
  Map->RefreshFrom(Document.get());
  EXPECT_FALSE(Item(0).Collapsed);
  EXPECT_EQ(Map->Rows().size(), 4u);
}

TEST_F(DocMapTest, ForgettingAnotherDocumentKeepsTheShownList) {
  auto other = Doc("X\nx\n");
  // This document was never shown, so the map has no list for it and must leave the current one
  // alone.
  Map->ForgetDoc(*other);
  EXPECT_EQ(Map->Doc(), Document.get());
  EXPECT_EQ(Map->Rows().size(), 4u);
}

}  // namespace
}  // namespace tessarin::test
