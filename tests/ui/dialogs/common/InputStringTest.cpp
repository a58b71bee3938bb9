/*
 * Tests the one-line text prompt. OK passes the text to an optional validator, and the prompt
 * closes only if that accepts it, while Cancel skips the check. The length limit is a global value
 * that must be set before the form is constructed.
 */
#include "ui/dialogs/common/InputString.h"

#include <gtest/gtest.h>

#include "controls/TDlgButtons.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

class InputStringTest : public TOptionsFixture {};

TEST_F(InputStringTest, ARejectingValidatorKeepsThePromptOpenWithTheText) {
  std::vector<std::u16string> seen;
  bool accept = false;
  TStrEditForm form(u"Old", u"Rename bookmark", [&](const std::u16string& text) {
    // Each call is recorded, so the test knows both the text checked and how often the check ran.
    seen.push_back(text);
    return accept;
  });
  EXPECT_EQ(form.windowTitle(), "Rename bookmark");
  form.StrEdt->setText("New name");
  form.DlgButtons().Button(DlgButtonKind::Ok)->click();
  // 0 means still open; the rejected text stays in the edit for correction.
  EXPECT_EQ(form.ModalResult(), 0);
  EXPECT_EQ(form.StrEdt->text(), "New name");
  accept = true;
  form.DlgButtons().Button(DlgButtonKind::Ok)->click();
  EXPECT_EQ(form.ModalResult(), 1);
  form.DlgButtons().Button(DlgButtonKind::Cancel)->click();
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"New name", u"New name"})) << "Cancel is never checked";
}

TEST_F(InputStringTest, TheLengthLimitAppliesToTheNextPromptOnly) {
  // This is a reference to a shared setting, so it has to be put back to 0 below or later prompts
  // would be limited too.
  InputStringMaxLength() = 40;
  TStrEditForm limited(u"", u"New bookmark", {});
  limited.StrEdt->setText(QString(50, 'a'));
  // Text set by code is cut to the limit as well, from 50 to 40 characters.
  EXPECT_EQ(limited.StrEdt->text().size(), 40);
  // 0 stands for no limit, not for an empty text.
  InputStringMaxLength() = 0;
  TStrEditForm free(u"", u"Format Name", {});
  free.StrEdt->setText(QString(5000, 'a'));
  EXPECT_EQ(free.StrEdt->text().size(), 5000);
}

TEST_F(InputStringTest, TabGoesFromTheEditToOkAndCancel) {
  TStrEditForm form(u"", u"Format Name", {});
  EXPECT_EQ(form.StrEdt->nextInFocusChain(), form.DlgButtons().Button(DlgButtonKind::Ok));
  // The focus chain is examined directly, so no window has to be shown or activated.
  EXPECT_EQ(form.DlgButtons().Button(DlgButtonKind::Ok)->nextInFocusChain(), form.DlgButtons().Button(DlgButtonKind::Cancel));
}

}  // namespace
}  // namespace tessarin::test
