/*
 * Checks the message dialogs from the caller's side: which result each way of closing gives, how
 * the buttons are arranged, what is recorded for optional messages, and what happens when messages
 * are silenced, deferred or asked for while the program ends. The dialogs are modal, so a test
 * first queues its acts in TBoxScript and then makes the call that opens the box; the act runs
 * inside the modal loop and closes it. Captions, default button and similar wishes travel in the
 * global MessageDlgParams and hold for one message only. The fixture puts shared settings back
 * after each test.
 */
#include "controls/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "controls/TMessageDlgForm.h"
#include "controls/TRichViewer.h"
#include "controls/UiServices.h"
#include "support/OptionsFixture.h"
#include "foundation/TOptions.h"
#include "platform/ISoundEvents.h"

namespace tessarin {

namespace {

// Message sounds by kind arrive through PlayEvent and are kept in order, so a test can also show
// that a box stayed silent.
class TCountingSounds final : public ISoundEvents {
public:
  void PlayEvent(int32_t event) override { Events.push_back(event); }
  void PlayMessageSound(uint32_t) override {}
  std::vector<int32_t> Events;
};

TMessageDlgForm* OpenBox() { return qobject_cast<TMessageDlgForm*>(QApplication::activeModalWidget()); }

// Acts on the next message dialog once its modal loop runs. Every act is queued before the
// box is asked for, so a test that opens no box leaves the act unused and can say so.
class TBoxScript {
public:
  // Each queued act arms a timer of its own, and acts run in the order they were queued, one for
  // each box.
  void Then(std::function<void(TMessageDlgForm&)> act) { FActs.push_back(std::move(act)); Arm(); }
  int32_t Unused() const { return int32_t(FActs.size() - FNext); }

private:
  void Arm() {
    // A timer of zero fires as soon as an event loop runs, which here is the modal loop of the box
    // about to open.
    QTimer::singleShot(0, [this] { Poll(); });
  }
  void Poll() {
    if (FNext >= FActs.size()) return;
    // The active modal widget may be missing or of another type; both give null here, and the poll
    // simply tries again.
    TMessageDlgForm* box = OpenBox();
    // A box is acted on once; the next one may well be built at the same address.
    if (!box || box->property("scripted").toBool()) {
      // Asking again after 2 milliseconds leaves the loop time to close the old box or build the
      // new one.
      QTimer::singleShot(2, [this] { Poll(); });
      return;
    }
    box->setProperty("scripted", true);
    // The act is copied out and the index moved on before it runs. An act can open another box,
    // whose loop polls again and must then find the next act; and an act that queued more could
    // move the vector's contents.
    auto act = FActs[FNext++];
    act(*box);
  }

  std::vector<std::function<void(TMessageDlgForm&)>> FActs;
  size_t FNext = 0;
};

void PressKey(QWidget& widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
}

void Click(TMessageDlgForm& box, int32_t kind) {
  QPushButton* button = box.ButtonOfKind(kind);
  // A failed ASSERT returns from this helper alone, so the act that called it goes on. The test is
  // still marked as failed.
  ASSERT_NE(button, nullptr) << "button kind " << kind;
  button->click();
}

void CheckDoNotAsk(TMessageDlgForm& box) {
  ASSERT_NE(box.CheckBox(), nullptr);
  box.CheckBox()->click();
}

class MessageBoxesTest : public test::TOptionsFixture {
protected:
  // The base fixture is set up first and torn down last, with the sounds installed only in
  // between.
  void SetUp() override {
    TOptionsFixture::SetUp();
    SetSoundEvents(&Sounds);
  }
  void TearDown() override {
    SetSoundEvents(nullptr);
    SetMessagesSuppressed(false);
    // The function returns a reference to the global setting, so this assignment resets it for the
    // next test.
    WideMessageButtons() = 0;
    // Messages a test left in the queue would otherwise appear in a later test, where no act is
    // waiting for them.
    DeferredMessages().Clear();
    TOptionsFixture::TearDown();
  }

  TCountingSounds Sounds;
  TBoxScript Script;
};

}  // namespace

// A box closed without a button answers as its buttons allow: No where there is one, else OK,
// unless Cancel is a button. Escape presses the cancel-role button instead: Cancel, else No,
// else OK.
TEST_F(MessageBoxesTest, ClosingWithoutAButtonAnswersAsTheButtonsAllow) {
  // With Yes and No alone, closing answers No both ways. As soon as Cancel is among the buttons it
  // wins, even over No in the set of three.
  const struct {
    TMessageButtons buttons;
    TModalResult titleBar, escape;
  } cases[] = {{MsgSet::YesNo, MsgResult::No, MsgResult::No},
               {MsgSet::Ok, MsgResult::Ok, MsgResult::Ok},
               {MsgSet::YesNoCancel, MsgResult::Cancel, MsgResult::Cancel},
               {MsgSet::RetryCancel, MsgResult::Cancel, MsgResult::Cancel},
               {MsgSet::NoIgnore, MsgResult::No, MsgResult::No},
               {MsgSet::YesCancel, MsgResult::Cancel, MsgResult::Cancel}};
  for (const auto& c : cases) {
    // The act has to be queued first: ShowMessageBox does not return until the box is closed, so
    // anything placed after it would come too late.
    Script.Then([](TMessageDlgForm& box) { box.close(); });
    EXPECT_EQ(ShowMessageBox(u"Closed by the title bar", MsgKind::Confirmation, c.buttons), c.titleBar) << "buttons " << c.buttons;
    Script.Then([](TMessageDlgForm& box) { PressKey(box, Qt::Key_Escape); });
    EXPECT_EQ(ShowMessageBox(u"Escape", MsgKind::Confirmation, c.buttons), c.escape) << "buttons " << c.buttons;
  }
  // Zero means that each of the queued acts met a box; a call that answered without showing one
  // would leave its act behind.
  EXPECT_EQ(Script.Unused(), 0);
}

TEST_F(MessageBoxesTest, EachButtonAnswersItsResultAndTheKindPlaysItsSound) {
  Script.Then([](TMessageDlgForm& box) {
    EXPECT_EQ(box.windowTitle(), "Error");
    Click(box, MsgButton::Retry);
  });
  EXPECT_EQ(ShowMessageBox(u"Cannot write", MsgKind::Error, MsgSet::RetryCancel), MsgResult::Retry);
  Script.Then([](TMessageDlgForm& box) { Click(box, MsgButton::YesToAll); });
  EXPECT_EQ(ShowMessageBox(u"Replace?", MsgKind::Warning, MsgSet::ReplaceStyle), MsgResult::YesToAll);
  // A custom box takes the caller's caption, plays nothing and has no icon.
  MessageDlgParams().Caption = u"Document Statistics";
  Script.Then([](TMessageDlgForm& box) {
    EXPECT_EQ(box.windowTitle(), "Document Statistics");
    EXPECT_EQ(box.findChild<QLabel*>("icon"), nullptr);
    Click(box, MsgButton::Ok);
  });
  EXPECT_EQ(ShowMessageBox(u"Words: 3", MsgKind::Custom, MsgSet::Ok), MsgResult::Ok);
  EXPECT_TRUE(MessageDlgParams().Caption.empty());
  // The error and the warning each add one event, in that order. The custom box, shown last, adds
  // none.
  EXPECT_EQ(Sounds.Events, (std::vector<int32_t>{1001, 1000}));
}

// The label shows the text as it was given; the parameters keep it escaped for a label that
// would take "&" for an access key.
TEST_F(MessageBoxesTest, TextIsShownAsGivenWithItsLines) {
  Script.Then([](TMessageDlgForm& box) {
    EXPECT_EQ(box.TextLabel()->text(), "Tom & Jerry\nsecond line");
    box.close();
  });
  ShowMessageBox(u"Tom & Jerry\rsecond line", MsgKind::Information, MsgSet::Ok);
  // The stored text doubles the ampersand and keeps the carriage return, while the label above got
  // a single ampersand and a line feed.
  EXPECT_EQ(MessageDlgParams().Text, u"Tom && Jerry\rsecond line");
  // A text of a single dash gets a blank behind it, so it no longer equals a bare "-".
  EXPECT_EQ(EscapeMessageText(u"-"), u"- ");
}

TEST_F(MessageBoxesTest, DefaultLastAndCancelRolesFollowTheButtons) {
  // In the two button fields -1 means that the caller names none. ReplaceStyle and YesNoYesToAll
  // show a named last button moving to the right end; without one, RetryCancelIgnore starts with
  // Cancel. NoIgnore falls back on Cancel as its default, which it does not have.
  const struct {
    TMessageButtons buttons;
    int8_t defaultButton, lastButton;
    std::vector<int32_t> order;
    int32_t defaultKind, cancelKind;
  } cases[] = {
      {MsgSet::YesNoCancel, -1, -1, {MsgButton::Yes, MsgButton::No, MsgButton::Cancel}, MsgButton::Yes, MsgButton::Cancel},
      {MsgSet::ReplaceStyle, MsgButton::Cancel, MsgButton::Cancel,
       {MsgButton::Yes, MsgButton::No, MsgButton::NoToAll, MsgButton::YesToAll, MsgButton::Cancel}, MsgButton::Cancel,
       MsgButton::Cancel},
      {MsgSet::YesNoYesToAll, MsgButton::No, MsgButton::No, {MsgButton::Yes, MsgButton::YesToAll, MsgButton::No}, MsgButton::No,
       MsgButton::No},
      {MsgSet::RetryCancelIgnore, -1, -1, {MsgButton::Cancel, MsgButton::Retry, MsgButton::Ignore}, MsgButton::Retry,
       MsgButton::Cancel},
      {MsgSet::NoIgnore, -1, -1, {MsgButton::No, MsgButton::Ignore}, MsgButton::Cancel, MsgButton::No},
      {MsgSet::OkCancel, -1, -1, {MsgButton::Ok, MsgButton::Cancel}, MsgButton::Ok, MsgButton::Cancel},
  };
  for (const auto& c : cases) {
    MessageDlgParams().DefaultButton = c.defaultButton;
    MessageDlgParams().LastButton = c.lastButton;
    Script.Then([&c](TMessageDlgForm& box) {
      std::vector<int32_t> order;
      int32_t previousRight = 0;
      for (QPushButton* button : box.Buttons()) {
        order.push_back(button->property("kind").toInt());
        // Each button must start at or beyond the right edge of the one before it, so the order
        // read here is also the order on screen and no two overlap.
        EXPECT_GT(button->x(), previousRight - 1);
        previousRight = button->x() + button->width();
      }
      EXPECT_EQ(order, c.order) << "buttons " << c.buttons;
      const auto kindOf = [](QPushButton* b) { return b ? b->property("kind").toInt() : -1; };
      // A default kind that is not among the buttons leaves no default button.
      EXPECT_EQ(kindOf(box.DefaultRoleButton()), HasButton(c.buttons, c.defaultKind) ? c.defaultKind : -1) << c.buttons;
      EXPECT_EQ(kindOf(box.CancelRoleButton()), c.cancelKind) << "buttons " << c.buttons;
      box.close();
    });
    ShowMessageBox(u"Which one?", MsgKind::Confirmation, c.buttons);
    // The wishes are used up by the box, so each case has to set them anew.
    EXPECT_EQ(MessageDlgParams().DefaultButton, -1);
    EXPECT_EQ(MessageDlgParams().LastButton, -1);
  }
}

TEST_F(MessageBoxesTest, WideButtonsAreTwiceAsWideAndTheRowIsCentred) {
  for (int32_t wide : {0, 1}) {
    WideMessageButtons() = wide;
    // The captions are longer than usual to show that a button never gets narrower than its text,
    // also where the wide setting is off.
    MessageButtonCaptions()[MsgButton::Yes] = u"Yes, let's do it right now";
    MessageButtonCaptions()[MsgButton::No] = u"No, I will do it later";
    Script.Then([wide](TMessageDlgForm& box) {
      ASSERT_EQ(box.Buttons().size(), 2u);
      QPushButton* yes = box.Buttons()[0];
      QPushButton* no = box.Buttons()[1];
      if (wide == 1) {
        // Twice the usual width of 83, which the last box of this test confirms for short
        // captions.
        EXPECT_EQ(yes->width(), 166);
      }
      EXPECT_GE(yes->width(), yes->fontMetrics().horizontalAdvance(yes->text()));
      EXPECT_EQ(no->x() - (yes->x() + yes->width()), 6);
      const int32_t left = yes->x();
      const int32_t right = box.width() - (no->x() + no->width());
      // A remainder of one pixel is allowed, since an odd amount of free space cannot be split
      // evenly.
      EXPECT_LE(std::abs(left - right), 1);
      box.close();
    });
    ShowMessageBox(u"Set up now?", MsgKind::Confirmation, MsgSet::YesNo);
    // The captions are global and the fixture does not reset them, so they are put back here.
    MessageButtonCaptions()[MsgButton::Yes] = u"&Yes";
    MessageButtonCaptions()[MsgButton::No] = u"&No";
  }
  WideMessageButtons() = 0;
  Script.Then([](TMessageDlgForm& box) {
    EXPECT_EQ(box.Buttons()[0]->width(), 83);
    box.close();
  });
  ShowMessageBox(u"Narrow", MsgKind::Confirmation, MsgSet::YesNo);
}

// An answer is recorded only when "Do not ask again" is checked, never for Cancel, and not for
// the cancel-role button pressed by a key rather than clicked.
TEST_F(MessageBoxesTest, DoNotAskAgainRecordsTheAnswerButNeverCancel) {
  // A recorded answer has the high bit set and the answer in the low bits: 0x80 for Yes, 0x81 for
  // No, 0x86 for Ignore. A state of 0 means that nothing is recorded. Entry 0 shows the difference
  // between click and key: No by click gives 0x81, while Escape returns the same No and records
  // nothing. Enter presses the default button Yes and does record. The kind matters for clicks
  // only and is -1 elsewhere.
  const struct {
    uint8_t index;
    const char* how;
    int32_t kind;
    TModalResult result;
    uint8_t state;
  } cases[] = {
      {0, "click", MsgButton::No, MsgResult::No, 0x81},
      {0, "click", MsgButton::Yes, MsgResult::Yes, 0x80},
      {0, "escape", -1, MsgResult::No, 0},
      {0, "enter", -1, MsgResult::Yes, 0x80},
      {3, "click", MsgButton::Cancel, MsgResult::Cancel, 0},
      {3, "escape", -1, MsgResult::Cancel, 0},
      {8, "click", MsgButton::Ignore, MsgResult::Ignore, 0x86},
      {0, "title bar", -1, MsgResult::No, 0},
  };
  for (const auto& c : cases) {
    // The state must be cleared for each case, because an answer recorded by the one before would
    // come back without a box and leave the act unused.
    SetOptionalMessageState(c.index, 0);
    Script.Then([&c](TMessageDlgForm& box) {
      CheckDoNotAsk(box);
      if (std::string(c.how) == "click") Click(box, c.kind);
      if (std::string(c.how) == "escape") PressKey(box, Qt::Key_Escape);
      if (std::string(c.how) == "enter") PressKey(box, Qt::Key_Return);
      if (std::string(c.how) == "title bar") box.close();
    });
    EXPECT_EQ(ShowOptionalMessage(u"Question", MsgKind::Confirmation, c.index), c.result) << c.how << " " << c.kind;
    EXPECT_EQ(OptionalMessageState(c.index), c.state) << c.how << " " << c.kind;
    // The index of the optional message is reset after the call, or the next plain message would
    // be taken for an optional one.
    EXPECT_EQ(MessageDlgParams().OptionalIndex, NoOptionalMessage);
  }
  // Unchecked, nothing is recorded.
  SetOptionalMessageState(0, 0);
  Script.Then([](TMessageDlgForm& box) { Click(box, MsgButton::No); });
  EXPECT_EQ(ShowOptionalMessage(u"Question", MsgKind::Confirmation, 0), MsgResult::No);
  EXPECT_EQ(OptionalMessageState(0), 0);
}

TEST_F(MessageBoxesTest, ARecordedAnswerComesBackWithoutABoxOrASound) {
  SetOptionalMessageState(8, 0x86);
  EXPECT_EQ(ShowOptionalMessage(u"Paper size?", MsgKind::Warning, 8), MsgResult::Ignore);
  SetOptionalMessageState(0, 0x81);
  // The wish for a default button is dropped even though no box opens; left in place, it would
  // apply to the next message.
  MessageDlgParams().DefaultButton = MsgButton::Yes;
  EXPECT_EQ(ShowOptionalMessage(u"Make a copy?", MsgKind::Confirmation, 0), MsgResult::No);
  EXPECT_EQ(MessageDlgParams().DefaultButton, -1);
  EXPECT_TRUE(Sounds.Events.empty());
}

// An OK-only notice switched off tells the user where to switch it on again, in a second box.
TEST_F(MessageBoxesTest, SwitchingOffANoticeExplainsHowToGetItBack) {
  Script.Then([](TMessageDlgForm& box) {
    EXPECT_EQ(box.CheckBox()->text(), "Do not &show this message again");
    EXPECT_EQ(box.Viewer(), nullptr);
    CheckDoNotAsk(box);
    Click(box, MsgButton::Ok);
  });
  // The second box opens while the first call is still under way, so its act has to be queued
  // along with the first one.
  Script.Then([](TMessageDlgForm& box) {
    EXPECT_EQ(box.CheckBox(), nullptr);
    EXPECT_TRUE(box.TextLabel()->text().startsWith("You have just disabled an optional message."));
    Click(box, MsgButton::Ok);
  });
  // The caller receives the answer to the notice itself, and the explaining box does not change
  // it.
  EXPECT_EQ(ShowOptionalMessage(u"Module missing", MsgKind::Information, 26), MsgResult::Ok);
  EXPECT_EQ(OptionalMessageState(26), 0x82);
  EXPECT_EQ(Script.Unused(), 0);
}

TEST_F(MessageBoxesTest, CheckingDoNotAskAgainShowsTheExplanationWithTheButtonNames) {
  Script.Then([](TMessageDlgForm& box) {
    ASSERT_NE(box.Viewer(), nullptr);
    EXPECT_EQ(box.CheckBox()->text(), "Do not a&sk again");
    // The height before the box is checked is kept, as the dialog must grow when the explanation
    // appears and return to exactly this height when it goes.
    const int32_t closedHeight = box.height();
    EXPECT_FALSE(box.Viewer()->isVisibleTo(&box));
    // The explanation names the buttons of this very message with their access marks removed, each
    // set in bold by the viewer's own codes.
    EXPECT_NE(box.Viewer()->Text().find(u"(^bYes^d, ^bNo^d, or ^bYes to All^d)"), std::u16string::npos);
    // The check box sits left of the row, its bottom on the row's bottom.
    QPushButton* first = box.Buttons().front();
    EXPECT_LE(box.CheckBox()->geometry().right(), first->x());
    EXPECT_EQ(box.CheckBox()->geometry().bottom(), first->geometry().bottom());
    CheckDoNotAsk(box);
    EXPECT_TRUE(box.Viewer()->isVisibleTo(&box));
    EXPECT_GT(box.height(), closedHeight);
    EXPECT_GE(box.height(), box.Viewer()->geometry().bottom());
    CheckDoNotAsk(box);
    EXPECT_EQ(box.height(), closedHeight);
    box.close();
  });
  ShowOptionalMessage(u"Disable sounds?", MsgKind::Warning, 46);
}

TEST_F(MessageBoxesTest, SuppressedMessagesAnswerCancelAndQueueNothing) {
  // While messages are silenced, the answer is Cancel even for a box that has no Cancel button, so
  // callers must be ready for it.
  SetMessagesSuppressed(true);
  MessageDlgParams().LastButton = MsgButton::No;
  MessageDlgParams().Caption = u"Caption";
  EXPECT_EQ(ShowMessageBox(u"Hidden", MsgKind::Error, MsgSet::YesNo), MsgResult::Cancel);
  EXPECT_EQ(ShowOptionalMessage(u"Hidden", MsgKind::Confirmation, 0), MsgResult::Cancel);
  // The parameters are used up although nothing was shown, so they do not reach the first message
  // after the silence.
  EXPECT_EQ(MessageDlgParams().LastButton, -1);
  EXPECT_TRUE(MessageDlgParams().Caption.empty());
  // A deferred message is dropped at this point and not kept for later; the queue stays empty.
  PostDeferredMessage(u"Later", MsgKind::Warning, MsgSet::Ok, NoOptionalMessage);
  EXPECT_EQ(DeferredMessages().Count(), 0u);
  {
    SetMessagesSuppressed(false);
    // The guard silences messages for its own scope. It starts from the cleared flag set just
    // above, and the flag must be clear again once the guard is gone.
    TSuppressMessages silence;
    EXPECT_TRUE(MessagesSuppressed());
  }
  EXPECT_FALSE(MessagesSuppressed());
  EXPECT_TRUE(Sounds.Events.empty());
}

// The window refreshes its menus after a box the user answered, not after one nobody saw.
TEST_F(MessageBoxesTest, TheClosedHookRunsOnlyAfterAShownBox) {
  int32_t closed = 0;
  // The hook refers to a local counter, so it is cleared before the test ends; the fixture does
  // not do it.
  MessageBoxClosedHook() = [&closed] { ++closed; };
  Script.Then([](TMessageDlgForm& box) { PressKey(box, Qt::Key_Escape); });
  ShowMessageBox(u"Shown", MsgKind::Information, MsgSet::Ok);
  EXPECT_EQ(closed, 1);
  // Neither the recorded answer nor the silenced message opens a box, so the count stays at 1
  // after both calls.
  SetOptionalMessageState(0, 0x81);
  ShowOptionalMessage(u"Recorded", MsgKind::Confirmation, 0);
  SetMessagesSuppressed(true);
  ShowMessageBox(u"Hidden", MsgKind::Error, MsgSet::YesNo);
  SetMessagesSuppressed(false);
  MessageBoxClosedHook() = nullptr;
  EXPECT_EQ(closed, 1);
}

TEST_F(MessageBoxesTest, DeferredMessagesShowOneAtATimeOldestFirst) {
  PostDeferredMessage(u"first", MsgKind::Warning, MsgSet::Ok, NoOptionalMessage);
  // The caller's set of No and Abort gives way to the one of entry 36: the box has a Yes button
  // and no Abort.
  PostDeferredMessage(u"second", MsgKind::Confirmation, MsgSet::NoAbort, 36);  // its entry's buttons count
  std::vector<QString> shown;
  Script.Then([&shown](TMessageDlgForm& box) {
    shown.push_back(box.TextLabel()->text());
    // While one is open, the idle handler starts no other.
    EXPECT_FALSE(DeferredMessages().ShowNext());
    box.close();
  });
  EXPECT_TRUE(DeferredMessages().ShowNext());
  // The first message left the queue when it was shown, so one remains.
  EXPECT_EQ(DeferredMessages().Count(), 1u);
  Script.Then([&shown](TMessageDlgForm& box) {
    shown.push_back(box.TextLabel()->text());
    EXPECT_NE(box.ButtonOfKind(MsgButton::Yes), nullptr);
    EXPECT_EQ(box.ButtonOfKind(MsgButton::Abort), nullptr);
    box.close();
  });
  EXPECT_TRUE(DeferredMessages().ShowNext());
  EXPECT_FALSE(DeferredMessages().ShowNext());
  EXPECT_EQ(shown, (std::vector<QString>{"first", "second"}));
}

// While the application ends, a plain OK box with the bare text stands in for the dialog, and
// the answer is Cancel whatever was asked.
TEST_F(MessageBoxesTest, WhileTheApplicationEndsAPlainBoxAnswersCancel) {
  SetApplicationTerminating(true);
  QString shown;
  // The plain box is a QMessageBox, which TBoxScript would never act on, so a timer of its own
  // closes it.
  QTimer::singleShot(0, [&shown] {
    auto* plain = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(plain, nullptr);
    shown = plain->text();
    EXPECT_EQ(plain->buttons().size(), 1);
    plain->accept();
  });
  MessageDlgParams().DefaultButton = MsgButton::No;
  // Accepting the box still gives Cancel. The text is shown with a single ampersand, and the
  // carriage return becomes a line feed.
  EXPECT_EQ(ShowMessageBox(u"Saving & closing\rfailed", MsgKind::Error, MsgSet::YesNo), MsgResult::Cancel);
  // The flag is cleared before the remaining checks, so that later tests get the real dialog
  // again.
  SetApplicationTerminating(false);
  EXPECT_EQ(shown, "Saving & closing\nfailed");
  EXPECT_EQ(MessageDlgParams().DefaultButton, -1);
}

TEST_F(MessageBoxesTest, TheOptionalMessageTableHasItsButtonSets) {
  const struct {
    // Entries with a button set of 0 have no buttons of their own; the others must match, since
    // the set decides which answers can be recorded.
    int32_t index;
    TMessageButtons buttons;
  } cases[] = {{0, MsgSet::YesNo}, {3, MsgSet::YesNoCancel}, {8, MsgSet::NoIgnore}, {11, 0},
               {26, MsgSet::Ok},   {46, MsgSet::YesNoYesToAll}, {47, 0},          {53, MsgSet::YesNo}};
  for (const auto& c : cases) EXPECT_EQ(OptionalMessages[size_t(c.index)].Buttons, c.buttons) << "entry " << c.index;
  EXPECT_TRUE(OptionalMessages[17].Text.empty());
  EXPECT_EQ(OptionalMessages[6].Text, "Document \"%s\" has been modified. Save changes?");
}

// The engine asks with its own button names; the dialog shows the matching sets.
TEST_F(MessageBoxesTest, TheEnginesQuestionsReachTheDialog) {
  IMessageBoxes& boxes = DialogMessageBoxes();
  Script.Then([](TMessageDlgForm& box) {
    EXPECT_NE(box.ButtonOfKind(MsgButton::Retry), nullptr);
    EXPECT_NE(box.ButtonOfKind(MsgButton::Cancel), nullptr);
    Click(box, MsgButton::Retry);
  });
  // The engine's own constants go in and its own result comes back; the dialog in between works
  // with the other set of names.
  EXPECT_EQ(boxes.ShowMessageBox(u"Write error", MessageKind::Error, MessageButtons::RetryCancel), ModalResult::Retry);
  Script.Then([](TMessageDlgForm& box) {
    // Cancel is both the last and the default button of this question, so a quick Enter replaces
    // nothing.
    EXPECT_EQ(box.Buttons().back()->property("kind").toInt(), MsgButton::Cancel);
    EXPECT_EQ(box.DefaultRoleButton(), box.ButtonOfKind(MsgButton::Cancel));
    EXPECT_EQ(box.TextLabel()->text(), QString::fromUtf8("Replace style \"Überschrift\"?"));
    Click(box, MsgButton::NoToAll);
  });
  // The question is passed as UTF-8, with C3 9C for the capital U with two dots. The literal is
  // split because the following "b" would be read as part of the hex escape.
  EXPECT_EQ(DialogMessageBoxes().Ask("Replace style \"\xC3\x9C" "berschrift\"?"), MsgResult::NoToAll);
  Script.Then([](TMessageDlgForm& box) { Click(box, MsgButton::Yes); });
  // Yes turns into true here. The check box is left alone, so the answer is not recorded.
  EXPECT_TRUE(DialogMessageBoxes().ConfirmOptional(10, "The \"Foo\" font is unavailable on this system. Use this font anyway?"));
}

}  // namespace tessarin
