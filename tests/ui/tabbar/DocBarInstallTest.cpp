// The tab bar and the background jobs joined to the main window as the program's start-up makes it.
#include "ui/tabbar/DocBarInstall.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "app/MainWindowFixture.h"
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

class DocBarInstallTest : public test::TMainWindowTest {
protected:
  void SetUp() override {
    MakeMainWindow();
    Background = std::make_unique<TMainWindowBackground>(*Form, DocDispatcher());
    Bar = &InstallDocBar(*Form, DocDispatcher(), Background->DocBarLinks());
    Background->SetDocBar(Bar);
    Form->show();
  }
  void TearDown() override {
    Background.reset();
    TMainWindowTest::TearDown();
  }

  TDoc& Open(const std::string& name) { return TMainWindowTest::Open(Document(name, "Text")); }

  std::unique_ptr<TMainWindowBackground> Background;
  TDocBar* Bar = nullptr;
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
