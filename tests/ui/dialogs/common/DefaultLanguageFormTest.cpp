/*
 * Exercises the choice of a document's default language, first through the form and then through
 * the function that applies a change. The form reads the document and the shared language manager,
 * whose history supplies the first entries of the list. Applying a language goes through the
 * document's undo and puts the language at the front of that history.
 */
#include "ui/dialogs/common/DefaultLanguageForm.h"

#include <gtest/gtest.h>

#include "document/editing/DirectFormatting.h"
#include "document/editing/EditTestHelpers.h"
#include "foundation/LangTags.h"
#include "foundation/TLangManager.h"

namespace tessarin::test {
namespace {

class DefaultLanguageFormTest : public TEditFixture {
protected:
  DefaultLanguageFormTest() { RegisterDirectFormattingBodies(); }
  // The manager is shared by the whole process; freeing it keeps languages that one test adds out
  // of the next one's history.
  ~DefaultLanguageFormTest() override { FreeLangManager(); }

  // Language ids are kept as item data, so the tests do not depend on how the languages are named.
  static std::vector<int32_t> Ids(const TDefLangForm& form) {
    std::vector<int32_t> ids;
    for (int i = 0; i < form.LangCmbBx->count(); ++i) ids.push_back(form.LangCmbBx->itemData(i).toInt());
    return ids;
  }
};

TEST_F(DefaultLanguageFormTest, TheDocumentsLanguageIsSelectedBelowTheRecentOnes) {
  GetLangManager().AddToHistory(1036);
  auto doc = Doc("text\n");
  doc->SetDefaultLanguage(1031);
  TDefLangForm form(*doc);
  EXPECT_EQ(form.windowTitle(), "Default Language");
  const std::vector<int32_t> ids = Ids(form);
  ASSERT_GE(ids.size(), 3u);
  EXPECT_EQ(ids[0], 1036) << "the history comes first";
  // The history fills rows 0 to n-1, so the "no language" entry follows at row n; with one recent
  // language that is row 1.
  EXPECT_EQ(ids[size_t(GetLangManager().LangHistory().size())], TLangManager::NoLanguage);
  EXPECT_TRUE(form.DefLangChkBx->isChecked());
  EXPECT_TRUE(form.LangCmbBx->isEnabled());
  EXPECT_EQ(form.Language(), 1031);
  EXPECT_FALSE(form.DefBtn->isEnabled()) << "no default template to offer it to";
  form.DefLangChkBx->setChecked(false);
  EXPECT_FALSE(form.LangCmbBx->isEnabled());
  // 0 stands for no default language. The cleared check box alone decides this, whatever the
  // disabled list still has selected.
  EXPECT_EQ(form.Language(), 0);
}

TEST_F(DefaultLanguageFormTest, WithoutALanguageTheUsersOneIsOfferedUnchecked) {
  auto doc = Doc("text\n");
  doc->SetDefaultLanguage(0);
  // -1 is neither a language nor the 0 for none, so a callback that never ran would show up.
  int32_t offered = -1;
  // Passing a callback is what makes the template button usable; the first test passes none and
  // finds it disabled.
  TDefLangForm form(*doc, [&offered](const std::u16string&, int32_t language) { offered = language; });
  EXPECT_FALSE(form.DefLangChkBx->isChecked());
  EXPECT_FALSE(form.LangCmbBx->isEnabled());
  EXPECT_EQ(form.LangCmbBx->currentData().toInt(), GetUserDefaultLangId());
  form.DefLangChkBx->setChecked(true);
  form.DefBtn->click();
  EXPECT_EQ(offered, GetUserDefaultLangId());
}

TEST_F(DefaultLanguageFormTest, ChangingTheLanguageIsUndoableAndEntersTheHistory) {
  auto doc = Doc("text\n");
  doc->SetDefaultLanguage(1033);
  ChangeDefaultLanguage(*doc, 1031);
  EXPECT_EQ(doc->DefaultLanguage(), 1031);
  EXPECT_EQ(GetLangManager().LangHistory().front(), 1031);
  ChangeDefaultLanguage(*doc, 0);
  EXPECT_EQ(doc->DefaultLanguage(), 0) << "a cleared box removes the default language";
  EXPECT_EQ(GetLangManager().LangHistory().front(), 1031) << "no language does not enter the history";
  // One step takes back only the removal, so the document returns to 1031 and not to the 1033 it
  // began with.
  doc->Undo(false);
  EXPECT_EQ(doc->DefaultLanguage(), 1031);
}

}  // namespace
}  // namespace tessarin::test
