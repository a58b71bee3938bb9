// The tab bar and the background jobs joined to the main window as the program's start-up makes it.
#include "ui/tabbar/DocBarInstall.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "app/ProgramParts.h"
#include "app/ProgramStartup.h"
#include "document/io/FormatDetection.h"
#include "document/io/LoadFakes.h"
#include "document/model/TDoc.h"
#include "foundation/ProgramFlags.h"
#include "foundation/Resources.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "support/TestPaths.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/IdleJobsInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/tabbar/TDocBar.h"

namespace tessarin {
namespace {

namespace fs = std::filesystem;

class DocBarInstallTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetResourceFolder(test::CompiledResourceDir());
    FProgram = StartProgram({"-dls", "-dss"});
    OptionsHolder().BackupFolder = Scratch.Path() / "backups";
    Parts = std::make_unique<TProgramParts>();
    Parts->CreateMainWindow();
    Parts->CreateDocDispatcher();
    DocDispatcher().SetTemplatesFolder(Scratch.Path() / "Templates" / "");
    SetMessageBoxes(&Boxes);
    Form = Parts->MainWindow();
    Background = std::make_unique<TMainWindowBackground>(*Form, DocDispatcher());
    Bar = &InstallDocBar(*Form, DocDispatcher(), Background->DocBarLinks());
    Background->SetDocBar(Bar);
    Form->show();
  }
  void TearDown() override {
    Background.reset();
    Parts->FreeDocDispatcher();
    Parts->FreeMainWindow();
    Parts.reset();
    SetMessageBoxes(nullptr);
    FProgram->Shutdown();
    FProgram.reset();
    SetResourceFolder({});
  }

  TDoc& Open(const std::string& name) {
    const fs::path file = Scratch.Path() / name;
    test::WriteText(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 Text\\par}");
    EXPECT_TRUE(DocDispatcher().OpenDocument(file, DetectDocFormat, 0));
    QApplication::processEvents();
    return DocDispatcher().Doc(DocDispatcher().DocCount() - 1);
  }

  test::TScratchDir Scratch;
  test::TScriptedBoxes Boxes;
  std::unique_ptr<TProgramParts> Parts;
  TMainForm* Form = nullptr;
  std::unique_ptr<TMainWindowBackground> Background;
  TDocBar* Bar = nullptr;

private:
  std::unique_ptr<TProgram> FProgram;
};

TEST_F(DocBarInstallTest, TheBarShowsFromTheSecondDocumentAndLosesTheTabOfAClosedOne) {
  ASSERT_EQ(Form->DocBar(), Bar);
  Options().View.Flags |= DocBarFlag::HideSingle;
  Open("one.rtf");
  Form->RefreshWindowParts();
  EXPECT_FALSE(Bar->isVisible()) << "hidden for a single document";
  TDoc& two = Open("two.rtf");
  Form->RefreshWindowParts();
  ASSERT_TRUE(Bar->isVisible());
  ASSERT_EQ(Bar->TabCount(), 2);
  EXPECT_EQ(Bar->ActiveIndex(), 1);

  DocDispatcher().RemoveDocument(two, true);
  EXPECT_EQ(Bar->TabCount(), 1);
  Form->RefreshWindowParts();
  EXPECT_FALSE(Bar->isVisible());
}

TEST_F(DocBarInstallTest, AnExceptionInASensitiveOperationClosesTheDocumentAndItsTab) {
  Open("one.rtf");
  TDoc& broken = Open("two.rtf");
  Form->RefreshWindowParts();
  ASSERT_EQ(Bar->TabCount(), 2);
  broken.BeginSensitiveOperation();
  Boxes.Answers = {ModalResult::Ok};  // unmodified: closed without a question
  ASSERT_TRUE(ApplicationExceptionHandler());
  ApplicationExceptionHandler()(std::runtime_error("broken layout"));
  EXPECT_EQ(DocDispatcher().DocCount(), 1);
  EXPECT_EQ(Bar->TabCount(), 1);
  EXPECT_FALSE(ProgramFlags().EmergencySaveActive);
  EXPECT_FALSE(Form->isMinimized());
}

}  // namespace
}  // namespace tessarin
