#include "ui/filecommands/FileEditInstall.h"

#include <gtest/gtest.h>

#include "foundation/Errors.h"
#include "ui/mainwindow/DispatcherFakes.h"

namespace tessarin::test {
namespace {

class FileEditInstallTest : public TDispatcherTest {};

TEST_F(FileEditInstallTest, TheRouterHandsTheFileAndEditBlocksToTheInstalledExecutorsUntilUninstalled) {
  InstallFileAndEditCommands(*Dispatcher);
  ASSERT_NE(InstalledFileCommands(), nullptr);
  EXPECT_EQ(CommandBlockRouter().Executor(TCommandBlock::File), InstalledFileCommands());
  EXPECT_EQ(CommandBlockRouter().Executor(TCommandBlock::Edit), InstalledEditCommands());

  // A new document through the router, then Close All with the standard close query, which lets
  // a document without a window of its own go.
  CommandBlockRouter().Execute(TCommandBlock::File, FileCmd::NewOfFormat);
  ASSERT_EQ(Dispatcher->DocCount(), 1);
  CommandBlockRouter().Execute(TCommandBlock::File, FileCmd::CloseAll);
  EXPECT_EQ(Dispatcher->DocCount(), 0);

  UninstallFileAndEditCommands();
  EXPECT_EQ(InstalledFileCommands(), nullptr);
  EXPECT_EQ(CommandBlockRouter().Executor(TCommandBlock::File), nullptr);
  EXPECT_THROW(CommandBlockRouter().Execute(TCommandBlock::Edit, EditCmd::Undo), TNotAvailable);
}

}  // namespace
}  // namespace tessarin::test
