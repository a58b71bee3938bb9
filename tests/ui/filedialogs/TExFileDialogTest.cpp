/*
 * Runs the open and save dialogs without a user: a timer set beforehand fires inside the dialog's
 * own event loop, acts on the dialog and closes it. The checks then read what the dialog, the
 * folder history and the options hold. Each test starts with a scratch folder and a history of one
 * existing and one missing folder. Save dialogs come from a TFileDialogSet, whose RunSaveDialog
 * takes a request and writes the answer back into it.
 */
#include "ui/filedialogs/TExFileDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QScreen>
#include <QTimer>

#include <functional>

#include "FileDialogTestFixture.h"
#include "controls/MessageBoxes.h"
#include "foundation/RecentFiles.h"
#include "foundation/TOptions.h"
#include "ui/filedialogs/FileDialogSet.h"
#include "ui/filedialogs/TFilePreviewPanel.h"
#include "ui/mainwindow/FileKinds.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Runs the dialog; while it is shown, act does what the user would, then the dialog is
// confirmed or cancelled.
bool RunWith(TExOpenDialog& dialog, const std::function<void()>& act, bool confirm) {
  // The timer has to be set before Execute, which returns only when the dialog closes. With the
  // dialog as its context, the call is dropped if the dialog is destroyed first.
  QTimer::singleShot(0, &dialog, [&dialog, act, confirm] {
    act();
    // QFileDialog declares accept as protected while QDialog has it public. The call is virtual,
    // so it still reaches the file dialog's own version.
    if (confirm) static_cast<QDialog&>(dialog).accept();
    else dialog.reject();
  });
  return dialog.Execute();
}

class TExFileDialogTest : public TFileDialogTest {
protected:
  void SetUp() override {
    TFileDialogTest::SetUp();
    // The newest folder stands first, so Other ends up as item 0 and this missing folder as item
    // 1. The history test below picks them by these numbers.
    History.Add("/no/such/folder/anywhere");
    Other = Folder / "other";
    fs::create_directories(Other);
    History.Add(Other);
  }

  TFileList History{TFileListKind::Folders};
  fs::path Other;
};

TEST_F(TExFileDialogTest, OpeningRemembersTheFoldersAndTheReadOnlyChoiceOnlyWhenOffered) {
  TSuppressMessages quiet;
  const fs::path file = CopyOf("kitchen-sink.rtf");
  TExOpenDialog dialog;
  dialog.SetFolderHistory(&History);
  dialog.SetFilter(OpenDocumentFilter());
  dialog.SetFileName(file);
  dialog.SetReadOnly(true);
  bool boxShown = false;
  ASSERT_TRUE(RunWith(dialog, [&] {
    boxShown = dialog.ReadOnlyBox().isVisible();
    dialog.ReadOnlyBox().setChecked(true);
  }, true));
  EXPECT_TRUE(boxShown);
  EXPECT_TRUE(dialog.ReadOnly());
  EXPECT_EQ(dialog.Files(), std::vector<fs::path>{file});
  EXPECT_EQ(History.Items().front(), Folder);
  EXPECT_TRUE(dialog.InitialDir().empty());

  // Not offered: the box is hidden and the answer is false, whatever the box holds.
  dialog.SetReadOnly(false);
  ASSERT_TRUE(RunWith(dialog, [&] {
    boxShown = dialog.ReadOnlyBox().isVisible();
    dialog.ReadOnlyBox().setChecked(true);
  }, true));
  EXPECT_FALSE(boxShown);
  EXPECT_FALSE(dialog.ReadOnly());

  // Cancelled: the history stays as it was.
  const std::vector<fs::path> before = History.Items();
  // Other is no longer at the front of the history here, so a cancelled run that was remembered by
  // mistake could show as a change of order.
  dialog.SetInitialDir(Other);
  EXPECT_FALSE(RunWith(dialog, [] {}, false));
  EXPECT_EQ(History.Items(), before);
}

TEST_F(TExFileDialogTest, TheHistoryListEntersFoldersAndRunsItsCommands) {
  TSuppressMessages quiet;
  TFileList* edited = nullptr;
  // The hook records which history it is handed. It refers to a local variable, and the base
  // fixture's TearDown clears the hooks, so it does not stay behind for later tests.
  FileDialogHooks().EditFolderHistory = [&edited](TFileList& history) { edited = &history; };
  TExOpenDialog dialog;
  dialog.SetFolderHistory(&History);
  dialog.SetInitialDir(Folder);
  RunWith(dialog, [&] {
    QComboBox& list = dialog.FolderList();
    // Two folders, the separator and three commands.
    ASSERT_EQ(list.count(), 6);
    // The current folder is not in the history: nothing is selected.
    EXPECT_EQ(list.currentIndex(), -1);

    dialog.ChooseHistoryItem(0);
    EXPECT_EQ(fs::path(dialog.directory().absolutePath().toStdString()), Other);
    EXPECT_EQ(list.currentIndex(), 0);

    dialog.ChooseHistoryItem(2);  // the separator
    EXPECT_EQ(list.currentIndex(), -1);

    // A folder that is gone is reported, and the dialog stays where it is.
    dialog.ChooseHistoryItem(1);
    EXPECT_EQ(fs::path(dialog.directory().absolutePath().toStdString()), Other);

    // This drops the missing folder, so the commands move up by one place. The choices after it
    // therefore count from the end of the list.
    dialog.ChooseHistoryItem(3);  // Remove Obsolete
    EXPECT_EQ(History.Items(), std::vector<fs::path>{Other});
    EXPECT_EQ(list.count(), 5);

    dialog.ChooseHistoryItem(list.count() - 1);  // Edit History List...
    EXPECT_EQ(edited, &History);

    dialog.ChooseHistoryItem(list.count() - 2);  // Remove All
    EXPECT_EQ(History.Count(), 0);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.itemText(0), QStringLiteral("Edit History List..."));
    // With no folders left, the separator and both remove commands are gone too, and the edit
    // command is item 0. Clearing edited proves that the hook runs a second time.
    edited = nullptr;
    dialog.ChooseHistoryItem(0);
    EXPECT_EQ(edited, &History);
  }, false);
}

TEST_F(TExFileDialogTest, TheFileBeingSavedIsNotPreviewedAtFirstAndATypeChangeShowsTheRenamedFile) {
  TSuppressMessages quiet;
  const fs::path file = CopyOf("kitchen-sink.rtf");
  TFileDialogSet dialogs(nullptr, {});
  TExSaveDialog& dialog = *dialogs.SaveAsDlg;
  dialog.SetFileName(file);
  dialog.SetNameNotToPreview(file);
  const QString name = QString::fromStdString(file.string());
  RunWith(dialog, [&] {
    TFilePreviewPanel& preview = dialog.PreviewPanel();
    // Only the first signal for the file named in SetNameNotToPreview is passed over. The second
    // one, with the same name, loads it.
    Q_EMIT dialog.currentChanged(name);
    EXPECT_FALSE(preview.Loaded());
    Q_EMIT dialog.currentChanged(name);
    EXPECT_TRUE(preview.Loaded());

    // Another type names another file, which the preview then shows (here: none yet).
    const QString text = dialog.nameFilters().at(SaveFilterIndexOfFormat(6) - 1);
    // Filter indexes count from 1 and the list of name filters from 0, hence the - 1 above.
    // Setting the filter in code does not report a choice, so the signal is sent by hand.
    dialog.selectNameFilter(text);
    Q_EMIT dialog.filterSelected(text);
    EXPECT_EQ(dialog.FileNameText(), QStringLiteral("kitchen-sink.txt"));
    EXPECT_FALSE(preview.Loaded());
    EXPECT_EQ(preview.CurrentFile().filename(), fs::path("kitchen-sink.txt"));
  }, false);
  // A run that ends forgets the file.
  EXPECT_TRUE(dialog.PreviewPanel().CurrentFile().empty());
}

TEST_F(TExFileDialogTest, TheDialogTakesTheStoredSizeAndKeepsTheUsersSize) {
  // 90 % of the width in the upper 16 bits and 60 % of the height in the lower.
  Options().Internal.OpenDlgSize = 90 << 16 | 60;
  TExOpenDialog dialog;
  dialog.SetInitialDir(Folder);
  QSize shown;
  QSize screen;
  RunWith(dialog, [&] {
    // Both sizes must be read inside the run, once the stored size is applied and before the
    // resize. Ending the run stores the new size, even though the dialog is cancelled.
    shown = dialog.size();
    screen = dialog.screen()->availableGeometry().size();
    dialog.resize(screen.width() * 80 / 100, screen.height() / 2);
  }, false);
  EXPECT_EQ(shown, QSize(screen.width() * 90 / 100, screen.height() * 60 / 100));
  EXPECT_EQ(Options().Internal.OpenDlgSize, 80 << 16 | 50);
}

TEST_F(TExFileDialogTest, SaveDialogSwapsTheExtensionWithTheTypeAndAnswersTheChosenFormat) {
  TSuppressMessages quiet;
  TFileList saveFolders(TFileListKind::Folders);
  TFileDialogSet dialogs(nullptr, {nullptr, &saveFolders, nullptr});
  ISaveCommandHost::TSaveDialog request;
  request.FileName = Folder / "letter.rtf";
  request.Format = 0;
  request.Title = u"Save Document As";
  const int32_t docx = 2;
  TExSaveDialog& dialog = *dialogs.SaveAsDlg;
  QString nameBefore;
  // RunSaveDialog starts the dialog itself, so RunWith cannot be used and the timer is set here.
  // The name is read before the type changes, to show that the dialog began with the request's own
  // name.
  QTimer::singleShot(0, &dialog, [&] {
    nameBefore = dialog.FileNameText();
    const QString filter = dialog.nameFilters().at(SaveFilterIndexOfFormat(docx) - 1);
    dialog.selectNameFilter(filter);
    Q_EMIT dialog.filterSelected(filter);
    static_cast<QDialog&>(dialog).accept();
  });
  ASSERT_TRUE(dialogs.RunSaveDialog(request));
  EXPECT_EQ(nameBefore, QStringLiteral("letter.rtf"));
  // The changed name and type both come back in the request, which started as letter.rtf with
  // format 0.
  EXPECT_EQ(request.FileName, Folder / "letter.docx");
  EXPECT_EQ(request.Format, docx);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Document As"));
  EXPECT_EQ(saveFolders.Items(), std::vector<fs::path>{Folder});
}

TEST_F(TExFileDialogTest, AFormatThatIsOnlyReadIsNotOfferedUnderAnotherFormatsType) {
  TFileDialogSet dialogs(nullptr, {});
  ISaveCommandHost::TSaveDialog request;
  request.FileName = Folder / "minutes.odt";
  request.Format = 3;  // OpenDocument, which is only read
  QString name;
  QTimer::singleShot(0, dialogs.SaveAsDlg.get(), [&] {
    name = dialogs.SaveAsDlg->FileNameText();
    static_cast<QDialog&>(*dialogs.SaveAsDlg).accept();
  });
  // Format 3 has no type of its own in the save dialog, so format 0 is offered and the name
  // changes from .odt to .rtf with it. Otherwise the file's extension would not match what is
  // written.
  ASSERT_TRUE(dialogs.RunSaveDialog(request));
  EXPECT_EQ(name, QStringLiteral("minutes.rtf"));
  EXPECT_EQ(request.Format, 0);
  EXPECT_EQ(request.FileName, Folder / "minutes.rtf");
}

TEST_F(TExFileDialogTest, TheSetSwitchesOffThePreviewOfTheArchiveWebBookAndProjectDialogs) {
  TFileDialogSet dialogs(nullptr, {});
  for (TExOpenDialog* dialog : std::initializer_list<TExOpenDialog*>{
           dialogs.SaveAsZipDlg.get(), dialogs.SaveAsWebDlg.get(), dialogs.SaveAsEbookDlg.get(),
           dialogs.OpenDocProjectDlg.get(), dialogs.SaveDocProjectDlg.get()})
    EXPECT_FALSE(dialog->WithPreview()) << dialog->windowTitle().toStdString();
  for (TExOpenDialog* dialog : std::initializer_list<TExOpenDialog*>{
           dialogs.OpenDocDlg.get(), dialogs.SaveAsDlg.get(), dialogs.OpenPicDlg.get(), dialogs.SavePictDlg.get()})
    EXPECT_TRUE(dialog->WithPreview()) << dialog->windowTitle().toStdString();
  EXPECT_EQ(SavePictureExtension(4), "jpg");
  // An index without a picture type gives an empty extension, not an error.
  EXPECT_EQ(SavePictureExtension(11), "");
}

}  // namespace
}  // namespace tessarin::test
