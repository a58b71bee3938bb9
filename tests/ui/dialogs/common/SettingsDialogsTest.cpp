/*
 * Covers several small settings dialogs and the About box, mostly by calling the forms' own
 * methods and reading their widgets. Where a call opens a modal box and blocks, a timer queued
 * beforehand acts from inside the box's event loop. The forms edit copies or report through hooks,
 * so the tests compare the caller's data before and after OK or Cancel.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>
#include <QTimer>

#include <fstream>

#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "foundation/GuiMetrics.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/common/AboutForm.h"
#include "ui/dialogs/common/DocFmtAssocForm.h"
#include "ui/dialogs/common/FontSizesForm.h"
#include "ui/dialogs/common/OptionalMsgForm.h"
#include "ui/dialogs/common/ZoomForm.h"

namespace tessarin::test {
namespace {

// Calls the button row's handler directly instead of clicking the widget.
void Press(TStdDlgForm& form, uint8_t kind) { form.DlgButtons().ButtonClick(*form.DlgButtons().Button(kind)); }

// Closes every box that opens until the guard goes, counting them.
class TBoxCloser {
public:
  TBoxCloser() {
    // The flag is captured as a shared pointer of its own, because a queued call may run after the
    // guard is destroyed. It must be tested before anything reached through this, such as Closed
    // or FPoll.
    std::function<void()> poll = [this, done = FDone] {
      if (*done) return;
      if (QWidget* box = QApplication::activeModalWidget()) {
        ++Closed;
        box->close();
      }
      // Queues itself again every 2 ms, so boxes that open one after another are all found.
      QTimer::singleShot(2, *FPoll);
    };
    FPoll = std::make_shared<std::function<void()>>(poll);
    // Runs only once an event loop does, which is the one of the modal box the guarded code opens.
    QTimer::singleShot(0, *FPoll);
  }
  ~TBoxCloser() { *FDone = true; }
  int32_t Closed = 0;

private:
  std::shared_ptr<bool> FDone = std::make_shared<bool>(false);
  std::shared_ptr<std::function<void()>> FPoll;
};

using SettingsDialogsTest = TOptionsFixture;

TEST_F(SettingsDialogsTest, FontSizesAreAddedInOrderRoundedToHalfPoints) {
  // Sizes are stored in half points: 21 is 10.5 and is written with the given decimal sign, while
  // 144 is 72 and needs none.
  EXPECT_EQ(FontSizeText(21, u','), u"10,5");
  EXPECT_EQ(FontSizeText(144, u'.'), u"72");
  TFontSizesForm form(DefaultFontSizes());
  EXPECT_FALSE(form.RestoreBtn->isEnabled());
  // The edit counts tenths of a point and the list half points: 10.3 points are 20.6 half points,
  // rounded to 21.
  form.UpDnEdt->SetValue(103);  // 10.3 points
  form.Add();
  std::vector<int32_t> sizes = DefaultFontSizes();
  // 21 belongs right after the 20 in row 2, which the next addition finds there.
  sizes.insert(sizes.begin() + 3, 21);
  EXPECT_EQ(form.Sizes(), sizes);
  EXPECT_EQ(form.LstBx->currentRow(), 3);
  EXPECT_TRUE(form.RestoreBtn->isEnabled());
  // A size already listed is only selected.
  form.UpDnEdt->SetValue(100);
  form.Add();
  EXPECT_EQ(form.Sizes(), sizes);
  EXPECT_EQ(form.LstBx->currentRow(), 2);
  form.UpDnEdt->SetValue(20000);
  form.Add();
  // 20000 tenths are 2000 points or 4000 half points, added after all the others.
  EXPECT_EQ(form.Sizes().back(), 4000);
  form.RestoreDefault();
  EXPECT_EQ(form.Sizes(), DefaultFontSizes());
}

TEST_F(SettingsDialogsTest, TheLastFontSizeCannotBeRemoved) {
  TFontSizesForm form({20, 24});
  form.LstBx->setCurrentRow(1);
  form.Remove();
  EXPECT_EQ(form.Sizes(), std::vector<int32_t>{20});
  // Removing the last size opens a box instead; the guard must exist before the call or it would
  // block.
  TBoxCloser closer;
  form.Remove();
  EXPECT_EQ(closer.Closed, 1);
  EXPECT_EQ(form.Sizes(), std::vector<int32_t>{20});
}

TEST_F(SettingsDialogsTest, OptionalMessageTextsAndAnswers) {
  // Placeholders become signs without a value and the carriage return a space, so that the text
  // fits one line of the list.
  EXPECT_EQ(OptionalMessageListText("File \"%s\" has %d pages.\rSave?"), u"File \"###\" has # pages. Save?");
  // A stored answer the message offers stays; otherwise its first button but Cancel.
  EXPECT_EQ(AssumedAnswer(MsgButton::No, MsgSet::YesNo), MsgButton::No);
  // Cancel cannot be assumed even if it was stored, so the first remaining button, Yes, replaces
  // it.
  EXPECT_EQ(AssumedAnswer(MsgButton::Cancel, MsgSet::YesNoCancel), MsgButton::Yes);
  // Yes is not among the buttons of this message, so its first one, No, is taken.
  EXPECT_EQ(AssumedAnswer(MsgButton::Yes, MsgSet::NoIgnore), MsgButton::No);
  EXPECT_EQ(OfferedAnswers(MsgSet::YesNoCancel), (std::vector<int32_t>{MsgButton::Yes, MsgButton::No}));
}

TEST_F(SettingsDialogsTest, UncheckingSilencesAMessageAndCheckingShowsItAgain) {
  TMemory answers;
  answers.SetCount(OptionalMessageTableSize);
  std::fill(answers.Data(), answers.Data() + answers.Count(), uint8_t(0));
  // The table is indexed by message and the list by display order, so byte 3 belongs to row 1. The
  // byte holds the answer together with the bit that silences the message.
  answers.Data()[3] = SilencedBit | MsgButton::No;  // listed second, Yes/No/Cancel
  TOptionalMsgForm form(answers);
  ASSERT_EQ(form.ChkLstBx->count(), int(OptionalMessageOrder.size()));
  EXPECT_EQ(form.ChkLstBx->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(form.ChkLstBx->item(1)->checkState(), Qt::Unchecked);
  // The first message asks Yes or No; silenced with its stored 0 it assumes Yes.
  form.ChkLstBx->item(0)->setCheckState(Qt::Unchecked);
  // A silenced message needs an answer it can give by itself, so the stored 0 is replaced by Yes
  // as the bit is set.
  EXPECT_EQ(form.Answers().Data()[0], SilencedBit | MsgButton::Yes);
  EXPECT_FALSE(form.AnswerCmbBx->isHidden());
  ASSERT_EQ(form.AnswerCmbBx->count(), 2);
  EXPECT_EQ(form.AnswerCmbBx->itemText(0), "Yes");
  EXPECT_EQ(form.AnswerCmbBx->itemText(1), "No");
  // Yes/No/Cancel offers no Cancel.
  form.ChkLstBx->setCurrentRow(1);
  EXPECT_EQ(form.AnswerCmbBx->count(), 2);
  EXPECT_EQ(form.AnswerCmbBx->currentText(), "No");
  form.ChkLstBx->item(1)->setCheckState(Qt::Checked);
  // Showing the message again clears the whole byte, the remembered No included.
  EXPECT_EQ(form.Answers().Data()[3], 0);
  EXPECT_TRUE(form.AnswerCmbBx->isHidden());
  // A long text is shortened with its full text as the hint.
  bool shortened = false;
  for (int i = 0; i < form.ChkLstBx->count(); ++i)
    if (form.ChkLstBx->item(i)->text().endsWith("...")) shortened = !form.ChkLstBx->item(i)->toolTip().isEmpty();
  EXPECT_TRUE(shortened);
  Press(form, DlgButtonKind::Cancel);
  // The form changed its own copy; after Cancel the caller's table still has the silenced No.
  EXPECT_EQ(answers.Data()[3], SilencedBit | MsgButton::No);
}

// The hint of a shortened message shows its whole text and stays up ten times as long as usual.
TEST_F(SettingsDialogsTest, AShortenedMessageHintStaysUpTenTimesAsLong) {
  // 50 characters get ten times the base of 10000 ms. 200 characters are 100 over the threshold
  // and add 40 ms for each, which makes 140000.
  EXPECT_EQ(OptionalMessageHintTime(50), 100000);
  EXPECT_EQ(OptionalMessageHintTime(200), 10 * (10000 + 40 * 100)) << "longer texts stay longer";
  TMemory answers;
  answers.SetCount(OptionalMessageTableSize);
  std::fill(answers.Data(), answers.Data() + answers.Count(), uint8_t(0));
  TOptionalMsgForm form(answers);
  // The item's rectangle is needed below, so the list must be shown and laid out, and the item
  // scrolled into view.
  form.show();
  QListWidgetItem* shortened = nullptr;
  for (int i = 0; i < form.ChkLstBx->count() && !shortened; ++i)
    if (form.ChkLstBx->item(i)->text().endsWith("...")) shortened = form.ChkLstBx->item(i);
  ASSERT_NE(shortened, nullptr);
  form.ChkLstBx->scrollToItem(shortened);
  QApplication::processEvents();
  QWidget* viewport = form.ChkLstBx->viewport();
  const QPoint at = form.ChkLstBx->visualItemRect(shortened).center();
  QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
  // A scroll area receives its help events on the viewport, so the position is in viewport
  // coordinates too.
  QApplication::sendEvent(viewport, &help);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), shortened->toolTip());
  // The tooltip is shared by the application and would stay up for the following tests.
  QToolTip::hideText();
}

TEST_F(SettingsDialogsTest, ZoomShowsAtOnceAndCancelPutsTheOldZoomBack) {
  TZoomValue zoom{150, 0};
  std::vector<TZoomValue> applied;
  TZoomDialogHooks hooks;
  hooks.Current = [&] { return zoom; };
  hooks.ViewMode = [] { return uint8_t(0); };
  hooks.Apply = [&](const TZoomValue& value) {
    applied.push_back(value);
    // Applying feeds back into Current, as a real view would, so the dialog sees its own changes.
    zoom = value;
  };
  // Queued first, because ExecuteZoomDialog blocks until the dialog closes; the function then runs
  // inside its event loop.
  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TZoomForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Choices.Edt->Value(), 150);
    form->Choose(6);  // two pages
    EXPECT_TRUE(form->Choices.Buttons[6]->isChecked());
    form->Choose(1);  // 100%
    EXPECT_TRUE(form->Choices.Buttons[1]->isChecked());
    Press(*form, DlgButtonKind::Cancel);
  });
  EXPECT_FALSE(ExecuteZoomDialog(hooks));
  // Two pages keeps the 150 and changes only the second value; 100% sets both. Cancel applies the
  // starting pair as a third call, so the old zoom comes back through the same hook.
  EXPECT_EQ(applied, (std::vector<TZoomValue>{{150, 4}, {100, 0}, {150, 0}}));
}

TEST_F(SettingsDialogsTest, DraftViewsDisableThePageFits) {
  TZoomDialogHooks hooks;
  // View mode 2 rules out the choices that fit pages, buttons 3, 4 and 6, but leaves button 0
  // usable.
  hooks.ViewMode = [] { return uint8_t(2); };
  TZoomForm form(hooks);
  EXPECT_FALSE(form.Choices.Buttons[3]->isEnabled());
  EXPECT_FALSE(form.Choices.Buttons[4]->isEnabled());
  EXPECT_FALSE(form.Choices.Buttons[6]->isEnabled());
  EXPECT_TRUE(form.Choices.Buttons[0]->isEnabled());
}

TEST_F(SettingsDialogsTest, DefaultZoomValues) {
  // 0 means no default zoom, so the box starts unchecked and the choices disabled.
  TDefZoomForm form(0);
  EXPECT_FALSE(form.ChkBx->isChecked());
  EXPECT_FALSE(form.Choices.Buttons[3]->isEnabled());
  form.ChkBx->click();
  EXPECT_EQ(form.Value(), 100);
  EXPECT_TRUE(form.Choices.Buttons[1]->isChecked());
  form.Choose(3);
  // Choices that are not a percentage have values below zero and leave the edit empty. Typing a
  // number there replaces the choice by that percentage.
  EXPECT_EQ(form.Value(), -1);
  EXPECT_TRUE(form.Choices.Edt->text().isEmpty());
  form.Choices.Edt->setText("250");
  EXPECT_EQ(form.Value(), 250);
  form.ChkBx->click();
  // Clearing the box gives 0 again, whatever was typed before.
  EXPECT_EQ(form.Value(), 0);
}

TEST_F(SettingsDialogsTest, AMissingTemplateIsReportedWhenItsFormatIsChosen) {
  const std::filesystem::path templates = Scratch.Path() / "Templates";
  std::filesystem::create_directories(templates);
  std::ofstream(templates / "Normal.rtf") << "{\\rtf1}";
  // The services are global, so they are reset at the end. The folder is captured by value and
  // does not depend on the local variable.
  DocFmtAssocServices().TemplatesFolder = [templates] { return templates; };
  TDefDocTemplates records;
  records.DefDocFmt = 2;
  TDocFmtAssocForm form(records);
  EXPECT_EQ(form.DocFmtCmbBx->currentText(), "MS Word DOCX");
  {
    TBoxCloser closer;
    form.SelectFormat(1);
    // No box, since Normal.rtf was written above.
    EXPECT_EQ(closer.Closed, 0);
    form.SelectFormat(4);  // Plain.rtf is missing
    EXPECT_EQ(closer.Closed, 1);
  }
  form.DocFmtCmbBx->setCurrentIndex(4);
  // Row and format number differ: row 4 of the list stands for format 6, so one must not be stored
  // as the other.
  EXPECT_EQ(form.Templates().DefDocFmt, 6);
  DocFmtAssocServices() = {};
}

// The box shows its picture at the top left, the text beside it rather than over it.
TEST(AboutFormTest, ShowsItsPictureBesideTheText) {
  TAboutForm form;
  form.show();
  const QRect picture = form.PictureRect();
  // Positions and sizes go through ScaleUI, so the checks hold at other interface scales as well.
  EXPECT_EQ(picture.topLeft(), QPoint(ScaleUI(10), ScaleUI(10)));
  EXPECT_EQ(picture.size(), QSize(ScaleUI(AboutPicture().width()), ScaleUI(AboutPicture().height())));
  EXPECT_GT(form.Lbl->geometry().left(), picture.right());
  const QImage shown = form.grab().toImage();
  // The top middle tile is a dark one of the initial; the window behind the picture is light.
  const QColor tile = shown.pixelColor(picture.topLeft() + QPoint(ScaleUI(60), ScaleUI(27)));
  // A margin is compared and not an exact color, which leaves room for smoothing when the picture
  // is scaled.
  EXPECT_GT(tile.blue(), tile.red() + 60) << tile.name().toStdString();
  const QColor background = shown.pixelColor(picture.right() + ScaleUI(4), form.height() - ScaleUI(4));
  EXPECT_GT(background.red(), 150);
}

TEST(AboutFormTest, NamesTheProductVersionAndCipher) {
  const std::u16string text = AboutText();
  // Searching backwards from position 0 can only match at the start, so this tests the beginning
  // of the text. The version is spelled out and has to change together with the product's.
  EXPECT_EQ(text.rfind(u"Tessarin Word Processor (version 2.4.7.1)", 0), 0u);
  EXPECT_NE(text.find(u"Cipher strength: 256-bit"), std::u16string::npos);
  EXPECT_NE(text.find(u"The Independent JPEG Group"), std::u16string::npos);
}

}  // namespace
}  // namespace tessarin::test
