/*
 * Tests the spotlight settings form through the flags and minimum height it edits. The controls
 * change working values that are read back with EditedFlags() and EditedHeight(), while
 * EditSpotlightSettings() runs the whole modal dialog and writes to the caller's variables and the
 * options. The last test samples the preview picture and the band calculation behind it.
 */
#include "ui/dialogs/spotlight/SpotlightForm.h"

#include <gtest/gtest.h>

#include "../DialogTestSupport.h"
#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "document/layout/WindowPaint.h"
#include "foundation/TOptions.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

using namespace SpotlightBit;

class SpotlightFormTest : public TOptionsFixture {};

TEST_F(SpotlightFormTest, EachControlSetsItsBits) {
  // Without the Paragraph bit the form starts in line mode. Further down, Blur and Center are
  // cleared and HideCursor is set, while DimStrong has to survive every one of those edits.
  TSpotlightForm form(Blur | DimStrong | Center, 72, 1000);
  EXPECT_EQ(form.windowTitle(), "Spotlight Settings");
  EXPECT_TRUE(form.LineBtn->isChecked());
  EXPECT_EQ(form.DimBox2->currentText(), "strong");
  form.ParBtn->click();
  EXPECT_EQ(form.EditedFlags() & Paragraph, Paragraph);
  form.LineBtn->click();
  EXPECT_EQ(form.EditedFlags() & Paragraph, 0);
  form.BlurBox->setChecked(false);
  form.CenterBox->setChecked(false);
  form.CursorBox->setChecked(true);
  EXPECT_EQ(form.EditedFlags(), DimStrong | HideCursor);
  EXPECT_TRUE(form.CursorText().isEmpty()) << "a hidden cursor is not drawn in the sample";
}

TEST_F(SpotlightFormTest, DimmingOffClearsTheLevelAndOnTakesItFromTheList) {
  TSpotlightForm form(DimHeavy, 72, 1000);
  EXPECT_EQ(form.DimBox2->currentText(), "heavy");
  // Dimming is a mask over the level bits, so switching it off clears the level altogether. The
  // list is what remembers it, and switching dimming on again reads "heavy" back from there.
  form.DimBox->setChecked(false);
  EXPECT_EQ(form.EditedFlags() & Dimming, 0);
  EXPECT_FALSE(form.DimBox2->isEnabled());
  EXPECT_EQ(form.DimBox2->currentText(), "heavy") << "the list keeps the last level";
  form.DimBox->setChecked(true);
  EXPECT_EQ(form.EditedFlags() & Dimming, DimHeavy);
  form.DimBox2->setCurrentIndex(0);
  EXPECT_EQ(form.EditedFlags() & Dimming, DimLight);
}

TEST_F(SpotlightFormTest, TheMinimumHeightFollowsItsBoxAndRefusesTooSmallOnOk) {
  // A height of 0 stands for no minimum, so the box starts unchecked. Checking it supplies 72.
  TSpotlightForm form(Blur, 0, 1000);
  EXPECT_FALSE(form.HBox->isChecked());
  EXPECT_FALSE(form.HEdit->isEnabled());
  form.HBox->setChecked(true);
  EXPECT_EQ(form.EditedHeight(), 72);
  form.HEdit->setText("40");
  EXPECT_EQ(form.EditedHeight(), 40);
  // The field now shows 10 while the last valid height, 40, is kept. OK checks the field's text,
  // not the kept value, and so refuses to close.
  form.HEdit->setText("10");
  EXPECT_EQ(form.EditedHeight(), 40) << "an invalid height changes nothing";
  const std::u16string message = MessageDuring([&] { form.DlgButtons().Button(DlgButtonKind::Ok)->click(); });
  EXPECT_EQ(form.ModalResult(), 0);
  EXPECT_NE(message.find(u"The number must be between"), std::u16string::npos);
  form.HBox->setChecked(false);
  EXPECT_EQ(form.EditedHeight(), 0);
  form.DlgButtons().Button(DlgButtonKind::Ok)->click();
  EXPECT_EQ(form.ModalResult(), 1) << "an unchecked height is not checked";
}

TEST_F(SpotlightFormTest, TheFirstUseIsExplainedOnce) {
  TSpotlightForm form(FirstUse | Blur, 72, 1000);
  // The notice belongs to activation and clears its own bit, so a second activation shows nothing.
  const std::u16string message = MessageDuring([&] { form.FormActivate(); });
  EXPECT_EQ(message, u"Before using it for the first time, please choose your desired settings for the Spotlight mode.");
  EXPECT_EQ(form.EditedFlags(), Blur);
  EXPECT_TRUE(MessageDuring([&] { form.FormActivate(); }).empty());
}

TEST_F(SpotlightFormTest, CancelStillClearsTheFirstUseBitAndTheEffectsComeBackAfterwards) {
  Options().View.Spotlight = FirstUse | Blur | DimStrong;
  uint16_t flags = Options().View.Spotlight;
  int32_t height = 72;
  std::vector<bool> relayouts;
  // The first-use notice opens over the dialog: it is closed, then the dialog is cancelled.
  bool noticed = false;
  bool cancelled = false;
  // The modal dialog blocks the test, so a timer function that re-arms itself every 2 ms operates
  // it from inside. It holds a shared pointer to itself, a cycle that is broken by emptying the
  // function once the dialog has returned.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [&, poll] {
    QWidget* modal = QApplication::activeModalWidget();
    // The form is cancelled only after the notice has been seen; otherwise the first poll could
    // close it before the notice opened.
    if (auto* form = qobject_cast<TSpotlightForm*>(modal); form && noticed) {
      form->DlgButtons().Button(DlgButtonKind::Cancel)->click();
      cancelled = true;
      return;
    }
    if (modal && !qobject_cast<TSpotlightForm*>(modal)) {
      noticed = true;
      modal->close();
    }
    QTimer::singleShot(2, *poll);
  };
  QTimer::singleShot(0, *poll);
  const bool accepted = EditSpotlightSettings(flags, height, [&] { relayouts.push_back(NoSpotlightEffects()); });
  *poll = nullptr;
  EXPECT_TRUE(noticed);
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(flags, Blur | DimStrong);
  EXPECT_EQ(Options().View.Spotlight, Blur | DimStrong);
  EXPECT_EQ(relayouts, (std::vector<bool>{true, false})) << "laid out without the effects, then with them";
  EXPECT_FALSE(NoSpotlightEffects());
}

TEST_F(SpotlightFormTest, TheSampleDimsOutsideTheBand) {
  TSpotlightForm form(DimHeavy, 0, 1000);
  const QImage& sample = form.Sample();
  ASSERT_FALSE(sample.isNull());
  // The page background outside the band turns grey: white (r + g + b = 765) gives 765 div 9.
  const QRgb outside = sample.pixel(150, sample.height() - 20);
  EXPECT_EQ(qRed(outside), 765 / 9);
  EXPECT_EQ(qRed(outside), qBlue(outside));
  // The paragraph is 51 high and the minimum is 71, so the missing 20 are split evenly: the top
  // moves from 100 to 90. In the second call line mode takes the 17 high line, which already
  // exceeds 10 and is left alone.
  const QRect band = SpotlightSampleBand(QRect(0, 100, 300, 17), QRect(0, 100, 300, 51), Paragraph, 71);
  EXPECT_EQ(band, QRect(0, 90, 300, 71)) << "a paragraph band grown about its middle";
  EXPECT_EQ(SpotlightSampleBand(QRect(0, 100, 300, 17), QRect(0, 100, 300, 51), 0, 10), QRect(0, 100, 300, 17));
}

}  // namespace
}  // namespace tessarin::test
