#include "ui/dialogs/language/LanguagePicker.h"

#include <gtest/gtest.h>

#include "foundation/UndefValue.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

class LanguagePickerTest : public TOptionsFixture {};

TEST_F(LanguagePickerTest, RecentLanguagesComeFirstAndTheCurrentOneIsSelected) {
  const std::vector<TLanguageItem> all = {{"English (US)", 1033}, {"French", 1036}, {"German", 1031}};
  const std::vector<TLanguageItem> items = LanguagePickerItems(all, {1031, 9999});
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Id, 1031);
  EXPECT_EQ(items[1].Id, 1033);
  TLanguagePickerForm form(u"Language", 1036, items, 16000);
  EXPECT_EQ(form.windowTitle(), "Language");
  EXPECT_EQ(form.Language(), 1036);
  form.LangLstBx->setCurrentRow(0);
  EXPECT_EQ(form.Language(), 1031);
  TLanguagePickerForm none(u"Language", UndefValue, items, 16000);
  EXPECT_EQ(none.Language(), UndefValue);
}

}  // namespace
}  // namespace tessarin::test
