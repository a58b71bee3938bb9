/*
 * Checks the editor for a level's number text, where a placeholder for a level number is one cell
 * just like an ordinary character. The cell model is tested first without a widget, with a fixed
 * cell width so that scrolling and clicks can be worked out by hand. Its positions are good only
 * after Refresh, which measures the cells and settles the first visible one. The last test sends
 * key events to the real widget and counts its change notices.
 */
#include "ui/dialogs/lists/TLevelTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace tessarin::test {
namespace {

// sendEvent delivers straight to the widget and returns after it has been handled, so the widget
// needs neither focus nor to be shown, and the result can be checked at once.
void Key(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(&widget, &press);
}

// Every cell 10 pixels wide: a control of 56 pixels shows five.
int32_t TenPixels(char16_t) { return 10; }

// Refresh comes last because it works from the width, text and caret set before it. With a margin
// of 3 pixels on each side, 56 - 6 = 50 pixels hold five cells.
TLevelTextCells Cells(std::u16string_view text, int32_t caret, int32_t width = 56) {
  TLevelTextCells cells;
  cells.SetControlWidth(width);
  cells.SetText(text);
  cells.SetCaret(caret);
  cells.Refresh(0, TenPixels);
  return cells;
}

TEST(TLevelTextCellsTest, PasteStopsAtALineBreakAndAtTheCellLimit) {
  TLevelTextCells cells = Cells(std::u16string{u'a', char16_t(0), u')'}, 1);
  // Paste returns how many cells went in. Only "xyz" stands before the line break, so the caret
  // moves from 1 to 4.
  EXPECT_EQ(cells.Paste(u"xyz\r\nmore"), 3);
  EXPECT_EQ(cells.Text(), (std::u16string{u'a', u'x', u'y', u'z', char16_t(0), u')'}));
  EXPECT_EQ(cells.Caret(), 4);

  TLevelTextCells full = Cells(std::u16string(250, u'-'), 250);
  // 250 cells leave room for 5 of the 20 characters up to the limit of 255; the rest is dropped,
  // and a further Insert is refused.
  EXPECT_EQ(full.Paste(std::u16string(20, u'+')), 5);
  EXPECT_EQ(full.Count(), TLevelTextCells::MaxCells);
  EXPECT_FALSE(full.Insert(u'!'));
  EXPECT_EQ(full.Count(), TLevelTextCells::MaxCells);
}

TEST(TLevelTextCellsTest, DeletingWhereThereIsNothingFails) {
  TLevelTextCells cells = Cells(u"ab", 0);
  EXPECT_FALSE(cells.Backspace());
  EXPECT_TRUE(cells.Delete());
  EXPECT_EQ(cells.Text(), u"b");
  cells.SetCaret(1);
  EXPECT_FALSE(cells.Delete());
  EXPECT_TRUE(cells.Backspace());
  EXPECT_EQ(cells.Text(), u"");
  EXPECT_FALSE(cells.Backspace());
}

TEST(TLevelTextCellsTest, ClicksFallOnTheNearerCellBoundary) {
  const TLevelTextCells cells = Cells(u"abc", 0);
  // Cells start at x = 3, 13 and 23, and the caret changes over in the middle of each: 7 still
  // belongs before the first cell, 8 after it. A click beyond the text gives its end, 3.
  const struct {
    int32_t x, caret;
  } cases[] = {{0, 0}, {7, 0}, {8, 1}, {12, 1}, {17, 1}, {18, 2}, {40, 3}};
  for (const auto& c : cases) EXPECT_EQ(cells.CellAtX(c.x), c.caret) << c.x;
}

TEST(TLevelTextCellsTest, ALongTextScrollsToKeepTheCaretVisible) {
  TLevelTextCells cells = Cells(u"abcdefghij", 0);
  EXPECT_EQ(cells.VisibleCellCount(), 5);
  cells.MoveCaret(10);  // End
  cells.Refresh(cells.FirstVisible(), TenPixels);
  // With the caret behind cell 10 and five cells visible, the first one shown is 10 - 5 = 5. The
  // caret then stands at the right end, 3 + 5 × 10 = 53.
  EXPECT_EQ(cells.FirstVisible(), 5);
  EXPECT_EQ(cells.CaretX(), 3 + 50);
  cells.MoveCaret(0);  // Home
  cells.Refresh(cells.FirstVisible(), TenPixels);
  EXPECT_EQ(cells.FirstVisible(), 0);
  // Room after the last cell brings scrolled cells back.
  cells.SetText(u"abc");
  // Scrolling to 2 is asked for, but three cells fit into five places, so the first visible cell
  // goes back to 0.
  cells.Refresh(2, TenPixels);
  EXPECT_EQ(cells.FirstVisible(), 0);
}

TEST(TLevelTextEditTest, PlaceholdersShowTheOwnersTextAndKeysEditWholeCells) {
  TLevelTextEdit edit;
  edit.resize(150, 24);
  edit.OnDisplay = [](int32_t code, uint32_t& color, std::u16string& text) {
    color = 0x00FFFF;
    text = code == 0 ? u"1" : u"a";
  };
  int32_t changes = 0;
  edit.OnChange = [&] { ++changes; };
  // Text set through the cells directly raises no change notice, as the count of 2 after the two
  // key edits shows. Refresh must follow to measure the new cells.
  edit.Cells().SetText(std::u16string{char16_t(0), char16_t(1)});
  edit.Refresh(0);
  uint32_t color = 0;
  EXPECT_EQ(edit.ShownText(char16_t(1), &color), u"a");
  EXPECT_EQ(color, 0x00FFFFu);
  EXPECT_EQ(edit.ShownText(u'x'), u"x");
  EXPECT_GT(edit.Cells().CellWidth(0), 0);

  edit.Cells().SetCaret(1);
  Key(edit, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
  EXPECT_EQ(edit.Cells().Text(), (std::u16string{char16_t(0), u'.', char16_t(1)}));
  // Moving the caret is not a change; only the period and the backspace are counted.
  Key(edit, Qt::Key_End);
  Key(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.Cells().Text(), (std::u16string{char16_t(0), u'.'}));
  EXPECT_EQ(changes, 2);
  Key(edit, Qt::Key_Delete);  // nothing after the caret: only a beep
  EXPECT_EQ(changes, 2);

  QApplication::clipboard()->setText(QStringLiteral("-)\nx"));
  // The key event carries the control character that Ctrl+V produces, which must not end up as a
  // cell. The paste stops at the line break and counts as one change, although it adds two cells.
  Key(edit, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
  EXPECT_EQ(edit.Cells().Text(), (std::u16string{char16_t(0), u'.', u'-', u')'}));
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace tessarin::test
