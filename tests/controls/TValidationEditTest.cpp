/*
 * Drives the validating edit and its up-down variant as a user would, with typed text, keys and
 * clicks, and checks text, value, validity and notifications against each other. Values are whole
 * numbers counted in the last decimal, so with two digits after the separator 254 reads as 2.54.
 * Where a test sets no limits, the edit's defaults apply. One helper sends a key, the other closes
 * the message box that would otherwise hold up the test.
 */
#include "controls/TValidationEdit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "controls/MessageBoxes.h"
#include "support/OptionsFixture.h"

namespace tessarin {

namespace {

// sendEvent delivers the key before it returns, so the edit needs no focus and the event can live
// on the stack.
void PressEditKey(QWidget& widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
}

// Shows the edit's message, closing the box as soon as it is open, and gives its text.
std::u16string MessageOf(TValidationEdit& edit) {
  MessageDlgParams().Text.clear();
  bool opened = false;
  // The poll may still be queued when no box opened; once this function has returned it must
  // not touch its locals.
  auto finished = std::make_shared<bool>(false);
  // poll is captured by reference because a copy taken here would still be empty. Each timer gets
  // its own copy of the function, whose share in finished keeps the flag alive after the return.
  std::function<void()> poll = [&, finished] {
    if (*finished) return;
    if (QWidget* box = QApplication::activeModalWidget()) {
      opened = true;
      box->close();
    } else {
      QTimer::singleShot(2, poll);
    }
  };
  // Queued before the call, since a modal box blocks it and only the box's own event loop can then
  // run the poll.
  QTimer::singleShot(0, poll);
  edit.ShowInvalidMessage();
  *finished = true;
  return opened ? MessageDlgParams().Text : std::u16string();
}

class TValidationEditTest : public test::TOptionsFixture {};

}  // namespace

TEST_F(TValidationEditTest, TypingFollowsTheValueOnlyWhileTheTextIsValid) {
  TValidationEdit edit;
  edit.SetDecimalSeparator(u'.');
  edit.SetMin(0);
  edit.SetMax(1000);
  edit.SetTailString(u" cm");
  edit.SetValue(254);
  EXPECT_EQ(edit.text(), "2.54 cm");
  int32_t changes = 0;
  edit.OnValueChanged = [&](QObject*) { ++changes; };

  edit.setText("3,5 cm");
  EXPECT_EQ(edit.Value(), 350);
  edit.setText("3,5 cmx");
  EXPECT_EQ(edit.Value(), 350) << "an invalid text keeps the last valid value";
  EXPECT_FALSE(edit.IsValid());
  edit.setText("20");
  EXPECT_EQ(edit.Value(), 350) << "2000 is out of range";
  EXPECT_FALSE(edit.IsValid());
  EXPECT_EQ(changes, 3) << "every change of the text is reported, valid or not";

  edit.SetValue(5000);
  EXPECT_EQ(edit.text(), "20") << "an out-of-range value is refused";
  edit.SetValue(100);
  EXPECT_EQ(edit.text(), "1 cm");
  EXPECT_EQ(changes, 4);
  edit.SetValue(100);
  EXPECT_EQ(changes, 4) << "the text already reads as the value";
}

// Emptying the edit is silent, while bringing the value back counts as a change: 50 survives the
// empty text and returns as 0.5.
TEST_F(TValidationEditTest, EmptyClearsTheTextAndBackShowsTheValue) {
  TValidationEdit edit;
  edit.SetValue(50);
  int32_t changes = 0;
  edit.OnValueChanged = [&](QObject*) { ++changes; };
  edit.SetEmpty(true);
  EXPECT_TRUE(edit.text().isEmpty());
  EXPECT_EQ(changes, 0);
  edit.SetEmpty(false);
  EXPECT_EQ(edit.text(), "0.5");
  EXPECT_EQ(changes, 1);
}

TEST_F(TValidationEditTest, InvalidMessagesNameTheRangeWithTheUnitAndBringThePageForward) {
  QTabWidget pages;
  auto* first = new QWidget;
  auto* second = new QWidget;
  pages.addTab(first, "One");
  pages.addTab(second, "Two");
  auto* edit = new TValidationEdit(second);
  edit->SetNrOfDigitsAfterSeparator(0);
  edit->SetTailString(u" MB");
  // No limits are set here, so 150 fails against the default range of 0 to 100. The first page is
  // current until the message needs the second.
  edit->setText("150");
  EXPECT_EQ(MessageOf(*edit), u"The number must be between 0 MB and 100 MB.");
  EXPECT_EQ(pages.currentWidget(), second);
  edit->setText("lots");
  EXPECT_EQ(MessageOf(*edit), u"The specified number is invalid.");
  edit->setText("50");
  EXPECT_EQ(MessageOf(*edit), u"");
}

TEST_F(TValidationEditTest, KeysAndButtonsStepByIncrementOrAWholeUnit) {
  QWidget form;
  auto* edit = new TUpDownEdit(&form);
  // The default Max of 100 would stop the second PageUp, which has to reach 200.
  edit->SetMax(1000);
  edit->SetValue(15);
  int32_t steps = 0;
  edit->OnStep = [&](QObject*) { ++steps; };
  PressEditKey(*edit, Qt::Key_Up);
  EXPECT_EQ(edit->Value(), 20);
  PressEditKey(*edit, Qt::Key_PageUp);
  EXPECT_EQ(edit->Value(), 100) << "one whole unit, from 20 cut to 0 first";
  EXPECT_EQ(edit->text(), "1");
  PressEditKey(*edit, Qt::Key_PageUp);
  EXPECT_EQ(edit->Value(), 200);
  PressEditKey(*edit, Qt::Key_Down);
  EXPECT_EQ(edit->Value(), 190);
  edit->UpDown()->DownButton()->click();
  EXPECT_EQ(edit->Value(), 180);
  edit->SetValue(5);
  PressEditKey(*edit, Qt::Key_Down);
  EXPECT_EQ(edit->Value(), 0) << "a step stops at Min";
  // Five keys and one click. The SetValue calls are not steps, but the step cut short at Min still
  // counts.
  EXPECT_EQ(steps, 6);
}

TEST_F(TValidationEditTest, ATypedPlusSignSurvivesAStep) {
  QWidget form;
  auto* edit = new TUpDownEdit(&form);
  edit->SetNrOfDigitsAfterSeparator(0);
  edit->setText("+20");
  edit->StepValue(10);
  EXPECT_EQ(edit->text(), "+30");
  EXPECT_EQ(edit->Value(), 30);
}

TEST_F(TValidationEditTest, TheUpDownSitsBesideTheEditAndFollowsIt) {
  QWidget form;
  auto* edit = new TUpDownEdit(&form);
  edit->setGeometry(10, 20, 70, 21);
  form.show();
  EXPECT_EQ(edit->UpDown()->parentWidget(), &form);
  // The edit covers columns 10 to 79, so 81 leaves one free column between the two.
  EXPECT_EQ(edit->UpDown()->geometry().left(), 81);
  EXPECT_EQ(edit->UpDown()->geometry().height(), 21);
  EXPECT_TRUE(edit->UpDown()->isVisible());
  // The up-down is a sibling of the edit, so Qt does not pass disabling or hiding on to it; the
  // edit has to do that.
  edit->setEnabled(false);
  EXPECT_FALSE(edit->UpDown()->isEnabled());
  edit->hide();
  EXPECT_FALSE(edit->UpDown()->isVisible());
}

}  // namespace tessarin
