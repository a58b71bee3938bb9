// The Fast Navigation window over a real document: digits set and remove marks.
#include "ui/docwindow/FastNavForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "document/editing/NavigationMarks.h"
#include "document/model/TDoc.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TUndoList.h"
#include "ui/docwindow/DocWindowTestFixture.h"

namespace tessarin::test {
namespace {

// Checks the digits and hints of the buttons, then drives the window with keys, clicks and direct
// calls and looks at the mark slots. The slots are global and point into the document, so they
// outlive a window and must be emptied before the document is freed. The window learns of the
// active document, and of which documents are open, through hooks that the fixture supplies.
TEST(FastNavFormTest, ButtonsStandForOneToNineThenZero) {
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(FastNavButtonDigit(i), i + 1);
  EXPECT_EQ(FastNavButtonDigit(9), 0);
  EXPECT_EQ(FastNavHint(u"a.rtf", true, 2), u"a.rtf (page 2)\n\nClick to remove this location from fast navigation.");
  EXPECT_EQ(FastNavHint(u"a.rtf", false, 7).substr(0, 19), u"a.rtf (paragraph 7)");
}

class FastNavWindowTest : public TDocWindowTest {
protected:
  void TearDown() override {
    for (int32_t s = 0; s < FastNavSlotCount; ++s) *FastNavSlot(s) = TFastNavSlot{};
    TDocWindowTest::TearDown();
  }
  // The hooks read the fixture when they are called, so a test can change the answer for a window
  // that already exists.
  TFastNavHooks Hooks() {
    TFastNavHooks hooks;
    hooks.ActiveDoc = [this] { return FDoc.get(); };
    hooks.DocOpen = [this](const TDoc* doc) { return Open && doc == FDoc.get(); };
    return hooks;
  }
  static void Press(QWidget& form, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString());
    QApplication::sendEvent(&form, &press);
  }
  // Hides the fixture's method of the same name, which is why the tests call TDocWindowTest::Open
  // in full.
  bool Open = true;
};

TEST_F(FastNavWindowTest, ADigitMarksTheCaretAndClosesAgainItRemovesTheMarkAndStays) {
  TDocWindowTest::Open("Alpha beta.\\par Gamma.\\par");
  CaretAt(1, 2);
  {
    TFastNavForm form(Hooks());
    form.show();
    Press(form, Qt::Key_3);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
  }
  ASSERT_EQ(FastNavSlot(3)->Doc, FDoc.get());
  ASSERT_EQ(FastNavSlot(3)->Marks.size(), 1u);
  EXPECT_EQ(FastNavSlot(3)->Marks[0]->Range.Start.Par, 1);
  // Setting a mark is an operation in the undo list, so it can be undone like an edit.
  EXPECT_EQ(FDoc->UndoList().Operation(FDoc->UndoIndex()).Kind, okFastNavigation);

  TFastNavForm again(Hooks());
  again.UpdateButtonHints();
  EXPECT_TRUE(again.Button(3)->Marked());
  EXPECT_TRUE(again.Button(3)->toolTip().contains("(page 1)"));
  EXPECT_TRUE(again.Button(4)->toolTip().isEmpty());
  again.show();
  Press(again, Qt::Key_3);
  // Setting a mark accepts and closes the window, but removing one leaves it open.
  EXPECT_TRUE(again.isVisible());
  EXPECT_EQ(FastNavSlot(3)->Doc, nullptr);
  EXPECT_FALSE(again.Button(3)->Marked());
  EXPECT_TRUE(again.Button(3)->toolTip().isEmpty());
  // The tenth button marks the digit 0.
  again.Button(0)->click();
  EXPECT_EQ(FastNavSlot(0)->Doc, FDoc.get());
}

TEST_F(FastNavWindowTest, EscapeClosesWithoutAChangeAndClosedDocumentsLoseTheirMarks) {
  TDocWindowTest::Open("Alpha.\\par");
  {
    TFastNavForm form(Hooks());
    form.show();
    Press(form, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
  }
  for (int32_t s = 0; s < FastNavSlotCount; ++s) EXPECT_EQ(FastNavSlot(s)->Doc, nullptr);
  EXPECT_FALSE(FDoc->CanUndo());

  TFastNavForm form(Hooks());
  form.ToggleMark(5);
  ASSERT_EQ(FastNavSlot(5)->Doc, FDoc.get());
  Open = false;  // as if the document had been closed
  // The document still exists here; the hook's answer alone makes the slot let go of it.
  ValidateFastNavMarks(Hooks().DocOpen);
  EXPECT_EQ(FastNavSlot(5)->Doc, nullptr);
}

TEST_F(FastNavWindowTest, AMarkThatUndoTookAwayIsForgottenBeforeTheWindowReadsIt) {
  TDocWindowTest::Open("Alpha beta.\\par Gamma.\\par");
  CaretAt(1, 2);
  // The temporary window is gone after this statement, but its mark stays in the global slot.
  TFastNavForm(Hooks()).ToggleMark(2);
  ASSERT_EQ(FastNavSlot(2)->Doc, FDoc.get());
  FDoc->Undo(false);
  Type("xyz");  // drops the redo tail, which frees the bookmark behind the mark
  TFastNavForm form(Hooks());
  // The slot may still refer to the freed bookmark, so marks have to be validated before a hint
  // reads their place.
  form.UpdateButtonHints();
  EXPECT_FALSE(form.Button(2)->Marked());
  EXPECT_TRUE(form.Button(2)->toolTip().isEmpty());
  EXPECT_EQ(FastNavSlot(2)->Doc, nullptr);
}

}  // namespace
}  // namespace tessarin::test
