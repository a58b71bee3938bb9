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
#include "document/model/TDocSelection.h"
#include "document/model/TTextSubOperations.h"
#include "document/model/TDocState.h"
#include "document/layout/Caret.h"
#include "language/autocorrect/AutoCorrectRun.h"
#include "language/completion/ZavuzAvevCompletion.h"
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

constexpr int32_t RussianLangIdForTyping = 1049;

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

// A key pressed in the document's window.
void PressKeyInDocument(TDoc& doc, Qt::Key key, const QString& text) {
  TDocForm* form = DocFormOf(doc);
  ASSERT_NE(form, nullptr);
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(form, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(form, &release);
  QApplication::processEvents();
}

// Text typed after Russian takes the language of the keyboard layout in use, as the program's
// start-up installs it: Russian needs another code page than the Western one, so the text's own
// language is not kept.
TEST_F(ProgramEngineServicesTest, TypedTextTakesTheKeyboardLayoutsLanguage) {
  IInputLanguages* languages = InputLanguages();
  ASSERT_NE(languages, nullptr) << "the program installs no input languages";
  const int32_t keyboard = languages->KeyboardLanguage() & 0xFFFF;
  if (keyboard == RussianLangIdForTyping) GTEST_SKIP() << "the keyboard types Russian here";
  TDoc& doc = OpenRtf("russian.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\lang1049 abc\\par}");
  // New text is not tied to one language ("Default Language" unchecked).
  doc.SetDefaultLanguage(0);
  const int32_t end = doc.Par(0).Length() - 1;
  ASSERT_EQ(CharFormatAtOffset(doc.Par(0), end - 1)[CharValue::Language], RussianLangIdForTyping);
  doc.SetCaretAt(0, end, 0, 0);
  PressKeyInDocument(doc, Qt::Key_X, QStringLiteral("x"));
  ASSERT_EQ(doc.Par(0).Length(), end + 2);
  EXPECT_EQ(CharFormatAtOffset(doc.Par(0), end)[CharValue::Language], keyboard);
}

// The background count starts over after every edit: an undo followed by a new edit leaves the
// undo position and the number of paragraphs as they were, and the count must still see it.
TEST_F(ProgramEngineServicesTest, BackgroundCountStartsOverAfterEveryEdit) {
  TDoc& doc = OpenRtf("count.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 one two\\par}");
  TMainWindowJobs* jobs = Parts->BackgroundJobs();
  ASSERT_NE(jobs, nullptr);
  TStatisticsPass& pass = jobs->Statistics(doc);
  const auto countAll = [&] {
    for (int32_t step = 0; step < 1000 && !pass.Done(); ++step) pass.Step(doc, [] { return false; });
    return pass.Totals().Words;
  };
  doc.SetCaretAt(0, doc.Par(0).Length() - 1, 0, 0);
  TypeText(doc, u" three");
  EXPECT_EQ(countAll(), 3);
  doc.Undo(true);
  TypeText(doc, u" four five");
  ASSERT_EQ(WholeDocumentCount(doc, WritingTargetUnit::Words), 4);
  EXPECT_EQ(countAll(), 4);
}

// What the formatting analysis found points into the text before an edit: the edit drops it.
TEST_F(ProgramEngineServicesTest, AnEditDropsTheFormattingAnalysis) {
  TDoc& doc = OpenRtf("reveal.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 plain \\b bold\\b0  text\\par}");
  TRevealReport report;
  TRevealDocState state;
  doc.SetCaretAt(0, 2, 0, 0);
  TRevealSettings settings;
  settings.DirectOnly = false;
  EXPECT_FALSE(report.Build(doc, RevealSubject::Document, settings, state).empty());
  ASSERT_GT(doc.Revealed(0).Count(), 0);
  TypeText(doc, u"x");
  for (int32_t set = 0; set < 3; ++set) EXPECT_EQ(doc.Revealed(set).Count(), 0) << "set " << set;
  // The next report analyses the changed text.
  EXPECT_FALSE(report.Build(doc, RevealSubject::Document, settings, state).empty());
  EXPECT_GT(doc.Revealed(0).Count(), 0);
}

// A new selection ends the word completion offered for the old place, unless the change that
// made it keeps it.
TEST_F(ProgramEngineServicesTest, ANewSelectionEndsTheWordCompletion) {
  TDoc& doc = OpenRtf("complete.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 one two three\\par}");
  for (const bool keep : {false, true}) {
    ZavuzAvev().Completions = {{"threefold", 0}};
    {
      TPushedState kept(doc.State(), SelectionState::KeepWordCompletion, keep);
      SetSelection(doc, 0, keep ? 0 : 4, 0, 7, 0);
    }
    EXPECT_EQ(ZavuzAvev().Completions.empty(), !keep) << "kept " << keep;
  }
  ZavuzAvev().Clear();
}

// A whole-document AutoCorrect run starts at the caret, wherever the window shows, and ends with
// the caret in view.
TEST_F(ProgramEngineServicesTest, AWholeDocumentAutoCorrectRunEndsWithTheCaretInView) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
  for (int32_t i = 0; i < 200; ++i) rtf += "\\pard\\f0 Line " + std::to_string(i) + "\\par";
  TDoc& doc = OpenRtf("run.rtf", rtf + "}");
  {
    TPushedState still(doc.State(), DocState::NoCaretScroll, true);
    doc.SetCaretAt(190, 0, CaretFlag::CollapseSelection, 0);
  }
  ASSERT_FALSE(doc.IsCaretVisible());
  struct TAcceptingPrompt final : IAutoCorrectPrompt {
    int32_t Ask(TDoc&, const std::u16string&, const std::string&, int32_t) override { return 1; }
  } prompt;
  AutoCorrectDocument(doc, prompt);
  EXPECT_TRUE(doc.IsCaretVisible());
}

// A document whose caret was placed where the window does not show it is scrolled to it at
// idle time, with room around the caret.
TEST_F(ProgramEngineServicesTest, IdleTimeBringsAPendingCaretIntoView) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
  for (int32_t i = 0; i < 200; ++i) rtf += "\\pard\\f0 Line " + std::to_string(i) + "\\par";
  TDoc& doc = OpenRtf("long.rtf", rtf + "}");
  Parts->PostStartupDone();
  TMainWindowJobs* jobs = Parts->BackgroundJobs();
  ASSERT_NE(jobs, nullptr);
  jobs->OnIdle();
  const int32_t top = doc.View().ScrollOrigin().Y;
  {
    TPushedState still(doc.State(), DocState::NoCaretScroll, true);
    doc.SetCaretAt(190, 0, CaretFlag::CollapseSelection, 0);
  }
  ASSERT_EQ(doc.View().ScrollOrigin().Y, top) << "the caret was scrolled to at once";
  ASSERT_FALSE(doc.IsCaretVisible());
  doc.SetState(DocState::ScrollCaretAtIdle, true);
  jobs->OnIdle();
  EXPECT_FALSE(doc.HasState(DocState::ScrollCaretAtIdle));
  EXPECT_GT(doc.View().ScrollOrigin().Y, top);
  EXPECT_TRUE(doc.IsCaretVisible());
}

}  // namespace
}  // namespace tessarin::test
