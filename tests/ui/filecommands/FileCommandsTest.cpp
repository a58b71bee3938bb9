/*
 * Runs file commands by number through TFileCommands and checks what they leave behind: the
 * dispatcher's open documents, the questions and sounds recorded, the project, and files on disk.
 * The fixture fills Hooks with lambdas that write into its own fields, and builds Commands from
 * Hooks and the dispatcher in SetUp. Dialog answers, refusals and key states are plain fields, so
 * a test can change them between two commands. A test that changes Hooks itself builds Commands
 * anew afterwards. Recorded lists keep growing through a test unless it clears them, so later
 * expectations count from the start or from the last clear.
 */
#include "ui/filecommands/FileCommands.h"

#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "document/formats/zip/TUnpackedZip.h"
#include "document/io/Backups.h"
#include "foundation/Errors.h"
#include "foundation/TempFiles.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TOptions.h"
#include "support/FakeClipboard.h"
#include "support/FakeLayoutUpdate.h"
#include "tools/clipboard/ClipHistory.h"
#include "tools/clipboard/ClipboardManager.h"
#include "ui/mainwindow/DispatcherHelpers.h"
#include "ui/mainwindow/DispatcherFakes.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Plays the user in the file dialogs. Open and project dialogs answer with what the test has set,
// and an unset answer means Cancel. The save and template dialogs are cancelled every time.
class TScriptedDialogs final : public IFileDialogs {
public:
  bool RunOpenDialog(const std::u16string& title, bool offerReadOnly, TOpenDialogChoice& choice) override {
    Titles.push_back(title);
    // Checked on every run of the dialog, so each command that opens it must offer the read-only
    // choice.
    EXPECT_TRUE(offerReadOnly);
    // An empty Open plays Cancel and leaves the choice as the caller passed it.
    if (!Open) return false;
    choice = *Open;
    return true;
  }
  bool RunSaveDialog(ISaveCommandHost::TSaveDialog& dialog) override {
    // The suggestion is noted before the cancel, so a test can check the proposed name without
    // anything being written. The false returned here is also what makes Save All fail on a
    // document that has no file yet.
    Suggested.push_back(dialog.FileName.string());
    return false;
  }
  bool RunTemplateDialog(const std::u16string&, fs::path&, const fs::path&) override { return false; }
  bool RunProjectDialog(bool save, fs::path& file) override {
    // Noted before the answer overwrites file, so the entry shows the command's suggestion, such
    // as "save New project.tdpr".
    ProjectDialogs.push_back((save ? "save " : "open ") + file.filename().string());
    if (ProjectChoice.empty()) return false;
    // The choice is not used up: every later project dialog gets the same path until the test sets
    // another.
    file = ProjectChoice;
    return true;
  }

  std::optional<TOpenDialogChoice> Open;
  fs::path ProjectChoice;
  std::vector<std::string> ProjectDialogs;
  std::vector<std::u16string> Titles;
  std::vector<std::string> Suggested;
};

// One object plays both the open project and the keeper of projects. Active decides whether
// ActiveProject hands out the object or null, and the other calls are recorded for the tests to
// compare.
class TFakeProject final : public IDocProject, public IDocProjects {
public:
  // The name is fixed. Neither StartProject nor RenameProject changes it, so Save As is compared
  // with Novel.tdp even after another project was started.
  fs::path FileName() override { return "/projects/Novel.tdp"; }
  bool Save() override {
    ++Saves;
    return true;
  }
  IDocProject* ActiveProject() override { return Active ? this : nullptr; }
  void CloseActiveProject() override { Active = false; }
  void StartProject(const fs::path& file) override {
    Active = true;
    Started = file;
  }
  void RenameProject(const fs::path& file) override { Renamed = file; }
  // Records the path and reports success, but leaves Active alone, unlike StartProject.
  bool OpenProject(const fs::path& file) override {
    Opened = file;
    return true;
  }

  bool Active = true;
  int32_t Saves = 0;
  fs::path Started, Renamed, Opened;
};

// Gives each test a set of file commands whose hooks report back to the fixture. Documents are
// told apart by file name, so expectations are lists of names in the dispatcher's order.
class FileCommandsTest : public TDispatcherTest {
protected:
  void SetUp() override {
    TDispatcherTest::SetUp();
    // The name is noted before the answer is given, so a refusing document still appears in
    // Queried, as the last one when the command stops there.
    Hooks.CloseQuery = [this](TDoc& doc) {
      Queried.push_back(Name(doc));
      return !Refusing.count(Name(doc));
    };
    Hooks.PlaySound = [this](int32_t event) { Sounds.push_back(event); };
    Hooks.CtrlHeld = [this] { return Ctrl; };
    Hooks.HotKeyDispatching = [this] { return FromHotKey; };
    // Commands is looked up when the hook is called, not when it is set, so the hook reaches the
    // instance a test has built since.
    Hooks.ExecuteCommand = [this](int32_t id) { Commands->Execute(id); };
    Hooks.Dialogs = &Dialogs;
    Commands = std::make_unique<TFileCommands>(*Dispatcher, Hooks);
  }
  void TearDown() override {
    // The commands were built on the dispatcher, so they go before the base class tears down.
    Commands.reset();
    TDispatcherTest::TearDown();
  }

  static std::string Name(const TDoc& doc) { return doc.FileName().filename().string(); }
  std::vector<std::string> OpenNames() const {
    std::vector<std::string> names;
    for (int32_t i = 0; i < Dispatcher->DocCount(); ++i) names.push_back(Name(Dispatcher->Doc(i)));
    return names;
  }
  // Opens the documents a.rtf, b.rtf, ... in that order.
  void OpenDocs(const std::vector<std::string>& names) {
    // An ASSERT in a helper ends the helper, not the test: after a failed open the remaining names
    // are skipped and the test body goes on.
    for (const std::string& name : names) ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile(name, name), DetectDocFormat, 0));
  }
  // Adds the fake project to the hooks and builds the commands again with it. Other hooks changed
  // before this call are taken along by the same rebuild.
  void UseProject() {
    Hooks.Projects = &Project;
    Commands = std::make_unique<TFileCommands>(*Dispatcher, Hooks);
  }

  // Must be complete before the commands are built from it; a later change is followed by a new
  // TFileCommands.
  TFileCommandHooks Hooks;
  std::unique_ptr<TFileCommands> Commands;
  TScriptedDialogs Dialogs;
  TFakeProject Project;
  std::vector<std::string> Queried;
  // Names of documents whose close query answers no. It is read at each query, so a test can
  // change it between two commands.
  std::set<std::string> Refusing;
  std::vector<int32_t> Sounds;
  bool Ctrl = false;
  bool FromHotKey = false;
};

// The command document is b.rtf, the middle one, so keeping it can be told from keeping the first
// or the last. With Ctrl from a menu it is neither asked nor closed. When b.rtf refuses, c.rtf is
// not asked any more and a.rtf stays open although it agreed, which shows that no document closes
// before all have answered.
TEST_F(FileCommandsTest, CloseAllAsksEveryDocumentFirstAndKeepsTheCommandDocumentOnlyForCtrlFromAMenu) {
  const struct {
    const char* name;
    bool ctrl, hotKey;
    std::string refusing;
    std::vector<std::string> queried, left;
    bool closeSound;
  } cases[] = {
      {"plain", false, false, "", {"a.rtf", "b.rtf", "c.rtf"}, {}, true},
      {"ctrl from the menu", true, false, "", {"a.rtf", "c.rtf"}, {"b.rtf"}, true},
      {"ctrl in a hot key", true, true, "", {"a.rtf", "b.rtf", "c.rtf"}, {}, true},
      {"second refuses", false, false, "b.rtf", {"a.rtf", "b.rtf"}, {"a.rtf", "b.rtf", "c.rtf"}, false},
  };
  for (const auto& c : cases) {
    OpenDocs({"a.rtf", "b.rtf", "c.rtf"});
    Dispatcher->SetActiveDoc(&Dispatcher->Doc(1));
    Ctrl = c.ctrl;
    FromHotKey = c.hotKey;
    // Each case starts without the refusals and records of the one before it; otherwise Queried
    // would hold the names asked by the clean-up below.
    Refusing = {};
    if (!c.refusing.empty()) Refusing.insert(c.refusing);
    Queried.clear();
    Sounds.clear();
    Commands->Execute(FileCmd::CloseAll);
    EXPECT_EQ(Queried, c.queried) << c.name;
    EXPECT_EQ(OpenNames(), c.left) << c.name;
    // The comparison is with a list of exactly one sound: closing three documents sounds once, not
    // three times.
    EXPECT_EQ(Sounds == std::vector<int32_t>{FileSound::Close}, c.closeSound) << c.name;
    // Empties the dispatcher for the next case. Refusals and Ctrl have to be off first, or b.rtf
    // would survive this second Close All and the next case would start with a document too many.
    Refusing.clear();
    Ctrl = false;
    Commands->Execute(FileCmd::CloseAll);
    ASSERT_EQ(Dispatcher->DocCount(), 0) << c.name;
  }
}

// Closing a project with "No" used to take every document away without asking about their
// changes; each document's close query runs first, and a refusal keeps project and documents.
TEST_F(FileCommandsTest, ClosingAProjectWithoutSavingStillAsksEachDocumentAndStopsAtARefusal) {
  UseProject();
  OpenDocs({"a.rtf", "b.rtf", "c.rtf"});
  // The refusal sits in the middle: a.rtf agrees, b.rtf refuses, and c.rtf must not be asked.
  Refusing = {"b.rtf"};
  // No declines to save the project. It does not answer for the documents, whose own queries still
  // follow.
  Boxes.Answers = {ModalResult::No};
  Commands->Execute(FileCmd::CloseProject);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text, "Would you like to save the active document project \"Novel\" before closing?");
  EXPECT_EQ(Boxes.Asked[0].ButtonsOrMessage, MessageButtons::YesNoCancel);
  // The project is still active at this point, so the queries run before the project is closed,
  // not after.
  EXPECT_EQ(Queried, (std::vector<std::string>{"a.rtf", "b.rtf"}));
  EXPECT_TRUE(Project.Active);
  EXPECT_EQ(OpenNames(), (std::vector<std::string>{"a.rtf", "b.rtf", "c.rtf"}));

  // When all agree the project goes and its documents with it; nothing was saved.
  Refusing.clear();
  Queried.clear();
  Boxes.Answers = {ModalResult::No};
  Commands->Execute(FileCmd::CloseProject);
  EXPECT_EQ(Queried, (std::vector<std::string>{"a.rtf", "b.rtf", "c.rtf"}));
  EXPECT_FALSE(Project.Active);
  EXPECT_TRUE(OpenNames().empty());
  EXPECT_EQ(Project.Saves, 0);
}

// Covers the project commands that take a file from the dialog. Starting a new project closes the
// active one with its documents, while Save As is a rename followed by a save.
TEST_F(FileCommandsTest, ANewProjectFollowsTheCloseOfTheOldOneAndSaveAsRenamesAndSaves) {
  UseProject();
  OpenDocs({"a.rtf"});
  Dialogs.ProjectChoice = "/projects/Poems.tdpr";
  // Cancel to the question about the old project keeps it: no new one.
  Boxes.Answers = {ModalResult::Cancel};
  Commands->Execute(FileCmd::NewProject);
  // The dialog was shown although the question was then cancelled: the new file is chosen first,
  // and the old project is asked about afterwards.
  EXPECT_EQ(Dialogs.ProjectDialogs, std::vector<std::string>{"save New project.tdpr"});
  EXPECT_TRUE(Project.Started.empty());
  Boxes.Answers = {ModalResult::No};
  Commands->Execute(FileCmd::NewProject);
  EXPECT_EQ(Project.Started, "/projects/Poems.tdpr");
  EXPECT_TRUE(OpenNames().empty()) << "the old project's documents closed with it";

  // The fake still calls itself /projects/Novel.tdp, so this is its own name even though
  // Poems.tdpr was started above.
  Dialogs.ProjectChoice = "/projects/Novel.tdp";
  Commands->Execute(FileCmd::SaveProjectAs);
  EXPECT_TRUE(Project.Renamed.empty()) << "the same name changes nothing";
  // Folder, name and extension all differ from the project's path in letter case only, so the
  // whole path has to be compared without regard to case.
  Dialogs.ProjectChoice = "/PROJECTS/novel.TDP";
  Commands->Execute(FileCmd::SaveProjectAs);
  EXPECT_TRUE(Project.Renamed.empty()) << "nor does the same name in other letter case";
  Dialogs.ProjectChoice = "/projects/Novel 2.tdpr";
  Commands->Execute(FileCmd::SaveProjectAs);
  EXPECT_EQ(Project.Renamed, "/projects/Novel 2.tdpr");
  // One save in the whole test: answering No to the old project saved nothing, and neither did the
  // two Save As commands that kept the name.
  EXPECT_EQ(Project.Saves, 1);
  // ProjectChoice still holds the last path, so the open dialog answers with the same file.
  Commands->Execute(FileCmd::OpenProject);
  EXPECT_EQ(Project.Opened, "/projects/Novel 2.tdpr");
}

// The documents stay open here, so there is no reason to ask them; Queried has to remain empty
// even when the project closes.
TEST_F(FileCommandsTest, ClosingAProjectButKeepingItsDocumentsAsksNoDocumentAndCancelKeepsTheProject) {
  UseProject();
  OpenDocs({"a.rtf", "b.rtf"});
  Boxes.Answers = {ModalResult::Cancel};
  Commands->Execute(FileCmd::CloseProjectKeepDocs);
  EXPECT_TRUE(Project.Active);

  Boxes.Answers = {ModalResult::Yes};
  Commands->Execute(FileCmd::CloseProjectKeepDocs);
  EXPECT_FALSE(Project.Active);
  EXPECT_EQ(Project.Saves, 2) << "once by Save All, once under its own name";
  EXPECT_TRUE(Queried.empty());
  EXPECT_EQ(OpenNames(), (std::vector<std::string>{"a.rtf", "b.rtf"}));
}

// Close asks about the project once no document is left. Two documents are opened, so that the
// first Close shows the quiet case and the second the question.
TEST_F(FileCommandsTest, ClosingTheLastDocumentOfAProjectAsksWhetherToCloseTheProject) {
  UseProject();
  OpenDocs({"a.rtf", "b.rtf"});
  Dispatcher->SetActiveDoc(&Dispatcher->Doc(0));
  Commands->Execute(FileCmd::Close);
  EXPECT_EQ(OpenNames(), std::vector<std::string>{"b.rtf"});
  EXPECT_TRUE(Boxes.Asked.empty()) << "a document is still open";
  EXPECT_EQ(Sounds, std::vector<int32_t>{FileSound::Close});

  // With a.rtf gone, b.rtf has moved to index 0 and is now the last document.
  Dispatcher->SetActiveDoc(&Dispatcher->Doc(0));
  Boxes.Answers = {ModalResult::No};
  Commands->Execute(FileCmd::Close);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text, "Would you like to close the active document project \"Novel\"?");
  EXPECT_TRUE(Project.Active);

  // A refusing window closes nothing and asks nothing further.
  OpenDocs({"c.rtf"});
  Dispatcher->SetActiveDoc(&Dispatcher->Doc(0));
  Refusing = {"c.rtf"};
  Commands->Execute(FileCmd::Close);
  EXPECT_EQ(OpenNames(), std::vector<std::string>{"c.rtf"});
  // Asked still holds the one question from before, so the refused close has added none.
  EXPECT_EQ(Boxes.Asked.size(), 1u);
}

// The new document sits between two modified ones. Its save fails because the scripted save dialog
// is cancelled, which separates what is saved before a failure from what is left alone after it.
TEST_F(FileCommandsTest, SaveAllStopsAtTheFirstDocumentNotSaved) {
  UseProject();
  OpenDocs({"a.rtf"});
  ASSERT_TRUE(Dispatcher->NewDocument("", 0, false));  // needs the save dialog, which is cancelled
  OpenDocs({"c.rtf"});
  // Indexes 0 and 2 are a.rtf and c.rtf; index 1 is the new document.
  for (int32_t i : {0, 2}) {
    Dispatcher->Doc(i).SetModified(true);
    Dispatcher->Doc(i).Props().Title = u"changed";
  }
  EXPECT_FALSE(Commands->SaveAllDocuments());
  EXPECT_FALSE(Dispatcher->Doc(0).Modified());
  EXPECT_TRUE(Dispatcher->Doc(2).Modified()) << "nothing after the failure is saved";
  // The project and the sound come after the documents, so a failure among the documents leaves
  // both out.
  EXPECT_EQ(Project.Saves, 0);
  EXPECT_TRUE(Sounds.empty());

  // Once the new document is gone, everything is saved, with one sound, and the project too.
  Dispatcher->RemoveDocument(Dispatcher->Doc(1), true);
  EXPECT_TRUE(Commands->SaveAllDocuments());
  // Removing the new document moved c.rtf from index 2 to index 1.
  EXPECT_FALSE(Dispatcher->Doc(1).Modified());
  EXPECT_EQ(Project.Saves, 1);
  EXPECT_EQ(Sounds, std::vector<int32_t>{FileSound::Save});
}

// The read-only tick belongs to one run of the command. Both files of the first choice get it, the
// request is withdrawn when the command ends, and the file opened next without the tick does not
// inherit it.
TEST_F(FileCommandsTest, OpenOpensEveryChosenFileReadOnlyWhenTickedAndOnlyWhileItsFilesOpen) {
  Dialogs.Open = TOpenDialogChoice{{RtfFile("a.rtf", "A"), RtfFile("b.rtf", "B")}, DetectDocFormat + 1, true, {}};
  Commands->Execute(FileCmd::Open);
  EXPECT_EQ(Dialogs.Titles, std::vector<std::u16string>{u"Open Document"});
  ASSERT_EQ(OpenNames(), (std::vector<std::string>{"a.rtf", "b.rtf"}));
  EXPECT_TRUE(Dispatcher->Doc(0).HasState(LoadState::OpenedReadOnly));
  EXPECT_TRUE(Dispatcher->Doc(1).HasState(LoadState::OpenedReadOnly));
  EXPECT_FALSE(Dispatcher->OpenReadOnlyRequested());
  // Each opened file sounds by itself, unlike Close All and Save All, which sound once for all
  // documents.
  EXPECT_EQ(Sounds, (std::vector<int32_t>{FileSound::Open, FileSound::Open}));

  Dialogs.Open = TOpenDialogChoice{{RtfFile("c.rtf", "C")}, DetectDocFormat + 1, false, {}};
  Commands->Execute(FileCmd::Open);
  EXPECT_FALSE(Dispatcher->Doc(2).HasState(LoadState::OpenedReadOnly));
}

// The command number picks the format by its distance from 1000: 0 gives RTF, 2 gives DOCX and 6
// gives plain text.
TEST_F(FileCommandsTest, NewDocumentCommandsMakeTheFormatOfTheirNumber) {
  const struct {
    int32_t command;
    TDocFormat format;
  } cases[] = {{1000, TDocFormat::Rtf}, {1002, TDocFormat::Docx}, {1006, TDocFormat::Text}};
  for (const auto& c : cases) {
    Commands->Execute(c.command);
    ASSERT_GE(Dispatcher->DocCount(), 1) << c.command;
    // A new document is appended, so the one just made is at the end of the list.
    EXPECT_EQ(Dispatcher->Doc(Dispatcher->DocCount() - 1).Format(), c.format) << c.command;
  }
  EXPECT_EQ(Sounds, std::vector<int32_t>(3, FileSound::New));
  // The rest of the range names no format.
  Commands->Execute(1050);
  EXPECT_EQ(Dispatcher->DocCount(), 3);
}

// One document gives its own name with the extension changed, so letter.rtf becomes letter.zip.
// Several give their count and the word passed in, so 3 and "docs" become 3_docs.zip. A true third
// argument keeps the document's name whatever the count is.
TEST_F(FileCommandsTest, ArchivesAreNamedAfterTheDocumentOrTheirCount) {
  OpenDocs({"letter.rtf", "b.rtf", "c.rtf"});
  const TDoc& doc = Dispatcher->Doc(0);
  EXPECT_EQ(ZipArchiveName(doc, 1, false, "docs"), "letter.zip");
  EXPECT_EQ(ZipArchiveName(doc, 3, false, "docs"), "3_docs.zip");
  EXPECT_EQ(ZipArchiveName(doc, 3, true, "Documents"), "letter.zip");

  // The zip dialog suggests the same names.
  Dispatcher->SetActiveDoc(&Dispatcher->Doc(0));
  Commands->Execute(FileCmd::SaveAllAsZip);
  Commands->Execute(FileCmd::SaveAsZip);
  // The dialog uses the word "Documents", while mailed archives use "docs". Both commands end at
  // the cancelled dialog, so just the suggestions are compared.
  EXPECT_EQ(Dialogs.Suggested, (std::vector<std::string>{"3_Documents.zip", "letter.zip"}));
}

// Returns the file's bytes without line-end conversion, so archives can be compared exactly. A
// file that cannot be opened gives an empty string, not an error.
std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps what the desktop's mail program would have been given.
class TKeptMail final : public IMailHandOff {
public:
  explicit TKeptMail(std::vector<std::pair<std::string, std::string>>& sent) : FSent(sent) {}
  bool SendFiles(const std::vector<fs::path>& files) override {
    // The contents are read during the call, because the archives are deleted once the command is
    // done.
    for (const auto& file : files) FSent.push_back({file.filename().string(), FileBytes(file)});
    return true;
  }

private:
  // Belongs to the test. The hook makes a new hand-off object each time it is asked, so the record
  // has to live outside the object.
  std::vector<std::pair<std::string, std::string>>& FSent;
};

// Mails the active document and then all three, and unpacks what was handed over. The single
// archive must hold the file's exact bytes, and the common one an entry for each document.
TEST_F(FileCommandsTest, MailedArchivesHoldTheDocumentsAndAreRemovedAfterwards) {
  std::vector<std::pair<std::string, std::string>> sent;
  Hooks.MailHandOff = [&sent] { return std::make_unique<TKeptMail>(sent); };
  Commands = std::make_unique<TFileCommands>(*Dispatcher, Hooks);
  OpenDocs({"letter.rtf", "b.rtf", "c.rtf"});
  Dispatcher->SetActiveDoc(&Dispatcher->Doc(0));
  Commands->Execute(FileCmd::EmailZipped);
  Commands->Execute(FileCmd::EmailAllZipped);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].first, "letter.zip");
  EXPECT_EQ(sent[1].first, "3_docs.zip");
  const TUnpackedZip one(sent[0].second);
  ASSERT_EQ(one.Entries().size(), 1u);
  EXPECT_EQ(one.Extract(*one.Find("letter.rtf"), 1 << 20), FileBytes(Dispatcher->Doc(0).FileName()));
  const TUnpackedZip all(sent[1].second);
  EXPECT_EQ(all.Entries().size(), 3u);
  for (const char* name : {"letter.rtf", "b.rtf", "c.rtf"}) EXPECT_TRUE(all.Has(name)) << name;
  // The archives were built under their mailed names in the temp folder, so leftovers would be
  // found at these two paths.
  EXPECT_FALSE(fs::exists(GetTempFolder() / "letter.zip"));
  EXPECT_FALSE(fs::exists(GetTempFolder() / "3_docs.zip"));
}

// The fixture sets no hook for these four commands. They must throw before any side effect, so
// there is no sound and the document stays open.
TEST_F(FileCommandsTest, CommandsWithoutTheirServiceAreRefusedBeforeAnythingHappens) {
  OpenDocs({"a.rtf"});
  Dispatcher->SetActiveDoc(&Dispatcher->Doc(0));
  for (int32_t command : {int32_t(FileCmd::Print), int32_t(FileCmd::Exit), int32_t(FileCmd::Properties),
                          int32_t(FileCmd::PageSettings)})
    EXPECT_THROW(Commands->Execute(command), TNotAvailable) << command;
  EXPECT_TRUE(Sounds.empty());
  EXPECT_EQ(Dispatcher->DocCount(), 1);
}

TEST_F(FileCommandsTest, ClearClipboardHistoryEmptiesTheHistoryAndItsFiles) {
  Commands->Execute(355);  // no clipboard manager: nothing to clear
  TFakeClipboard clipboard;
  TClipboardManager clipboards(&clipboard);
  // Installs a local object for code that looks the manager up globally, so it has to be taken out
  // again before this test returns.
  SetClipboardManager(&clipboards);
  clipboards.SetHistorySizeQuery([] { return 5; });
  std::vector<fs::path> files;
  for (const char* text : {"one", "two"}) {
    clipboard.Put(ClipboardMime::PlainText, text);
    clipboards.AddHistoryItem();
    // The path is noted now, because the history entry that knows it is gone after the clear.
    files.push_back(clipboards.History().front()->FileName());
  }
  ASSERT_TRUE(fs::exists(files[0]) && fs::exists(files[1]));
  Commands->Execute(355);
  EXPECT_TRUE(clipboards.History().empty());
  EXPECT_FALSE(fs::exists(files[0]) || fs::exists(files[1]));
  SetClipboardManager(nullptr);
}

TEST_F(FileCommandsTest, ChangingThePageOrientationTurnsTheDocumentsPagesAndBack) {
  OpenDocs({"a.rtf"});
  TFakeLayoutUpdate layout;
  TDoc& doc = Dispatcher->Doc(0);
  Dispatcher->SetActiveDoc(&doc);
  // A copy on purpose: the section's own parameters change below, and the old values are needed
  // for the comparison.
  const TPageParams before = doc.Section(0).PageParams;
  ASSERT_EQ(before.Orientation, 0);
  ASSERT_LT(before.PageWidth, before.PageHeight);
  Commands->Execute(FileCmd::PageOrientation);
  const TPageParams& turned = doc.Section(0).PageParams;
  EXPECT_EQ(turned.Orientation, 1);
  // Width and height trade places. The check above that width is less than height makes sure the
  // swap can be seen.
  EXPECT_EQ(turned.PageWidth, before.PageHeight);
  EXPECT_EQ(turned.PageHeight, before.PageWidth);
  Commands->Execute(FileCmd::PageOrientation);
  EXPECT_EQ(doc.Section(0).PageParams.Orientation, 0);
  EXPECT_EQ(doc.Section(0).PageParams.PageWidth, before.PageWidth);
}

TEST_F(FileCommandsTest, PageSettingsApplyTheDialogsMarginsAsOneStepAndCancelChangesNothing) {
  OpenDocs({"a.rtf"});
  TFakeLayoutUpdate layout;
  TDoc& doc = Dispatcher->Doc(0);
  Dispatcher->SetActiveDoc(&doc);
  const TPageParams before = doc.Section(0).PageParams;
  bool answer = false;
  // Plays a dialog that edits the parameters before it answers, so on Cancel the command has to
  // discard values that have already changed. The answer is captured by reference, which lets the
  // same hook first cancel and then confirm.
  Hooks.PageSettingsDialog = [&](TDoc&, TPageParams& params, int32_t& scope, TDocRange& range) {
    EXPECT_EQ(params.LeftMargin, before.LeftMargin);
    params.LeftMargin = before.LeftMargin + 720;
    scope = ApplyToScope::WholeDocument;
    range.Start.Par = UndefValue;
    return answer;
  };
  Commands = std::make_unique<TFileCommands>(*Dispatcher, Hooks);
  Commands->Execute(FileCmd::PageSettings);
  EXPECT_EQ(doc.Section(0).PageParams.LeftMargin, before.LeftMargin);
  // Cancel must not leave an empty undo step behind either.
  EXPECT_FALSE(doc.CanUndo());
  answer = true;
  Commands->Execute(FileCmd::PageSettings);
  EXPECT_EQ(doc.Section(0).PageParams.LeftMargin, before.LeftMargin + 720);
  // A single undo brings the old margin back, so the whole change was one step.
  doc.Undo(false);
  EXPECT_EQ(doc.Section(0).PageParams.LeftMargin, before.LeftMargin);
}

TEST_F(FileCommandsTest, SaveToBackupsCopiesTheDocumentIntoTheBackupFolderAndReadOnlyFormatsAsRtf) {
  OptionsHolder().BackupFolder = Folder / "backups";
  OpenDocs({"a.rtf", "b.wri"});
  // Gives the document a format that is only read, which sends its backup through an RTF copy.
  Dispatcher->Doc(1).SetFormat(TDocFormat::Write);
  for (int32_t i : {0, 1}) {
    Dispatcher->SetActiveDoc(&Dispatcher->Doc(i));
    Commands->Execute(FileCmd::SaveToBackups);
  }
  std::vector<std::string> backups;
  // With an error code a missing backup folder gives an empty loop instead of an exception, and
  // the comparison at the end then reports the missing backups.
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(Folder / "backups", ec)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (IsBackupNameOf(name, Folder / "a.rtf")) backups.push_back("a");
    // The backup is named after b.rtf, not b.wri, since its content is RTF by then.
    if (IsBackupNameOf(name, Folder / "b.rtf")) {
      backups.push_back("b as rtf");
      std::ifstream in(entry.path(), std::ios::binary);
      std::string start(5, ' ');
      in.read(start.data(), 5);
      EXPECT_EQ(start, "{\\rtf");
    }
  }
  // Directory order is not defined, so the names are sorted before they are compared.
  std::sort(backups.begin(), backups.end());
  EXPECT_EQ(backups, (std::vector<std::string>{"a", "b as rtf"}));
  EXPECT_FALSE(Dispatcher->Doc(0).Modified());
}

// A document of a format that is only read goes to the backups as RTF: when that copy cannot be
// written the user is told, and no backup is made of what was not written.
TEST_F(FileCommandsTest, SaveToBackupsOfAReadOnlyFormatSaysSoWhenItsRtfCopyCannotBeWritten) {
  OptionsHolder().BackupFolder = Folder / "backups";
  OpenDocs({"b.wri"});
  Dispatcher->Doc(0).SetFormat(TDocFormat::Write);
  // No disk space makes writing the RTF copy fail.
  Files.DiskSpace = 0;
  Boxes.Answers = {ModalResult::Ok};
  Commands->Execute(FileCmd::SaveToBackups);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  // rfind with position 0 tests for the start of the text; the file name that follows is left
  // open.
  EXPECT_EQ(Boxes.Asked[0].Text.rfind("Error writing file \"", 0), 0u) << Boxes.Asked[0].Text;
  EXPECT_EQ(Boxes.Asked[0].Kind, MessageKind::Error);
  std::error_code ec;
  // Whether the command creates the folder before it fails is left open; what counts is that it
  // holds nothing.
  EXPECT_TRUE(!fs::exists(Folder / "backups", ec) || fs::is_empty(Folder / "backups", ec));
}

TEST_F(FileCommandsTest, ResettingWritingTimesZeroesTheDocumentsAndDropsTheirClosedEntries) {
  OpenDocs({"a.rtf", "b.rtf"});
  Dispatcher->SetActiveDoc(&Dispatcher->Doc(0));
  // The first entry belongs to the open a.rtf, the second to a file that is not open. Resetting
  // the active document must drop the first and keep the second.
  const std::vector<TWritingDataEntry> table = {{(Folder / "a.rtf").string(), 60, 1, 1}, {"/old/c.rtf", 90, 2, 1}};
  Dispatcher->SetWritingData(table);
  EXPECT_THROW(Commands->Execute(FileCmd::ResetAllWritingTimes), TNotAvailable);
  // The refused command has not touched the table, so the missing hook is noticed before any entry
  // is dropped.
  EXPECT_EQ(Dispatcher->WritingData(), table);

  std::vector<std::string> reset;
  Hooks.ResetWritingTime = [&reset](TDoc& doc) { reset.push_back(Name(doc)); };
  Commands = std::make_unique<TFileCommands>(*Dispatcher, Hooks);
  Commands->Execute(FileCmd::ResetWritingTime);
  EXPECT_EQ(reset, std::vector<std::string>{"a.rtf"});
  EXPECT_EQ(Dispatcher->WritingData(), std::vector<TWritingDataEntry>{table[1]});
  Commands->Execute(FileCmd::ResetAllWritingTimes);
  // The first a.rtf comes from the single reset before. The reset of all adds a.rtf and b.rtf and
  // also drops the entry of the file that is not open.
  EXPECT_EQ(reset, (std::vector<std::string>{"a.rtf", "a.rtf", "b.rtf"}));
  EXPECT_TRUE(Dispatcher->WritingData().empty());
}

}  // namespace
}  // namespace tessarin::test

namespace tessarin::test {
namespace {

// The block's default branch and the dialogs not built yet are not offered; commands that need
// a part of the main window run only when it is there. The items the menus fill run as nothing,
// and whether a project is open is a matter for the enabling, not of what this version runs.
TEST_F(FileCommandsTest, TheBlockAnswersWhichCommandsThisVersionRuns) {
  const struct {
    int32_t id;
    bool runs;
  } cases[] = {{FileCmd::New, true},           {FileCmd::Save, true},      {FileCmd::Open, true},
               {1001, true},                   {1099, false},              {640, false},
               {600, false},                   {700, false},               {705, false},
               {FileCmd::PrintPreview, true},  {FileCmd::ClosePrintPreview, true}, {FileCmd::Print, false},
               {FileCmd::Exit, false},         {FileCmd::Properties, false},
               {FileCmd::SaveProject, false},  {FileCmd::SaveProjectAs, false}, {FileCmd::ResetWritingTime, false},
               {1245, true},                   {1250, true},               {1251, true},
               {1300, true},                   {1301, true}};
  for (const auto& c : cases) EXPECT_EQ(Commands->Runs(c.id), c.runs) << c.id;
  Hooks.CloseMainWindow = [] {};
  // No project is active, yet the project commands below must count as runnable, because the
  // project service itself is there.
  Project.Active = false;
  // Builds the commands again, which also brings in the CloseMainWindow hook set above.
  UseProject();
  EXPECT_TRUE(Commands->Runs(FileCmd::Exit));
  EXPECT_TRUE(Commands->Runs(FileCmd::SaveProject));
  EXPECT_TRUE(Commands->Runs(FileCmd::SaveProjectAs));
}


// The open dialog's preview may have decrypted a file: its key goes when the command ends,
// also when the command ends with an error.
TEST_F(FileCommandsTest, ThePreviewedKeyIsForgottenWhenTheOpenCommandEndsHoweverItEnds) {
  int forgotten = 0;
  Hooks.ForgetPreviewedFile = [&forgotten] { ++forgotten; };
  // Without dialogs all three commands throw, which is the error path. The count of 3 means the
  // key was forgotten once for each of them.
  Hooks.Dialogs = nullptr;
  Commands = std::make_unique<TFileCommands>(*Dispatcher, Hooks);
  for (const int32_t id : {FileCmd::Open, FileCmd::NewFromTemplate, FileCmd::Templates})
    EXPECT_THROW(Commands->Execute(id), TNotAvailable) << id;
  EXPECT_EQ(forgotten, 3);
}

}  // namespace
}  // namespace tessarin::test
