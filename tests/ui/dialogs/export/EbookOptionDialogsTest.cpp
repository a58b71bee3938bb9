/*
 * Checks how the ebook page margin and font exception dialogs show the stored options and write
 * them back. The callback given to an Execute function plays the user: it gets the filled form,
 * changes it, and returns true for OK or false for Cancel. Other tests fill a form themselves and
 * call its checks directly. The string locale is a shared pointer that the fixture sets to a point
 * separator before each test and clears afterwards.
 */
#include "ui/dialogs/export/EbookOptionDialogs.h"

#include <gtest/gtest.h>

#include "foundation/StringUtils.h"
#include "foundation/TOptions.h"
#include "platform/ILocale.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/DialogTestSupport.h"

namespace tessarin::test {
namespace {

class EbookOptionDialogsTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    SetStringLocale(&FPoint);
  }
  // The destructor body runs before the members are destroyed, so the pointer is cleared while
  // FPoint still exists.
  ~EbookOptionDialogsTest() override { SetStringLocale(nullptr); }
  TFakeLocale FPoint{'.'};
};

TEST_F(EbookOptionDialogsTest, MarginsShowInTheUsersSeparatorAndAreStoredWithAPoint) {
  TFakeLocale comma(',');
  SetStringLocale(&comma);
  Options().LoadSave.EbookMargT = "1.25";
  ExecuteEbookPgMargDialog([](TEbookPgMargForm& form) {
    EXPECT_EQ(form.windowTitle(), "Page margins");
    EXPECT_EQ(form.UnitCmbBx->count(), 6);
    EXPECT_EQ(form.UnitCmbBx->currentText(), "cm");
    EXPECT_EQ(form.LeftEdt->text(), "0,5");
    EXPECT_EQ(form.TopEdt->text(), "1,25");
    form.UnitCmbBx->setCurrentIndex(1);
    form.RightEdt->setText(QStringLiteral("2,5"));
    form.BottomEdt->setText(QStringLiteral("3"));
    return true;
  });
  const TLoadSaveOptions& options = Options().LoadSave;
  EXPECT_EQ(options.EbookMargUnit, 1);
  // Choosing another unit does not convert the numbers: the top margin was 1.25 before and stays
  // so.
  EXPECT_EQ(options.EbookMargT, "1.25");
  EXPECT_EQ(options.EbookMargL, "0.5");
  EXPECT_EQ(options.EbookMargR, "2.5");
  EXPECT_EQ(options.EbookMargB, "3");

  // Cancel stores nothing.
  ExecuteEbookPgMargDialog([](TEbookPgMargForm& form) {
    form.TopEdt->setText(QStringLiteral("9"));
    return false;
  });
  EXPECT_EQ(Options().LoadSave.EbookMargT, "1.25");
}

TEST_F(EbookOptionDialogsTest, InvalidMarginsKeepTheDialogOpenWithTheFocusOnThem) {
  TEbookPgMargForm form;
  LoadEbookPgMargForm(form);
  form.show();
  for (const char* bad : {"-1", "abc", "", "1.5cm"}) {
    form.RightEdt->setText(QString::fromUtf8(bad));
    const std::u16string said = MessageDuring([&] { EXPECT_FALSE(IsMarginEditValid(*form.RightEdt)) << bad; }, &form);
    EXPECT_TRUE(said == u"The specified number is invalid.") << bad;
  }
  // The comma passes although the locale's separator is the point here, and so do blanks around
  // the number.
  for (const char* good : {"0", "1,5", "2.25", " 3 "}) {
    form.RightEdt->setText(QString::fromUtf8(good));
    EXPECT_TRUE(IsMarginEditValid(*form.RightEdt)) << good;
  }
}

TEST_F(EbookOptionDialogsTest, ExceptionsStayCheckedEvenWhenTheFontIsGone) {
  TEbookEmbedForm form;
  EXPECT_EQ(form.windowTitle(), "Font Embedding Exceptions");
  // Each name in the stored text ends with two bars. Old Font is not among the three fonts given
  // but still gets an entry, which makes four.
  FillEbookEmbedForm(form, {"Times New Roman", "Arial", "Courier New"}, "Old Font||Arial||");
  ASSERT_EQ(form.LstBx->count(), 4);
  const char* sorted[] = {"Arial", "Courier New", "Old Font", "Times New Roman"};
  const bool checked[] = {true, false, true, false};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(form.LstBx->item(i)->text(), sorted[i]);
    EXPECT_EQ(form.LstBx->item(i)->checkState() == Qt::Checked, checked[i]) << sorted[i];
  }
  form.LstBx->item(3)->setCheckState(Qt::Checked);
  // The names come out in the sorted order of the list, not in the order they were checked.
  EXPECT_EQ(CheckedEmbedExceptions(form), "Arial||Old Font||Times New Roman||");
  for (int i = 0; i < 4; ++i) form.LstBx->item(i)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(CheckedEmbedExceptions(form), "");
}

TEST_F(EbookOptionDialogsTest, ExceptionsDialogStoresOnOkOnly) {
  Options().LoadSave.EbookFntEmbedEx = "Gone Font||";
  ExecuteEbookEmbedDialog([](TEbookEmbedForm& form) {
    EXPECT_FALSE(form.LstBx->findItems(QStringLiteral("Gone Font"), Qt::MatchExactly).isEmpty());
    form.LstBx->item(0)->setCheckState(Qt::Unchecked);
    return false;
  });
  EXPECT_EQ(Options().LoadSave.EbookFntEmbedEx, "Gone Font||");
  ExecuteEbookEmbedDialog([](TEbookEmbedForm& form) {
    // Unchecking every entry must store an empty text, with no separators left over.
    for (int i = 0; i < form.LstBx->count(); ++i) form.LstBx->item(i)->setCheckState(Qt::Unchecked);
    return true;
  });
  EXPECT_EQ(Options().LoadSave.EbookFntEmbedEx, "");
}

}  // namespace
}  // namespace tessarin::test
