/*
 * Drives TRuler widgets against a fake host and checks the results through the ruler's model copy,
 * its hints and the pixels it paints. The tests edit the host's model or flags, then trigger a
 * refresh, paint or mouse event and look at what the ruler took over. Expected positions derive
 * from one Letter page model at 15 twips per pixel. The last test instead covers process-wide
 * state: the shared ruler metrics and the installed sound receiver.
 */
#include "ui/docwindow/Ruler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>

#include "foundation/TOptions.h"
#include "foundation/TTabManager.h"
#include "platform/ISoundEvents.h"
#include "support/OptionsFixture.h"

namespace tessarin {
namespace {

class TFakeRulerHost final : public IRulerHost {
public:
  bool RulerWindowReady() override { return Ready; }
  bool RulerPaintingSuspended() override { return Suspended; }
  void MarkRulerRepaintPending() override { ++Pending; }
  // Returns a copy and ignores the argument, so a later edit of Model reaches a ruler only when it
  // asks again; Builds counts those requests.
  TRulerModel BuildRulerModel(bool) override {
    ++Builds;
    return Model;
  }
  bool MouseOperationRunning() override { return Busy; }

  TRulerModel Model;
  bool Ready = true;
  bool Suspended = false;
  bool Busy = false;
  int32_t Pending = 0;
  int32_t Builds = 0;
};

// US Letter in inches at 100 %; the text runs from x 116 to 740 of the ruler.
TRulerModel LetterModel() {
  TRulerModel model;
  model.Page.PageWidth = 12240;
  model.Page.PageHeight = 15840;
  model.Page.LeftMargin = model.Page.RightMargin = 1440;
  model.Page.TopMargin = model.Page.BottomMargin = 1440;
  // 816 pixels for 12240 twips gives 15 twips per pixel, so a 1440 twip margin is 96 pixels: text
  // starts at 20 + 96 = 116 and ends at 836 - 96 = 740.
  model.PageRect = {20, 0, 836, 1056};
  model.Unit = 1;
  model.Columns.ColumnCount = 1;
  model.Tabs = {PackTabStop(1440, 0, 0)};
  model.Format[ParValue::LeftIndent] = 720;
  return model;
}

// Beside the test program in the build tree, for a person to look at.
QString ScreenshotPath(const char* name) { return QCoreApplication::applicationDirPath() + "/" + name; }

void MoveMouse(QWidget& widget, QPoint point) {
  // Sent directly to the widget, so the handler has finished by the time this returns and no event
  // loop is needed.
  QMouseEvent event(QEvent::MouseMove, QPointF(point), widget.mapToGlobal(QPointF(point)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

class RulerTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    test::TOptionsFixture::SetUp();
    // Set after the base set-up so that it stands; it matches the model's Unit, and the hint texts
    // are compared in inches.
    Options().General.Measurements = 1;
    Host.Model = LetterModel();
  }
  TFakeRulerHost Host;
};

TEST_F(RulerTest, RefreshRedrawsOnlyWhatChanged) {
  TRuler ruler(Host, false);
  ruler.resize(900, 24);
  ruler.Refresh();
  EXPECT_EQ(ruler.Model().Format[ParValue::LeftIndent], 720);
  Host.Model.ScrollY = 300;  // the horizontal ruler does not show it
  ruler.Refresh();
  EXPECT_EQ(ruler.Model().ScrollY, 0);
  Host.Model.Format[ParValue::LeftIndent] = 1440;
  ruler.Refresh();
  EXPECT_EQ(ruler.Model().Format[ParValue::LeftIndent], 1440);
  // While blocked, a refresh must leave the old 1440 in place even though the host now offers 0.
  ruler.SetRefreshBlocked(true);
  Host.Model.Format[ParValue::LeftIndent] = 0;
  ruler.Refresh();
  EXPECT_EQ(ruler.Model().Format[ParValue::LeftIndent], 1440);
}

TEST_F(RulerTest, PaintsMarginsTextPartMarkersAndSelector) {
  TRuler ruler(Host, false);
  ruler.resize(900, 24);
  // No Refresh comes first: the paint that grab() triggers has to fetch the model itself.
  const QImage image = ruler.grab().toImage();
  ASSERT_TRUE(ruler.PaintedOnce());
  const TRulerColors& colors = ruler.Colors();
  EXPECT_EQ(image.pixelColor(60, 7), colors.Margin);
  EXPECT_EQ(image.pixelColor(300, 6), colors.Core);
  EXPECT_EQ(image.pixelColor(860, 10), colors.Background);  // beyond the page
  // The stop at 1440 twips lies 96 pixels into the text, at x 212; the sample is taken one pixel
  // further right.
  EXPECT_EQ(image.pixelColor(213, 15), colors.Tab);         // the left tab's stem at 1"
  EXPECT_EQ(image.pixelColor(160, 17), colors.Text);        // the left indent marker's outline
  int32_t ink = 0;
  for (int32_t x = 116; x < 740; ++x)
    if (image.pixelColor(x, 11) == colors.Text) ++ink;
  EXPECT_GT(ink, 20) << "scale numbers and ticks";
  image.save(ScreenshotPath("ruler-horizontal.png"));
}

TEST_F(RulerTest, SuspendedPaintingOnlyMarksARepaint) {
  TRuler ruler(Host, false);
  ruler.resize(900, 24);
  Host.Suspended = true;
  ruler.grab();
  EXPECT_EQ(Host.Pending, 1);
  EXPECT_FALSE(ruler.PaintedOnce());
}

TEST_F(RulerTest, TabPreviewFollowsTheMouseOverTheTextPart) {
  TRuler ruler(Host, false);
  ruler.resize(900, 24);
  ruler.Refresh();
  QEnterEvent enter(QPointF(300, 10), QPointF(300, 10), QPointF(300, 10));
  QApplication::sendEvent(&ruler, &enter);
  // 144 pixels times 15 is 2160 twips, the value expected below.
  MoveMouse(ruler, {116 + 144, 10});  // 1.5"
  ASSERT_TRUE(ruler.TabPreview().has_value());
  EXPECT_EQ(*ruler.TabPreview(), 2160);
  EXPECT_EQ(ruler.HintAt({116 + 144, 10}), QString("Add new tab position: 1.5\""));
  const QImage image = ruler.grab().toImage();
  EXPECT_EQ(image.pixelColor(116 + 144, 15), ruler.Colors().Preview);
  MoveMouse(ruler, {116 + 96, 10});  // the stop at 1"
  EXPECT_FALSE(ruler.TabPreview().has_value());
  // Brings the mouse back to a free position, since after the existing stop there is no preview
  // left for the leave event to clear.
  MoveMouse(ruler, {116 + 144, 10});
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&ruler, &leave);
  EXPECT_FALSE(ruler.TabPreview().has_value());
  // The same enter and move that gave a preview above must give none during a mouse operation.
  Host.Busy = true;
  QApplication::sendEvent(&ruler, &enter);
  MoveMouse(ruler, {116 + 144, 10});
  EXPECT_FALSE(ruler.TabPreview().has_value());
}

TEST_F(RulerTest, VerticalRulerShadesTopAndBottomMargins) {
  // The page starts at y 10, so the text runs from 10 + 96 = 106 to 1066 - 96 = 970; y 104 is
  // close enough to the upper edge to get the hint for changing the margin.
  Host.Model.PageRect = {20, 10, 836, 1066};
  TRuler ruler(Host, true);
  ruler.resize(24, 1100);
  const QImage image = ruler.grab().toImage();
  EXPECT_EQ(image.pixelColor(7, 50), ruler.Colors().Margin);
  EXPECT_EQ(image.pixelColor(7, 108), ruler.Colors().Core);
  EXPECT_EQ(image.pixelColor(7, 1000), ruler.Colors().Margin);
  EXPECT_EQ(ruler.HintAt({10, 50}), QString("Top margin (1\")"));
  EXPECT_EQ(ruler.HintAt({10, 104}), QString("Change top margin"));
  image.save(ScreenshotPath("ruler-vertical.png"));
}

TEST_F(RulerTest, CancelModeReadsTheModelAgain) {
  TRuler ruler(Host, false);
  ruler.resize(900, 24);
  ruler.Refresh();
  // Refresh has already built models, so only the difference from this count shows what CancelMode
  // does.
  const int32_t builds = Host.Builds;
  ruler.CancelMode();
  EXPECT_EQ(Host.Builds, builds + 1);
  EXPECT_EQ(ruler.Model().Format[ParValue::LeftIndent], 720);
}

class TCountingSounds final : public ISoundEvents {
public:
  void PlayEvent(int32_t event) override { Events.push_back(event); }
  void PlayMessageSound(uint32_t) override {}
  std::vector<int32_t> Events;
};

TEST(RulerSetupTest, InstallScalesTheMetricsAndSwitchingTabsClicks) {
  InstallRulers(192);
  EXPECT_EQ(RulerMetrics().BandHeight, 26);
  // The metrics are shared, so this second call also leaves them at the 96 values for whatever
  // runs next.
  InstallRulers(96);
  EXPECT_EQ(RulerMetrics().BandHeight, 13);
  TCountingSounds sounds;
  SetSoundEvents(&sounds);
  RepaintAllRulers({});
  // The receiver is a local object, so it is unregistered before it goes out of scope.
  SetSoundEvents(nullptr);
  EXPECT_EQ(sounds.Events, (std::vector<int32_t>{TabSwitchSound}));
}

}  // namespace
}  // namespace tessarin
