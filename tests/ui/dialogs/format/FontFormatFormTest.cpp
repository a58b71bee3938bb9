/*
 * Drives the font dialog through its own widgets and checks the character format it builds, what
 * it shows back, and what it hands to the services around it. The fixture replaces the dialog's
 * shared services with lambdas over its own members, so a copied format outlives the form that
 * copied it and a later form can paste it. A typical test builds a form from Format(), clicks or
 * types, then compares form.Format() with the widgets. Sizes and kerning are held in half points
 * and spacing in twips, while the edits show points.
 */
#include "ui/dialogs/format/FontFormatForm.h"

#include <gtest/gtest.h>

#include "controls/TDlgButtons.h"
#include "foundation/UndefValue.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/TColorBox.h"

namespace tessarin::test {
namespace {

// Clip and Copied stand in for the clipboard and Selection for the selected text of a document.
class FontFormatFormTest : public TOptionsFixture {
protected:
  FontFormatFormTest() {
    TFontDialogServices& services = FontDialogServices();
    // Clearing first leaves ChangeDefaultTemplate unset, which the Default button test relies on
    // to see the button disabled.
    services = {};
    services.CharFormatCopied = [this] { return Copied; };
    services.CopiedCharFormat = [this] { return Clip; };
    services.CopyCharFormat = [this](const TCharFormat& format) {
      Clip = format;
      Copied = true;
    };
    services.SelectionText = [this] { return Selection; };
  }
  // The lambdas hold this, so they must leave the shared services before the fixture's members are
  // destroyed.
  ~FontFormatFormTest() override { FontDialogServices() = {}; }

  static TCharFormat Format() {
    TCharFormat f = DefCharFormat();
    f[CharValue::Font] = UndefValue;  // no font manager here: the font stays as it is
    // Half points: 24 is the 12 the size edit shows.
    f[CharValue::Size] = 24;
    f[CharValue::FontColor] = AutoColor;
    f[CharValue::Language] = 1033;
    return f;
  }

  bool Copied = false;
  TCharFormat Clip = UndefCharFormat();
  std::u16string Selection;
};

TEST_F(FontFormatFormTest, ExclusiveEffectsFollowTheBoxesClicked) {
  TFontFormatForm form(Format(), 0, 9000);
  EXPECT_EQ(form.windowTitle(), "Font Format");
  EXPECT_EQ(form.FontSizeEdt->text(), "12");
  // Both boxes are clicked in turn, so the second must clear the first in the record and on screen
  // alike.
  form.StrikeChkBx->click();
  form.DblStrikeChkBx->click();
  EXPECT_EQ(form.Format()[CharValue::Strike], 0);
  EXPECT_EQ(form.Format()[CharValue::DoubleStrike], 1);
  EXPECT_FALSE(form.StrikeChkBx->isChecked());
  // Script is one value for two boxes: 1 is superscript, 2 subscript and 0 neither. Clicking the
  // checked subscript box again therefore gives 0, not superscript.
  form.SupChkBx->click();
  form.SubChkBx->click();
  EXPECT_EQ(form.Format()[CharValue::Script], 2);
  EXPECT_FALSE(form.SupChkBx->isChecked());
  form.SubChkBx->click();
  EXPECT_EQ(form.Format()[CharValue::Script], 0);
  // Relief on automatic colour switches the text to white; the shadow then removes the emboss and
  // takes the colour back to automatic.
  form.EmbossChkBx->click();
  EXPECT_EQ(form.Format()[CharValue::FontColor], 0xFFFFFF);
  EXPECT_EQ(form.ColorCmbBx->Value(), 0xFFFFFF);
  form.ShadChkBx->click();
  EXPECT_EQ(form.Format()[CharValue::Emboss], 0);
  EXPECT_FALSE(form.EmbossChkBx->isChecked());
  EXPECT_EQ(form.Format()[CharValue::FontColor], AutoColor);
}

TEST_F(FontFormatFormTest, SpacingLocationAndKerningShowTheirKindsAndAmounts) {
  TFontFormatForm form(Format(), 0, 9000);
  EXPECT_EQ(form.IntervalTypeCmbBx->currentText(), "Normal");
  EXPECT_TRUE(form.IntervalValUpDnEdt->text().isEmpty());
  // Entry 0 is normal, 1 expanded and 2 compressed. Leaving normal with no amount takes the
  // default of 20 twips, shown as 1 pt.
  form.IntervalTypeCmbBx->setCurrentIndex(1);
  EXPECT_EQ(form.Format()[CharValue::Spacing], 20);
  EXPECT_EQ(form.IntervalValUpDnEdt->text(), "1 pt");
  // Typing 2 stores 40 twips; changing the kind keeps that amount and only turns its sign, giving
  // -40.
  form.IntervalValUpDnEdt->setText("2");
  form.IntervalTypeCmbBx->setCurrentIndex(2);
  EXPECT_EQ(form.Format()[CharValue::Spacing], -40);
  EXPECT_EQ(form.IntervalValUpDnEdt->text(), "-2 pt");
  // The link works the other way too: the sign of the typed amount selects the kind.
  form.IntervalValUpDnEdt->setText("-3");
  EXPECT_EQ(form.IntervalTypeCmbBx->currentText(), "Compressed");
  form.IntervalValUpDnEdt->setText("3");
  EXPECT_EQ(form.IntervalTypeCmbBx->currentText(), "Expanded");

  // The offset is held in whole points, unlike spacing, so the default lowering is -3 both in the
  // record and in the edit.
  form.LocatTypeCmbBx->setCurrentIndex(2);
  EXPECT_EQ(form.Format()[CharValue::VerticalOffset], -3);
  EXPECT_EQ(form.LocatValUpDnEdt->text(), "-3 pt");

  // Checking the box takes the current size as the kerning threshold: 24 half points, shown as 12.
  form.KernChkBx->click();
  EXPECT_EQ(form.Format()[CharValue::Kerning], 24);
  EXPECT_EQ(form.KernEdt->text(), "12");
}

TEST_F(FontFormatFormTest, MixedValuesShowEmptyAndStayUnsetUnlessTheUserSetsThem) {
  TCharFormat mixed = Format();
  mixed[CharValue::Size] = UndefValue;
  mixed[CharValue::Bold] = UndefValue;
  mixed[CharValue::Underline] = UndefValue;
  // UndefValue marks a value that differs within the selection: the size edit is empty, the check
  // box is partly checked and the list has no current entry.
  TFontFormatForm form(mixed, FontDlgFlag::Mixed, 9000);
  EXPECT_TRUE(form.FontSizeEdt->text().isEmpty());
  EXPECT_EQ(form.BChkBx->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(form.UStyleCmbBx->currentIndex(), -1);
  form.IChkBx->click();
  // Clicking one box must not write the other mixed values, or accepting the dialog would flatten
  // differences the user never touched.
  EXPECT_EQ(form.Format()[CharValue::Size], UndefValue);
  EXPECT_EQ(form.Format()[CharValue::Bold], UndefValue);
  EXPECT_EQ(form.Format()[CharValue::Underline], UndefValue);
  EXPECT_EQ(form.Format()[CharValue::Italic], 1);
  // Checking kerning on a mixed size takes 10 points.
  form.KernChkBx->click();
  EXPECT_EQ(form.Format()[CharValue::Kerning], 20);
  // A value already set can go back to undefined, and its box follows.
  form.SetUndefined(CharValue::Italic);
  EXPECT_EQ(form.IChkBx->checkState(), Qt::PartiallyChecked);
}

TEST_F(FontFormatFormTest, InvalidSizeKeepsTheDialogOpenWithTheMessage) {
  TFontFormatForm form(Format(), 0, 9000);
  form.FontSizeEdt->setText("2000");
  // Text out of range is not taken over: the record keeps the last valid size while the edit still
  // shows 2000.
  EXPECT_EQ(form.Format()[CharValue::Size], 24);
  bool valid = true;
  // DataValid reports the error in a message box, so it runs inside MessageDuring, which gives
  // back the text shown.
  const std::u16string message = MessageDuring([&] { valid = form.DataValid(); });
  EXPECT_FALSE(valid);
  EXPECT_EQ(message, u"The number must be between 1 and 1000.");
  // A choice from the list replaces the invalid text.
  form.FontSizeLstBx->setCurrentRow(form.FontSizeLstBx->count() - 1);
  // The last entry is 72 points, so 144 half points.
  EXPECT_EQ(form.Format()[CharValue::Size], 144);
  EXPECT_EQ(form.FontSizeEdt->text(), "72");
  EXPECT_TRUE(form.DataValid());
}

TEST_F(FontFormatFormTest, CopyPersistsAndPasteFollowedByCancelLeavesTheCallersFormat) {
  {
    // The first form lives only in this block; what it copied reaches the second form through the
    // fixture's Clip.
    TCharFormat bold = Format();
    bold[CharValue::Bold] = 1;
    TFontFormatForm form(bold, 0, 9000);
    EXPECT_FALSE(form.PasteBtn->isEnabled());
    form.CopyBtn->click();
    EXPECT_TRUE(Copied);
    EXPECT_TRUE(form.PasteBtn->isEnabled());
  }
  const TCharFormat caller = Format();
  TFontFormatForm form(caller, 0, 9000);
  EXPECT_TRUE(form.PasteBtn->isEnabled());
  // Leaves unusable text in the edit, so the paste has to rewrite the edit as well as the record.
  form.FontSizeEdt->setText("9x");
  form.PasteBtn->click();
  EXPECT_EQ(form.Format()[CharValue::Bold], 1);
  EXPECT_TRUE(form.BChkBx->isChecked());
  EXPECT_EQ(form.FontSizeEdt->text(), "12") << "the paste overwrites invalid text";
  // Cancel: the caller's record is a copy the form never touched.
  form.DlgButtons().Button(DlgButtonKind::Cancel)->click();
  EXPECT_EQ(caller[CharValue::Bold], Format()[CharValue::Bold]);
}

TEST_F(FontFormatFormTest, OkReturnsTheFormatWithoutItsLanguage) {
  TCharFormat format = Format();
  TFontFormatForm form(format, 0, 9000);
  form.BChkBx->click();
  TCharFormat result = form.Format();
  // The language is dropped from the result alone; form.Format() keeps 1033 because result is a
  // separate copy.
  FinishFontDialogFormat(result);
  EXPECT_EQ(result[CharValue::Bold], 1);
  EXPECT_EQ(result[CharValue::Language], UndefValue);
  EXPECT_EQ(form.Format()[CharValue::Language], 1033) << "the working copy passes it through";
}

TEST_F(FontFormatFormTest, ThePreviewShowsTheSelectionOrTheFontName) {
  // The blanks around the selection check that the sample is trimmed before the line is built.
  Selection = u"  Chosen words ";
  TFontFormatForm form(Format(), 0, 9000);
  EXPECT_EQ(form.PreviewLine(), FontPreviewLine(u"Chosen words"));
  // A preview text takes precedence over the selection. It is changed behind the form's back, and
  // the click makes the form rebuild its line.
  FontPreviewText() = u"1";
  form.BChkBx->click();
  EXPECT_EQ(form.PreviewLine(), FontPreviewLine(u"1"));
  // FontPreviewText() is shared beyond this form, so it is emptied again for the tests that
  // follow.
  FontPreviewText().clear();
  EXPECT_NE(form.PreviewImg->pixmap().toImage().pixel(1, 1), 0u);
}

// "Default..." offers the working format, without its language, to the default template and
// leaves the dialog open; with nothing to offer it to the button is disabled.
TEST_F(FontFormatFormTest, DefaultOffersTheFormatWithoutLanguageAndStaysOpen) {
  {
    // No ChangeDefaultTemplate is set yet, hence the disabled button; the second form is built
    // after it is set.
    TFontFormatForm form(Format(), 0, 9000);
    EXPECT_FALSE(form.DefaultBtn->isEnabled());
  }
  std::u16string asked;
  TCharFormat offered = UndefCharFormat();
  FontDialogServices().ChangeDefaultTemplate = [&](const std::u16string& question, const TCharFormat& format) {
    asked = question;
    offered = format;
  };
  TFontFormatForm form(Format(), 0, 9000);
  form.show();
  ASSERT_TRUE(form.DefaultBtn->isEnabled());
  PressWithSpace(*form.BChkBx);
  // 14 points must arrive in the offered format as 28 half points.
  TypeOver(*form.FontSizeEdt, QStringLiteral("14"));
  PressWithSpace(*form.DefaultBtn);
  EXPECT_EQ(asked, u"Do you want the current font settings to become the default font settings?");
  EXPECT_EQ(offered[CharValue::Bold], 1);
  EXPECT_EQ(offered[CharValue::Size], 28);
  EXPECT_EQ(offered[CharValue::Language], UndefValue);
  EXPECT_TRUE(form.isVisible());
  SaveScreenshot(form, QStringLiteral("FontDialogDefault"));
}

}  // namespace
// The kinds are shown by their samples: the captions of "none" and "words only" are samples too,
// and every other kind draws its lines.
TEST_F(FontFormatFormTest, EveryUnderlineKindIsShownByItsSample) {
  TFontFormatForm form(Format(), 0, 9000);
  ASSERT_GT(form.UStyleCmbBx->count(), 3);
  const QSize size = form.UStyleCmbBx->iconSize();
  std::vector<QImage> samples;
  for (int i = 0; i < form.UStyleCmbBx->count(); ++i) {
    const QImage image = form.UStyleCmbBx->itemIcon(i).pixmap(size).toImage();
    // Counts pixels that are not fully transparent, so an icon without ink fails even if its item
    // exists.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(inked, 0) << "item " << i << " is blank";
    EXPECT_FALSE(form.UStyleCmbBx->itemData(i, Qt::ToolTipRole).toString().isEmpty()) << i;
    // Each picture is compared with those before it, so two kinds drawn alike are reported by item
    // number.
    for (const QImage& earlier : samples) EXPECT_NE(image, earlier) << "item " << i << " looks like an earlier one";
    samples.push_back(image);
  }
}

}  // namespace tessarin::test
