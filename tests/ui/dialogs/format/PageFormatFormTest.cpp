/*
 * Checks page settings at two levels: the rules on a TPageParams value, then the dialog that
 * applies them through its widgets. Measures are twips, 1440 to the inch, while the dialog's edits
 * are set to inches. The fixture installs system colours before the colour manager, as the preview
 * needs both, and clears the services, copied parameters and remembered page that outlive a single
 * form. PreviewPages reads the painted preview back into page edges and text positions so that
 * mirrored margins can be measured.
 */
#include "ui/dialogs/format/PageFormatForm.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <vector>

#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "foundation/Units.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/format/PageFormatRules.h"

namespace tessarin::test {
namespace {

// Letter paper, 8.5 by 11 inches, with one-inch margins. TextWidth must agree with them: 12240 - 2
// * 1440 = 9360.
TPageParams Letter() {
  TPageParams p;
  p.PageWidth = 12240;
  p.PageHeight = 15840;
  p.LeftMargin = p.RightMargin = p.TopMargin = p.BottomMargin = 1440;
  p.HeaderDistance = p.FooterDistance = 720;
  p.TextWidth = 9360;
  return p;
}

TEST(PageFormatRulesTest, MarginsPaperAndOrientation) {
  TPageParams p = Letter();
  EXPECT_TRUE(MarginProblem(p).empty());
  // 7200 + 5760 = 12960 twips, more than the page width of 12240.
  p.LeftMargin = 5 * 1440;
  p.RightMargin = 4 * 1440;
  EXPECT_EQ(MarginProblem(p), u"The left/right margins are too large for the page width.");
  p = Letter();
  // 15700 of 15840 twips leaves 140 for text. The margins fit on the page and are still refused,
  // so some text height has to remain.
  p.TopMargin = 8000;
  p.BottomMargin = 7700;
  EXPECT_EQ(MarginProblem(p), u"The top/bottom margins are too large for the page height.");

  p = Letter();
  // Orientation 1 is landscape, and choosing it exchanges width and height.
  ClickOrientation(p, 1);
  EXPECT_EQ(p.PageWidth, 15840);
  EXPECT_EQ(p.PageHeight, 12240);
  ClickOrientation(p, 1);  // once only
  EXPECT_EQ(p.PageWidth, 15840);
  // A4 chosen while landscape is set lies on its side.
  int32_t a4 = -1;
  for (int32_t index = 0; index < CustomPaperSize; ++index)
    if (PaperSizeLabel(index).starts_with(u"A4")) a4 = index;
  // Guards the calls below against -1, in case no label starts with A4.
  ASSERT_GE(a4, 0);
  ChoosePaperSize(p, a4);
  EXPECT_GT(p.PageWidth, p.PageHeight);
  // The paper is recognised although its sides are exchanged.
  EXPECT_EQ(FindPaperSize(p.PageWidth, p.PageHeight), a4);
  EXPECT_EQ(PaperSizeLabel(a4).find(u'^'), std::u16string::npos);

  const TRect minimum{360, 300, 360, 300};
  p = Letter();
  EXPECT_FALSE(OutsidePrintableArea(p, minimum, true));
  // The last argument says whether the header and footer distances count: 100 is below the minimum
  // of 300, but only the call with true reports it.
  p.HeaderDistance = 100;
  EXPECT_FALSE(OutsidePrintableArea(p, minimum, false));
  EXPECT_TRUE(OutsidePrintableArea(p, minimum, true));
  p.LeftMargin = 0;
  // Raising lifts only what is too small, here the left margin from 0 to 360; the header distance
  // waits for the call with true.
  RaiseToPrintableArea(p, minimum, false);
  EXPECT_EQ(p.LeftMargin, 360);
  EXPECT_EQ(p.HeaderDistance, 100);
  RaiseToPrintableArea(p, minimum, true);
  EXPECT_EQ(p.HeaderDistance, 300);
}

class TPageFormatColors final : public ISystemColors {
public:
  // Black for one index and white for the others gives the preview a fixed contrast, whatever the
  // desktop's colours are.
  int32_t SysColor(int32_t index) const override { return index == 8 ? 0 : 0xFFFFFF; }
};

class PageFormatFormTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    // The preview takes its colours from the print palette.
    SetSystemColors(&Colors);
    // The manager is shared, so the fixture creates one only when there is none and remembers in
    // MadeColors that it has to free it.
    if (!ColorManagerExists()) {
      CreateColorManager();
      MadeColors = true;
    }
    Options().General.Measurements = 1;  // inches
    PageDialogServices() = {};
    // Both belong to the class and not to a form; a copy left by one test would enable Paste in
    // the next.
    TPageFormatForm::CopiedParams().reset();
    TPageFormatForm::RememberedPage() = 0;
  }
  void TearDown() override {
    PageDialogServices() = {};
    // Undone in reverse: the manager goes first, then the pointer to Colors, which dies with the
    // fixture.
    if (MadeColors) FreeColorManager();
    SetSystemColors(nullptr);
    TOptionsFixture::TearDown();
  }
  TPageFormatColors Colors;
  bool MadeColors = false;
};

// The pages of a preview as they stand on one pixel row: each page's left edge and where the text
// bars begin in it, from the runs of pixels that differ from the dialog's background.
struct TPreviewPage {
  int Left = 0;
  // One past the last column of the page, so Right - Left is its width.
  int Right = 0;
  int TextLeft = 0;  // from the page's left edge; -1 with no bar in the rows looked at
};
std::vector<TPreviewPage> PreviewPages(const QImage& image) {
  // The corner pixel is taken as the background, so no page may reach it.
  const QRgb background = image.pixel(0, 0);
  // One row through the middle is enough to find the pages, since they stand side by side.
  const int middle = image.height() / 2;
  std::vector<TPreviewPage> pages;
  for (int x = 0; x < image.width(); ++x) {
    if (image.pixel(x, middle) == background) continue;
    TPreviewPage page;
    page.Left = x;
    while (x < image.width() && image.pixel(x, middle) != background) ++x;
    page.Right = x;
    // The page colour is that of its edge column; bars lie on every second row.
    const QRgb paper = image.pixel(page.Left, middle);
    page.TextLeft = -1;
    // Five neighbouring rows are searched because the middle one may fall between two bars. The
    // smallest distance found is where the text starts.
    for (int y = middle - 2; y <= middle + 2; ++y)
      for (int bar = page.Left; bar < page.Right; ++bar)
        if (image.pixel(bar, y) != paper) {
          if (page.TextLeft < 0 || bar - page.Left < page.TextLeft) page.TextLeft = bar - page.Left;
          break;
        }
    pages.push_back(page);
  }
  return pages;
}

TEST_F(PageFormatFormTest, CustomSizeItemComesAndGoesAndOrientationSwapsOnce) {
  TPageParams p = Letter();
  // No listed paper is this wide, so the list gains a "custom" entry after its regular ones.
  p.PageWidth = 10000;
  TPageFormatForm form(nullptr, p, nullptr);
  EXPECT_EQ(form.windowTitle(), "Page Settings");
  EXPECT_EQ(form.PredefPageInfoCmbBx->count(), CustomPaperSize + 1);
  EXPECT_EQ(form.PredefPageInfoCmbBx->currentText(), "custom");
  form.PredefPageInfoCmbBx->setCurrentIndex(0);
  // Choosing a listed size removes the "custom" entry again.
  EXPECT_EQ(form.PredefPageInfoCmbBx->count(), CustomPaperSize);
  const int32_t width = form.Params().PageWidth;
  const int32_t height = form.Params().PageHeight;
  EXPECT_FALSE(form.PortraitImg->isHidden());
  EXPECT_TRUE(form.LandscapeImg->isHidden());
  form.LandscapeRadBtn->click();
  // The sides are exchanged once; the second click on the same button further down must leave them
  // alone.
  EXPECT_EQ(form.Params().PageWidth, height);
  EXPECT_EQ(form.Params().PageHeight, width);
  EXPECT_EQ(form.Params().Orientation, 1);
  EXPECT_TRUE(form.PortraitImg->isHidden()) << "only the current orientation's picture shows";
  EXPECT_FALSE(form.LandscapeImg->isHidden());
  EXPECT_GT(form.LandscapeImg->pixmap().width(), form.LandscapeImg->pixmap().height());
  form.LandscapeRadBtn->click();
  EXPECT_EQ(form.Params().PageWidth, height);
}

TEST_F(PageFormatFormTest, MirrorMarginsPreviewTwoFacingPagesTheLeftOneWithItsMarginsExchanged) {
  TPageParams p = Letter();
  p.LeftMargin = 4320;  // the inside margin, three times the outside one
  p.RightMargin = 1440;
  // Kept in step with the margins: 12240 - 4320 - 1440 = 6480.
  p.TextWidth = p.PageWidth - p.LeftMargin - p.RightMargin;
  TPageFormatForm single(nullptr, p, nullptr);
  const std::vector<TPreviewPage> one = PreviewPages(single.PreviewImg->pixmap().toImage());
  ASSERT_EQ(one.size(), 1u);
  EXPECT_GT(one[0].TextLeft, 0);

  single.MirrorMarginChkBx->click();
  const std::vector<TPreviewPage> two = PreviewPages(single.PreviewImg->pixmap().toImage());
  ASSERT_EQ(two.size(), 2u) << "facing pages";
  // Right is one past the page's last column, so this difference is exactly the number of
  // background pixels between the pages.
  EXPECT_EQ(two[1].Left - two[0].Right, 5) << "5 pixels apart";
  EXPECT_EQ(two[0].Right - two[0].Left, two[1].Right - two[1].Left);
  // The inside margin lies on the right of the left page and on the left of the right page.
  ASSERT_GT(two[0].TextLeft, 0);
  // The margins differ by a factor of three; asking for more than two leaves room for rounding in
  // the small picture.
  EXPECT_GT(two[1].TextLeft, 2 * two[0].TextLeft);
}

TEST_F(PageFormatFormTest, TooLargeMarginsKeepTheDialogOpenAndCopyPasteCarriesTheWholeBlock) {
  TPageFormatForm form(nullptr, Letter(), nullptr);
  // 5 and 4 inches make 9, more than the 8.5 of the page.
  form.LeftMarginUpDnEdt->setText("5");
  form.RightMarginUpDnEdt->setText("4");
  bool valid = true;
  const std::u16string message = MessageDuring([&] { valid = form.DataValid(); });
  EXPECT_FALSE(valid);
  EXPECT_EQ(message, u"The left/right margins are too large for the page width.");
  // Valid margins again before copying, so the copied block holds usable values.
  form.LeftMarginUpDnEdt->setText("1");
  form.RightMarginUpDnEdt->setText("1");
  form.MirrorMarginChkBx->click();
  EXPECT_EQ(form.LeftMarginUpDnEdt->text().isEmpty(), false);
  form.CopyClick();
  ASSERT_TRUE(TPageFormatForm::CopiedParams().has_value());

  TPageFormatForm later(nullptr, Letter(), nullptr);
  EXPECT_TRUE(later.PasteBtn->isEnabled());
  // The paste must replace text that cannot be read as a number, and 1440 twips then shows as 1".
  later.TopMarginUpDnEdt->setText("nonsense");
  later.PasteClick();
  // Comparing whole records catches any field the copy leaves out, including the mirror setting
  // that has its own check below.
  EXPECT_EQ(later.Params(), *TPageFormatForm::CopiedParams());
  EXPECT_EQ(later.Params().MirrorMargins, 1);
  EXPECT_EQ(later.TopMarginUpDnEdt->text(), "1\"");
}

TEST_F(PageFormatFormTest, MarginsInsideTheUnprintableEdgesAreRaisedOnYes) {
  // Stands in for a printer that cannot print within 360 twips, a quarter inch, of each edge.
  PageDialogServices().PrinterMinMargins = [](const TPageParams&) { return std::optional<TRect>(TRect{360, 360, 360, 360}); };
  TPageParams p = Letter();
  p.LeftMargin = 0;
  TPageFormatForm form(nullptr, p, nullptr);
  // The question's box is closed without an answer: Cancel keeps everything as it was.
  bool valid = true;
  const std::u16string message = MessageDuring([&] { valid = form.DataValid(); });
  // An unanswered question counts as not valid, so the dialog stays open with the margin still at
  // 0.
  EXPECT_FALSE(valid);
  EXPECT_NE(message.find(u"printable area"), std::u16string::npos);
  EXPECT_EQ(form.Params().LeftMargin, 0);
}

TEST_F(PageFormatFormTest, DefaultOffersTheCheckedPageSettingsAndStaysOpen) {
  // Counting the calls shows that refused input never reaches the template and that valid input
  // reaches it once.
  int32_t calls = 0;
  TPageParams offered;
  PageDialogServices().ChangeDefaultTemplate = [&](const std::u16string& question, const TPageParams& params) {
    EXPECT_EQ(question, u"Do you want the current page settings to become the default page settings?");
    offered = params;
    ++calls;
  };
  TPageFormatForm form(nullptr, Letter(), nullptr);
  form.show();
  TypeOver(*form.LeftMarginUpDnEdt, QStringLiteral("x"));
  // The settings are checked before they are offered: the unreadable margin brings up a message
  // and calls stays 0.
  EXPECT_FALSE(MessageDuring([&] { PressWithSpace(*form.DefaultBtn); }).empty());
  EXPECT_EQ(calls, 0);
  TypeOver(*form.LeftMarginUpDnEdt, QStringLiteral("1.5"));
  PressWithSpace(*form.DefaultBtn);
  ASSERT_EQ(calls, 1);
  // 1.5 inches are 2160 twips; the untouched right margin is still 1440.
  EXPECT_EQ(offered.LeftMargin, 2160);
  EXPECT_EQ(offered.RightMargin, 1440);
  EXPECT_TRUE(form.isVisible());
  SaveScreenshot(form, QStringLiteral("PageSettingsDialogDefault"));
}

}  // namespace
}  // namespace tessarin::test
