// The dispatcher over the program's own start-up and real document windows: a document is
// opened into its window, typed into, closed with the save question answered Yes, and opened again.
#include "ui/mainwindow/DocDispatcher.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "app/ProgramStartup.h"
#include "document/io/LoadFakes.h"
#include "document/layout/CaretServices.h"
#include "document/layout/LayoutUpdate.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"
#include "document/model/UndoTestHelpers.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TCaretBitmap.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TServiceBitmap.h"
#include "support/EndedProgram.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/DocDispatcherInstall.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Shows each window on its own, as a main window without its document area would.
class TPlainWindows final : public IDispatcherWindows {
public:
  // ASSERT_NE returns from this function only, so a missing form is recorded as a failure while
  // the calling test runs on.
  void ShowDocWindow(TDoc& doc, bool) override {
    TDocForm* form = DocFormOf(doc);
    ASSERT_NE(form, nullptr);
    form->resize(800, 600);
    form->show();
  }
  void ActivateDocWindow(TDoc&) override {}
  bool IsDocWindowMaximised(TDoc&) override { return false; }
  void UpdateDocCaptions() override {}
  void RequestRefresh() override {}
  void ClearStatusMessage() override {}
  void BeginProgress(int64_t, const std::u16string&) override {}
  void SetProgress(int64_t) override {}
  void EndProgress(bool) override {}
  void SaveProgressState() override {}
  void RestoreProgressState() override {}
  void ExecuteCommand(int32_t) override {}
  void PlaySoundEvent(int32_t) override {}
  // A file in the temporary folder is saved through the dialog: the user puts it back in its place.
  bool RunSaveDialog(ISaveCommandHost::TSaveDialog& dialog) override {
    // The count lets a test prove that saving went through the dialog. An empty SaveAs makes the
    // call return false, so a test has to set the path before it closes a modified document.
    ++SaveDialogs;
    dialog.FileName = SaveAs;
    return !SaveAs.empty();
  }
  void PostQuit() override {}

  int32_t SaveDialogs = 0;
  std::filesystem::path SaveAs;
};

// Each test gets a started program with the drawing, caret, layout and document window services
// around a dispatcher. Much of this is installed globally by pointer or reference to members of
// the fixture, so whatever SetUp installs TearDown has to take out before those members go.
class DocDispatcherWindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    FProgram = StartProgram({"-dls", "-dss"});
    // Saving makes backups: they go to the scratch folder, never the user's.
    OptionsHolder().BackupFolder = Scratch.Path() / "backups";
    SetMessageBoxes(&Boxes);
    CreateServiceBitmap(1920, 1200);
    CreateCaretBitmap();
    // The layout update is given a raw pointer to the caret services, so these are created first
    // and released last.
    FCaret = std::make_unique<TCaretServices>(&DocWindowViewServices());
    FLayout = std::make_unique<TLayoutUpdate>(FCaret.get());
    // The layout update installed before is kept so that TearDown can put it back.
    FPrevious = InstallLayoutUpdate(*FLayout);
    InstallDocWindowServices();
    DocFormEnvironment() = {};
    // The save question is answered Yes without a window, and its text is kept for the test to
    // check. The lambda captures the fixture, which is why TearDown empties the environment again.
    DocFormEnvironment().AskSave = [this](const std::u16string& question) {
      Questions.push_back(question);
      return int32_t(ModalResult::Yes);
    };
    Dispatcher = &InstallDocDispatcher(Windows);
    // Appending the empty name gives the path a trailing separator.
    Dispatcher->SetTemplatesFolder(Scratch.Path() / "Templates" / "");
  }
  // This undoes SetUp roughly backwards: the dispatcher goes first, while the services its windows
  // use still stand. The previous layout update is put back before FLayout is destroyed, so the
  // global pointer never refers to a dead object.
  void TearDown() override {
    UninstallDocDispatcher();
    DocFormEnvironment() = {};
    UninstallDocWindowServices();
    SetLayoutUpdate(FPrevious);
    FLayout.reset();
    FCaret.reset();
    FreeCaretBitmap();
    FreeServiceBitmap();
    SetMessageBoxes(nullptr);
    FProgram->Shutdown();
    FProgram.reset();
    ForgetEndedProgram();
  }

  TScratchDir Scratch;
  TScriptedBoxes Boxes;
  TPlainWindows Windows;
  TDocDispatcher* Dispatcher = nullptr;
  std::vector<std::u16string> Questions;

private:
  std::unique_ptr<TProgram> FProgram;
  std::unique_ptr<TCaretServices> FCaret;
  std::unique_ptr<TLayoutUpdate> FLayout;
  ILayoutUpdate* FPrevious = nullptr;
};

TEST_F(DocDispatcherWindowsTest, OpenTypeCloseWithSaveAndOpenAgain) {
  const fs::path file = Scratch.Path() / "diary.rtf";
  WriteText(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 Monday\\par}");
  // The dialog hands back the path the document came from, so opening it again reads what closing
  // has saved.
  Windows.SaveAs = file;
  ASSERT_TRUE(Dispatcher->OpenDocument(file, DetectDocFormat, 0));
  TDoc& doc = Dispatcher->Doc(0);
  TDocForm* form = DocFormOf(doc);
  ASSERT_NE(form, nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(form->isVisible());

  // The insertion runs inside Record as a text input operation. The six ASCII characters of "Rain.
  // " go in one byte each at the very start, in front of "Monday".
  Record(
      doc,
      [&] {
        TMemory content;
        for (char c : std::string("Rain. ")) content.AppendByte(uint8_t(c));
        InsertContent(doc, TDocPos{0, 0, 0, 0}, content, 0);
      },
      okTextInput);
  // The close question depends on this flag, so it is set here explicitly.
  doc.SetModified(true);

  // From here on doc and form must not be used, as closing takes the document out of the
  // dispatcher.
  form->close();
  QApplication::processEvents();
  // ASSERT stops the test here if no question came, since the next line reads the first one.
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0], u"Document \"diary.rtf\" has been modified. Save changes?");
  EXPECT_EQ(Dispatcher->DocCount(), 0) << "the closed window's document left the dispatcher";
  EXPECT_EQ(Dispatcher->ActiveDoc(), nullptr);

  EXPECT_EQ(Windows.SaveDialogs, 1) << "a file in the temporary folder is saved through the dialog";
  ASSERT_TRUE(Dispatcher->OpenDocument(file, DetectDocFormat, 0));
  const TPar& first = Dispatcher->Doc(0).Par(0);
  // Length counts one position more than the visible text: "Rain. Monday" has 12 characters and
  // Length is 13, so the last one is left out.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.Plain().Data()), size_t(first.Length() - 1)), "Rain. Monday");
}

}  // namespace
}  // namespace tessarin::test
