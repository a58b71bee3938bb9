/*
 * Drives the style edit dialog and the style list dialog over a small sheet of four styles,
 * without a person at the screen. The message box and hot key hooks are process-wide, so the
 * fixture swaps in lambdas that record texts and give a preset answer, and puts the saved hooks
 * back afterwards. The tests set a widget, call the matching handler by hand and then read the
 * outcome from the edited TStyle copy, the widgets, the recorded texts or ModalResult.
 */
#include "ui/dialogs/styles/EditStyleForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <map>
#include <string>
#include <vector>

#include "document/editing/EditTestHelpers.h"
#include "document/model/TAutoList.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleManager.h"
#include "foundation/UndefValue.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/styles/StyleListForm.h"
#include "ui/dialogs/styles/StyleSheetEditing.h"
#include "controls/TTreeViewEx.h"

namespace tessarin::test {
namespace {

class EditStyleFormTest : public TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    CreateStyleManager(0);
    SavedBox = StyleMessageBox();
    StyleMessageBox() = [this](const std::u16string& text, uint8_t, TMessageButtons) {
      Texts.push_back(WideToUtf8(text));
      return Answer;
    };
    SavedHotKeys = StyleHotKeyServices();
    StyleHotKeyServices() = {};
    // One chord, 1234, is reported as taken. The holder comes without a release action, so the
    // form has to accept a reassignment that has nothing to release.
    StyleHotKeyServices().Command = [](int32_t chord) -> std::optional<THotKeyHolder> {
      if (chord != 1234) return std::nullopt;
      return THotKeyHolder{"Bold", nullptr};
    };
    Sheet = Doc("one\n");
    for (const char* name : {"Normal", "heading 3", "Quote", "Small quote"}) {
      auto style = Sheet->Styles().NewStyle();
      style->Name = style->DisplayName = name;
      style->ParFormat[ParValue::AutoList] = 0;
      // Count is read before Add, so the bases come out as -1, 0, 1 and 2, a single chain.
      style->BaseIndex = Sheet->Styles().Count() == 0 ? -1 : Sheet->Styles().Count() - 1;
      Sheet->Styles().Add(std::move(style));
    }
    // Breaks the chain: "heading 3" and "Quote" now both sit on "Normal", while "Small quote" (3)
    // keeps base 2 and is the one grandchild.
    Sheet->Styles().Style(1).BaseIndex = 0;
    Sheet->Styles().Style(2).BaseIndex = 0;
    StyleManager().IdentifyBuiltInStyles(Sheet->Styles());
  }
  // The replaced hooks capture this fixture, so they must be gone before it is. EditStyleServices
  // is cleared because a ListDialog set by one test would otherwise still answer in the next. The
  // document is released while the style manager still exists.
  void TearDown() override {
    StyleMessageBox() = SavedBox;
    StyleHotKeyServices() = SavedHotKeys;
    EditStyleServices() = {};
    Sheet.reset();
    FreeStyleManager();
    TEditFixture::TearDown();
  }
  // Built from a style of the sheet but separate from it, so what a form writes into the copy can
  // be checked on its own.
  TStyle Copy(int32_t index) { return TStyle(&Sheet->Styles(), Sheet->Styles().Style(index)); }

  std::unique_ptr<TDoc> Sheet;
  std::vector<std::string> Texts;
  // Read through this when a box opens, so a test can change the reply between two clicks.
  TModalResult Answer = MsgResult::Yes;
  TStyleMessageBox SavedBox;
  TStyleHotKeyServices SavedHotKeys;
};

TEST_F(EditStyleFormTest, TheBaseBoxRefusesDescendants) {
  TStyle quote = Copy(2);
  TEditStyleForm form(quote, 2, 0);
  EXPECT_EQ(form.windowTitle(), "Edit Style");
  EXPECT_EQ(form.BasedOnCmbBx->currentData().toInt(), 0);
  EXPECT_EQ(form.BasedOnCmbBx->findData(2), -1);  // never itself
  // Style 3 is based on 2, so taking it as the base of 2 would close a loop. The handler must show
  // one box, leave BaseIndex at 0 and move the box back to entry 0.
  form.BasedOnCmbBx->setCurrentIndex(form.BasedOnCmbBx->findData(3));
  form.BasedOnCmbBxChange();
  ASSERT_EQ(Texts.size(), 1u);
  EXPECT_EQ(Texts[0], "Style \"Small quote\" is derived from style \"Quote\" and cannot be specified as base style "
                      "for style \"Quote\".");
  EXPECT_EQ(quote.BaseIndex, 0);
  EXPECT_EQ(form.BasedOnCmbBx->currentData().toInt(), 0);
  // The entry with data -1 stands for no base style.
  form.BasedOnCmbBx->setCurrentIndex(form.BasedOnCmbBx->findData(-1));
  form.BasedOnCmbBxChange();
  EXPECT_EQ(quote.BaseIndex, -1);
}

TEST_F(EditStyleFormTest, BuiltInNamesAreFixedUnlessARepairAsks) {
  TStyle heading = Copy(1);
  ASSERT_EQ(heading.BuiltInId, 3);
  {
    TEditStyleForm form(heading, 1, 0);
    EXPECT_FALSE(form.StyleNameEdt->isEnabled());
  }
  // The same style and index as before; the flag alone unlocks the name box.
  TEditStyleForm repair(heading, 1, EditStyleFlag::NameEditable);
  EXPECT_TRUE(repair.StyleNameEdt->isEnabled());
  // The next-style box follows a rename at once.
  TStyle quote = Copy(2);
  TEditStyleForm form(quote, 2, EditStyleFlag::New);
  EXPECT_EQ(form.windowTitle(), "New Style");
  form.StyleNameEdt->setText("Citation");
  form.StyleNameEdtChange();
  // The handler writes into the style at once, without waiting for OK.
  EXPECT_EQ(quote.Name, "Citation");
  EXPECT_EQ(form.NextStyleCmbBx->itemText(form.NextStyleCmbBx->findData(2)), "Citation");
  // A heading's list starts at the level of its number.
  EXPECT_EQ(TEditStyleForm::StartListLevel(heading), 2);
  EXPECT_EQ(TEditStyleForm::StartListLevel(quote), 0);
}

// The stored name is written as two adjacent literals because a hex escape takes in all hex digits
// after it, and the b and e of the word would be read as part of \xDC.
TEST_F(EditStyleFormTest, TypedNamesAreStoredInTheProgramsCodePage) {
  // "Überschrift é" as files carry it: one byte a letter.
  const std::string stored = "\xDC" "berschrift \xE9";
  TStyle quote = Copy(2);
  {
    TEditStyleForm form(quote, 2, EditStyleFlag::New);
    form.StyleNameEdt->setText(QStringLiteral("Überschrift é"));
    form.StyleNameEdtChange();
    EXPECT_EQ(quote.Name, stored);
    EXPECT_EQ(quote.DisplayName, stored);
    EXPECT_EQ(form.NextStyleCmbBx->itemText(form.NextStyleCmbBx->findData(2)), QStringLiteral("Überschrift é"));
  }
  // A style already named so is shown and refused by its letters, not by mangled bytes.
  Sheet->Styles().Style(3).Name = Sheet->Styles().Style(3).DisplayName = stored;
  TStyle other = Copy(2);
  TEditStyleForm form(other, 2, 0);
  EXPECT_GE(form.NextStyleCmbBx->findText(QStringLiteral("Überschrift é")), 0);
  // Typed in capitals, the name must still match the stored one, so the comparison has to fold
  // accented letters as well as plain ones. Typing it is allowed; the refusal comes on OK, which
  // leaves ModalResult at 0.
  form.StyleNameEdt->setText(QStringLiteral("ÜBERSCHRIFT É"));
  form.StyleNameEdtChange();
  form.DlgButtonClick(nullptr);
  EXPECT_EQ(form.ModalResult(), 0);
  ASSERT_FALSE(Texts.empty());
  EXPECT_EQ(Texts.back(), "Style \"ÜBERSCHRIFT É\" is already present in the style list.");
}

TEST_F(EditStyleFormTest, OkChecksTheNameAndTheHotKey) {
  TStyle quote = Copy(2);
  // A starting chord other than zero shows whether a refused change puts the old value back.
  quote.HotKey = 55;
  TEditStyleForm form(quote, 2, 0);
  form.StyleNameEdt->setText("NORMAL");
  form.StyleNameEdtChange();
  form.DlgButtonClick(nullptr);
  EXPECT_EQ(form.ModalResult(), 0);
  EXPECT_EQ(Texts.back(), "Style \"NORMAL\" is already present in the style list.");

  form.StyleNameEdt->setText("Quote");
  form.StyleNameEdtChange();
  form.HotKey->SetChord(1234);
  form.HotKeyExit();
  // The answer changes just before OK, so the No applies to the question that OK asks. The box
  // returns to 55 and the style keeps 55.
  Answer = MsgResult::No;
  form.DlgButtonClick(nullptr);
  EXPECT_EQ(form.ModalResult(), 0);
  EXPECT_EQ(form.HotKey->Chord(), 55);
  EXPECT_EQ(quote.HotKey, 55);

  // Has to be set again, since the refusal put 55 back into the box.
  form.HotKey->SetChord(1234);
  Answer = MsgResult::Yes;
  form.DlgButtonClick(nullptr);
  EXPECT_EQ(form.ModalResult(), 1);
  EXPECT_EQ(quote.HotKey, 1234);
}

TEST_F(EditStyleFormTest, CancelGivesTheListsBack) {
  TAutoList& list = Sheet->AddList(std::make_unique<TAutoList>());
  list.Levels[0].LevelText = u"1.";
  // Stands in for the list dialog and, like a confirmed one, writes straight into the document's
  // list. Cancelling the style dialog must therefore bring back the earlier text, not just drop
  // the style copy.
  EditStyleServices().ListDialog = [](TDoc& doc, const TStyle&, int32_t, int32_t& ref, int32_t& level) {
    doc.List(0).Levels[0].LevelText = u"changed";
    ref = doc.List(0).TagRef();
    level = 0;
    return true;
  };
  TStyle quote = Copy(2);
  // The dialog call blocks in its own event loop, so the steps are queued first and run once that
  // loop has made the form the active modal widget.
  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TEditStyleForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->ListBtnClick();
    form->reject();
  });
  EXPECT_FALSE(ExecuteEditStyleDialog(quote, 2, 0));
  // Read through the reference taken before the dialog, so the same list object must have got its
  // text back.
  EXPECT_EQ(list.Levels[0].LevelText, u"1.");
}

TEST_F(EditStyleFormTest, TheStyleDialogBuildsTheTreeAndRebasesByDrop) {
  TStyleListEdit edit(*Sheet, 2);
  TEditStyleListForm form(edit);
  // Held across the drop below: the tree has to be refilled under the same root, while the
  // children are looked up afresh.
  const TTreeNodeEx& root = form.Tree->Root();
  ASSERT_EQ(root.Children().size(), 1u);  // Normal
  ASSERT_EQ(root.Children()[0]->Children().size(), 2u);
  // Added as "heading 3" but recognized as built-in, and shown with a capital.
  EXPECT_EQ(root.Children()[0]->Children()[0]->Caption, "Heading 3");
  EXPECT_EQ(root.Children()[0]->Children()[1]->Caption, "Quote");
  EXPECT_EQ(form.CurrentStyle(), 2);
  EXPECT_TRUE(form.EditBtn->isEnabled());

  EXPECT_FALSE(form.CanDrop(2, 3));  // onto its own descendant
  EXPECT_FALSE(form.CanDrop(2, 0));  // onto its base
  EXPECT_FALSE(form.CanDrop(2, 2));
  EXPECT_TRUE(form.CanDrop(3, 1));
  form.Drop(3, 1);
  EXPECT_EQ(edit.List().Style(3).BaseIndex, 1);
  EXPECT_EQ(edit.Info().Changed, std::vector<int32_t>{3});
  EXPECT_EQ(root.Children()[0]->Children()[0]->Children()[0]->Caption, "Small quote");

  // OK with no change hands back nothing to apply.
  TStyleListEdit idle(*Sheet, 2);
  TEditStyleListForm idleForm(idle);
  idleForm.DlgButtonsClick(0);
  // The edit was opened with style 2 to apply, so -1 shows that OK cleared it.
  EXPECT_EQ(idle.Info().StyleIndex, -1);
  EXPECT_FALSE(idle.Modified());
}

}  // namespace
}  // namespace tessarin::test
