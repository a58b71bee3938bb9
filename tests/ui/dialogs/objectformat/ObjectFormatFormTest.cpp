/*
 * Exercises the picture format dialog on two levels, the model alone and the form on top of it.
 * The parameters of the selected pictures go into a TObjectFormatModel, which keeps one common
 * value for each setting, or MixedScale where the pictures differ. Edits stay in the model until
 * Apply writes them into the parameters. The model counts scales in thousandths of a percent, the
 * parameters in whole percentages. The texts about file format, file size and pixels come from a
 * separate function that needs no form.
 */
#include "ui/dialogs/objectformat/ObjectFormatForm.h"

#include <gtest/gtest.h>

#include "document/model/TDocObjectImage.h"
#include "foundation/TOptions.h"
#include "foundation/StringUtils.h"
#include "foundation/Units.h"
#include "foundation/Utf8.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

// Width and height are the natural size in twips; the scales are whole percentages of it, so
// changing a scale leaves the size alone.
TDocObjFormatParams Picture(int32_t width, int32_t height, int32_t horz = 100, int32_t vert = 100) {
  TDocObjFormatParams p;
  p.Width = width;
  p.Height = height;
  p.HorzScale = horz;
  p.VertScale = vert;
  return p;
}

// Digit grouping follows the locale.
std::u16string Grouped(int64_t n) { return Utf8ToWide(FormatNumberGrouped(double(n))); }

class ObjectFormatFormTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    Options().General.Measurements = 1;  // inches
  }
};

TEST_F(ObjectFormatFormTest, WidthsInTheUnitBecomeWholePercentages) {
  std::vector<TDocObjFormatParams> params = {Picture(1440, 2880)};
  TObjectFormatModel model(params);
  // The setters consult the lock as they run, so it has to be set before the first change.
  model.LockAspect = false;
  // 1000 * 100000 / 1440 gives 69444 thousandths, and Apply stores 69. The model is therefore
  // finer than what the picture keeps.
  model.SetWidthTwips(1000);  // 69.444 %
  EXPECT_EQ(model.WidthScale, 69444);
  EXPECT_EQ(model.HeightScale, 100000) << "unlocked";
  model.Apply(params);
  EXPECT_EQ(params[0].HorzScale, 69) << "thousandths divided by 1000, truncated";
  EXPECT_EQ(params[0].VertScale, 100);

  TObjectFormatModel locked(params);
  locked.LockAspect = true;
  // The picture now stands at 69 by 100, but the lock gives both directions the same percentage
  // and does not preserve that ratio. Half of 2880 is 1440 twips; a height of 720 is a quarter, so
  // the width follows to 25000.
  locked.SetWidthPercent(50);
  EXPECT_EQ(locked.HeightScale, 50000);
  EXPECT_EQ(locked.HeightTwips(), 1440);
  locked.SetHeightTwips(720);
  EXPECT_EQ(locked.WidthScale, 25000);
}

TEST_F(ObjectFormatFormTest, PicturesOfDifferentSizesScaleTogether) {
  std::vector<TDocObjFormatParams> params = {Picture(1440, 1440, 100, 80), Picture(2880, 1440, 100, 60)};
  // The facts hold the image kind, the file size in bytes and the pixel width and height.
  TObjectFormatForm form(params, {{ImageKind::Png, 10, 4, 4}, {ImageKind::Png, 10, 8, 4}});
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Pictures (2)"));
  // Natural widths of 1440 and 2880 have no common value to show, so the absolute sizes are blank
  // and disabled. The zoom fields still work, because a percentage can apply to both pictures.
  EXPECT_FALSE(form.Model().SameSize);
  EXPECT_TRUE(form.WidthEdt->text().isEmpty());
  EXPECT_FALSE(form.WidthEdt->isEnabled());
  EXPECT_FALSE(form.HeightEdt->isEnabled());
  EXPECT_EQ(form.ZoomWidthEdt->Value(), 100);
  EXPECT_TRUE(form.ZoomHeightEdt->text().isEmpty()) << "the vertical scales differ";
  form.LockAspectChkBx->setChecked(true);
  // With the lock on, typing the width zoom also replaces the differing vertical scales, 80 and
  // 60, by 50.
  form.ZoomWidthEdt->setText(QStringLiteral("50%"));
  EXPECT_EQ(form.ZoomHeightEdt->Value(), 50);
  form.Model().Apply(params);
  EXPECT_EQ(params[0].HorzScale, 50);
  EXPECT_EQ(params[1].VertScale, 50);
  EXPECT_EQ(params[1].Width, 2880) << "natural sizes stay";

  form.FitPageChkBx->setChecked(true);
  for (QWidget* control : {static_cast<QWidget*>(form.ZoomWidthEdt), static_cast<QWidget*>(form.ZoomHeightEdt),
                           static_cast<QWidget*>(form.LockAspectChkBx)})
    EXPECT_FALSE(control->isEnabled());
}

TEST_F(ObjectFormatFormTest, MixedValuesStayAsTheyWere) {
  std::vector<TDocObjFormatParams> params = {Picture(1440, 1440, 100, 100), Picture(1440, 1440, 70, 100)};
  params[1].ZoomToFitPage = 1;
  TObjectFormatModel model(params);
  EXPECT_EQ(model.WidthScale, MixedScale);
  EXPECT_EQ(model.FitPage, MixedScale);
  // Both pictures are 1440 wide by nature; the scales of 100 and 70 are what make the resulting
  // width mixed.
  EXPECT_EQ(model.WidthTwips(), MixedScale);
  // A locked height change would set the width scale too and overwrite the mixed value this test
  // wants kept.
  model.LockAspect = false;
  model.SetHeightPercent(120);
  // Apply skips whatever is still MixedScale, so each picture keeps its own horizontal scale and
  // page fitting while the height scale goes to both.
  model.Apply(params);
  EXPECT_EQ(params[0].HorzScale, 100);
  EXPECT_EQ(params[1].HorzScale, 70);
  EXPECT_EQ(params[1].VertScale, 120);
  EXPECT_EQ(params[0].ZoomToFitPage, 0);
  EXPECT_EQ(params[1].ZoomToFitPage, 1);
}

TEST_F(ObjectFormatFormTest, InfoLabels) {
  // "Total" appears as soon as there are several pictures, even if they share one format. Pixels
  // are known when all pictures have the same dimensions: three of 10 x 20 qualify, 10 x 20 with
  // 11 x 20 does not, and neither does a metafile with -1.
  const struct {
    std::vector<TPictureFacts> Facts;
    const char16_t* Format;
    std::u16string Size;
    bool Pixels;
  } cases[] = {
      {{{ImageKind::Png, 1234, 10, 20}}, u"Graphic format: PNG", u"Graphic file size: " + Grouped(1234) + u" bytes", true},
      {{{ImageKind::Png, 1, 10, 20}, {ImageKind::Jpeg, 1, 10, 20}, {ImageKind::Jpeg, 1, 10, 20}},
       u"Graphic formats: JPEG (2), PNG (1)", u"Total graphic file size: 3 bytes", true},
      {{{ImageKind::Metafile, 5, -1, -1}}, u"Graphic format: metafile", u"Graphic file size: 5 bytes", false},
      {{{ImageKind::Png, 5, 10, 20}, {ImageKind::Png, 5, 11, 20}}, u"Graphic format: PNG", u"Total graphic file size: 10 bytes",
       false},
  };
  for (const auto& c : cases) {
    const TPictureInfoTexts texts = PictureInfoTexts(c.Facts);
    EXPECT_EQ(texts.Format, c.Format);
    EXPECT_EQ(texts.Size, c.Size);
    EXPECT_EQ(texts.PixelsKnown, c.Pixels) << std::string(texts.Format.begin(), texts.Format.end());
  }
  EXPECT_EQ(PictureInfoTexts({{ImageKind::Png, 1, 1200, 20}}).Pixels, u"Original size in pixels: " + Grouped(1200) + u" x 20");
}

}  // namespace
}  // namespace tessarin::test
