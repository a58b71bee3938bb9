// The program's own paths reach the engine's and the windows' code: closing a document, a drag
// out of a window and whole-word find, each started the way a user starts it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "app/MainWindowFixture.h"
#include "document/editing/SpellHooks.h"
#include "document/layout/Caret.h"
#include "document/model/TDocSelection.h"
#include "tools/search/DocumentSearch.h"
#include "ui/commands/TCommandManager.h"
#include "ui/docwindow/DocMouse.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"

namespace tessarin::test {
namespace {

class ProgramPathsTest : public TMainWindowTest {
protected:
  // The window point in the middle of the character at a text position.
  static QPoint At(TDoc& doc, int32_t par, int32_t offset) {
    TDocPos pos{par, offset, 0, 0};
    doc.LocatePosition(pos, false);
    doc.SetCaretPos(pos, 0);
    const TCaretRecord& record = doc.CaretRecord();
    const TPoint point = DocFormOf(doc)->DocToWindow({record.Pos.X + 1, record.Pos.Y + record.Height / 2});
    return {point.X, point.Y};
  }
};

constexpr int32_t CloseCommand = 140;

// A closed document's spell-check state goes with it; the program keeps no state for documents
// that no longer exist.
TEST_F(ProgramPathsTest, ClosingADocumentForgetsItsSpellCheckState) {
  TDoc& doc = Open(Document("spelling.rtf", "Some speling here"));
  const int32_t serial = doc.SerialNumber();
  DocSpellcheck(doc).Pass = SpellPass::Running;
  ASSERT_TRUE(HasDocSpellcheck(serial));
  CommandManager().Execute(CloseCommand);
  QApplication::processEvents();
  ASSERT_EQ(DocDispatcher().DocCount(), 0);
  EXPECT_FALSE(HasDocSpellcheck(serial));
}

// A selection dragged out of its window leaves as a drag of the toolkit. When that drag has
// ended (here at once: the offscreen desktop takes no drops), the press that began it is over
// too: the window no longer waits for the button to come up.
TEST_F(ProgramPathsTest, ADragOutOfTheWindowEndsThePressThatBeganIt) {
  TDoc& doc = Open(Document("drag.rtf", "Alpha beta gamma"));
  TDocForm* form = DocFormOf(doc);
  ASSERT_NE(form, nullptr);
  const QPoint inside = At(doc, 0, 8);
  SetSelection(doc, 0, 6, 0, 10, 0);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(inside), QPointF(form->mapToGlobal(inside)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form, &press);
  ASSERT_TRUE(form->Flags() & MouseFlag::DragPending);
  const QPoint outside = form->mapToGlobal(QPoint(-60, -60));
  form->Mouse().MouseMove({-60, -60}, MouseKey::LButton, {outside.x(), outside.y()});
  QApplication::processEvents();
  EXPECT_FALSE(form->Flags() & MouseFlag::DragPending);
  EXPECT_FALSE(form->Flags() & MouseFlag::OleSource);
  EXPECT_EQ(doc.Selection().GetRange(0).Start.Offset, 6) << "nothing moved";
}

// Whole-word find takes its word ends from the paragraph's own rule, in the language of the
// text, with the program's separator table.
TEST_F(ProgramPathsTest, WholeWordFindUsesTheParagraphsWordBreaks) {
  TDoc& doc = Open(Document("words.rtf", "don't AT&T cat"));
  TDocumentSearch search(doc);
  const struct {
    std::string Find;
    size_t Count;
  } cases[] = {{"don", 0}, {"AT", 0}, {"cat", 1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(search.SetFind(std::u16string(c.Find.begin(), c.Find.end()), FindOption::WholeWords, {})) << c.Find;
    bool tooComplex = false;
    EXPECT_EQ(search.FindAll(100, tooComplex).size(), c.Count) << c.Find;
  }
}

}  // namespace
}  // namespace tessarin::test
