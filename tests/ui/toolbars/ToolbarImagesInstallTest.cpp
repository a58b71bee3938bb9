/*
 * Takes the toolbar images through one life: installing sets the image numbers and the screen,
 * reloading sets the strip size and bar colours, and shutdown leaves an empty strip and no image
 * for a command.
 */
#include "ui/toolbars/ToolbarImagesInstall.h"

#include <gtest/gtest.h>

#include "foundation/Resources.h"
#include "platform/qt/QtPictureDecoder.h"
#include "support/TestPaths.h"
#include "ui/toolbars/BarColors.h"
#include "ui/toolbars/ToolbarImages.h"
#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin {

namespace {

TEST(ToolbarImagesInstallTest, StartUpReadsTheNumbersAndReloadingSetsStripAndColours) {
  SetResourceFolder(test::CompiledResourceDir());
  InstallToolbarImages();
  EXPECT_GT(ToolbarImageNumbers().size(), 100u);
  EXPECT_GT(ToolbarScreen().PixelsPerInch, 0);

  TToolbarSettings layout;
  // Mode goes first because the defaults depend on it; classic mode gives the silver background
  // 0xC0C0C0.
  layout.Mode = ClassicMode;
  layout.ResetToDefaults();
  TQtPictureDecoder decoder;
  ReloadToolbarImages(24, &layout, decoder);
  EXPECT_EQ(ToolbarImageSize(), 24);
  EXPECT_EQ(BarColors().BarBackground, 0xEFEFEFu);  // silver lightened

  ShutdownToolbarImages();
  EXPECT_TRUE(ToolbarImageStrip().Empty());
  EXPECT_EQ(ToolbarImageIndex(100), -1);
  SetResourceFolder({});
  SetToolbarScreen({});
}

}  // namespace

}  // namespace tessarin
