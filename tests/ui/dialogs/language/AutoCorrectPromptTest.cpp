/*
 * Exercises the question shown for a single correction, first on the bare form and then through
 * the host that places it over a main window and reports the wait. Ask runs an event loop until an
 * answer arrives, so the user's action is queued with a zero timer before each call. One form
 * serves several questions in a row, which makes its state between them matter: CancelledBetween
 * lets waiting input run and tells whether the user cancelled meanwhile.
 */
#include "ui/dialogs/language/AutoCorrectPrompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <string>
#include <vector>

#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

class AutoCorrectPromptTest : public TOptionsFixture {
protected:
  TDocBuilder Builder;
};

TEST_F(AutoCorrectPromptTest, KeysAndTheCloseButtonAnswer) {
  auto doc = Builder.Build("teh\n");
  TAutocorrectForm form;
  const auto press = [&form](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    // The inner lambda runs after press has returned, so it copies the key, modifiers and text;
    // only the form, which outlives it, is held by reference. The key goes to the focused widget
    // as a real one would, or to the form if nothing has focus.
    QTimer::singleShot(0, [&form, key, modifiers, text] {
      QWidget* target = form.focusWidget() ? form.focusWidget() : &form;
      QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
      QApplication::sendEvent(target, &event);
    });
  };
  press(Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(form.Ask(*doc, u"Replace", "teh", 1033), AutoCorrectAnswer::Accept) << "Enter accepts";
  EXPECT_TRUE(form.ExceptionBtn->isVisibleTo(&form));
  press(Qt::Key_Escape, Qt::NoModifier, "");
  EXPECT_EQ(form.Ask(*doc, u"Replace", "", 1033), AutoCorrectAnswer::Cancel) << "Escape cancels";
  EXPECT_FALSE(form.ExceptionBtn->isVisibleTo(&form)) << "no word, nothing to add";
  QTimer::singleShot(0, [&form] { form.close(); });
  EXPECT_EQ(form.Ask(*doc, u"Replace", "teh", 1033), AutoCorrectAnswer::Cancel) << "closing cancels";
  // The buttons are addressed by position throughout: 0 accepts, 3 rejects, 4 rejects all and 5
  // cancels. A change in their order changes the meaning of these tests.
  QTimer::singleShot(0, [&form] { form.Buttons[4]->click(); });
  EXPECT_EQ(form.Ask(*doc, u"Replace", "teh", 1033), AutoCorrectAnswer::RejectAll);
  std::string added;
  // The button both hands the word to the callback and ends the question, so no second click is
  // queued.
  form.AddException = [&added](const std::string& word, int32_t) { added = word; };
  QTimer::singleShot(0, [&form] { form.ExceptionBtn->click(); });
  EXPECT_EQ(form.Ask(*doc, u"Replace", "teh", 1033), AutoCorrectAnswer::Reject) << "an exception is a rejection";
  EXPECT_EQ(added, "teh");
}

TEST_F(AutoCorrectPromptTest, TheOptionsButtonOpensTheOptionsOfTheLanguageAndTheQuestionWaits) {
  auto doc = Builder.Build("teh\n");
  TAutocorrectForm form;
  QTimer::singleShot(0, [&form] { form.Buttons[0]->click(); });
  form.Ask(*doc, u"Replace", "teh", 1033);
  EXPECT_FALSE(form.OptionsBtn->isVisibleTo(&form)) << "nothing to open";

  int32_t opened = 0;
  form.ShowOptions = [&opened](int32_t language) { opened = language; };
  // The Reject click is queued only after the options click has returned. Had the options ended
  // the question, Ask would have returned without that Reject.
  QTimer::singleShot(0, [&form] {
    EXPECT_TRUE(form.OptionsBtn->isVisibleTo(&form));
    form.OptionsBtn->click();
    QTimer::singleShot(0, [&form] { form.Buttons[3]->click(); });
  });
  EXPECT_EQ(form.Ask(*doc, u"Replace", "teh", 1036), AutoCorrectAnswer::Reject) << "the options give no answer";
  EXPECT_EQ(opened, 1036);
}

// The host's window stands on the main window's bottom edge, raised above a visible status bar;
// the main window is marked while a question waits; the options show their line in the status
// bar and give the earlier one back.
TEST_F(AutoCorrectPromptTest, TheHostPlacesTheWindowMarksTheWaitAndShowsTheOptionsLine) {
  auto doc = Builder.Build("teh\n");
  for (const bool barShown : {true, false}) {
    QWidget main;
    main.setGeometry(100, 100, 900, 700);
    QWidget* bar = new QWidget(&main);
    bar->setGeometry(0, 640, 900, 60);
    main.show();
    bar->setVisible(barShown);
    QApplication::processEvents();
    // The host is declared after main and so is destroyed before it, while the bar is a child that
    // main deletes. Neither window goes away while the host still refers to it.
    TAutoCorrectPromptHost host(&main, bar);
    std::vector<std::string> events;
    host.MarkWaiting = [&events](bool waiting) { events.push_back(waiting ? "wait" : "done"); };
    // Empty text is recorded under another name, so the expected list below also proves that the
    // options line has content.
    host.PushStatusMessage = [&events](const std::u16string& text) {
      events.push_back(text.empty() ? "push" : "push text");
    };
    host.PopStatusMessage = [&events] { events.push_back("pop"); };
    host.ShowOptions = [&events](int32_t) { events.push_back("options"); };
    QTimer::singleShot(0, [&host, &main, bar, barShown] {
      ASSERT_NE(host.Form(), nullptr);
      TAutocorrectForm& form = *host.Form();
      // With the bar shown, the form's last pixel row lies just above the top of the bar, hence
      // the minus one; without it, the form shares the bottom edge of the main window's frame.
      const int32_t bottom = barShown ? bar->mapToGlobal(QPoint(0, 0)).y() - 1 : main.frameGeometry().bottom();
      EXPECT_NEAR(form.frameGeometry().bottom(), bottom, 1) << barShown;
      EXPECT_NEAR(form.frameGeometry().center().x(), main.frameGeometry().center().x(), 1);
      form.OptionsBtn->click();
      QTimer::singleShot(0, [&form] { form.Buttons[0]->click(); });
    });
    EXPECT_EQ(host.Ask(*doc, u"Replace", "teh", 1033), AutoCorrectAnswer::Accept);
    // The order matters here: the line is pushed before the options open and popped when they
    // return, and the mark spans the whole question.
    EXPECT_EQ(events, (std::vector<std::string>{"wait", "push text", "options", "pop", "done"}));
    // The wait between two questions lets input run too: the window is marked for it as well.
    events.clear();
    EXPECT_FALSE(host.CancelledBetween());
    EXPECT_EQ(events, (std::vector<std::string>{"wait", "done"}));
    host.Hide();
  }
}

// A click that waits while the run works (no events run then) must not answer the next question,
// which its user has not seen; a Cancel that waits stops the run.
TEST_F(AutoCorrectPromptTest, BetweenQuestionsOnlyCancelIsLive) {
  auto doc = Builder.Build("teh\n");
  TAutocorrectForm form;
  // The events are posted, not sent, so they stay in the queue like a click made while the run is
  // busy. postEvent takes ownership, which is why they are created with new.
  const auto queueClick = [](QPushButton* button) {
    const QPointF centre = QRectF(button->rect()).center();
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  };
  QTimer::singleShot(0, [&form] { form.Buttons[0]->click(); });
  ASSERT_EQ(form.Ask(*doc, u"Replace", "teh", 1033), AutoCorrectAnswer::Accept);
  for (size_t i = 0; i < 5; ++i) EXPECT_FALSE(form.Buttons[i]->isEnabled()) << "answer " << i + 1 << " between questions";
  EXPECT_FALSE(form.ExceptionBtn->isEnabled());
  EXPECT_TRUE(form.Buttons[5]->isEnabled()) << "Cancel";

  // CancelledBetween delivers the waiting click while Buttons[0] is disabled, so it is used up
  // without effect. Left in the queue, it would arrive in the next Ask, when the button is live
  // again.
  queueClick(form.Buttons[0]);
  EXPECT_FALSE(form.CancelledBetween());
  QTimer::singleShot(0, [&form] { form.Buttons[3]->click(); });
  EXPECT_EQ(form.Ask(*doc, u"Replace", "teh", 1033), AutoCorrectAnswer::Reject) << "the late Accept answered nothing";
  EXPECT_FALSE(form.Buttons[0]->isEnabled());

  queueClick(form.Buttons[5]);
  EXPECT_TRUE(form.CancelledBetween()) << "a waiting Cancel stops the run";
  // The Cancel just reported must not carry over: Ask clears it, so this question is answered by
  // its own click.
  QTimer::singleShot(0, [&form] { form.Buttons[0]->click(); });
  EXPECT_EQ(form.Ask(*doc, u"Replace", "teh", 1033), AutoCorrectAnswer::Accept) << "a new question starts afresh";
  form.close();
  EXPECT_TRUE(form.CancelledBetween()) << "closing the window between questions cancels too";
}

}  // namespace
}  // namespace tessarin::test
