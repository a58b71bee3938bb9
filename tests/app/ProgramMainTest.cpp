// The program's run from start to end, with the parts around the start-up recorded by a fake.
#include "app/ProgramMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/IProgramParts.h"
#include "app/ProgramParts.h"
#include "foundation/CommandLine.h"
#include "foundation/InstanceHandOff.h"
#include "foundation/Resources.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFlags.h"
#include "foundation/ScratchFolders.h"
#include "support/TestPaths.h"
#include "foundation/TOptions.h"
#include "ui/mainwindow/MainForm.h"

namespace tessarin::test {
namespace {

// Stands in for the real parts: an action the program asks for becomes one text line in Calls,
// arguments included, so order and repeats can be compared as plain vectors. The const queries on
// the window and on documents to reload answer without logging and so do not show up in the
// expected lists. The public fields set before the run choose its course: a hand-off that succeeds
// or throws, a main window that fails, work done during the loop.
class TRecordingParts final : public IProgramParts {
public:
  void CreateSoundManager() override { Log("CreateSoundManager"); }
  void FreeSoundManager() override { Log("FreeSoundManager"); }
  // The number and the mode go into the line, so event 220 played synchronously reads
  // "PlaySoundEvent 220 sync" and a change of either breaks the comparison.
  void PlaySoundEvent(int32_t event, bool synchronous) override {
    Log("PlaySoundEvent " + std::to_string(event) + (synchronous ? " sync" : " async"));
  }
  void SuppressSounds() override { Log("SuppressSounds"); }
  void ResumeSounds() override { Log("ResumeSounds"); }
  void CreateClipboardManager() override { Log("CreateClipboardManager"); }
  void FreeClipboardManager() override { Log("FreeClipboardManager"); }
  void CreatePreviewCache() override { Log("CreatePreviewCache"); }
  void FreePreviewCache() override { Log("FreePreviewCache"); }
  void CreateAutoCorrectManager() override { Log("CreateAutoCorrectManager"); }
  void FreeAutoCorrectManager() override { Log("FreeAutoCorrectManager"); }
  void AssociateFromSwitch(const std::string& value) override { Log("AssociateFromSwitch " + value); }
  void RunUninstaller() override { Log("RunUninstaller"); }
  void ApplyPendingUpdate() override { Log("ApplyPendingUpdate"); }
  bool HandOffToRunningInstance() override {
    Log("HandOffToRunningInstance");
    // The documents are this start's, parsed before the hand-off is tried.
    HandedOffFiles = CommandLineFiles();
    // The failure text wins over HandOffSucceeds. The call is logged before the throw, so a failed
    // attempt still shows in Calls.
    if (!HandOffFailure.empty()) throw THandOffFailed(HandOffFailure);
    return HandOffSucceeds;
  }
  void SetHotKeys(const THotKeySettings& settings) override {
    Log("SetHotKeys");
    // Kept whole, since the log line names just the call; the first test reads Overrides from
    // here.
    HotKeys = settings;
  }
  void RegisterSystemHotKeys() override { Log("RegisterSystemHotKeys"); }
  void UnregisterSystemHotKeys() override { Log("UnregisterSystemHotKeys"); }
  void SetApplicationTitle(const std::u16string& title) override {
    // Each UTF-16 unit is narrowed to one char, which keeps ASCII titles intact but would garble
    // others.
    Log("SetApplicationTitle " + std::string(title.begin(), title.end()));
  }
  void CreateToolbarManager() override { Log("CreateToolbarManager"); }
  void FreeToolbarManager() override { Log("FreeToolbarManager"); }
  void CreateToolbarMenus() override { Log("CreateToolbarMenus"); }
  void LoadToolbarImages() override { Log("LoadToolbarImages"); }
  void CreateMainWindow() override {
    Log("CreateMainWindow");
    // Thrown after logging: "CreateMainWindow" is in the list although no window counts as made,
    // and the failing start is then expected to go without "FreeMainWindow".
    if (!MainWindowError.empty()) throw std::runtime_error(MainWindowError);
  }
  void FreeMainWindow() override { Log("FreeMainWindow"); }
  std::u16string MainWindowCaption() const override { return u"Tessarin"; }
  // A fixed value that minimising does not change; the print-to test expects this same 2 in
  // PrintToWindowState.
  int32_t MainWindowState() const override { return 2; }
  bool MainWindowMinimised() const override { return Minimised; }
  void MinimiseMainWindow() override {
    Log("MinimiseMainWindow");
    // Later calls of MainWindowMinimised answer true from here on.
    Minimised = true;
  }
  void RefreshMainWindow() override { Log("RefreshMainWindow"); }
  // Bringing to front gives a different line. Called compares whole lines, so a test that wants no
  // showing at all has to ask for both.
  void ShowMainWindow(bool bringToFront) override { Log(bringToFront ? "ShowMainWindow front" : "ShowMainWindow"); }
  void RequestRefresh() override { Log("RequestRefresh"); }
  void MakeMainWindowCanvasReady() override { Log("MakeMainWindowCanvasReady"); }
  void PostStartupDone() override { Log("PostStartupDone"); }
  void ExecuteCommand(int32_t command) override { Log("ExecuteCommand " + std::to_string(command)); }
  void CreateFindReplaceWindow() override { Log("CreateFindReplaceWindow"); }
  void FreeFindReplaceWindow() override { Log("FreeFindReplaceWindow"); }
  void FreeToolWindows() override { Log("FreeToolWindows"); }
  void CreateDocDispatcher() override { Log("CreateDocDispatcher"); }
  void FreeDocDispatcher() override { Log("FreeDocDispatcher"); }
  bool FindSafeCopies() override {
    Log("FindSafeCopies");
    return false;
  }
  bool HasDocumentsToReload() const override { return false; }
  void OpenStartupDocuments() override { Log("OpenStartupDocuments"); }
  void RunMessageLoop() override {
    Log("RunMessageLoop");
    // Takes the place of the event loop: the callback runs once and the method returns, which lets
    // ProgramMain go on to its shutdown. Flags set in the callback therefore look as if they were
    // set while the program ran.
    if (DuringLoop) DuringLoop();
  }
  void FreeSpellcheckUnit() override { Log("FreeSpellcheckUnit"); }
  void FreeHelpManager() override { Log("FreeHelpManager"); }
  void FreeFormatPalette() override { Log("FreeFormatPalette"); }
  void ShowSystemMessage(const std::u16string& text, TSystemMessageIcon icon) override {
    // The suffix marks the error icon; a message with another icon is logged as its bare text.
    Log("ShowSystemMessage " + std::string(text.begin(), text.end()) + (icon == TSystemMessageIcon::Error ? " error" : ""));
  }
  void LaunchProgram(const std::string& file, const std::vector<std::string>& args) override {
    std::string line = "LaunchProgram " + file;
    // Arguments are joined by single blanks without quoting, so {"-c", "x; y"} reads " -c x; y"
    // and the line does not show where one argument ends.
    for (const std::string& arg : args) line += " " + arg;
    Log(line);
  }

  // Const, and able to append because Calls is mutable.
  void Log(std::string line) const { Calls.push_back(std::move(line)); }
  // Looks for a complete line, arguments and suffix included; a call name alone does not match a
  // line that carries a value.
  bool Called(const std::string& line) const { return std::find(Calls.begin(), Calls.end(), line) != Calls.end(); }
  // The calls from the first one that begins with the text on.
  std::vector<std::string> From(const std::string& first) const {
    // With the position 0, rfind tries the start of the line alone, so this is a prefix test:
    // "LaunchProgram" finds "LaunchProgram /x -c".
    auto it = std::find_if(Calls.begin(), Calls.end(), [&](const std::string& c) { return c.rfind(first, 0) == 0; });
    // The braces pick the vector's range constructor, as iterators do not convert to strings.
    // Without a match both ends are equal and the result is empty.
    return {it, Calls.end()};
  }

  mutable std::vector<std::string> Calls;
  bool HandOffSucceeds = false;
  // Empty means no failure; any other text is thrown as THandOffFailed.
  std::string HandOffFailure;
  bool Minimised = false;
  // Empty lets the window be made; otherwise it becomes the text of a std::runtime_error.
  std::string MainWindowError;
  std::function<void()> DuringLoop;
  std::vector<std::string> HandedOffFiles;
  THotKeySettings HotKeys;
};

class ProgramMainTest : public ::testing::Test {
protected:
  // The program flags outlive a single test. Without the reset a restart request or a removed
  // drive set in one test would steer the next run.
  void TearDown() override { ProgramFlags() = TProgramFlags{}; }
  TRecordingParts Parts;
};

// The complete teardown after a full start. The main window goes before the toolbar manager, and
// event 220 is played synchronously while the sound manager still exists. Runs that end early are
// expected to free a shorter list, which their tests spell out.
const std::vector<std::string> ShutdownOrder = {
    "UnregisterSystemHotKeys", "FreeDocDispatcher",   "FreeFindReplaceWindow",     "FreeToolWindows",
    "FreePreviewCache",        "FreeClipboardManager", "FreeMainWindow",           "FreeToolbarManager",
    "PlaySoundEvent 220 sync", "FreeAutoCorrectManager", "FreeSpellcheckUnit",     "FreeHelpManager",
    "FreeSoundManager",        "FreeFormatPalette"};

TEST_F(ProgramMainTest, CreatesRunsAndFreesThePartsInTheirOrder) {
  EXPECT_EQ(ProgramMain({"-dls", "-dss"}, Parts), 0);
  std::vector<std::string> expected = {
      "CreateSoundManager",       "CreateClipboardManager",  "CreatePreviewCache",
      "CreateAutoCorrectManager", "ApplyPendingUpdate",      "HandOffToRunningInstance",
      "SetHotKeys",               "SetApplicationTitle Tessarin Word Processor",
      "PlaySoundEvent 200 async", "CreateToolbarManager",    "CreateMainWindow",
      "CreateToolbarMenus",       "CreateFindReplaceWindow", "CreateDocDispatcher",
      "LoadToolbarImages",        "FindSafeCopies",          "OpenStartupDocuments",
      "PostStartupDone",          "RefreshMainWindow",       "ShowMainWindow",
      "RequestRefresh",           "RegisterSystemHotKeys",   "RunMessageLoop"};
  // The 23 calls of start and loop are followed by the 14 of the shutdown. The whole vector is
  // compared, so one extra, lost or swapped call among the 37 fails the test; a new start-up step
  // has to be entered in these lists.
  expected.insert(expected.end(), ShutdownOrder.begin(), ShutdownOrder.end());
  EXPECT_EQ(Parts.Calls, expected);
  EXPECT_EQ(ProgramFlags().BaseMainCaption, u"Tessarin");
  // Nothing stored: a missing override table reads as one 32-bit zero.
  EXPECT_EQ(Parts.HotKeys.Overrides, (std::vector<uint8_t>{0, 0, 0, 0}));
}

// The hand-off is tried before the toolbar manager, the main window and the dispatcher are made,
// so none of these appears among the freed parts.
TEST_F(ProgramMainTest, ASuccessfulHandOffEndsSilently) {
  Parts.HandOffSucceeds = true;
  EXPECT_EQ(ProgramMain({"-dls", "-dss", "/tmp/a.rtf"}, Parts), 0);
  EXPECT_EQ(Parts.HandedOffFiles, std::vector<std::string>{"/tmp/a.rtf"});
  EXPECT_EQ(Parts.From("HandOffToRunningInstance"),
            (std::vector<std::string>{"HandOffToRunningInstance", "FreeToolWindows", "FreePreviewCache",
                                      "FreeClipboardManager", "FreeAutoCorrectManager", "FreeSpellcheckUnit",
                                      "FreeHelpManager", "FreeSoundManager", "FreeFormatPalette"}));
  for (const std::string& call : Parts.Calls) {
    // The result npos means that the line does not begin with this text. The start sound comes
    // after the hand-off attempt in a normal run, so neither it nor the closing sound may be heard
    // here.
    EXPECT_EQ(call.rfind("ShowSystemMessage", 0), std::string::npos) << call;
    EXPECT_EQ(call.rfind("PlaySoundEvent", 0), std::string::npos) << call;
  }
}

// The running instance took the documents to print and could not print them: it told its user,
// and this start ends without a box of its own but with a failure, not with success.
TEST_F(ProgramMainTest, AHandedOverPrintThatFailedEndsTheStartWithAFailure) {
  Parts.HandOffFailure = "The running instance did not print \"/tmp/a.rtf\".";
  EXPECT_EQ(ProgramMain({"-dls", "-dss", "-p", "/tmp/a.rtf"}, Parts), 1);
  // A hand-off that throws has to differ from one that returns false: after false the start goes
  // on and makes its own window.
  EXPECT_FALSE(Parts.Called("CreateMainWindow"));
  for (const std::string& call : Parts.Calls) EXPECT_EQ(call.rfind("ShowSystemMessage", 0), std::string::npos) << call;
}

TEST_F(ProgramMainTest, DocumentsOnTheCommandLineShowTheWindowBeforeTheyOpen) {
  EXPECT_EQ(ProgramMain({"-dls", "-dss", "/tmp/a.rtf"}, Parts), 0);
  // With a document given, the window is refreshed and shown in front first, then refreshed and
  // shown again after opening. The start without documents shows it once, after
  // OpenStartupDocuments.
  const std::vector<std::string> expected = {"FindSafeCopies", "RefreshMainWindow", "ShowMainWindow front",
                                             "OpenStartupDocuments", "PostStartupDone", "RefreshMainWindow",
                                             "ShowMainWindow", "RequestRefresh"};
  const std::vector<std::string> from = Parts.From("FindSafeCopies");
  // Compares the first eight calls; hot keys, loop and shutdown come after them.
  EXPECT_EQ(std::vector<std::string>(from.begin(), from.begin() + long(expected.size())), expected);
}

TEST_F(ProgramMainTest, PrintToKeepsTheWindowMinimisedAndRemembersItsState) {
  EXPECT_EQ(ProgramMain({"-dls", "-dss", "-pt", "/tmp/a.rtf", "Printer"}, Parts), 0);
  EXPECT_TRUE(Parts.Called("MinimiseMainWindow"));
  EXPECT_FALSE(Parts.Called("FindSafeCopies")) << "no safe copies are looked for";
  EXPECT_FALSE(Parts.Called("ShowMainWindow"));
  EXPECT_FALSE(Parts.Called("ShowMainWindow front"));
  // The 2 comes from the fake's MainWindowState, which gives the same answer before and after
  // minimising, so this does not show when the state was read.
  EXPECT_EQ(ProgramFlags().PrintToWindowState, 2);
}

TEST_F(ProgramMainTest, FullScreenRunsBeforeTheDocumentsOpen) {
  // The switch is written here with a slash and in capitals; the test with the real parts uses
  // "-fs" for the same mode.
  EXPECT_EQ(ProgramMain({"-dls", "-dss", "/FS"}, Parts), 0);
  const std::vector<std::string> from = Parts.From("SuppressSounds");
  // Stops the test before begin() + 5 could run past the end of a shorter list.
  ASSERT_GE(from.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(from.begin(), from.begin() + 5),
            (std::vector<std::string>{"SuppressSounds", "ExecuteCommand 7000", "MakeMainWindowCanvasReady",
                                      "ResumeSounds", "OpenStartupDocuments"}));
}

TEST_F(ProgramMainTest, AssociateAndUninstallRunInsteadOfTheProgram) {
  // Both switches in one run: the association comes first and the uninstaller still follows, then
  // the program ends with 0 without reaching its normal start.
  EXPECT_EQ(ProgramMain({"-dls", "-dss", "-assoc", "rtf", "-ui", "x"}, Parts), 0);
  const std::vector<std::string> from = Parts.From("AssociateFromSwitch");
  EXPECT_EQ(std::vector<std::string>(from.begin(), from.begin() + 4),
            (std::vector<std::string>{"AssociateFromSwitch rtf", "SuppressSounds", "SetApplicationTitle Uninstall Tessarin",
                                      "RunUninstaller"}));
  EXPECT_FALSE(Parts.Called("ApplyPendingUpdate"));
  EXPECT_FALSE(Parts.Called("HandOffToRunningInstance"));
  EXPECT_FALSE(Parts.Called("CreateMainWindow"));
}

TEST_F(ProgramMainTest, AnErrorDuringStartUpIsShownAndWhatWasMadeIsFreed) {
  Parts.MainWindowError = "no display";
  EXPECT_EQ(ProgramMain({"-dls", "-dss"}, Parts), 1);
  // The toolbar manager was made before the window failed and is freed; window, dispatcher, find
  // window and hot keys were not reached and have no freeing call. The closing sound is still
  // played. The final " error" of the message line is the fake's mark for the icon, not part of
  // the text.
  EXPECT_EQ(Parts.From("CreateMainWindow"),
            (std::vector<std::string>{"CreateMainWindow", "ShowSystemMessage Exception:\rno display error",
                                      "FreeToolWindows", "FreePreviewCache", "FreeClipboardManager",
                                      "FreeToolbarManager", "PlaySoundEvent 220 sync", "FreeAutoCorrectManager",
                                      "FreeSpellcheckUnit", "FreeHelpManager", "FreeSoundManager",
                                      "FreeFormatPalette"}));
}

TEST_F(ProgramMainTest, AfterTheDriveHasGoneNoErrorIsShown) {
  Parts.MainWindowError = "drive gone";
  // Set before the run, so the test relies on ProgramMain leaving flags that are already set
  // alone.
  ProgramFlags().ProgramDriveRemoved = true;
  EXPECT_EQ(ProgramMain({"-dls", "-dss"}, Parts), 1);
  EXPECT_FALSE(Parts.Called("ShowSystemMessage Exception:\rdrive gone error"));
}

TEST_F(ProgramMainTest, OnlyTheProgramItselfIsStartedAfterExit) {
  const struct {
    const char* why;
    bool own;
    bool leaving;
    bool launched;
  } cases[] = {{"own program", true, false, true}, {"another program", false, false, false},
               {"drive leaving", true, true, false}};
  for (const auto& c : cases) {
    // A recorder for each case, as Calls only grows and a launch from an earlier case would be
    // found again.
    TRecordingParts parts;
    std::string self;
    // Runs inside RunMessageLoop, while the program counts as running. The path is stored in self
    // because the expected line below needs the very same string.
    parts.DuringLoop = [&c, &self] {
      self = ProgramFile().string();
      ProgramFlags().QueuedProgramPath = c.own ? self : "/bin/sh";
      ProgramFlags().QueuedProgramParams = {"-c", "x; y"};
      ProgramFlags().ProgramDriveLeaving = c.leaving;
    };
    ProgramMain({"-dls", "-dss"}, parts);
    const std::vector<std::string> launched = parts.From("LaunchProgram");
    // From returns everything after the match too, so a size of 1 also proves that the launch is
    // the last call, after all parts are freed.
    EXPECT_EQ(launched.size(), c.launched ? 1u : 0u) << c.why;
    if (c.launched && !launched.empty()) {
      EXPECT_EQ(launched[0], "LaunchProgram " + self + " -c x; y");
    }
    // TearDown comes once after the whole loop, so the flags are cleared here between the cases.
    ProgramFlags() = TProgramFlags{};
  }
}

TEST_F(ProgramMainTest, ARestartStartsTheProgramWithThisStartsSwitches) {
  Parts.DuringLoop = [] { ProgramFlags().RestartRequested = true; };
  EXPECT_EQ(ProgramMain({"-dls", "-dss", "-sfn", "my.ini", "/tmp/a.rtf"}, Parts), 0);
  const std::vector<std::string> launched = Parts.From("LaunchProgram");
  // One entry means one launch with nothing after it: the restart waits until the shutdown is
  // through.
  ASSERT_EQ(launched.size(), 1u);
  // The leading blank stands between the program's path and the first switch; the value "my.ini"
  // has to stay with its switch.
  EXPECT_NE(launched[0].find(" -dls -dss -sfn my.ini"), std::string::npos) << launched[0];
  EXPECT_EQ(launched[0].find("a.rtf"), std::string::npos) << "documents are not passed on";
}

// The program as it is built so far: without a main window a ShutDown run starts up and ends at
// once, cleanly and silently.
TEST_F(ProgramMainTest, TheShutDownSwitchEndsTheRealProgramRightAfterStartUp) {
  // The program's resources lie beside the program; this test program has them where the build
  // compiled them.
  SetResourceFolder(CompiledResourceDir());
  // The real parts, not the recorder: sounds, windows and managers are those of the program.
  TProgramParts parts;
  EXPECT_EQ(ProgramMain({"-dls", "-dss", "-sd"}, parts), 0);
  SetResourceFolder({});
}

// The full-screen switch starts the real program in full-screen mode, before the documents open,
// and with no error box.
TEST_F(ProgramMainTest, TheFullScreenSwitchStartsTheRealProgramInFullScreen) {
  SetResourceFolder(CompiledResourceDir());
  std::vector<QString> boxes;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&boxes] {
    // A modal box would hold the run until somebody answers it. The timer accepts it within about
    // 20 ms and keeps its text for the check at the end.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxes.push_back(box->text());
      box->accept();
    }
  });
  closer.start(20);
  // The program ends right after its start; the window's mode is watched on the way.
  class TFullScreenWatch final : public QObject {
  public:
    // Installed on the application, the filter is called for events of other objects as well;
    // returning false lets each of them go on to its receiver.
    bool eventFilter(QObject*, QEvent*) override {
      // ProgramMain returns after its shutdown, too late to ask the window, so the mode is noted
      // whenever an event passes while the form exists.
      if (const TMainForm* form = ProgramMainForm(); form && form->FullScreen()) Seen = true;
      return false;
    }
    bool Seen = false;
  } watch;
  qApp->installEventFilter(&watch);
  TProgramParts parts;
  EXPECT_EQ(ProgramMain({"-dls", "-dss", "-fs", "-sd"}, parts), 0);
  qApp->removeEventFilter(&watch);
  EXPECT_TRUE(watch.Seen);
  // The streamed part is evaluated only when the expectation fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
  SetResourceFolder({});
}

// A main window that takes whatever it is given.
class TWelcomingHost final : public IInstanceHost {
public:
  bool Terminating() const override { return false; }
  bool MainWindowEnabled() const override { return true; }
  // Follows the files accepted so far: 0 at first, 2 after both documents of the test.
  int32_t OpenDocumentCount() const override { return int32_t(Opened.size()); }
  bool ActiveDocMouseOperation() const override { return false; }
  bool OpenFile(const std::string& path) override {
    Opened.push_back(path);
    return true;
  }
  void ExecuteCommand(int32_t) override {}
  bool PrintActiveDocument() override { return true; }
  void RestoreAndActivate() override { ++Restored; }
  void BringLastPopupToFront() override {}
  bool IsMinimised() const override { return false; }
  void Minimise() override {}

  std::vector<std::string> Opened;
  int32_t Restored = 0;
};

// Two starts in one process: the running instance serves from its event loop, the second start
// hands its documents over from another thread and ends.
TEST_F(ProgramMainTest, ASecondStartHandsItsDocumentsToTheRunningInstance) {
  TScratchDir scratch;
  const std::filesystem::path runtime = scratch.Path() / "runtime";
  std::filesystem::create_directory(runtime);
  // The XDG base directory specification asks for a runtime folder that its owner alone can
  // access.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
  const std::string a = (scratch.Path() / "a.rtf").string();
  const std::string b = (scratch.Path() / "b.rtf").string();
  WriteText(a, "{\\rtf1 a}");
  WriteText(b, "{\\rtf1 b}");

  TWelcomingHost host;
  {
    // The inner block bounds the running instance's life: it has to be destroyed before the
    // runtime folder is checked for a left-over socket. The host is declared outside, so it
    // outlives the instance and can still be read.
    TProgramParts running;
    ASSERT_TRUE(running.ServeOtherInstances(host));
    // Both starts share this process and its command line, so the parameters set here are the ones
    // the second start hands over.
    SetCommandLineParams({a, b});
    ParseCommandLine({1024, 96}, 1033);
    // The hand-off waits for an answer that this thread gives from its event loop. Called directly
    // it would keep that loop from running; the loop below instead processes events between waits
    // of 5 ms.
    auto second = std::async(std::launch::async, [] { return HandOffToRunningInstance(UserInstanceLinks()); });
    while (second.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) QCoreApplication::processEvents();
    EXPECT_TRUE(second.get());
    SetCommandLineParams({});
  }
  EXPECT_EQ(host.Opened, (std::vector<std::string>{a, b}));
  // Two documents in one hand-off bring the window forward once, not once for each file.
  EXPECT_EQ(host.Restored, 1);
  EXPECT_TRUE(std::filesystem::is_empty(runtime / "tessarin")) << "the socket went with the instance";
  // qgetenv gives an empty array for an unset variable, so this case removes the variable again
  // instead of leaving it set to nothing.
  if (previous.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
  else qputenv("XDG_RUNTIME_DIR", previous);
}

TEST_F(ProgramMainTest, TheErrorBoxShowsTheMessageLineByLine) {
  QString shownText;
  QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
  // Queued before the box exists; the modal box's own event loop runs it, which reads the box and
  // closes it so that ShowSystemMessage can return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shownText = box->text();
    shownIcon = box->icon();
    box->accept();
  });
  TProgramParts parts;
  parts.ShowSystemMessage(ExceptionMessage("Cannot open file \"/x\".\rSecond line"), TSystemMessageIcon::Error);
  // Both carriage returns, the one after "Exception:" and the one inside the message, arrive in
  // the box as line feeds, which gives three lines.
  EXPECT_EQ(shownText, QString("Exception:\nCannot open file \"/x\".\nSecond line"));
  EXPECT_EQ(shownIcon, QMessageBox::Critical);
}

}  // namespace
}  // namespace tessarin::test
