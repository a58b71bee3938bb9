/*
 * Checks the page-number dialog and its helpers: stored choices are brought into range, shown in
 * the boxes and read back through Options(). The fixture installs window colours and, if none
 * exists yet, a colour manager before a form is built. Its destructor empties the shared dialog
 * services, which a test may have filled.
 */
#include "ui/dialogs/format/PageNumDialog.h"

#include <gtest/gtest.h>

#include "controls/TDlgButtons.h"
#include "foundation/TColorManager.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

class TWindowColors final : public ISystemColors {
public:
  int32_t SysColor(int32_t index) const override { return index == 8 ? 0 : 0xFFFFFF; }
};

class PageNumDialogTest : public TOptionsFixture {
protected:
  PageNumDialogTest() {
    SetSystemColors(&FColors);
    if (!ColorManagerExists()) {
      CreateColorManager();
      FMadeColors = true;
    }
  }
  ~PageNumDialogTest() override {
    PageNumDialogServices() = {};
    if (FMadeColors) FreeColorManager();
    // FColors is a member, so the global pointer to it is dropped before the object goes.
    SetSystemColors(nullptr);
  }
  TWindowColors FColors;
  bool FMadeColors = false;
};

TEST_F(PageNumDialogTest, ChoicesAreClampedShownAndReturned) {
  // Position 7 and alignment 9 lie past the last choices, so they come back as 1 and 4, the
  // indexes of Footer and Outside.
  TPageNumOptions stored;
  stored.PageNumPos = 7;
  stored.PageNumAlign = 9;
  stored.FirstPage = false;
  EXPECT_EQ(ClampedPageNumOptions(stored).PageNumPos, 1);
  EXPECT_EQ(ClampedPageNumOptions(stored).PageNumAlign, 4);
  TPageNumForm form(stored);
  EXPECT_EQ(form.windowTitle(), "Insert Page Numbers");
  EXPECT_EQ(form.PosCmbBx->currentText(), "Bottom of page (Footer)");
  EXPECT_EQ(form.AlignCmbBx->currentText(), "Outside");
  EXPECT_FALSE(form.FirstPageChkBx->isChecked());
  form.PosCmbBx->setCurrentIndex(0);
  form.AlignCmbBx->setCurrentIndex(1);
  EXPECT_EQ(form.Options().PageNumPos, 0);
  EXPECT_EQ(form.Options().PageNumAlign, 1);
  EXPECT_TRUE(FacingPagesPreview(3));
  EXPECT_FALSE(FacingPagesPreview(2));
}

TEST_F(PageNumDialogTest, AFormatChangeTurnsCancelIntoClose) {
  bool changed = false;
  // The callback reads changed by reference, so flipping the local between two clicks changes its
  // answer.
  PageNumDialogServices().FormatPageNumbers = [&] { return changed; };
  TPageNumForm form(TPageNumOptions{});
  form.FormatClick();
  EXPECT_EQ(form.DlgButtons().Button(DlgButtonKind::Cancel)->text(), "Cancel");
  changed = true;
  form.FormatClick();
  EXPECT_EQ(form.DlgButtons().Button(DlgButtonKind::Cancel)->text(), "Close");
}

}  // namespace
}  // namespace tessarin::test
