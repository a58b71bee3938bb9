/*
 * Tests a dialog for picking a style by name, in which a text box and a sorted list follow each
 * other and a memo describes the selected style. The fixture sets up a font manager and a string
 * locale besides the style manager, because the description needs them. OK compares the typed name
 * with the document's styles and either closes the form or shows a box and leaves it open.
 */
#include "ui/dialogs/styles/StyleNameForm.h"

#include <gtest/gtest.h>

#include "foundation/TFontManager.h"
#include "foundation/StringUtils.h"
#include "platform/IFontSystem.h"
#include "platform/ILocale.h"

#include "controls/TDlgButtons.h"
#include "document/editing/EditTestHelpers.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleManager.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/styles/StyleSheetEditing.h"

namespace tessarin::test {
namespace {

class StyleNameFormTest : public TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    // The description names the style's font and its sizes.
    CreateFontManager(FontSystem);
    SetStringLocale(&Locale);
    CreateStyleManager(0);
    Saved = StyleMessageBox();
    StyleMessageBox() = [this](const std::u16string& text, uint8_t, TMessageButtons) {
      Texts.push_back(WideToUtf8(text));
      return TModalResult(MsgResult::Ok);
    };
    Sheet = Doc("one\n");
    for (const char* name : {"Normal", "Quote", "Heading"}) {
      auto style = Sheet->Styles().NewStyle();
      style->Name = style->DisplayName = name;
      // The first style has no base and the other two sit directly on it.
      style->BaseIndex = Sheet->Styles().Count() == 0 ? -1 : 0;
      Sheet->Styles().Add(std::move(style));
    }
    Sheet->Styles().Style(1).CharFormat[CharValue::Italic] = 1;
  }
  void TearDown() override {
    StyleMessageBox() = Saved;
    Sheet.reset();
    FreeStyleManager();
    FreeFontManager();
    SetStringLocale(nullptr);
    TEditFixture::TearDown();
  }

  // Clicks the real button, so the wiring from button to form is tested along with the check
  // itself.
  void PressOk(TStyleNameForm& form) { form.DlgButtons().Button(DlgButtonKind::Ok)->click(); }

  TFakeFontSystem FontSystem;
  // Handed over by address, so TearDown has to set the locale back to null before this member is
  // destroyed.
  TFakeLocale Locale{'.'};
  std::unique_ptr<TDoc> Sheet;
  std::vector<std::string> Texts;
  TStyleMessageBox Saved;
};

TEST_F(StyleNameFormTest, TheNamesAreSortedAndTypingInAnyCaseSelectsOne) {
  TStyleNameForm form(*Sheet, "");
  EXPECT_EQ(form.windowTitle(), "Style");
  ASSERT_EQ(form.LstBx->count(), 3);
  EXPECT_EQ(form.LstBx->item(0)->text(), "Heading");
  EXPECT_EQ(form.LstBx->item(2)->text(), "Quote");
  form.Edt->setText("qUOTE");
  ASSERT_NE(form.LstBx->currentItem(), nullptr);
  EXPECT_EQ(form.LstBx->currentItem()->text(), "Quote");
  EXPECT_FALSE(form.DescMemo->toPlainText().isEmpty());
  // The start of a name is not enough to select it; only the whole name counts.
  form.Edt->setText("Quo");
  EXPECT_EQ(form.LstBx->currentItem(), nullptr) << "no style is equal: the selection and description go";
  EXPECT_TRUE(form.DescMemo->toPlainText().isEmpty());
  // Raises the click signal by hand. Row 1 is "Normal" in sorted order, although that style has
  // index 0 in the sheet.
  form.LstBx->itemClicked(form.LstBx->item(1));
  EXPECT_EQ(form.Edt->text(), "Normal");
}

TEST_F(StyleNameFormTest, OkAcceptsAnEmptyOrListedNameAsTyped) {
  TStyleNameForm form(*Sheet, "Missing");
  PressOk(form);
  EXPECT_EQ(form.ModalResult(), 0);
  ASSERT_EQ(Texts.size(), 1u);
  EXPECT_EQ(Texts[0], "The \"Missing\" style is not present in the active document.\r\rPlease choose a style from the "
                      "list, or clear the \"Style\" box.");
  // The refused form is still usable, so the same one gets a second try.
  form.Edt->setText("heading");
  PressOk(form);
  EXPECT_EQ(form.ModalResult(), 1);
  // The typed spelling is returned, not the sheet's "Heading", so a caller has to look the name up
  // without regard to case.
  EXPECT_EQ(form.StyleName(), "heading");

  TStyleNameForm empty(*Sheet, "Quote");
  empty.Edt->clear();
  PressOk(empty);
  EXPECT_EQ(empty.ModalResult(), 1);
  EXPECT_EQ(empty.StyleName(), "");
}

}  // namespace
}  // namespace tessarin::test
