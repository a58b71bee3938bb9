/*
 * Drives the personalization wizard through its own buttons and timer without the real application
 * around it. The fixture fills a set of hooks with lambdas that log each call in a vector or hand
 * back a value the test can change, such as the clock, the active document or the answer to a
 * question. Tests press buttons through ControlChange, move the clock forward before they call
 * Tick, and then compare the logs, the toolbar settings and the options. The demo flags are
 * process-wide state, so they are set back to zero after each test.
 */
#include "ui/dialogs/wizard/PersonalizeForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <memory>

#include "document/model/TDoc.h"
#include "foundation/TOptions.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"
#include "tools/sound/TSoundManager.h"
#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin {
namespace {

// The lambdas in Hooks capture the fixture, so a test can change Active, Now or Answer at any
// point and the wizard sees the new value at its next call.
class PersonalizeFormTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    ToolBand.Mode = ToolBandMode;
    ToolBand.ResetToDefaults();
    Classic.Mode = ClassicMode;
    Classic.ResetToDefaults();
    SchemeFolder = Scratch.Path() / "documents";
    std::filesystem::create_directories(SchemeFolder);
    Hooks.ToolBand = [this]() -> TToolbarSettings& { return ToolBand; };
    Hooks.Classic = [this]() -> TToolbarSettings& { return Classic; };
    Hooks.ApplyToolbarChanges = [this] { ++Applied; };
    Hooks.ExecuteCommand = [this](int32_t command) { Executed.push_back(command); };
    Hooks.CommandRuns = [](int32_t) { return false; };
    Hooks.ActiveDoc = [this] { return Active; };
    Hooks.OpenDocumentCount = [this] { return int32_t(Open.size()); };
    Hooks.NewDocument = [this]() -> TDoc* {
      Open.push_back(Builder.Build("\n"));
      // Open owns the document and Active only points at it. Opening a document therefore changes
      // the active one, and a test that wants another must set Active again afterwards.
      Active = Open.back().get();
      return Active;
    };
    // Closing is only recorded. The document stays alive in Open, so pointers in Closed can still
    // be compared and Open does not shrink.
    Hooks.CloseDocument = [this](TDoc& doc) { Closed.push_back(&doc); };
    Hooks.TypeCharacter = [this](TDoc& doc, char16_t c) { Typed.emplace_back(&doc, c); };
    Hooks.Ask = [this](const std::u16string& text, uint8_t, TMessageButtons) {
      Asked.push_back(text);
      return Answer;
    };
    Hooks.Inform = [this](const std::u16string& text) { Informed.push_back(text); };
    Hooks.Now = [this] { return Now; };
    // A constant instead of chance keeps the runs repeatable.
    Hooks.Random = [] { return 0; };
    Hooks.Sounds = &Sounds;
    Hooks.SoundSchemeFolder = SchemeFolder;
  }
  void TearDown() override {
    // The flags outlive the form and the fixture; one left set would show up in the next test.
    PersonalizeDemoFlags() = 0;
    TOptionsFixture::TearDown();
  }
  void WithBasicScheme() { std::ofstream(SchemeFolder / "Basic.ksm") << "scheme"; }
  static void Next(TPersonalizeForm& form) { form.ControlChange(form.NextBtn); }

  TToolbarSettings ToolBand, Classic;
  std::filesystem::path SchemeFolder;
  TPersonalizeHooks Hooks;
  TSoundManager Sounds{TSoundManagerHooks{}};
  test::TDocBuilder Builder;
  // Declared after Builder, so the documents are destroyed before it. Active, Closed and Typed
  // hold plain pointers into this vector.
  std::vector<std::unique_ptr<TDoc>> Open;
  TDoc* Active = nullptr;
  std::vector<TDoc*> Closed;
  std::vector<std::pair<TDoc*, char16_t>> Typed;
  std::vector<int32_t> Executed;
  std::vector<std::u16string> Asked, Informed;
  // With No a press on Cancel leaves the wizard open. Tests that run it modally must set Yes
  // first, or the modal loop would not end.
  TModalResult Answer = MsgResult::No;
  int64_t Now = 100000;
  int Applied = 0;
};

TEST_F(PersonalizeFormTest, SoundsPageOnlyWithTheDefaultSchemeAndButtonsFollowThePage) {
  {
    TPersonalizeForm form(Hooks, false);
    // Page 8 is left out because the scheme folder has no Basic.ksm yet. The step text counts
    // positions in this list, not page numbers.
    EXPECT_EQ(form.PageList(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 9}));
    EXPECT_EQ(form.StepText(), QStringLiteral("1 of 9"));
    EXPECT_TRUE(form.BackBtn->isHidden());
    EXPECT_EQ(form.NextBtn->text(), QStringLiteral("&Next >"));
  }
  WithBasicScheme();
  // The file alone is not enough: while the settings name another scheme the list stays at nine
  // pages.
  Sounds.Settings().SchemeFileName = (SchemeFolder / "Other.ksm").string();
  EXPECT_EQ(TPersonalizeForm(Hooks, false).PageList().size(), 9u) << "another scheme is in use";
  Sounds.Settings().SchemeFileName.clear();
  TPersonalizeForm form(Hooks, false);
  ASSERT_EQ(form.PageList().size(), 10u);
  // Nine steps from page 0 with all ten pages present end on page 9, which is shown as 10 of 10.
  for (int i = 0; i < 9; ++i) Next(form);
  EXPECT_EQ(form.CurrentPage(), 9);
  EXPECT_EQ(form.Title(), QStringLiteral("Backup Files"));
  EXPECT_EQ(form.StepText(), QStringLiteral("10 of 10"));
  EXPECT_FALSE(form.BackBtn->isHidden());
  EXPECT_EQ(form.NextBtn->text(), QStringLiteral("&Finish"));
  form.ControlChange(form.BackBtn);
  EXPECT_EQ(form.CurrentPage(), 8);
}

TEST_F(PersonalizeFormTest, DocumentBarPageOpensDemoDocumentsThatCloseWithTheWizard) {
  for (int i = 0; i < 3; ++i) Open.push_back(Builder.Build("\n"));
  std::vector<TDoc*> demo;
  {
    // The inner scope matters: the form's destruction is what closes the demo documents, so Closed
    // can be checked only after it.
    TPersonalizeForm form(Hooks, false);
    Next(form);
    Next(form);
    ASSERT_EQ(form.CurrentPage(), 2);
    // Three documents were open, and seven more bring the total to ten.
    EXPECT_EQ(form.DemoDocuments().size(), 7u);
    EXPECT_EQ(Open.size(), 10u);
    // Copied out, since the form and its list are gone when the comparison is made.
    demo = form.DemoDocuments();
  }
  EXPECT_EQ(Closed, demo) << "only the documents the wizard opened";
}

TEST_F(PersonalizeFormTest, SampleIsTypedOnlyIntoItsOwnDocumentAndStartsAgainAfterTheSentence) {
  // Without the scheme file there would be no page 8 for the loop below to stop at.
  WithBasicScheme();
  // Ten documents of the user's: the Document Bar page opens none, the sounds page one.
  for (int i = 0; i < 10; ++i) Open.push_back(Builder.Build("The user's text\n"));
  TDoc* users = Open.front().get();
  Active = users;
  TPersonalizeForm form(Hooks, false);
  while (form.CurrentPage() != 8) Next(form);
  ASSERT_EQ(form.DemoDocuments().size(), 1u) << "a document of its own for the sample";
  TDoc* own = form.DemoDocuments()[0];

  // Opening the sample's document made it the active one through the NewDocument hook, so the
  // user's document has to be put back in front.
  Active = users;
  for (int i = 0; i < 5; ++i) {
    Now += 1000;
    form.Tick();
  }
  EXPECT_TRUE(Typed.empty()) << "the user's document is never typed into";

  Active = own;
  // Each tick, one second apart, types one character. Two ticks more than the sentence is long
  // show the wrap: index size - 1 holds the full stop, index size the first letter again, and the
  // counter then stands at 2.
  for (size_t i = 0; i < PersonalizeSample.size() + 2; ++i) {
    Now += 1000;
    form.Tick();
  }
  ASSERT_EQ(Typed.size(), PersonalizeSample.size() + 2);
  for (const auto& [doc, c] : Typed) EXPECT_EQ(doc, own);
  EXPECT_EQ(Typed[PersonalizeSample.size() - 1].second, u'.');
  EXPECT_EQ(Typed[PersonalizeSample.size()].second, u'L') << "after the whole sentence it starts again";
  EXPECT_EQ(form.TypedCharacters(), 2);
  form.ClearDemoEffects();
  EXPECT_EQ(form.TypedCharacters(), 0);
}

TEST_F(PersonalizeFormTest, ToolBandBlinksUnlessTheToolbarsHideThemselves) {
  TPersonalizeForm form(Hooks, false);
  Now += 1000;
  form.Tick();
  EXPECT_TRUE(PersonalizeDemoFlags() & DemoFlag::ToolBand);
  // Cleared in between, so that the flag from the first tick cannot decide the second check.
  form.ClearDemoEffects();
  Options().View.Toolbars = 2;
  Now += 1000;
  form.Tick();
  EXPECT_FALSE(PersonalizeDemoFlags() & DemoFlag::ToolBand);
}

// The Control Board, the Document Bar and the rulers get a red frame laid over them while their
// flag is set, and lose it with the flag.
TEST_F(PersonalizeFormTest, PointedOutElementsShowARedFrameWhileTheirFlagIsSet) {
  QWidget board;
  board.resize(200, 120);
  // On a white background any red pixel must come from the frame.
  board.setStyleSheet(QStringLiteral("background: white"));
  board.show();
  // Samples one pixel in from the left edge at half height and one pixel in from the right near
  // the top. For an image of 200 by 120 these are (1, 60) and (198, 1).
  const auto redAtEdge = [&board] {
    const QImage shown = board.grab().toImage();
    return QColor(shown.pixel(1, shown.height() / 2)) == QColor(255, 0, 0) &&
           QColor(shown.pixel(shown.width() - 2, 1)) == QColor(255, 0, 0);
  };
  const auto redInside = [&board] {
    const QImage shown = board.grab().toImage();
    return QColor(shown.pixel(shown.width() / 2, shown.height() / 2)) == QColor(255, 0, 0);
  };
  PointOutElement(&board, DemoFlag::ControlBoard);
  EXPECT_FALSE(redAtEdge()) << "no frame without the flag";
  PersonalizeDemoFlags() = DemoFlag::ControlBoard;
  PointOutElement(&board, DemoFlag::ControlBoard);
  EXPECT_TRUE(redAtEdge());
  EXPECT_FALSE(redInside());
  // The frame follows the element's size.
  board.resize(300, 150);
  // Lets pending events from the resize be handled before the picture is taken.
  QApplication::processEvents();
  EXPECT_TRUE(redAtEdge());
  // Another element's flag leaves it alone; its own flag cleared takes it away.
  PersonalizeDemoFlags() = DemoFlag::Rulers;
  // Assigning the flags has dropped ControlBoard; this call takes no element and brings the frames
  // already laid into line with the flags.
  UpdateElementFrames();
  EXPECT_FALSE(redAtEdge());
}

// The wizard changes bars that full screen hides: it leaves full screen first.
TEST_F(PersonalizeFormTest, TheWizardLeavesFullScreenBeforeItStarts) {
  bool fullScreen = true;
  Hooks.InFullScreen = [&fullScreen] { return fullScreen; };
  // Queued before the call below, which blocks in the dialog's modal loop; the timer fires inside
  // that loop and presses Cancel there.
  QTimer::singleShot(0, [] {
    if (auto* form = qobject_cast<TPersonalizeForm*>(QApplication::activeModalWidget()))
      form->ControlChange(form->CancelBtn);
  });
  Answer = MsgResult::Yes;
  RunQuickPersonalization(Hooks, false, nullptr);
  ASSERT_FALSE(Executed.empty());
  // Command 7000 has to come first, ahead of anything else the wizard executes.
  EXPECT_EQ(Executed.front(), 7000);
  Executed.clear();
  fullScreen = false;
  QTimer::singleShot(0, [] {
    if (auto* form = qobject_cast<TPersonalizeForm*>(QApplication::activeModalWidget()))
      form->ControlChange(form->CancelBtn);
  });
  RunQuickPersonalization(Hooks, false, nullptr);
  EXPECT_EQ(std::ranges::count(Executed, 7000), 0);
}

TEST_F(PersonalizeFormTest, CancelAsksAndPutsBackTheLayoutsAndOptions) {
  TPersonalizeForm first(Hooks, true);
  first.ControlChange(first.CancelBtn);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], u"Are you sure that you want to cancel the personalization of Tessarin? In this case, the "
                      u"default settings of Tessarin will be used.");
  EXPECT_EQ(first.ModalResult(), 0) << "answered No";

  // Taken before the modal run, as the values that cancelling has to bring back.
  const uint8_t size = ToolBand.ButtonSize;
  const uint32_t color = ToolBand.BackgroundColor;
  const bool docBar = Options().View.DocBar;
  const int32_t autoSave = Options().LoadSave.AutoSave;
  Answer = MsgResult::Yes;
  QTimer::singleShot(0, [this] {
    auto* form = qobject_cast<TPersonalizeForm*>(QApplication::activeModalWidget());
    if (!form) return;
    EXPECT_EQ(Options().LoadSave.AutoSave, 0) << "no autosave while the wizard runs";
    form->ControlChange(form->LargeBtn);
    form->ControlChange(form->ColorBoxes[8]);
    // Two steps from page 0 reach page 2, the Document Bar page, which also opens demo documents.
    form->ControlChange(form->NextBtn);
    form->ControlChange(form->NextBtn);
    form->DocBarBtn->setChecked(!form->DocBarBtn->isChecked());
    form->ControlChange(form->DocBarBtn);
    form->ControlChange(form->CancelBtn);
  });
  EXPECT_FALSE(RunQuickPersonalization(Hooks, true, nullptr));
  EXPECT_EQ(ToolBand.ButtonSize, size);
  EXPECT_EQ(ToolBand.BackgroundColor, color);
  EXPECT_EQ(Options().View.DocBar, docBar);
  EXPECT_EQ(Options().LoadSave.AutoSave, autoSave);
  // No document was open before the run, so every entry in Open is one the wizard made.
  EXPECT_EQ(Closed.size(), Open.size()) << "the demo documents are closed";
  ASSERT_EQ(Informed.size(), 1u);
  // rfind with start position 0 can match only at the beginning, so this tests the prefix alone.
  EXPECT_EQ(Informed[0].rfind(u"To open the \"Quick Personalization\" dialog again", 0), 0u);
}

}  // namespace
}  // namespace tessarin
