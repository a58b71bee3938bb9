/*
 * Checks the command layer from installation to removal: a paste key sent to a command form must
 * reach the handlers through the manager, and uninstalling must leave neither manager behind.
 */
#include "ui/commands/CommandLayer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include "controls/FormBases.h"
#include "foundation/Resources.h"
#include "support/OptionsFixture.h"
#include "support/TestPaths.h"
#include "ui/commands/CommandFakes.h"
#include "ui/commands/THelpManager.h"

namespace tessarin {

class CommandLayerTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    SetResourceFolder(test::SourceDir() / "resources");
  }
  // This also runs after a test that has already uninstalled the layer, so uninstalling has to
  // tolerate a second call.
  void TearDown() override {
    UninstallCommandLayer();
    SetResourceFolder({});
    TOptionsFixture::TearDown();
  }
};

TEST_F(CommandLayerTest, TheEditKeysOfCommandFormsRunTheirCommands) {
  test::TFakeHandlers handlers;
  test::TFakeEnabling enabling;
  InstallCommandLayer({&handlers, &enabling, nullptr, nullptr, [] { return 1; }, {}, {}});
  TCommandForm form;
  QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
  QKeyEvent plain(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier);
  EXPECT_TRUE(QCoreApplication::sendEvent(&form, &paste));
  // The result of the plain V is left unchecked; the single entry in Ran proves that only Ctrl+V
  // ran a command.
  QCoreApplication::sendEvent(&form, &plain);
  ASSERT_EQ(handlers.Ran.size(), 1u);
  EXPECT_EQ(handlers.Ran[0].Id, 3360);
  EXPECT_FALSE(CommandManager().HandleEditCommand(3840));
}

TEST_F(CommandLayerTest, UninstallingFreesBothManagers) {
  InstallCommandLayer();
  ASSERT_NE(HelpTopics(), nullptr);
  EXPECT_TRUE(CommandManagerExists());
  UninstallCommandLayer();
  EXPECT_FALSE(CommandManagerExists());
  EXPECT_EQ(HelpTopics(), nullptr);
}

}  // namespace tessarin
