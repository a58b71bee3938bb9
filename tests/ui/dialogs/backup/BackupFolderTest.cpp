/*
 * Checks how backup files are recognised, trimmed and deleted, first through the folder functions
 * and then through the two dialogs that use them. Each fixture test fills a scratch folder with
 * empty-looking stamped files, acts on it and lists what is left, with unstamped files beside them
 * that must survive. Questions, the folder picker and the change of folder go through shared
 * services that tests replace and the fixture resets. The last test also attaches a fake status
 * bar to the shared progress object and has to detach it again.
 */
#include "ui/dialogs/backup/BackupFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <fstream>

#include "controls/TDlgButtons.h"
#include "document/io/Backups.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/backup/BackupFilesForm.h"
#include "ui/mainwindow/Progress.h"
#include "ui/statusbar/StatusBarInstall.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Makes the parent folders as needed. The temporary stream closes at the end of its statement, so
// the file is complete on disk when this returns.
void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

// Gives the paths relative to the folder, so files in subfolders read as "sub/...". Nothing is
// sorted here, so the expectations also pin down the order in which the backups are listed.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::path& file : ListBackupFiles(folder)) names.push_back(file.lexically_relative(folder).string());
  return names;
}

class BackupFolderTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    Folder = Scratch.Path() / "Backups";
    fs::create_directories(Folder);
    Holder().BackupFolder = Folder;
  }
  void TearDown() override {
    // Resets the services to their defaults. The lambdas installed by tests refer to locals that
    // no longer exist at this point.
    BackupDialogServices() = {};
    TOptionsFixture::TearDown();
  }
  fs::path Folder;
};

// The stamp with its leading space, as in " 23-12-31 2305", takes fourteen characters at the end
// of the stem. The folder is dropped and the bracketed code kept. The stem "short" has only five
// characters, so nothing of it remains and the result is just ".txt".
TEST(BackupNamesTest, StampIsRemovedBeforeTheExtension) {
  struct TCase {
    const char* Backup;
    const char* Document;
  };
  const TCase cases[] = {
      {"Report 23-12-31 2305.docx", "Report.docx"},
      {"Letter [0A1B2C3D] 24-03-15 0930.rtf", "Letter [0A1B2C3D].rtf"},
      {"dir/Notes 24-01-02 0304", "Notes"},
      {"short.txt", ".txt"},
  };
  for (const TCase& c : cases) EXPECT_EQ(StripBackupTimestamp(c.Backup), c.Document) << c.Backup;
}

TEST_F(BackupFolderTest, OnlyStampedFilesAreListedTrimmedOrDeleted) {
  // Five backups of one document, two of another, and files of the user's that are not backups.
  for (const char* stamp : {"24-01-01 0900", "24-01-02 0900", "24-01-03 0900", "24-01-04 0900", "24-01-05 0900"})
    Touch(Folder / ("Letter [12345678] " + std::string(stamp) + ".rtf"));
  Touch(Folder / "sub" / "Memo [11112222] 24-02-01 1000.doc");
  Touch(Folder / "sub" / "Memo [11112222] 24-02-02 1000.doc");
  Touch(Folder / "Letter.rtf");
  Touch(Folder / "notes" / "todo.txt");
  // Each document is named once, however many backups it has and whichever subfolder they are in.
  EXPECT_EQ(BackupDocumentNames(Folder), (std::vector<std::string>{"Letter [12345678].rtf", "Memo [11112222].doc"}));

  // The limit counts for each document separately: of the five "Letter" backups the two oldest go,
  // while the two of "Memo" are under the limit and stay.
  TrimBackups(Folder, 3);
  EXPECT_EQ(Names(Folder), (std::vector<std::string>{"Letter [12345678] 24-01-03 0900.rtf", "Letter [12345678] 24-01-04 0900.rtf",
                                                     "Letter [12345678] 24-01-05 0900.rtf", "sub/Memo [11112222] 24-02-01 1000.doc",
                                                     "sub/Memo [11112222] 24-02-02 1000.doc"}));
  // Names match in any case. With its last backup gone the subfolder "sub" is removed too, whereas
  // "notes" survives below because it still holds a file.
  DeleteBackupsOf(Folder, {"memo [11112222].DOC"});
  EXPECT_EQ(Names(Folder).size(), 3u);
  EXPECT_FALSE(fs::exists(Folder / "sub"));
  DeleteAllBackups(Folder);
  EXPECT_TRUE(Names(Folder).empty());
  EXPECT_TRUE(fs::exists(Folder / "Letter.rtf"));
  EXPECT_TRUE(fs::exists(Folder / "notes" / "todo.txt"));
  EXPECT_TRUE(fs::is_directory(Folder));
}

TEST_F(BackupFolderTest, LoweringTheCountAsksAndTrimsOnlyOnYes) {
  for (const char* stamp : {"24-01-01 0900", "24-01-02 0900", "24-01-03 0900"}) Touch(Folder / ("A [00000001] " + std::string(stamp) + ".rtf"));
  std::vector<std::u16string> asked;
  // Captured by reference in the service below, so the same service can answer Cancel first and
  // Yes later.
  TModalResult answer = MsgResult::Cancel;
  BackupDialogServices().Ask = [&](const std::u16string& text, uint8_t, TMessageButtons) {
    asked.push_back(text);
    return answer;
  };
  TLoadSaveOptions options;
  options.Backup_MaxFiles = 5;  // 10 backups
  options.Flags |= LoadSaveFlag::SeparateFolders;
  TBackupFilesForm form(options);
  // Index 0 keeps no backups at all, hence the question about removing all of them. On Cancel the
  // combo box must return to index 5 and no file may be touched.
  form.CountChosen(0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], RemoveAllBackupsQuestion);
  EXPECT_EQ(form.BackupFileNumLimitCmbBx->currentIndex(), 5);
  EXPECT_EQ(Names(Folder).size(), 3u);
  answer = MsgResult::Yes;
  // Index 1 stands for two backups, so the oldest of the three is deleted.
  form.CountChosen(1);  // two backups
  EXPECT_EQ(asked.back(), RemoveExcessBackupsQuestion);
  EXPECT_EQ(form.Options().Backup_MaxFiles, 1);
  EXPECT_EQ(Names(Folder), (std::vector<std::string>{"A [00000001] 24-01-02 0900.rtf", "A [00000001] 24-01-03 0900.rtf"}));
  // A larger count is taken without a question; so is any count once the folder is empty.
  asked.clear();
  form.CountChosen(9);
  DeleteAllBackups(Folder);
  form.CountChosen(0);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(form.Options().Backup_MaxFiles, 0);
  // With no backups kept, the option for separate folders has nothing to apply to and is disabled,
  // although its flag was set in the options.
  EXPECT_FALSE(form.SepFldrChkBx->isEnabled());
}

TEST_F(BackupFolderTest, ADriveRootIsRefusedAndThePickerAsksAgain) {
  std::vector<fs::path> offers = {"/", Scratch.Path() / "Moved"};
  int32_t asked = 0;
  // Offers the root first and a usable folder second. A third call would get no folder, which
  // counts as cancelling, so the loop in the dialog cannot run on for ever.
  BackupDialogServices().BrowseFolder = [&](const std::u16string&, const fs::path&) -> std::optional<fs::path> {
    if (asked >= int32_t(offers.size())) return std::nullopt;
    return offers[size_t(asked++)];
  };
  fs::path chosen;
  BackupDialogServices().SetBackupFolder = [&](const fs::path& folder) { chosen = folder; };
  bool informed = false;
  // A shot may still be pending when the test ends. The timer holds its own copy of the function
  // with a share of this flag, so a late call sees the flag set and returns before it touches the
  // locals captured by reference.
  auto done = std::make_shared<bool>(false);
  std::function<void()> poll = [&, done] {
    if (*done) return;
    if (QWidget* box = QApplication::activeModalWidget()) {
      informed = true;
      box->close();
    }
    QTimer::singleShot(2, poll);
  };
  // Started before Browse, because the refusal message blocks there until this polling closes it.
  QTimer::singleShot(0, poll);
  TBackupFilesForm form(TLoadSaveOptions{});
  form.Browse();
  *done = true;
  EXPECT_TRUE(informed);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(chosen, Scratch.Path() / "Moved");
  // Once a new folder has been set, the Cancel button reads "Close".
  EXPECT_EQ(form.DlgButtons().Button(DlgButtonKind::Cancel)->text(), "Close");
}

TEST_F(BackupFolderTest, DeletingEveryCheckedDocumentKeepsTheFolder) {
  Touch(Folder / "A [00000001] 24-01-01 0900.rtf");
  Touch(Folder / "B [00000002] 24-01-01 0900.rtf");
  Touch(Folder / "keep.txt");
  TDelBackupFilesForm form(Folder);
  ASSERT_EQ(form.ChkLstBx->count(), 2);
  form.SelectAllBtn->click();
  form.Delete();
  EXPECT_EQ(form.ModalResult(), MsgResult::Ok);
  EXPECT_TRUE(Names(Folder).empty());
  EXPECT_TRUE(fs::exists(Folder / "keep.txt"));
}

// Deleting the backups of some documents shows its progress on the status bar, an entry at a
// time, and leaves the status bar as it was.
TEST_F(BackupFolderTest, DeletingSomeDocumentsShowsItsProgressOnTheStatusBar) {
  // A fake status bar that records the messages it is given and, at every repaint, the position of
  // the progress at that moment.
  struct TRecordingStatusBar final : IStatusBarMessages {
    bool Visible() override { return true; }
    int32_t MessageKind() override { return Kind; }
    std::string MessageText() override { return Text; }
    void SetMessage(int32_t kind, const std::string& text) override {
      Kind = kind;
      Text = text;
      Messages.push_back(text);
    }
    void RepaintNow() override { Positions.push_back(StatusProgress().Position()); }
    void Invalidate() override {}
    int32_t Kind = 0;
    std::string Text;
    std::vector<std::string> Messages;
    std::vector<int32_t> Positions;
  } bar;
  StatusProgress().SetStatusBar(&bar);
  // Declared after the bar and therefore destroyed before it, also when an assertion leaves the
  // test early. The shared progress object never keeps a pointer to a dead status bar.
  struct TDetach {
    ~TDetach() { StatusProgress().SetStatusBar(nullptr); }
  } detach;
  for (const char* name : {"A", "B", "C"}) Touch(Folder / (std::string(name) + " [00000001] 24-01-01 0900.rtf"));
  TDelBackupFilesForm form(Folder);
  ASSERT_EQ(form.ChkLstBx->count(), 3);
  form.ChkLstBx->item(0)->setCheckState(Qt::Checked);
  form.ChkLstBx->item(2)->setCheckState(Qt::Checked);
  form.Delete();
  EXPECT_EQ(Names(Folder), std::vector<std::string>{"B [00000001] 24-01-01 0900.rtf"});
  EXPECT_EQ(bar.Messages, (std::vector<std::string>{"Deleting Backup Files...", ""}));
  // The starting position, then one step for each of the two checked documents. The unchecked one
  // does not count towards the progress.
  EXPECT_EQ(bar.Positions, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(bar.Kind, StatusMessageKind::None);
}

}  // namespace
}  // namespace tessarin::test
