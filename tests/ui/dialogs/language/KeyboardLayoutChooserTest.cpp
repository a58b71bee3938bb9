/*
 * Checks the layout chooser's rule that source and target differ. A choice in either list moves
 * the other list when both would name the same layout, and the form's source and target follow the
 * current rows. When no second layout exists, the target is cleared instead.
 */
#include "ui/dialogs/language/KeyboardLayoutChooser.h"

#include <gtest/gtest.h>

#include "foundation/TLayoutManager.h"

namespace tessarin::test {
namespace {

TEST(KeyboardLayoutChooserTest, TheTwoChoicesNeverAgree) {
  TLayout english, german, french;
  english.LanguageName = "English";
  german.LanguageName = "German";
  french.LanguageName = "French";
  TChooseKeyLayoutForm form({&english, &german, &french}, &english, &german);
  EXPECT_EQ(form.SrcLayoutLstBx->currentRow(), 0);
  EXPECT_EQ(form.DestLayoutLstBx->currentRow(), 1);
  form.SrcLayoutLstBx->setCurrentRow(1);  // the target's layout as the source
  EXPECT_EQ(form.Source(), &german);
  EXPECT_EQ(form.Target(), &english) << "the first other layout";
  EXPECT_EQ(form.DestLayoutLstBx->currentRow(), 0);
  // The source is German and the target English here, so choosing German as the target collides
  // and pushes the source back to English, row 0.
  form.DestLayoutLstBx->setCurrentRow(1);
  EXPECT_EQ(form.Target(), &german);
  EXPECT_EQ(form.Source(), &english);
  // French collides with nothing, so the source stays as it was.
  form.DestLayoutLstBx->setCurrentRow(2);
  EXPECT_EQ(form.Source(), &english);
  EXPECT_EQ(form.Target(), &french);
}

TEST(KeyboardLayoutChooserTest, WithOneLayoutTheSourceLeavesNoTarget) {
  TLayout only;
  only.LanguageName = "English";
  TChooseKeyLayoutForm form({&only}, nullptr, &only);
  form.SrcLayoutLstBx->setCurrentRow(0);
  EXPECT_EQ(form.Source(), &only);
  EXPECT_EQ(form.Target(), nullptr);
  EXPECT_EQ(form.DestLayoutLstBx->currentRow(), -1);
}

}  // namespace
}  // namespace tessarin::test
