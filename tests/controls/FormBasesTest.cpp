/*
 * Drives the form base classes with clicks, direct calls and hand-made Qt events, and checks
 * button rows, modal results, help topics, window placement, edit keys and exceptions thrown in
 * handlers. Where closing or deletion is tested, ProcessEvents runs between the act and the check,
 * so that queued work has taken effect. The receivers for help topics, edit commands and faults
 * are installed through global setters, and the test that installs one takes it out again, because
 * the next test shares the same setting.
 */
#include "controls/FormBases.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTabWidget>

#include <stdexcept>
#include <string>
#include <vector>

#include "controls/EventFaults.h"
#include "controls/TDlgButtons.h"
#include "controls/WindowHelpers.h"

namespace tessarin {

namespace {

void ProcessEvents() {
  // Deferred deletes need the second call: outside a running event loop processEvents leaves them
  // queued, so an object released with deleteLater would still be alive when the test looks. The
  // null receiver means the deletes of all objects.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A dialog that keeps a log of its row's clicks and may veto closing.
class TVetoDialog : public TStdDlgForm {
public:
  TVetoDialog() : TStdDlgForm(500, 300) {}
  void DlgButtonClick(QObject* sender) override {
    TStdDlgForm::DlgButtonClick(sender);
    auto* button = qobject_cast<TDlgButton*>(sender);
    // A sender that is no row button is logged as -1, so a click from elsewhere still leaves an
    // entry.
    Clicks.push_back(button ? int32_t(button->Kind()) : -1);
    // The veto comes after the base handler, which settles the modal result from the sender. Set
    // to 0 any earlier, the result would be overwritten and the dialog would close.
    if (Veto) SetModalResult(0);
  }
  bool Veto = false;
  std::vector<int32_t> Clicks;
};

class TTopicLog final : public IHelpTopics {
public:
  void ShowTopic(int32_t topic) override { Topics.push_back(topic); }
  std::vector<int32_t> Topics;
};

}  // namespace

TEST(FormBasesTest, TheButtonRowStandsAtTheBottomRightInItsOrder) {
  // In a form of 500 by 300 the last button ends at 418 + 74 = 492 and the row at 270 + 22 = 292,
  // so 8 pixels stay free on both sides. Each button further left starts 80 pixels earlier, a
  // width of 74 and a gap of 6: three buttons stand at 258, 338 and 418.
  const struct {
    std::string indexes;
    std::vector<int32_t> kinds;  // from the left
    std::vector<int32_t> lefts;
  } cases[] = {
      {"021", {0, 2, 1}, {258, 338, 418}},
      {"01", {0, 1}, {338, 418}},
      {"1", {1}, {418}},
  };
  for (const auto& c : cases) {
    QWidget form;
    form.resize(500, 300);
    TDlgButtons row(&form);
    row.ButtonIndexes = c.indexes;
    row.ScaleAndRebuild();
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      TDlgButton* button = row.Button(uint8_t(c.kinds[i]));
      ASSERT_NE(button, nullptr) << c.indexes << " kind " << c.kinds[i];
      EXPECT_EQ(button->geometry(), QRect(c.lefts[i], 270, 74, 22)) << c.indexes << " kind " << c.kinds[i];
    }
    // Apply is the button of index 2, so of the three cases only "021" has it; for the others the
    // row must return null.
    EXPECT_EQ(row.Button(DlgButtonKind::Apply) != nullptr, c.indexes.find('2') != std::string::npos);
  }
}

TEST(FormBasesTest, RowButtonsCarryTheirCaptionsRolesAndResults) {
  TVetoDialog dialog;
  TDlgButton* ok = dialog.DlgButtons().Button(DlgButtonKind::Ok);
  TDlgButton* cancel = dialog.DlgButtons().Button(DlgButtonKind::Cancel);
  ASSERT_TRUE(ok && cancel);
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(ok->ModalResult(), 1);
  EXPECT_EQ(cancel->text(), "Cancel");
  EXPECT_EQ(cancel->ModalResult(), 2);
  EXPECT_EQ(dialog.DlgButtons().LastClickedKind(), DlgButtonKind::None);
}

// Closing by the title bar runs the same handler as the Cancel button; a veto keeps the dialog
// open, and as the Cancel button counts as clicked, the next close goes through unasked.
TEST(FormBasesTest, TheTitleBarCloseGoesThroughCancelAndCanBeVetoed) {
  TVetoDialog dialog;
  dialog.Veto = true;
  dialog.show();
  // The veto leaves the modal result at 0, so the dialog stays visible, yet the click on Cancel
  // has been logged.
  dialog.close();
  ProcessEvents();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.Clicks, (std::vector<int32_t>{DlgButtonKind::Cancel}));
  EXPECT_EQ(dialog.ModalResult(), 0);
  // Veto is still true here. The dialog closes all the same because the handler is not run again,
  // which the unchanged count of one click shows.
  dialog.close();
  ProcessEvents();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 2);
  EXPECT_EQ(dialog.Clicks.size(), 1u);
}

TEST(FormBasesTest, OkClosesUnlessTheHandlerVetoesAndOtherSendersCloseWithOk) {
  TVetoDialog dialog;
  dialog.Veto = true;
  dialog.show();
  dialog.DlgButtons().Button(DlgButtonKind::Ok)->click();
  ProcessEvents();
  EXPECT_TRUE(dialog.isVisible());
  // The vetoed click still counts as the last one clicked; only the modal result was taken back.
  EXPECT_EQ(dialog.DlgButtons().LastClickedKind(), DlgButtonKind::Ok);

  dialog.Veto = false;
  dialog.DlgButtons().Button(DlgButtonKind::Ok)->click();
  ProcessEvents();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 1);

  // A list's double-click routed through the handler.
  TVetoDialog listDialog;
  listDialog.show();
  QObject list;
  // A plain QObject is not a TDlgButton, so the base handler cannot take a result from it and
  // closes with 1, the result of OK.
  listDialog.DlgButtonClick(&list);
  ProcessEvents();
  EXPECT_FALSE(listDialog.isVisible());
  EXPECT_EQ(listDialog.result(), 1);
}

TEST(FormBasesTest, EscapeRunsTheCancelHandler) {
  TVetoDialog dialog;
  dialog.show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers the key straight to the dialog, so the test does not depend on which window
  // has the focus.
  QApplication::sendEvent(&dialog, &escape);
  ProcessEvents();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 2);
  EXPECT_EQ(dialog.Clicks, (std::vector<int32_t>{DlgButtonKind::Cancel}));
}

// A tabbed dialog has one help topic per page.
TEST(FormBasesTest, HelpOpensTheTopicOfTheActivePage) {
  TTopicLog log;
  SetHelpTopics(&log);
  // With help id 500 and page 2 active the topic is 500 + 2 = 502, asked for once by F1 and once
  // by the What's This event. A form with help id 0 gets the same two events and must add nothing,
  // hence exactly two entries in the log.
  for (int32_t helpId : {500, 0}) {
    TFormEx form;
    form.SetHelpId(helpId);
    EXPECT_EQ(form.windowFlags().testFlag(Qt::WindowContextHelpButtonHint), helpId != 0);
    auto* pages = new QTabWidget(&form);
    for (int i = 0; i < 3; ++i) pages->addTab(new QWidget, QString::number(i));
    pages->setCurrentIndex(2);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&form, &f1);
    QEvent whatsThis(QEvent::EnterWhatsThisMode);
    QApplication::sendEvent(&form, &whatsThis);
  }
  // The log is a local of this test, so the global pointer to it has to go before the test
  // returns.
  SetHelpTopics(nullptr);
  EXPECT_EQ(log.Topics, (std::vector<int32_t>{502, 502}));
}

TEST(FormBasesTest, AFloatingWindowIsPlacedOnTheScreenOnlyTheFirstTime) {
  const TRect screen = ScreenArea();
  TFloatingNonModalForm form;
  form.resize(200, 100);
  // Both saved coordinates lie off the screen. The form is pulled back until its right edge meets
  // the screen's width, and its top moves from -50 to the top of the screen.
  form.SavedLeft = 5000;
  form.SavedTop = -50;
  form.ShowFloating();
  EXPECT_EQ(form.x() + form.width(), screen.Width());
  EXPECT_EQ(form.y(), screen.Top);
  EXPECT_EQ(form.ShowCount, 1);
  form.hide();
  // The saved position is still off the screen, so a second placement would move the form away
  // from 10, 20.
  form.move(10, 20);
  form.ShowFloating();
  EXPECT_EQ(form.pos(), QPoint(10, 20));
  EXPECT_EQ(form.ShowCount, 2);
  form.ShowFloating();  // visible: nothing
  EXPECT_EQ(form.ShowCount, 2);

  TFloatingNonModalForm unplaced;
  unplaced.resize(200, 100);
  // Without a saved position the form is centred across the screen, and one place row lifts its
  // lower edge 22 pixels off the bottom.
  unplaced.PlaceRows = 1;
  unplaced.ShowFloating();
  EXPECT_EQ(unplaced.x(), screen.Left + (screen.Width() - 200) / 2);
  EXPECT_EQ(unplaced.y() + 100, screen.Bottom - 22);
}

TEST(FormBasesTest, APopupFreesItselfWhenItLosesActivation) {
  // The popup is made with new because it deletes itself; the QPointer turns null when that
  // happens, so the test can look without touching freed memory.
  QPointer<TPopupStayOnTopForm> popup = new TPopupStayOnTopForm;
  popup->show();
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(popup, &deactivate);
  ProcessEvents();
  EXPECT_TRUE(popup.isNull());
}

TEST(FormBasesTest, EditKeysOfCommandFormsReachTheCommandManager) {
  struct TLog final : IEditCommands {
    bool HandleEditCommand(int32_t command) override {
      Commands.push_back(command);
      return true;
    }
    std::vector<int32_t> Commands;
  } log;
  SetEditCommands(&log);
  TCommandForm form;
  for (auto key : {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste}) {
    // The first key combination bound to the standard key is taken from Qt, so the test follows
    // the platform's own shortcuts.
    const QKeyCombination combination = QKeySequence(key)[0];
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    QApplication::sendEvent(&form, &press);
  }
  SetEditCommands(nullptr);
  EXPECT_EQ(log.Commands, (std::vector<int32_t>{CommandCut, CommandCopy, CommandPaste}));
}

// Qt delivers events without exception cleanups: what a handler throws must be reported before
// it gets there, or Qt's own guards on the way are never released.
TEST(FormBasesTest, WhatAHandlerThrowsIsReportedBeforeItReachesQt) {
  // The reporter captures nothing, so the list it writes to is static; clearing it keeps a
  // repeated run of the test from seeing old entries.
  static std::vector<bool> reports;
  reports.clear();
  SetEventFaultReporter([](bool userAction) { reports.push_back(userAction); });
  struct TThrowingForm final : TCommandForm {
    void keyPressEvent(QKeyEvent*) override { throw std::runtime_error("key"); }
    void customEvent(QEvent*) override { throw std::runtime_error("posted"); }
  } form;
  struct TThrowingDialog final : TFormEx {
    void mousePressEvent(QMouseEvent*) override { throw std::runtime_error("click"); }
  } dialog;
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  EXPECT_NO_THROW(QApplication::sendEvent(&form, &key));
  // An event of type QEvent::User ends up in customEvent. It is the one case reported with false,
  // as no user action stands behind it.
  QEvent posted(QEvent::User);
  EXPECT_NO_THROW(QApplication::sendEvent(&form, &posted));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  EXPECT_NO_THROW(QApplication::sendEvent(&dialog, &press));
  EXPECT_NO_THROW(ClickGuarded([] { throw std::runtime_error("menu item"); }));
  SetEventFaultReporter(nullptr);
  // A key, a posted call of the program's own, a click and a menu item.
  EXPECT_EQ(reports, (std::vector<bool>{true, false, true, true}));
}

}  // namespace tessarin
