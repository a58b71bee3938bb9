/*
 * Exercises the horizontal line dialog and the width and height model behind it on a text width of
 * 8640 twips. A test fills a TDocObjFormatParams and hands it to the form or the model. The form
 * works on that same object, so a change in a control can be read back from the parameters at
 * once, without an OK. The last tests follow the default formatting, from its storage as text in
 * the options to the parameters of a new line and the reading of such text.
 */
#include "ui/dialogs/objectformat/HorzLineForm.h"

#include <gtest/gtest.h>

#include "foundation/TOptions.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/TColorBox.h"

namespace tessarin::test {
namespace {

class HorzLineFormTest : public TOptionsFixture {
protected:
  // The unit must be set before a form or model is built: the expected captions and values count
  // hundredths of an inch, so 2880 twips read as 200.
  void SetUp() override {
    TOptionsFixture::SetUp();
    Options().General.Measurements = 1;  // inches
  }
};

TEST_F(HorzLineFormTest, AnAbsoluteWidthSwitchedToPercentAndBack) {
  TDocObjFormatParams params;
  params.SetProp(HRProp::Width, 2880);  // 2 inches
  THRForm form(params, 8640);          // on 6 inches of text
  EXPECT_EQ(form.WCmbBx->currentText(), QStringLiteral("Inches"));
  EXPECT_EQ(form.WEdt->Value(), 200);
  // Index 0 is percent. 2880 of 8640 twips is a third, stored in tenths of a percent as 333 and
  // shown in hundredths as 3330.
  form.WCmbBx->setCurrentIndex(0);
  EXPECT_EQ(params.GetProp(HRProp::Percent), 333);
  EXPECT_EQ(form.WEdt->Value(), 3330) << "33.30 %";
  // Going back clears the percentage and computes the width from it: 8640 * 333 / 1000 = 2877.12,
  // stored as 2877. The three lost twips come from rounding the third to 333.
  form.WCmbBx->setCurrentIndex(1);
  EXPECT_EQ(params.GetProp(HRProp::Percent), 0);
  EXPECT_EQ(params.GetProp(HRProp::Width), 2877) << "only approximately back, through the percentage";
}

// The two expected numbers use different units: Value is in hundredths of a percent or of an inch,
// ShownHeight in twips. In the last row the width is cut to 8640 twips, 6 inches or 600, while the
// excessive height falls back to 30 instead of being cut to a limit.
TEST_F(HorzLineFormTest, WidthModesAndHeights) {
  const struct {
    int32_t Percent, Width, Height;
    bool PercentMode;
    int32_t Value, ShownHeight;
  } cases[] = {
      {500, 0, 60, true, 5000, 60},       // 50 %
      {5, 0, 0, true, 10000, 30},         // below 10 without a width: 100 %
      {0, 1440, 1, false, 100, 30},       // an absolute inch; a height below 2 is 30
      {0, 20000, 40000, false, 600, 30},  // wider than the text: the text's width
  };
  for (const auto& c : cases) {
    TDocObjFormatParams params;
    params.SetProp(HRProp::Percent, c.Percent);
    params.SetProp(HRProp::Width, c.Width);
    params.SetProp(HRProp::Height, c.Height);
    THorzLineModel model(params, 8640);
    EXPECT_EQ(model.PercentMode(), c.PercentMode) << c.Percent << "/" << c.Width;
    EXPECT_EQ(model.WidthValue(), c.Value) << c.Percent << "/" << c.Width;
    EXPECT_EQ(model.HeightTwips(), c.ShownHeight) << c.Height;
  }
}

TEST_F(HorzLineFormTest, TheDefaultKeepsOnlyTheLinesLook) {
  TDocObjFormatParams params;
  SetDefaultHorzLineParams(params);
  params.SetProp(HRProp::Percent, 500);
  params.SetProp(HRProp::Align, 2);
  params.SetProp(HRProp::FillColor, 255);
  EXPECT_EQ(params.GetProp(HRProp::Height), 30);
  EXPECT_EQ(params.GetProp(HRProp::HorizRule), 1);
  THRForm form(params, 8640);
  // Says yes to the expected question alone; any other text would be declined.
  form.Confirm = [](const std::u16string& text) { return text == DefaultHorzLineText; };
  form.DefBtnClick();
  const std::string& defaults = Options().Internal.HRProps;
  for (const char* name : {"fillColor", "pctHR", "alignHR", "dxHeightHR"})
    EXPECT_NE(defaults.find(name), std::string::npos) << name << " in " << defaults;
  // HorizRule is set in the parameters, yet its name must stay out of the stored text: what makes
  // the shape a line is not part of its look.
  for (const char* name : {"fHorizRule", "shapeType", "fNoshadeHR"})
    EXPECT_EQ(defaults.find(name), std::string::npos) << name << " in " << defaults;
  std::u16string told;
  form.Inform = [&told](const std::u16string& text) { told = text; };
  // Ticking the box informs the user and sets the option flag immediately, with the form still
  // open.
  form.OmitBox->setChecked(true);
  EXPECT_EQ(told, NoHorzLineDialogText);
  EXPECT_NE(Options().Internal.Flags & NoHorzLineDialogOption, 0u);
}

}  // namespace
}  // namespace tessarin::test

namespace tessarin::test {
namespace {

TEST_F(HorzLineFormTest, NewLinesTakeTheStoredDefaultFormatting) {
  const TDocObjFormatParams fresh = NewHorzLineParams();
  EXPECT_EQ(fresh.GetProp(HRProp::FillColor), 8421504);
  EXPECT_EQ(fresh.GetProp(HRProp::Align), 1);
  EXPECT_EQ(fresh.GetProp(HRProp::HorizRule), 1);
  EXPECT_EQ(fresh.GetProp(HRProp::Height), 30);

  TDocObjFormatParams params;
  // One well-formed group is followed by four that must leave no property behind: an unknown name,
  // digits with a trailing letter, a number too large for 32 bits, and a group whose braces are
  // not closed.
  ReadShapePropertyText("{\\sp{\\sn pctHR}{\\sv 500}}{\\sp{\\sn nosuch}{\\sv 3}}{\\sp{\\sn alignHR}{\\sv 2x}}"
                        "{\\sp{\\sn dxHeightHR}{\\sv 99999999999}}{\\sp{\\sn fillColor}{\\sv 255",
                        params);
  EXPECT_EQ(params.GetProp(HRProp::Percent), 500);
  EXPECT_FALSE(params.HasProp(HRProp::Align)) << "not a number";
  EXPECT_FALSE(params.HasProp(HRProp::Height)) << "out of range";
  EXPECT_FALSE(params.HasProp(HRProp::FillColor)) << "cut off";
}

}  // namespace
}  // namespace tessarin::test
