#include "ui/dialogs/bookmarks/BookmarkForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "controls/TDlgButtons.h"
#include "document/editing/EditTestHelpers.h"
#include "document/editing/Fields.h"
#include "document/editing/TFieldIndex.h"
#include "document/io/LoadFakes.h"
#include "ui/dialogs/bookmarks/BookmarkActions.h"

namespace tessarin::test {
namespace {

// sendEvent delivers synchronously, so the dialog has already reacted when this returns. Only the
// press is sent, without a release.
void Key(QWidget* widget, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
}

void Type(QWidget* widget, const QString& text) {
  // Qt's key codes for Latin letters equal their upper-case characters, so 'x' is sent as key 0x58
  // while the text still carries the lower-case letter.
  for (const QChar c : text) Key(widget, c.toUpper().unicode(), QString(c));
}

class BookmarkFormTest : public TEditFixture {
protected:
  BookmarkFormTest() {
    SetMessageBoxes(&Boxes);
    // The setting outlives a form and the sorting test changes it, so each test starts from
    // location order.
    SetBookmarksSortedByName(false);
  }
  // Boxes is a member and dies right after this body, so the global pointer must be cleared first.
  ~BookmarkFormTest() override { SetMessageBoxes(nullptr); }

  // The names are chosen so that location order (Zeta, alpha, Alps) differs from name order
  // (alpha, Alps, Zeta). Two of them share "al", which lets a prefix search move from one to the
  // other.
  std::unique_ptr<TDoc> ThreeBookmarks() {
    auto doc = Doc("{<a}x{>a} {<b}y{>b} {<c}z{>c}\n");
    const std::pair<const char*, const char16_t*> names[] = {{"a", u"Zeta"}, {"b", u"alpha"}, {"c", u"Alps"}};
    for (const auto& [mark, name] : names) {
      Builder.Field(mark).Class = FieldClass::Bookmark;
      Builder.Field(mark).Instruction = name;
    }
    // Class and name were written directly into fields of a document already built, so the index
    // must be told that what it holds may be stale.
    doc->FieldIndex().MarkDirty();
    return doc;
  }

  static QStringList Items(const TBookmarkForm& form) {
    QStringList items;
    for (int i = 0; i < form.NameLstBx->count(); ++i) items << form.NameLstBx->item(i)->text();
    return items;
  }

  static void PressOk(TBookmarkForm& form) { form.DlgButtons().Button(DlgButtonKind::Ok)->click(); }

  TScriptedBoxes Boxes;
};

TEST_F(BookmarkFormTest, WithoutBookmarksOkIsDisabled) {
  auto doc = Doc("no bookmarks\n");
  TBookmarkForm form(*doc);
  EXPECT_EQ(form.windowTitle(), "Bookmarks");
  EXPECT_EQ(form.NameLstBx->count(), 0);
  EXPECT_FALSE(form.DlgButtons().Button(DlgButtonKind::Ok)->isEnabled());
}

TEST_F(BookmarkFormTest, TypingSelectsTheFirstNameBeginningWithTheText) {
  auto doc = ThreeBookmarks();
  TBookmarkForm form(*doc);
  EXPECT_EQ(Items(form), (QStringList{"Zeta", "alpha", "Alps"}));
  EXPECT_EQ(form.NameLstBx->currentRow(), 0);
  EXPECT_TRUE(form.SortByLocatRadBtn->isChecked());
  // "AL" fits rows 1 and 2 in any letter case and the upper one wins. The further keys make the
  // text "ALPS", which only row 2 fits, and then "ALPSx", which none does.
  Type(form.NameEdt, "AL");
  EXPECT_EQ(form.NameLstBx->currentRow(), 1);
  Type(form.NameEdt, "PS");
  EXPECT_EQ(form.NameLstBx->currentRow(), 2);
  Type(form.NameEdt, "x");
  EXPECT_EQ(form.NameLstBx->currentRow(), 2) << "no name begins with the text: the selection stays";
}

TEST_F(BookmarkFormTest, UpAndDownWalkTheListAndCopyTheName) {
  auto doc = ThreeBookmarks();
  TBookmarkForm form(*doc);
  Key(form.NameEdt, Qt::Key_Down);
  EXPECT_EQ(form.NameEdt->text(), "alpha");
  Key(form.NameEdt, Qt::Key_Down);
  Key(form.NameEdt, Qt::Key_Down);
  EXPECT_EQ(form.NameLstBx->currentRow(), 2) << "the walk stops at the end";
  EXPECT_EQ(form.NameEdt->text(), "Alps");
  Key(form.NameEdt, Qt::Key_Up);
  EXPECT_EQ(form.NameEdt->text(), "alpha");
}

TEST_F(BookmarkFormTest, OkRefusesAnEmptyOrUnknownNameAndAcceptsAnyCase) {
  auto doc = ThreeBookmarks();
  TBookmarkForm form(*doc);
  // One answer for each refusal; the accepted name at the end asks nothing.
  Boxes.Answers = {ModalResult::Ok, ModalResult::Ok};
  PressOk(form);
  // 0 means that the dialog has not been closed, so the user can correct the name.
  EXPECT_EQ(form.ModalResult(), 0);
  form.NameEdt->setText("Beta");
  PressOk(form);
  EXPECT_EQ(form.ModalResult(), 0);
  ASSERT_EQ(Boxes.Asked.size(), 2u);
  EXPECT_EQ(Boxes.Asked[0].Text, "Please specify a name for the bookmark.");
  EXPECT_EQ(Boxes.Asked[1].Text, "The \"Beta\" bookmark could not be found in this document.");
  form.NameEdt->setText("ZETA");
  PressOk(form);
  EXPECT_EQ(form.ModalResult(), 1);
  // The name comes back as typed, not as the bookmark spells it, so a caller must look it up
  // without regard to case.
  EXPECT_EQ(form.ChosenName(), "ZETA");
}

TEST_F(BookmarkFormTest, SortingByNameKeepsTheSelectedName) {
  auto doc = ThreeBookmarks();
  TBookmarkForm form(*doc);
  // Alps is row 2 by location and row 1 by name, so keeping the row number instead of the name
  // would select Zeta.
  form.NameLstBx->setCurrentRow(2);
  form.SortByNameRadBtn->click();
  EXPECT_TRUE(BookmarksSortedByName());
  EXPECT_EQ(Items(form), (QStringList{"alpha", "Alps", "Zeta"}));
  EXPECT_EQ(form.NameLstBx->currentItem()->text(), "Alps");
  form.SortByLocatRadBtn->click();
  EXPECT_FALSE(BookmarksSortedByName());
  EXPECT_EQ(Items(form), (QStringList{"Zeta", "alpha", "Alps"}));
}

}  // namespace
}  // namespace tessarin::test
