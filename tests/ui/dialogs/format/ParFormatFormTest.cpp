/*
 * Drives the paragraph dialog through its own widgets and compares the texts they show with the
 * TParFormat returned by Format(). Measures are stored in twips, 1440 to the inch, but shown in
 * inches. With an outdent the left box shows the first line's edge, not the stored LeftIndent, so
 * the two differ by the outdent. The fixture fills the shared dialog services with an in-memory
 * clipboard, which the paste test uses.
 */
#include "ui/dialogs/format/ParFormatForm.h"

#include <gtest/gtest.h>

#include "foundation/UndefValue.h"
#include "foundation/TOptions.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/DialogTestSupport.h"

namespace tessarin::test {
namespace {

class ParFormatFormTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    Options().General.Measurements = 1;  // inches
    // 8.5 by 11 inches with 6.5 inches of text: 12240 / 1440, 15840 / 1440 and 9360 / 1440.
    Page.PageWidth = 12240;
    Page.PageHeight = 15840;
    Page.TextWidth = 9360;
    TParDialogServices& services = ParDialogServices();
    // Starting from empty services keeps callbacks of an earlier test out; only the three
    // clipboard ones are set here.
    services = {};
    services.ParFormatCopied = [this] { return Copied; };
    services.CopiedParFormat = [this] { return Clip; };
    services.CopyParFormat = [this](const TParFormat& format) {
      Clip = format;
      Copied = true;
    };
  }
  void TearDown() override {
    // The callbacks hold this, so they are cleared before the fixture is destroyed.
    ParDialogServices() = {};
    TOptionsFixture::TearDown();
  }

  // A half-inch outdent: the body starts at 1440 and the first line at 1440 - 720 = 720. Line
  // spacing 300 as a multiple is 300 / 240 = 1.25 lines, and -20 is the stored form of Auto. Style
  // and outline level are set so that a test can see whether they survive.
  static TParFormat Hanging() {
    TParFormat f = DefParFormat();
    f[ParValue::LeftIndent] = 1440;
    f[ParValue::FirstIndent] = -720;
    f[ParValue::LineSpacing] = 300;
    f[ParValue::LineSpacingMultiple] = 1;
    f[ParValue::SpaceBefore] = -20;
    f[ParValue::Style] = 2;
    f[ParValue::OutlineLevel] = 3;
    return f;
  }

  TPageParams Page;
  bool Copied = false;
  TParFormat Clip = UndefParFormat();
};

TEST_F(ParFormatFormTest, ShowsAHangingIndentAndKeepsTheLeftEdgeWhileTheAmountChanges) {
  TParFormatForm form(Hanging(), Page, 0, 10000);
  EXPECT_EQ(form.windowTitle(), "Paragraph Format");
  EXPECT_EQ(form.LIUpDnEdt->text(), "0.5\"");
  EXPECT_EQ(form.FICmbBx->currentText(), "Outdent");
  EXPECT_EQ(form.FIUpDnEdt->text(), "0.5\"");
  EXPECT_EQ(form.LineSpacingCmbBx->currentText(), "Multiple");
  EXPECT_EQ(form.LineSpacingValUpDnEdt->text(), "1.25");
  EXPECT_EQ(form.SpaceBeforeUpDnEdt->text(), "Auto");
  EXPECT_EQ(form.OutlineLvlCmbBx->currentText(), "Level 4");
  // 0.75 inch is 1080 twips. The first line's edge stays at 720, so the stored left indent becomes
  // 720 + 1080 = 1800 while the left box does not change.
  form.FIUpDnEdt->setText("0.75");
  EXPECT_EQ(form.Format()[ParValue::LeftIndent], 1800);
  EXPECT_EQ(form.Format()[ParValue::FirstIndent], -1080);
  EXPECT_EQ(form.LIUpDnEdt->text(), "0.5\"");
  // Without an outdent nothing is added to the edge, so LeftIndent drops back to 720.
  form.FICmbBx->setCurrentIndex(0);
  EXPECT_EQ(form.Format()[ParValue::LeftIndent], 720);
  EXPECT_EQ(form.Format()[ParValue::FirstIndent], 0);
  // Exactly is stored as a negative spacing. The old multiple of 1.25 is not converted: the amount
  // starts anew at 240 twips, which is 12 pt at 20 twips a point.
  form.LineSpacingCmbBx->setCurrentIndex(4);  // Exactly
  EXPECT_EQ(form.Format()[ParValue::LineSpacing], -240);
  EXPECT_EQ(form.LineSpacingValUpDnEdt->text(), "12 pt");
  form.SpaceAfterUpDnEdt->setText("auto");
  EXPECT_EQ(form.Format()[ParValue::SpaceAfter], -20);
  form.KeepWithNextChkBx->click();
  EXPECT_EQ(form.Format()[ParValue::KeepWithNext], 1);
}

TEST_F(ParFormatFormTest, FixedOutlineLevelAndMixedValues) {
  TParFormat mixed = Hanging();
  mixed[ParValue::Alignment] = UndefValue;
  mixed[ParValue::RightIndent] = UndefValue;
  mixed[ParValue::KeepTogether] = UndefValue;
  TParFormatForm form(mixed, Page, ParDlgFlag::Mixed | ParDlgFlag::FixedOutline, 10100);
  EXPECT_FALSE(form.OutlineLvlCmbBx->isEnabled());
  EXPECT_EQ(form.AlignCmbBx->currentIndex(), -1);
  EXPECT_TRUE(form.RIUpDnEdt->text().isEmpty());
  EXPECT_EQ(form.KeepIntactChkBx->checkState(), Qt::PartiallyChecked);
  // A disabled box can still be set from code; the format must keep its level 3 even then.
  form.OutlineLvlCmbBx->setCurrentIndex(0);
  // One inch is typed for the first line's edge, so 1440 plus the outdent of 720 is stored. The
  // undefined alignment and right indent must stay undefined when another field changes.
  form.LIUpDnEdt->setText("1");
  EXPECT_EQ(form.Format()[ParValue::OutlineLevel], 3);
  EXPECT_EQ(form.Format()[ParValue::Alignment], UndefValue);
  EXPECT_EQ(form.Format()[ParValue::RightIndent], UndefValue);
  EXPECT_EQ(form.Format()[ParValue::LeftIndent], 1440 + 720);
}

TEST_F(ParFormatFormTest, AnAmountTypedOverMixedLineSpacingIsStoredAsAMultiple) {
  TParFormat mixed = Hanging();
  mixed[ParValue::LineSpacing] = UndefValue;
  mixed[ParValue::LineSpacingMultiple] = UndefValue;
  TParFormatForm form(mixed, Page, ParDlgFlag::Mixed, 10100);
  EXPECT_EQ(form.LineSpacingCmbBx->currentIndex(), -1);
  EXPECT_TRUE(form.LineSpacingValUpDnEdt->text().isEmpty());
  // No kind is chosen, so the number is read as lines: 1.75 * 240 = 420, with the multiple flag
  // set.
  form.LineSpacingValUpDnEdt->setText("1.75");
  EXPECT_EQ(form.Format()[ParValue::LineSpacing], 420);
  EXPECT_EQ(form.Format()[ParValue::LineSpacingMultiple], 1);
  EXPECT_TRUE(form.Manager().ValidateAll());
  EXPECT_EQ(form.Format()[ParValue::LineSpacing], 420) << "still there after the checks of OK";
}

TEST_F(ParFormatFormTest, AnOutOfRangeValueIsReportedAtOk) {
  TParFormatForm form(Hanging(), Page, 0, 10000);
  // 9 inches is 12960 twips, more than the 12240 of the page width. The message is awaited around
  // ValidateAll, not around the typing.
  form.LIUpDnEdt->setText("9");
  bool valid = true;
  const std::u16string message = MessageDuring([&] { valid = form.Manager().ValidateAll(); });
  EXPECT_FALSE(valid);
  EXPECT_FALSE(message.empty());
  form.LIUpDnEdt->setText("1");
  EXPECT_TRUE(form.Manager().ValidateAll());
}

TEST_F(ParFormatFormTest, PasteKeepsStyleOutlineListAndTable) {
  // Of the four fields set here, only the alignment may come over on paste.
  TParFormat copied = DefParFormat();
  copied[ParValue::Alignment] = 2;
  copied[ParValue::Style] = 7;
  copied[ParValue::OutlineLevel] = 0;
  copied[ParValue::AutoList] = 99;
  Clip = copied;
  Copied = true;
  TParFormatForm form(Hanging(), Page, 0, 10000);
  EXPECT_TRUE(form.PasteBtn->isEnabled());
  form.PasteClick();
  EXPECT_EQ(form.Format()[ParValue::Alignment], 2);
  EXPECT_EQ(form.Format()[ParValue::Style], 2);
  EXPECT_EQ(form.Format()[ParValue::OutlineLevel], 3);
  EXPECT_EQ(form.Format()[ParValue::AutoList], Hanging()[ParValue::AutoList]);
  EXPECT_EQ(form.AlignCmbBx->currentText(), "Right");
  // Copying blanks the style in the clipboard format but takes the pasted alignment along.
  form.CopyClick();
  EXPECT_EQ(Clip[ParValue::Style], UndefValue);
  EXPECT_EQ(Clip[ParValue::Alignment], 2);
}

// "Default..." checks the values, then offers the working format without its style; the
// dialog keeps its style and stays open.
TEST_F(ParFormatFormTest, DefaultOffersTheFormatWithoutItsStyleAfterTheChecks) {
  int32_t calls = 0;
  TParFormat offered = UndefParFormat();
  ParDialogServices().ChangeDefaultTemplate = [&](const std::u16string& question, const TParFormat& format) {
    EXPECT_EQ(question, u"Do you want the current paragraph settings to become the default paragraph settings?");
    offered = format;
    ++calls;
  };
  TParFormatForm form(Hanging(), Page, 0, 10000);
  // The window is shown because keys are sent to its widgets and its visibility is checked at the
  // end.
  form.show();
  TypeOver(*form.LIUpDnEdt, QStringLiteral("99"));
  EXPECT_FALSE(MessageDuring([&] { PressWithSpace(*form.DefaultBtn); }).empty());
  EXPECT_EQ(calls, 0) << "an out-of-range indent is reported, not offered";
  TypeOver(*form.LIUpDnEdt, QStringLiteral("1"));
  PressWithSpace(*form.DefaultBtn);
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(offered[ParValue::LeftIndent], 1440 + 720) << "the first line's edge at 1\" of a half-inch outdent";
  EXPECT_EQ(offered[ParValue::Style], UndefValue);
  EXPECT_EQ(form.Format()[ParValue::Style], 2);
  EXPECT_TRUE(form.isVisible());
  SaveScreenshot(form, QStringLiteral("ParagraphDialogDefault"));
}

}  // namespace
}  // namespace tessarin::test
