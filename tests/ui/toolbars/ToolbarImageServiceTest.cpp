/*
 * Follows a command's image from the compiled resources through the loaded strip and the image
 * service to the pixels a button paints, and the bar colours from the layout to the service's
 * answer. The fixture loads a strip at the current image size and installs the service, which asks
 * for the layout through a callback. Strip, bar colours, screen and installed services are global,
 * so TearDown clears them or sets them back to those of a default layout.
 */
#include "ui/toolbars/ToolbarImageService.h"

#include <gtest/gtest.h>

#include <QIcon>

#include "foundation/Resources.h"
#include "platform/qt/QtPictureDecoder.h"
#include "support/TestPaths.h"
#include "ui/toolbars/BarButton.h"
#include "ui/toolbars/BarColors.h"
#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/ToolbarImages.h"
#include "ui/toolbars/ToolbarImagesInstall.h"
#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin {
namespace {

// Only the colour counts, not the alpha byte: 0xFFFFFFFF and 0x00FFFFFF are both white here.
int32_t CountNonWhite(const QImage& image) {
  int32_t n = 0;
  for (int32_t y = 0; y < image.height(); ++y)
    for (int32_t x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  return n;
}

class ToolbarImageServiceTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The folder has to be set before the next call, which reads the image numbers from it;
    // reloading then builds the strip.
    SetResourceFolder(test::CompiledResourceDir());
    InstallToolbarImages();
    Layout.ResetToDefaults();
    ReloadToolbarImages(CommandBarMetrics().ImageSize, &Layout, Decoder);
    InstallToolbarImageService(Service, nullptr);
  }
  void TearDown() override {
    InstallCommandBarServices(nullptr, nullptr);
    SetMenuItemImages(nullptr);
    ShutdownToolbarImages();
    SetResourceFolder({});
    SetToolbarScreen({});
    // The colour test ends on a 0x282828 background, so a default layout is run through both
    // colour calls to put the global colours back.
    TToolbarSettings white;
    white.ResetToDefaults();
    UpdateBarBackground(&white);
    ApplyToolbarColorScheme(&white);
  }
  TToolbarSettings Layout;
  TQtPictureDecoder Decoder;
  TToolbarImageService Service{[this] { return &Layout; }};
};

// The loaded strip reaches the buttons: a command with an image paints it, a reload is seen,
// and a command without one stays blank.
TEST_F(ToolbarImageServiceTest, ButtonsPaintTheLoadedStripAndFollowReloads) {
  const int32_t size = CommandBarMetrics().ImageSize;
  const int32_t index = ToolbarImageIndex(100);
  ASSERT_GT(index, 0);
  EXPECT_EQ(Service.ToolbarImageIndex(100), index);
  const QImage& strip = Service.Strip();
  ASSERT_EQ(strip.width(), ToolbarImageStrip().Width);
  // Images stand side by side, so the middle of image 5 at size 24 is x = 5 × 24 + 12 = 132, y =
  // 12.
  EXPECT_EQ(strip.pixel(index * size + size / 2, size / 2) & 0xFFFFFF,
            ToolbarImageStrip().Pixel(index * size + size / 2, size / 2) & 0xFFFFFF);

  TCommandBarButton button;
  button.resize(CommandBarMetrics().ButtonWidth, CommandBarMetrics().ButtonWidth);
  button.ImageIndex = index;
  button.ImageWidth = button.ImageHeight = size;
  EXPECT_GT(CountNonWhite(button.Render()), size * size / 10);

  EXPECT_FALSE(Service.CommandImage(100).isNull());
  EXPECT_TRUE(Service.CommandImage(987654).isNull());

  ShutdownToolbarImages();
  EXPECT_TRUE(Service.Strip().isNull());  // a stale copy would keep painting freed images
}

TEST_F(ToolbarImageServiceTest, ColoursFollowTheCurrentLayout) {
  struct Case {
    uint32_t Background;
    bool Dark;
  } cases[] = {{0xFFFFFF, false}, {0xC0C0C0, false}, {0x282828, true}};
  for (const Case& c : cases) {
    Layout.BackgroundColor = c.Background;
    Layout.IconBrightness = 3;
    UpdateBarBackground(&Layout);
    ApplyToolbarColorScheme(&Layout);
    const TBarImageColors& colors = Service.Colors();
    EXPECT_EQ(colors.Dark, c.Dark) << c.Background;
    // Layout colours hold red in the low byte and rgb() holds it in the high one, so the ends are
    // swapped: 0x123456 becomes 0x563412.
    EXPECT_EQ(colors.BackgroundColor.rgb() & 0xFFFFFF, (c.Background & 0xFF) << 16 | (c.Background & 0xFF00) |
                                                            (c.Background >> 16 & 0xFF))
        << c.Background;
    EXPECT_EQ(colors.BarBackground, QColor::fromRgb(int(BarColors().BarBackground & 0xFF),
                                                    int(BarColors().BarBackground >> 8 & 0xFF),
                                                    int(BarColors().BarBackground >> 16 & 0xFF)));
    EXPECT_EQ(colors.IconBrightness, 3);
  }
  TToolbarImageService noLayout{[] { return static_cast<const TToolbarSettings*>(nullptr); }};
  EXPECT_FALSE(noLayout.Colors().Dark);
  EXPECT_EQ(noLayout.Colors().BackgroundColor, QColor(255, 255, 255));
}

}  // namespace
}  // namespace tessarin
