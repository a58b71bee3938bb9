#include "ui/dialogs/fields/IndexDialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "foundation/Utf8.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

TEST(IndexDialogTest, InstructionSwitchesFollowTheChoices) {
  const struct {
    const char* name;
    TIndexChoice choice;
    bool columnsAllowed;
    const char* expected;
  } cases[] = {
      {"indented, dots, auto columns", {false, true, 1, 0, 1033, false}, true, "INDEX \\e \"\t\" \\y2 \\z \"1033\""},
      {"run-in ignores alignment and leader", {true, true, 3, 0, 1033, false}, true, "INDEX \\r \\z \"1033\""},
      {"two columns and headings", {false, false, 0, 2, 1036, true}, true, "INDEX \\c \"2\" \\h \"A\" \\z \"1036\""},
      {"columns in a table are not written", {false, true, 3, 3, 1031, false}, false,
       "INDEX \\e \"\t\" \\y4 \\z \"1031\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WideToUtf8(BuildIndexInstruction(c.choice, c.columnsAllowed)), c.expected) << c.name;
}

TEST(IndexDialogTest, InstructionsReadBackIntoTheSameChoices) {
  const TIndexChoice choice{false, true, 2, 3, 1036, true};
  const std::u16string instruction = BuildIndexInstruction(choice, true);
  const TIndexChoice read = ReadIndexChoice(instruction, 1033, true);
  EXPECT_EQ(BuildIndexInstruction(read, true), instruction);
  EXPECT_EQ(ReadIndexChoice(instruction, 1033, false).Columns, 0);
}

class IndexFormTest : public TOptionsFixture {};

TEST_F(IndexFormTest, LayoutEnablesAlignmentAndLeader) {
  TIndexForm form(u"INDEX \\r \\z \"1033\"", true);
  EXPECT_TRUE(form.RunInBtn->isChecked());
  EXPECT_FALSE(form.AlignNumChkBx->isEnabled());
  EXPECT_FALSE(form.TabLeaderCmbBx->isEnabled());
  form.IndentedBtn->setChecked(true);
  EXPECT_TRUE(form.AlignNumChkBx->isEnabled());
  form.AlignNumChkBx->setChecked(true);
  EXPECT_TRUE(form.TabLeaderCmbBx->isEnabled());
  form.AlignNumChkBx->setChecked(false);
  EXPECT_FALSE(form.TabLeaderCmbBx->isEnabled());
}

TEST_F(IndexFormTest, ColumnsReadAutoAndAreOffInTables) {
  TIndexForm form(u"INDEX \\c \"2\" \\z \"1033\"", true);
  EXPECT_EQ(form.ColUpDnEdt->value(), 2);
  EXPECT_TRUE(form.ColUpDnEdt->isEnabled());
  form.ColUpDnEdt->findChild<QLineEdit*>()->setText(QStringLiteral("auto"));
  form.ColUpDnEdt->interpretText();
  EXPECT_EQ(form.ColUpDnEdt->value(), 0);
  EXPECT_EQ(form.ColUpDnEdt->text(), QStringLiteral("Auto"));

  TIndexForm inTable(u"INDEX \\c \"2\" \\z \"1033\"", false);
  EXPECT_FALSE(inTable.ColUpDnEdt->isEnabled());
  EXPECT_EQ(inTable.Instruction().find(u"\\c"), std::u16string::npos);
}

TEST_F(IndexFormTest, AnUnknownLanguageIsStillOffered) {
  TIndexForm form(u"INDEX \\z \"12345\"", true);
  EXPECT_EQ(form.LangCmbBx->currentData().toInt(), 12345);
  EXPECT_NE(form.Instruction().find(u"\\z \"12345\""), std::u16string::npos);
}

}  // namespace
}  // namespace tessarin::test
