/*
 * Checks that the picture dialog's state goes through the host to the save-picture dialog of the
 * current set and comes back, and that the host throws once there is no set.
 */
#include "ui/filecommands/PictureDialogHost.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "foundation/Errors.h"
#include "ui/filedialogs/FileDialogSet.h"

namespace tessarin {
namespace {

TEST(PictureDialogHostTest, TheDialogKeepsTheStateTheCommandsGiveItAndIsMissedWithoutTheMainWindow) {
  QWidget owner;
  TFileDialogSet dialogs(&owner, {});
  TFileDialogSet* current = &dialogs;
  // The host asks this function anew on later calls, so setting current to null further down
  // reaches the same host.
  TPictureDialogHost host([&current] { return current; });
  EXPECT_EQ(host.PictureDialog().Title, u"Save Picture As");
  EXPECT_EQ(host.PictureDialog().FilterIndex, 1);

  host.SetPictureDialog({"/tmp/pictures/Holiday07.png", u"Add To Clip Library", 6});
  const TPictureDialogState state = host.PictureDialog();
  EXPECT_EQ(state.FileName, std::filesystem::path("/tmp/pictures/Holiday07.png"));
  EXPECT_EQ(state.Title, u"Add To Clip Library");
  EXPECT_EQ(state.FilterIndex, 6);
  EXPECT_EQ(dialogs.SavePictDlg->defaultSuffix().toStdString(), "png");

  current = nullptr;
  EXPECT_THROW(host.PictureDialog(), TNotAvailable);
  EXPECT_THROW(host.RunPictureDialog(), TNotAvailable);
}

}  // namespace
}  // namespace tessarin
