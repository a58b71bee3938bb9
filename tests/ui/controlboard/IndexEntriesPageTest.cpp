/*
 * Checks the control board's list of index entries on two levels. Plain functions for row text,
 * typed search, the row after a deletion and the top row run through small tables of cases, while
 * the panel itself is driven with Qt events built by hand. A panel test builds a document from
 * markup, turns its named fields into index entries, refreshes the document's field index and then
 * the panel, in that order, because the rows come from the index. The hover tests also switch a
 * bit in the shared view options, which outlives a single test.
 */
#include "ui/controlboard/IndexEntriesPage.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "document/model/TField.h"
#include "document/model/UndoTestHelpers.h"
#include "foundation/TOptions.h"
#include "ui/controlboard/BoardListRows.h"
#include "ui/controlboard/BookmarksPage.h"
#include "support/QuietHighlightServices.h"

namespace tessarin::test {
namespace {

TEST(IndexEntriesPageTest, RowTextsCarryTheirReferenceNote) {
  // A row is the entry's text, and if there is a note, a carriage return and the note in brackets
  // follow. Bold and italic together are joined by " & ", but after a page range the style follows
  // a comma. Without switches there is no carriage return at all.
  const struct {
    std::u16string instruction, row;
  } cases[] = {
      {u"XE \"apple\"", u"apple"},
      {u"XE \"apple\" \\t \"pear\"", u"apple\r(cross-reference: \"pear\")"},
      {u"XE \"apple\" \\r \"mark\" \\b", u"apple\r(page range - bookmark \"mark\", bold)"},
      {u"XE \"apple\" \\b \\i", u"apple\r(bold & italic)"},
      {u"XE \"apple\" \\i", u"apple\r(italic)"},
  };
  for (const auto& c : cases) EXPECT_EQ(IndexRowText(c.instruction), c.row);
}

TEST(IndexEntriesPageTest, TypingFindsRowsAndStartsOverOnAMiss) {
  const std::vector<std::u16string> rows{u"Apple", u"abacus", u"About", u"banana"};
  // The caller keeps the search text between keys. ExtendIndexSearch changes it in place and
  // returns the index of the row found.
  std::u16string search;
  EXPECT_EQ(ExtendIndexSearch(rows, search, u'a'), 0);
  EXPECT_EQ(ExtendIndexSearch(rows, search, u'b'), 1) << "case does not count";
  EXPECT_EQ(ExtendIndexSearch(rows, search, u'o'), 2);
  EXPECT_EQ(search, u"abo");
  // The search held "abo", and "abob" begins no row, so the text shrinks to the letter just typed,
  // and "b" finds banana at index 3.
  EXPECT_EQ(ExtendIndexSearch(rows, search, u'b'), 3) << "no row goes on with abob: the search starts again";
  EXPECT_EQ(search, u"b");
  // Neither "bz" nor "z" alone begins a row, so starting over does not help either and the answer
  // is -1.
  EXPECT_EQ(ExtendIndexSearch(rows, search, u'z'), -1);
}

TEST(IndexEntriesPageTest, DeletionHighlightsTheNextRowThatStays) {
  // The expected index counts in the list as it is after the deletion. In the first case old row 2
  // is the next to stay, and with one row gone above it, it becomes row 1. In the last case old
  // row 1 stays and moves up to 0.
  const struct {
    std::vector<bool> selected;
    int32_t highlighted, expected;
  } cases[] = {
      {{false, true, false, false}, 1, 1},  // the row after takes the place
      {{false, false, true, true}, 2, 1},   // the last rows go: the last one left
      {{true, true, true}, 0, -1},          // every row goes
      {{true, false, true, false}, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RowAfterDeletion(c.selected, c.highlighted), c.expected);
}

class IndexPanelTest : public TUndoFixture {
protected:
  // The builder's field of that name becomes an index entry.
  void Entry(const std::string& name, std::u16string instruction) {
    // The markup {<a}{>a} places a field named a, and Builder.Field("a") then reaches it. The text
    // therefore has to be built before Entry is called.
    Builder.Field(name).Type = 4;
    Builder.Field(name).Instruction = std::move(instruction);
  }
  // "One two" with an entry before each word.
  std::unique_ptr<TDoc> TwoEntries(std::u16string first, std::u16string second) {
    auto doc = Builder.Build("{<a}{>a}One {<b}{>b}two\n");
    Entry("a", std::move(first));
    Entry("b", std::move(second));
    // The fields were written directly, not through an operation, so the index has to be told to
    // read them again.
    doc->FieldIndex().Refresh();
    return doc;
  }
  // A shown panel of that size listing the document's entries.
  static std::unique_ptr<TIndexPanel> ShownPanel(TDoc& doc, int32_t width, int32_t height) {
    auto panel = std::make_unique<TIndexPanel>(nullptr, TIndexHooks{});
    panel->resize(width, height);
    panel->show();
    panel->Refresh(&doc);
    // Showing and filling the list posts layout work. Running it here gives the callers'
    // visualItemRect calls settled positions.
    QApplication::processEvents();
    return panel;
  }
  // The mouse moved over the middle of a row.
  static void MoveOver(TIndexPanel& panel, int32_t row) {
    // The rectangle is in viewport coordinates, and a Qt item view gets its mouse events through
    // the viewport, so the event goes there and not to the panel itself.
    const QPoint at = panel.visualItemRect(panel.item(row)).center();
    QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(panel.viewport()->mapToGlobal(at)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel.viewport(), &event);
  }
};

TEST_F(IndexPanelTest, EachDocumentKeepsItsHighlightedEntry) {
  auto first = Builder.Build("{<a}{>a}One {<b}{>b}two {<c}{>c}three\n");
  Builder.Field("a").Type = 4;
  Builder.Field("a").Instruction = u"XE \"one\"";
  Builder.Field("b").Type = 4;
  Builder.Field("b").Instruction = u"XE \"two\"";
  Builder.Field("c").Type = 4;
  Builder.Field("c").Instruction = u"XE \"three\"";
  // The second document gets its own builder, which keeps its field names apart from those of the
  // first.
  TDocBuilder otherBuilder;
  auto second = otherBuilder.Build("{<x}{>x}Other\n");
  otherBuilder.Field("x").Type = 4;
  otherBuilder.Field("x").Instruction = u"XE \"other\"";
  for (TDoc* doc : {first.get(), second.get()}) doc->FieldIndex().Refresh();
  TIndexPanel panel(nullptr, {});
  panel.Refresh(first.get());
  ASSERT_EQ(panel.count(), 3);
  panel.setCurrentRow(2);
  panel.Refresh(second.get());
  EXPECT_EQ(panel.count(), 1);
  panel.Refresh(first.get());
  EXPECT_EQ(panel.currentRow(), 2) << "switching back restores the document's entry";
  // Row 2 is "three", which begins with "t". The search tries the highlighted row first, so it
  // does not jump to "two" at row 1, although that begins with "t" as well.
  QKeyEvent t(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
  QApplication::sendEvent(&panel, &t);
  EXPECT_EQ(panel.currentRow(), 2) << "the highlighted row already begins with the search";
  // The search text is now "tw". "three" no longer fits, and the match lies above the highlighted
  // row, so the search must also reach rows before it.
  QKeyEvent w(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, QStringLiteral("w"));
  QApplication::sendEvent(&panel, &w);
  EXPECT_EQ(panel.currentRow(), 1);
  EXPECT_EQ(panel.SearchText(), u"tw");
  // A cursor key carries no text and ends the typed search. The next letter would start a new one
  // instead of extending "tw".
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(&panel, &down);
  EXPECT_TRUE(panel.SearchText().empty());
}

TEST_F(IndexPanelTest, AChangeOfTheDocumentForgetsThePickedEntry) {
  // The document has to record its operations, because the test later takes one back with Undo.
  auto doc = BuildRecordingDoc(Builder, {"{<a}{>a}One {<b}{>b}two {<c}{>c}three\n", {}, {}, {}});
  for (const auto& [mark, text] : {std::pair{"a", u"XE \"one\""}, std::pair{"b", u"XE \"two\""},
                                   std::pair{"c", u"XE \"three\""}}) {
    Builder.Field(mark).Type = 4;
    Builder.Field(mark).Instruction = text;
  }
  doc->FieldIndex().Refresh();
  // The caret stands at the very start, by the field "a", so row 0 is the one to highlight as long
  // as nothing has been picked.
  doc->Caret() = TDocPos{0, 0, 0, 0};
  TIndexPanel panel(nullptr, {});
  panel.Refresh(doc.get());
  EXPECT_EQ(panel.currentRow(), 0) << "the entry at the caret";
  panel.setCurrentRow(2);
  panel.Refresh(doc.get());
  EXPECT_EQ(panel.currentRow(), 2) << "the pick stays while the document does not change";
  // The insertion runs as a recorded operation. It leaves the three entries as they are and merely
  // moves them, and that is already enough to drop the pick.
  Record(*doc, [&] { doc->AddSubOperation(Insertion(*doc, 0, 0, Builder.Pars().Content("!"), 0)); });
  doc->FieldIndex().Refresh();
  panel.Refresh(doc.get());
  EXPECT_EQ(panel.currentRow(), 0) << "after a change the caret's entry again";
  // A fresh pick away from row 0 is needed here, or the undo below would have nothing to forget
  // and the check would pass by itself.
  panel.setCurrentRow(1);
  doc->Undo(false);
  doc->FieldIndex().Refresh();
  panel.Refresh(doc.get());
  EXPECT_EQ(panel.currentRow(), 0) << "an undo is a change too";
}

// The letters typed to find a row stand out inverted at its start.
TEST_F(IndexPanelTest, TheTypedPrefixIsDrawnInverted) {
  auto doc = TwoEntries(u"XE \"one\"", u"XE \"twofold\"");
  TIndexPanel panel(nullptr, {});
  panel.resize(200, 120);
  panel.Refresh(doc.get());
  for (const QString& typed : {QStringLiteral("t"), QStringLiteral("w")}) {
    // The key code is 0 and the letter is in the event's text, so the search has to take its
    // letters from the text.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, typed);
    QApplication::sendEvent(&panel, &key);
  }
  ASSERT_EQ(panel.SearchText(), u"tw");
  ASSERT_EQ(panel.currentRow(), 1);
  // Grabbing the viewport paints it into a pixmap, so the panel need not be shown for this test.
  const QImage view = panel.viewport()->grab().toImage();
  const QRect row = panel.visualItemRect(panel.item(1));
  const int32_t prefixWidth = QFontMetrics(panel.font()).horizontalAdvance(QStringLiteral("tw"));
  // This pixel lies near the right edge, well past the short text "twofold", and so gives the
  // plain background of the highlighted row.
  const QColor back = view.pixelColor(row.right() - 2, row.center().y());
  // The sampled area is the prefix "tw" less a few pixels at its edges. Thin letters would leave
  // most of it in the background colour, while an inverted block changes most of it: with 100
  // pixels sampled, 51 must differ, since 51 * 2 is more than 100.
  int32_t inked = 0, all = 0;
  for (int32_t y = row.top() + 3; y < row.bottom() - 2; ++y)
    for (int32_t x = row.left() + 4; x < row.left() + 2 + prefixWidth; ++x, ++all)
      if (view.pixelColor(x, y) != back) ++inked;
  ASSERT_GT(all, 0);
  EXPECT_GT(inked * 2, all) << "the prefix is a block of the text colour, not letters on the row's background";
}

// Resting the mouse on a row shows its entry in the document for a moment, where the option asks
// for it; leaving the list takes the preview away.
TEST_F(IndexPanelTest, HoveringOverAnEntryPreviewsItWhileTheOptionIsOn) {
  // Declared before the document and the panel, so it is destroyed after both and the highlight
  // services outlast everything that may use them.
  TQuietHighlightServices services;
  auto doc = BuildRecordingDoc(Builder, {"One {<a}{>a}two\n", {}, {}, {}});
  Builder.Field("a").Type = 4;
  Builder.Field("a").Instruction = u"XE \"two\"";
  doc->FieldIndex().Refresh();
  TIndexPanel panel(nullptr, {});
  panel.resize(200, 200);
  panel.show();
  panel.Refresh(doc.get());
  QApplication::processEvents();
  ASSERT_EQ(panel.count(), 1);
  const QPoint over = panel.visualItemRect(panel.item(0)).center();
  const auto move = [&](QPoint at) {
    QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(panel.viewport()->mapToGlobal(at)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel.viewport(), &event);
  };
  // The bit is cleared first because its state on entry is not known to the test.
  Options().View.Flags &= ~0x200u;
  move(over);
  EXPECT_EQ(doc->Highlighting().Step(), 0) << "previews are off";
  Options().View.Flags |= 0x200u;
  // The mouse moves to the same point as before. The option is looked at on each move, so the
  // preview starts although the row under the mouse has not changed.
  move(over);
  EXPECT_NE(doc->Highlighting().Step(), 0);
  // Moves go to the viewport, but the leave event goes to the panel itself, which takes the
  // preview away.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&panel, &leave);
  EXPECT_EQ(doc->Highlighting().Step(), 0);
}

// While one entry previews, the entry the user had selected before the preview counts as selected:
// moving onto it ends the preview instead of previewing it.
TEST_F(IndexPanelTest, APreviewEndsOverTheEntrySelectedBeforeIt) {
  TQuietHighlightServices services;
  auto doc = TwoEntries(u"XE \"one\"", u"XE \"two\"");
  const std::unique_ptr<TIndexPanel> panel = ShownPanel(*doc, 200, 200);
  ASSERT_EQ(panel->count(), 2);
  Options().View.Flags |= 0x200u;
  MoveOver(*panel, 0);
  ASSERT_NE(doc->Highlighting().Step(), 0);
  // The preview itself tells where the entry lies, so no field offsets are written into the test.
  // The range is copied now because the leave event below ends the highlighting.
  const TDocRange first = doc->Highlighting().HighlightedRanges().GetRange(0);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(panel.get(), &leave);
  ASSERT_EQ(doc->Highlighting().Step(), 0);
  // The selection is made while no preview runs, so it counts as the user's own when the preview
  // of row 1 begins.
  doc->Selection().SetRange(first.Start.Par, first.Start.Offset, first.Finish.Par, first.Finish.Offset);
  MoveOver(*panel, 1);
  ASSERT_NE(doc->Highlighting().Step(), 0) << "the other entry previews";
  MoveOver(*panel, 0);
  EXPECT_EQ(doc->Highlighting().Step(), 0) << "the selected entry ends the preview";
  // The bit is in the shared options, so it is cleared again for the tests that run after this
  // one.
  Options().View.Flags &= ~0x200u;
}

// A row the list cuts off at the right shows whole over the row when the mouse rests on it; a
// row that fits shows nothing more.
TEST_F(IndexPanelTest, ARowCutOffAtTheRightShowsWholeInAHint) {
  auto doc = TwoEntries(u"XE \"short\"", u"XE \"a very long index entry that the narrow list cannot show\" \\b");
  TIndexPanel panel(nullptr, {});
  panel.resize(120, 200);
  panel.show();
  panel.Refresh(doc.get());
  QApplication::processEvents();
  ASSERT_EQ(panel.count(), 2);
  // Sends the tooltip event Qt would send after a rest, without waiting for it. findChild also
  // returns a hidden window, so visibility is checked as well, and null means that no hint shows.
  const auto rest = [&](int32_t row) {
    const QPoint at = panel.visualItemRect(panel.item(row)).center();
    QHelpEvent event(QEvent::ToolTip, at, panel.viewport()->mapToGlobal(at));
    QApplication::sendEvent(panel.viewport(), &event);
    const auto* hint = panel.findChild<TBookmarkPanelHintWindow*>();
    return hint && hint->isVisible() ? hint : nullptr;
  };
  // The cut row comes first. The check of row 0 afterwards then also proves that a hint already on
  // screen goes away over a row that fits.
  const TBookmarkPanelHintWindow* hint = rest(1);
  ASSERT_NE(hint, nullptr);
  EXPECT_GT(hint->width(), panel.viewport()->width()) << "the hint is as wide as the whole row text";
  EXPECT_EQ(rest(0), nullptr);
}

TEST(BoardListRowsTest, TheTopRowMovesOnlyAsFarAsTheHighlightedRowNeeds) {
  // Rows top to top + visible - 1 are in view. With top 10 and 5 rows these are 10 to 14, so row
  // 15 needs a top of 15 - 5 + 1 = 11 and row 30 needs 26.
  const struct {
    int32_t top, row, visible, expected;
  } cases[] = {
      {10, 4, 5, 4},    // above: the row becomes the top row
      {10, 12, 5, 10},  // shown: the top row stays
      {10, 14, 5, 10},  // the last shown row
      {10, 15, 5, 11},  // just below: one row down
      {10, 30, 5, 26},
      {10, -1, 5, 10},  // no highlighted row
  };
  for (const auto& c : cases)
    EXPECT_EQ(TopRowShowing(c.top, c.row, c.visible), c.expected) << c.top << " " << c.row;
}

TEST_F(IndexPanelTest, EachDocumentKeepsItsTopRow) {
  std::string text;
  // Makes 40 fields named e0 to e39, far more rows than a panel 120 pixels high can show, so that
  // there is something to scroll.
  for (int32_t i = 0; i < 40; ++i) text += "{<e" + std::to_string(i) + "}{>e" + std::to_string(i) + "}w ";
  auto first = Builder.Build(text + "\n");
  for (int32_t i = 0; i < 40; ++i) {
    TField& field = Builder.Field("e" + std::to_string(i));
    field.Type = 4;
    // The letters start over at i = 26, so the last 14 entries repeat the texts of the first 14,
    // and order by text differs from order in the document.
    field.Instruction = u"XE \"entry " + std::u16string(1, char16_t(u'A' + i % 26)) + u"\"";
  }
  TDocBuilder otherBuilder;
  auto second = otherBuilder.Build("{<x}{>x}Other\n");
  otherBuilder.Field("x").Type = 4;
  otherBuilder.Field("x").Instruction = u"XE \"other\"";
  for (TDoc* doc : {first.get(), second.get()}) doc->FieldIndex().Refresh();
  TIndexPanel panel(nullptr, {});
  panel.resize(200, 120);
  panel.show();
  panel.Refresh(first.get());
  ASSERT_EQ(panel.count(), 40);
  panel.setCurrentRow(22);
  // Setting the current row can scroll the list by itself, so the wanted top row is set after it.
  // Row 22 then shows as the third row from the top.
  panel.scrollToItem(panel.item(20), QAbstractItemView::PositionAtTop);
  QApplication::processEvents();
  ASSERT_EQ(ListTopRow(panel), 20);
  panel.Refresh(second.get());
  EXPECT_EQ(ListTopRow(panel), 0);
  panel.Refresh(first.get());
  QApplication::processEvents();
  EXPECT_EQ(panel.currentRow(), 22);
  EXPECT_EQ(ListTopRow(panel), 20) << "switching back shows the rows the document showed";

  // Sorting finds the top row again, so that the highlighted row shows in the new order.
  panel.scrollToItem(panel.item(0), QAbstractItemView::PositionAtTop);
  QApplication::processEvents();
  ASSERT_EQ(ListTopRow(panel), 0);
  // The command changes the order kept for the document, not the panel's rows, so the panel is
  // refreshed before it is looked at.
  RunIndexCommand(*first, IndexCmd::SortByLocation, {});
  panel.Refresh(first.get());
  QApplication::processEvents();
  EXPECT_EQ(panel.currentRow(), 22);
  // The exact top row depends on the row height, so only the window is checked. If 6 rows fit, any
  // top from 17 to 22 keeps row 22 in view.
  const int32_t top = ListTopRow(panel);
  EXPECT_LE(top, 22);
  EXPECT_GT(top + ListVisibleRows(panel), 22) << "the highlighted row is in view";
}

}  // namespace
}  // namespace tessarin::test
