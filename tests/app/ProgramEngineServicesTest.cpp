// The engine's services as the running program installs them, reached the way a user reaches
// them: through the start-up, the main window and its commands, never through a fake.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "controls/MessageBoxes.h"
#include "controls/TDlgButtons.h"
#include "controls/TMessageDlgForm.h"
#include "controls/TValidationEdit.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/editing/EditPrimitives.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "foundation/FormatDescription.h"
#include "foundation/TStyle.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/ObjectCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/controlboard/RevealReport.h"
#include "ui/dialogs/format/PageNumDialog.h"
#include "ui/dialogs/language/AutoCorrectPrompt.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/mainwindow/IdleJobs.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/statusbar/StatusPanelTexts.h"
#include "ui/statusbar/TargetForm.h"
#include "ui/statusbar/WritingTarget.h"

namespace tessarin::test {
namespace {

// Two bulleted paragraphs whose list hangs the first line by 360 twips from a left indent of
// 1080, then a plain one.
const char* const BulletedRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
    "{\\*\\listtable{\\list\\listtemplateid1\\listsimple1{\\listlevel\\levelnfc23\\levelstartat1\\levelfollow0"
    "{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f1\\fi-360\\li1080}\\listid1}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
    "\\pard\\ls1\\ilvl0\\fi-360\\li1080\\f0 First bullet\\par"
    "\\pard\\ls1\\ilvl0\\fi-360\\li1080\\f0 Second bullet\\par"
    "\\pard\\f0 Plain\\par}";

class ProgramEngineServicesTest : public TMainWindowTest {
protected:
  void SetUp() override {
    TMainWindowTest::SetUp();
    // The program's own message boxes: each is answered with the next button kind of Answers,
    // or closed when none is left, and its text kept.
    QObject::connect(&FBoxWatch, &QTimer::timeout, [this] {
      auto* box = qobject_cast<TMessageDlgForm*>(QApplication::activeModalWidget());
      if (!box) return;
      BoxTexts.push_back(QString::fromStdU16String(MessageDlgParams().Text).toStdString());
      QPushButton* button = Answers.empty() ? nullptr : box->ButtonOfKind(Answers.front());
      if (!Answers.empty()) Answers.pop_front();
      if (button)
        button->click();
      else
        box->close();
    });
    FBoxWatch.start(20);
  }
  void TearDown() override {
    FBoxWatch.stop();
    TMainWindowTest::TearDown();
  }

  std::deque<int32_t> Answers;
  std::vector<std::string> BoxTexts;
  QTimer FBoxWatch;

  // Lets the program's idle and timer jobs run until done() or the time has passed.
  bool RunJobsUntil(const std::function<bool()>& done, int32_t ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      if (TMainWindowJobs* jobs = Parts->BackgroundJobs()) jobs->OnIdle();
    }
    return done();
  }

  // Sets the target through the dialog that a click on its status panel opens.
  static void SetTargetInDialog(TDoc& doc, int32_t amount) {
    QTimer::singleShot(0, [amount] {
      auto* form = qobject_cast<TTargetForm*>(QApplication::activeModalWidget());
      if (!form) return;
      if (!form->ChkBx->isChecked()) form->ChkBx->click();
      form->Edt->SetValue(amount);
      form->CmbBx->setCurrentIndex(WritingTargetUnit::Words);
      form->DlgButtons().Button(DlgButtonKind::Ok)->click();
    });
    EXPECT_TRUE(ExecuteWritingTargetDialog(doc));
  }

  static void TypeText(TDoc& doc, std::u16string_view text) {
    TMemory units;
    for (char16_t c : text) units.AppendWord(uint16_t(c));
    int32_t flags = InsertFlag::Utf16;
    doc.PerformOperation(otTypeText, {&units, &flags});
  }

  TDoc& OpenRtf(const std::string& name, const std::string& rtf) {
    const std::filesystem::path file = Scratch.Path() / name;
    WriteText(file, rtf);
    return Open(file);
  }
};

// A new style made from a bulleted paragraph through the style box carries the list; the edit
// asks the list for its indents, and the document must stay open.
TEST_F(ProgramEngineServicesTest, NewStyleFromABulletedParagraphKeepsTheDocumentOpen) {
  TDoc& doc = OpenRtf("bullets.rtf", BulletedRtf);
  const int32_t list = doc.Par(1).Format()[ParValue::AutoList];
  ASSERT_NE(list, 0);
  const int32_t docs = DocDispatcher().DocCount();
  doc.SetCaretAt(1, 3, 0, 0);
  // "Add as new style to the document style list?"
  Answers = {MsgButton::Yes};
  CommandManager().ExecuteWithParam(Cmd::Style, std::any(TVarCommand_Param{"Bullet Item", 0}));
  QApplication::processEvents();
  ASSERT_EQ(DocDispatcher().DocCount(), docs) << "the document was closed: " << testing::PrintToString(BoxTexts);
  EXPECT_EQ(BoxTexts.size(), 1u) << testing::PrintToString(BoxTexts);
  const int32_t style = doc.Styles().IndexOfName("Bullet Item");
  ASSERT_GE(style, 0);
  EXPECT_EQ(doc.Par(1).Format()[ParValue::Style], style);
  const TStyle& sheet = doc.Styles().Style(style);
  EXPECT_TRUE(sheet.HasList());

  // What the style box, the styles page and the Revealed Formatting page ask of such a style.
  TParFormat pars = DefParFormat();
  sheet.GetEffectiveFormat(nullptr, &pars, EffectiveFlag::ListIndents);
  EXPECT_EQ(pars[ParValue::FirstIndent], -360);
  EXPECT_EQ(pars[ParValue::LeftIndent], 1080);
  EXPECT_NE(sheet.GetDescription(true).find("simple bulleted list"), std::string::npos) << sheet.GetDescription(true);
  EXPECT_NE(DescribeFormat(UndefCharFormat(), doc.Par(0).Format(), "; ", 0).find("simple bulleted list"),
            std::string::npos);
  TRevealReport report;
  TRevealDocState state;
  doc.SetCaretAt(0, 2, 0, 0);
  TRevealSettings settings;
  settings.DirectOnly = false;
  const std::string text = report.Build(doc, RevealSubject::Caret, settings, state);
  EXPECT_FALSE(text.empty());
}

// The baseline of a new target is counted as its progress is: with nothing typed the target
// shows no progress and no red frame. Lowering the amount below the progress made reaches the
// target at once, as the background count starts again.
TEST_F(ProgramEngineServicesTest, WritingTargetCountsItsBaselineAsItsProgressAndRecountsWhenSet) {
  TDoc& doc = OpenRtf("target.rtf",
                      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 Words, words - and more words: "
                      "one/two, three--four... (five) \\'93six\\'94 7 - 8 & 9 #10 e-mail x@y.z\\par}");
  Parts->PostStartupDone();
  TDocFileSettings& target = doc.FileSettings();
  SetTargetInDialog(doc, 20);
  ASSERT_EQ(target.WritingTarget, 20);
  const int32_t baseline = target.WritingTargetRelativeTo;
  // Let the background count run over the untouched document.
  RunJobsUntil([] { return false; }, 1000);
  EXPECT_EQ(target.WritingTargetProgress, 0) << "baseline " << baseline << ", counted "
                                             << WholeDocumentCount(doc, WritingTargetUnit::Words);

  doc.SetCaretAt(0, doc.Par(0).Length() - 1, 0, 0);
  const int32_t length = doc.Par(0).Length();
  TypeText(doc, u" alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu");
  ASSERT_GT(doc.Par(0).Length(), length);
  ASSERT_EQ(DocDispatcher().ActiveDoc(), &doc);
  ASSERT_TRUE(RunJobsUntil([&] { return target.WritingTargetProgress == 12; }))
      << target.WritingTargetProgress << " counted " << WholeDocumentCount(doc, WritingTargetUnit::Words) << " baseline "
      << target.WritingTargetRelativeTo;
  SetTargetInDialog(doc, 10);
  EXPECT_TRUE(RunJobsUntil([&] { return target.WritingTargetProgress == WritingTargetReached; }))
      << target.WritingTargetProgress;
}

// The Insert Page Numbers preview shows the page of the caret: a landscape page lies on its side.
TEST_F(ProgramEngineServicesTest, PageNumberPreviewShowsTheCaretsPage) {
  const struct {
    const char* paper;
    bool landscape;
  } cases[] = {{"\\paperw11906\\paperh16838", false}, {"\\paperw16838\\paperh11906\\landscape", true}};
  int32_t index = 0;
  for (const auto& c : cases) {
    TDoc& doc = OpenRtf("page" + std::to_string(index++) + ".rtf",
                        std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}") + c.paper + "\\pard\\f0 Text\\par}");
    doc.SetCaretAt(0, 1, 0, 0);
    QImage preview;
    QTimer::singleShot(0, [&preview] {
      auto* form = qobject_cast<TPageNumForm*>(QApplication::activeModalWidget());
      if (!form) return;
      preview = form->PreviewImg->pixmap().toImage();
      form->reject();
    });
    Parts->ExecuteCommand(ObjectCmd::InsertPageNumbers);
    ASSERT_FALSE(preview.isNull());
    // The white page on the button-face ground.
    int32_t left = preview.width(), right = -1, top = preview.height(), bottom = -1;
    for (int32_t y = 0; y < preview.height(); ++y)
      for (int32_t x = 0; x < preview.width(); ++x)
        if ((preview.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, left) << c.paper;
    EXPECT_EQ(right - left > bottom - top, c.landscape) << c.paper << ": " << right - left << " x " << bottom - top;
  }
}

// While a whole-document AutoCorrect run waits for the user's answer, the main window's timed
// jobs (safe copies, backups, pagination) stay away from the documents.
TEST_F(ProgramEngineServicesTest, TimedJobsWaitWhileAWholeDocumentAutoCorrectRunAsks) {
  TDoc& doc = OpenRtf("autocorrect.rtf",
                      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 THis is \\'22quoted\\'22 (c) teh 1st.\\par}");
  Parts->PostStartupDone();
  TMainWindowJobs* jobs = Parts->BackgroundJobs();
  ASSERT_NE(jobs, nullptr);
  int32_t ticks = 0;
  jobs->Hooks().TimerWork = [&ticks, earlier = jobs->Hooks().TimerWork](int32_t id) {
    ++ticks;
    if (earlier) earlier(id);
  };
  ASSERT_TRUE(RunJobsUntil([&] { return ticks > 0; })) << "the timers run between commands";
  int32_t ticksWhileAsking = -1;
  bool asked = false;
  std::function<void()> answer = [&] {
    TAutocorrectForm* prompt = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* form = qobject_cast<TAutocorrectForm*>(widget); form && form->isVisible()) prompt = form;
    if (!prompt) {
      QTimer::singleShot(20, answer);
      return;
    }
    asked = true;
    const int32_t before = ticks;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 400) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ticksWhileAsking = ticks - before;
    prompt->close();
  };
  QTimer::singleShot(20, answer);
  doc.SetCaretAt(0, 0, 0, 0);
  Parts->ExecuteCommand(850);
  ASSERT_TRUE(asked) << "no change was offered";
  EXPECT_EQ(ticksWhileAsking, 0);
  EXPECT_FALSE(LongOperationRunning());
  ticks = 0;
  EXPECT_TRUE(RunJobsUntil([&] { return ticks > 0; })) << "and again after the run";
}

// A picture that an INCLUDEPICTURE field names beside the document is read when the document is
// opened, in place of the placeholder the file holds.
TEST_F(ProgramEngineServicesTest, OpeningReadsThePicturesOfIncludePictureFields) {
  const auto png = [](int32_t size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(size == 1 ? Qt::white : Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  };
  const QByteArray picture = png(3);
  WriteText(Scratch.Path() / "linked.png", std::string_view(picture.constData(), size_t(picture.size())));
  const std::string placeholder = "{\\pict\\pngblip\\picw1\\pich1 " + png(1).toHex().toStdString() + "}";
  TDoc& doc = OpenRtf("linked.rtf", "{\\rtf1\\ansi\\pard {\\field{\\*\\fldinst INCLUDEPICTURE \"linked.png\"}{\\fldrslt " +
                                        placeholder + "}}\\par}");
  ASSERT_EQ(doc.ObjectRegistry().Count(), 1);
  EXPECT_EQ(doc.ObjectRegistry().Object(0).FormatParams().Width / 15, 3);
}

}  // namespace
}  // namespace tessarin::test
