/*
 * Checks that the clip library dialog works on the global options directly: the check box changes
 * one flag bit as soon as it is switched, with no OK step. The View button creates the configured
 * folder and passes it to a callback, which here only records it.
 */
#include "ui/dialogs/common/ClipLibraryOptionsForm.h"

#include <gtest/gtest.h>

#include "foundation/TOptions.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

class ClipLibraryOptionsFormTest : public TOptionsFixture {};

TEST_F(ClipLibraryOptionsFormTest, TheSwitchActsAtOnceAndViewMakesTheFolder) {
  Options().ClipLib.ClipLibraryFolder = Scratch.Path() / "Docs" / "Clip Library";
  // Two other bits are set beforehand, so the test sees that switching the box on and off leaves
  // them as they were.
  Options().ClipLib.Flags = 3;
  std::vector<std::filesystem::path> opened;
  // The recorder takes the place of a file manager, so no window opens.
  TOrganizeClipLibForm form([&opened](const std::filesystem::path& folder) { opened.push_back(folder); });
  EXPECT_EQ(form.windowTitle(), "Clip Library Options");
  EXPECT_TRUE(form.LocatEdt->isReadOnly());
  EXPECT_EQ(form.LocatEdt->text().toStdString(), Options().ClipLib.ClipLibraryFolder.string());
  EXPECT_FALSE(form.RplcChkBx->isChecked());
  form.RplcChkBx->setChecked(true);
  EXPECT_EQ(Options().ClipLib.Flags, 3 | ReplaceClipNamesFlag);
  form.RplcChkBx->setChecked(false);
  EXPECT_EQ(Options().ClipLib.Flags, 3);
  form.ViewBtn->click();
  EXPECT_TRUE(std::filesystem::is_directory(Options().ClipLib.ClipLibraryFolder));
  EXPECT_EQ(opened, std::vector<std::filesystem::path>{Options().ClipLib.ClipLibraryFolder});
  form.CloseBtn->click();
  // The switch has already taken effect, yet closing reports 2 rather than the 1 of an accepted
  // dialog.
  EXPECT_EQ(form.ModalResult(), 2);
}

}  // namespace
}  // namespace tessarin::test
