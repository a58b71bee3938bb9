#include "ui/dialogs/find/GoToTargets.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "controls/MessageBoxes.h"
#include "controls/TValidationEdit.h"
#include "document/editing/EditTestHelpers.h"
#include "ui/dialogs/bookmarks/BookmarkActions.h"
#include "ui/dialogs/find/GoToForm.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/TDocView.h"
#include "ui/docwindow/DocWindowTestFixture.h"

namespace tessarin::test {
namespace {

// Runs the action, closing the message box it opens; the box's text, empty when none opened.
std::u16string WarningOf(const std::function<void()>& action) {
  MessageDlgParams().Text.clear();
  auto finished = std::make_shared<bool>(false);
  std::function<void()> poll = [&poll, finished] {
    if (*finished) return;
    if (QWidget* box = QApplication::activeModalWidget()) {
      box->close();
    } else {
      QTimer::singleShot(2, poll);
    }
  };
  QTimer::singleShot(0, poll);
  action();
  *finished = true;
  return MessageDlgParams().Text;
}

TEST(GoToTargetsTest, NumbersAreAbsoluteOrRelativeAndClamped) {
  const struct {
    const char16_t* Text;
    int32_t Current, Maximum;
    bool Valid;
    int32_t Index;
  } cases[] = {
      {u"+2", 2, 4, true, 3},  {u"-5", 2, 4, true, 0}, {u"", 2, 4, true, 3},   {u"3", 2, 4, true, 2},
      {u"+9", 2, 4, true, 3},  {u"5", 2, 4, false, 0}, {u"0", 2, 4, false, 0}, {u"x", 2, 4, false, 0},
      {u"-", 2, 4, false, 0},  {u"", 3, 4, false, 0},  {u"1", 0, 0, false, 0}, {u"", -1, 2, true, 0},
  };
  for (const auto& c : cases) {
    int32_t index = -7;
    const bool valid = GoToTargetIndex(c.Text, {c.Current, c.Maximum}, index);
    EXPECT_EQ(valid, c.Valid) << std::string(c.Text, c.Text + std::char_traits<char16_t>::length(c.Text));
    if (c.Valid) {
      EXPECT_EQ(index, c.Index);
    }
  }
}

class TGoToTest : public TEditFixture {};

TEST_F(TGoToTest, EmptyParagraphsAreNotCounted) {
  auto doc = Doc("One\n\nTwo\nThree\n");
  TDocPos place;
  ASSERT_TRUE(GoToPlace(*doc, TGoToKind::Paragraph, 1, place));
  EXPECT_EQ(place.Par, 2);
  doc->Caret() = TDocPos{2, 1, 0, 0};
  const TGoToState state = GoToStateOf(*doc, TGoToKind::Paragraph);
  EXPECT_EQ(state.Current, 1);
  EXPECT_EQ(state.Maximum, 3);
  EXPECT_FALSE(GoToPlace(*doc, TGoToKind::Footnote, 0, place));
  EXPECT_EQ(GoToStateOf(*doc, TGoToKind::Footnote).Maximum, 0);
}

// From an empty paragraph Previous goes to the nearest paragraph with text, and an empty last
// paragraph is a target of its own.
TEST_F(TGoToTest, FromAnEmptyParagraphPreviousGoesToTheNearestTextAndTheEmptyEndIsReachable) {
  auto doc = Doc("One\nTwo\n\nThree\n\n");  // an empty paragraph inside and one at the end
  doc->Caret() = TDocPos{2, 0, 0, 0};
  TGoToState state = GoToStateOf(*doc, TGoToKind::Paragraph);
  EXPECT_EQ(state.Current, 2);
  EXPECT_EQ(state.Maximum, 4);
  TGoToForm form([&] { return doc.get(); });
  form.SelectTarget(TGoToKind::Paragraph);
  form.PreviousClick();
  EXPECT_EQ(doc->Caret().Par, 1);
  // The last number leads to the empty end; a number beyond it to the range's last paragraph.
  TDocPos place;
  ASSERT_TRUE(GoToPlace(*doc, TGoToKind::Paragraph, 3, place));
  EXPECT_EQ(place.Par, 4);
  ASSERT_TRUE(GoToPlace(*doc, TGoToKind::Paragraph, 9, place));
  EXPECT_EQ(place.Par, 4);
  form.NumberEdit()->setText(QStringLiteral("4"));
  form.GoClick();
  EXPECT_EQ(doc->Caret().Par, 4);
  form.NumberEdit()->clear();
  form.PreviousClick();
  EXPECT_EQ(doc->Caret().Par, 3);
}

TEST_F(TGoToTest, GoMovesTheCaretAndABadNumberSaysWhy) {
  auto doc = Doc("One\n\nTwo\nThree\n");
  TGoToForm form([&] { return doc.get(); });
  form.SelectTarget(TGoToKind::Paragraph);
  form.NumberEdit()->setText(QStringLiteral("+1"));
  form.GoClick();
  EXPECT_EQ(doc->Caret().Par, 2);
  // The number edit says what is wrong; the text stays as typed, sign and all.
  const std::u16string range = u"The number must be between 1 and 3.";
  const struct {
    const char* Text;
    std::u16string Warning;
  } bad[] = {{"9", range}, {"0", range}, {"x", u"The specified number is invalid."}, {"-x", u"The specified number is invalid."}};
  for (const auto& c : bad) {
    form.NumberEdit()->setText(QString::fromUtf8(c.Text));
    EXPECT_EQ(WarningOf([&] { form.GoClick(); }), c.Warning) << c.Text;
    EXPECT_EQ(form.NumberEdit()->text(), QString::fromUtf8(c.Text));
    EXPECT_EQ(doc->Caret().Par, 2) << c.Text;
  }
  // Without footnotes a number leads nowhere.
  form.SelectTarget(TGoToKind::Footnote);
  form.NumberEdit()->setText(QStringLiteral("1"));
  EXPECT_EQ(form.GoButton()->text(), QStringLiteral("&Next"));
  EXPECT_FALSE(form.GoButton()->isEnabled());
}

// The number edit steps from 1 to the number of targets with the arrow keys; a step is a
// number, so Go reads "&Go".
TEST_F(TGoToTest, TheNumberStepsWithinTheTargets) {
  auto doc = Doc("One\nTwo\nThree\n");
  TGoToForm form([&] { return doc.get(); });
  form.SelectTarget(TGoToKind::Paragraph);
  TUpDownEdit* number = form.NumberEdit();
  EXPECT_TRUE(number->text().isEmpty());
  EXPECT_EQ(number->Min(), 1);
  EXPECT_EQ(number->Max(), 3);
  const auto press = [number](int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(number, &event);
  };
  press(Qt::Key_Up);
  EXPECT_EQ(number->text(), QStringLiteral("1"));
  EXPECT_EQ(form.GoButton()->text(), QStringLiteral("&Go"));
  EXPECT_FALSE(form.PreviousButton()->isEnabled());
  for (int i = 0; i < 5; ++i) press(Qt::Key_Up);
  EXPECT_EQ(number->text(), QStringLiteral("3"));
  form.GoClick();
  EXPECT_EQ(doc->Caret().Par, 2);
  // Choosing a kind starts again from an empty number.
  form.KindList()->setCurrentRow(form.KindList()->count() - 1);
  EXPECT_TRUE(number->text().isEmpty());
}

// The names follow the sort option, which the radio buttons show and set; the main window is
// asked to refresh, as its menus list the bookmarks too.
TEST_F(TGoToTest, BookmarksSortByNameOrLocation) {
  auto doc = Doc("One {<b}two{>b}\nThree {<a}four{>a}\n");
  Builder.Field("a").Class = FieldClass::Bookmark;
  Builder.Field("a").Instruction = u"alpha";
  Builder.Field("b").Class = FieldClass::Bookmark;
  Builder.Field("b").Instruction = u"beta";
  doc->FieldIndex().MarkDirty();
  SetBookmarksSortedByName(false);
  int32_t refreshes = 0;
  TGoToHooks hooks;
  hooks.ActiveDoc = [&] { return doc.get(); };
  hooks.RequestRefresh = [&refreshes] { ++refreshes; };
  TGoToForm form(std::move(hooks));
  form.SelectTarget(TGoToKind::Paragraph);
  EXPECT_TRUE(form.SortByNameButton()->isHidden());
  form.SelectTarget(TGoToKind::Bookmark);
  EXPECT_FALSE(form.SortByNameButton()->isHidden());
  EXPECT_TRUE(form.SortByLocationButton()->isChecked());
  const auto names = [&form] {
    QStringList list;
    for (int i = 0; i < form.NameBox()->count(); ++i) list.push_back(form.NameBox()->itemText(i));
    return list;
  };
  EXPECT_EQ(names(), (QStringList{"beta", "alpha"}));
  EXPECT_FALSE(form.PreviousButton()->isEnabled());
  form.SortByNameButton()->click();
  EXPECT_TRUE(BookmarksSortedByName());
  EXPECT_EQ(names(), (QStringList{"alpha", "beta"}));
  EXPECT_EQ(form.NameBox()->currentIndex(), 0);
  EXPECT_EQ(refreshes, 1);
  form.SortByLocationButton()->click();
  EXPECT_FALSE(BookmarksSortedByName());
  EXPECT_EQ(names(), (QStringList{"beta", "alpha"}));
  EXPECT_EQ(refreshes, 2);
}

// The window is placed once, before it first shows; every later show keeps the place the
// user gave it. Each activation brings it up to date with the document.
TEST_F(TGoToTest, PlacedOnceAndUpdatedOnActivation) {
  auto doc = Doc("One\nTwo\n");
  int32_t placed = 0;
  TGoToHooks hooks;
  hooks.ActiveDoc = [&] { return doc.get(); };
  hooks.Place = [&placed](QWidget& window) {
    ++placed;
    window.move(40, 50);
  };
  TGoToForm form(std::move(hooks));
  form.ShowGoTo();
  EXPECT_EQ(placed, 1);
  form.hide();
  form.ShowGoTo();
  EXPECT_EQ(placed, 1);
  form.SelectTarget(TGoToKind::Line);
  EXPECT_TRUE(form.KindNames().contains(QStringLiteral("Page")));
  doc->View().InitViewMode(ViewModes::Draft);
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&form, &activate);
  EXPECT_FALSE(form.KindNames().contains(QStringLiteral("Page")));
  EXPECT_EQ(form.Kind(), TGoToKind::Line);
  form.hide();
}

TEST_F(TGoToTest, BookmarksAreChosenByName) {
  auto doc = Doc("One {<b}two{>b}\nThree {<a}four{>a}\n");
  Builder.Field("a").Class = FieldClass::Bookmark;
  Builder.Field("a").Instruction = u"alpha";
  Builder.Field("b").Class = FieldClass::Bookmark;
  Builder.Field("b").Instruction = u"beta";
  doc->FieldIndex().MarkDirty();
  SetBookmarksSortedByName(true);
  TGoToForm form([&] { return doc.get(); });
  form.SelectTarget(TGoToKind::Bookmark);
  ASSERT_EQ(form.NameBox()->count(), 2);
  EXPECT_EQ(form.NameBox()->itemText(0), QStringLiteral("alpha"));
  EXPECT_TRUE(form.NumberEdit()->isHidden());
  form.NameBox()->setCurrentIndex(0);
  form.GoClick();
  EXPECT_EQ(doc->Caret().Par, 1);
  EXPECT_EQ(doc->Caret().Offset, 6);
}

// Four pages of two paragraphs each, in a window with the program's own layout.
class TGoToPagesTest : public TDocWindowTest {
protected:
  void OpenPages() {
    Open("One\\par Two\\par\\pagebb Three\\par\\pard Four\\par\\pagebb Five\\par\\pard Six\\par\\pagebb Seven\\par\\pard "
         "Eight\\par");
  }
  // A key as the keyboard sends it, to the widget of the window that has the focus.
  static void Press(QWidget& window, int key, const QString& text = {}) {
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
  }
  static void TypeKeys(QWidget& window, const std::string& text) {
    for (char c : text) Press(window, c == '+' ? Qt::Key_Plus : c == '-' ? Qt::Key_Minus : Qt::Key_0 + (c - '0'), QString(QChar(c)));
  }
  int32_t CaretPage() {
    TDocPos caret = FDoc->Caret();
    LayoutUpdate()->LocatePosition(*FDoc, caret);
    return caret.Page;
  }
};

TEST_F(TGoToPagesTest, PagesAndLinesCountInTheLaidOutDocument) {
  OpenPages();
  CaretAt(0, 0);
  TGoToState state = GoToStateOf(*FDoc, TGoToKind::Page);
  EXPECT_EQ(state.Current, 0);
  ASSERT_EQ(state.Maximum, 4);
  const struct {
    TGoToKind Kind;
    int32_t Index;
    int32_t Par;
  } places[] = {
      {TGoToKind::Page, 1, 2}, {TGoToKind::Page, 3, 6}, {TGoToKind::Line, 0, 0}, {TGoToKind::Line, 3, 3},
  };
  for (const auto& c : places) {
    TDocPos place;
    ASSERT_TRUE(GoToPlace(*FDoc, c.Kind, c.Index, place)) << int(c.Kind) << " " << c.Index;
    EXPECT_EQ(place.Par, c.Par) << int(c.Kind) << " " << c.Index;
    EXPECT_EQ(place.Offset, 0) << int(c.Kind) << " " << c.Index;
  }
  TDocPos place;
  EXPECT_FALSE(GoToPlace(*FDoc, TGoToKind::Page, 4, place));
  const int32_t lines = GoToStateOf(*FDoc, TGoToKind::Line).Maximum;
  EXPECT_GE(lines, 8);
  EXPECT_FALSE(GoToPlace(*FDoc, TGoToKind::Line, lines, place));
  CaretAt(3, 1);
  state = GoToStateOf(*FDoc, TGoToKind::Line);
  ASSERT_TRUE(GoToPlace(*FDoc, TGoToKind::Line, state.Current, place));
  EXPECT_EQ(place.Par, 3);
  EXPECT_EQ(GoToStateOf(*FDoc, TGoToKind::Page).Current, 1);
}

TEST_F(TGoToPagesTest, KeysMoveByPageAndThePageKindFollowsTheView) {
  OpenPages();
  CaretAt(0, 0);
  TGoToForm form([&] { return FDoc.get(); });
  EXPECT_EQ(form.KindNames().front(), QStringLiteral("Page"));
  EXPECT_EQ(form.Kind(), TGoToKind::Page);
  form.ShowGoTo();
  QApplication::processEvents();
  QPushButton* go = form.GoButton();
  // An empty number: Next, to the following page.
  EXPECT_EQ(go->text(), QStringLiteral("&Next"));
  Press(form, Qt::Key_Return);
  EXPECT_EQ(CaretPage(), 1);
  Press(form, Qt::Key_Return);
  EXPECT_EQ(CaretPage(), 2);
  // "+2" on page 3 of 4 goes to page 4; "-5" goes back to page 1.
  TypeKeys(form, "+2");
  EXPECT_EQ(go->text(), QStringLiteral("&Go"));
  Press(form, Qt::Key_Return);
  EXPECT_EQ(CaretPage(), 3);
  form.NumberEdit()->clear();
  EXPECT_FALSE(go->isEnabled());
  TypeKeys(form, "-5");
  Press(form, Qt::Key_Return);
  EXPECT_EQ(CaretPage(), 0);
  form.NumberEdit()->clear();
  TypeKeys(form, "3");
  Press(form, Qt::Key_Return);
  EXPECT_EQ(CaretPage(), 2);
  const QString shot = QCoreApplication::applicationDirPath() + "/GoToPage.png";
  EXPECT_TRUE(form.grab().save(shot));
  // A draft view numbers no pages: the Page item goes, and comes back at the top.
  FDoc->View().InitViewMode(ViewModes::Draft);
  form.SelectTarget(TGoToKind::Line);
  EXPECT_FALSE(form.KindNames().contains(QStringLiteral("Page")));
  EXPECT_EQ(form.Kind(), TGoToKind::Line);
  FDoc->View().InitViewMode(ViewModes::PrintLayout);
  form.ShowGoTo();
  EXPECT_EQ(form.KindNames().front(), QStringLiteral("Page"));
  EXPECT_EQ(form.Kind(), TGoToKind::Line);
  form.hide();
}

}  // namespace
}  // namespace tessarin::test
