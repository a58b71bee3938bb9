/*
 * Tests the dialogs that insert a table, convert text to a table and back, split cells and shift
 * cells, by setting their controls in code and reading the answers. The fixture keeps its
 * documents alive for a whole test, because the convert and split forms work from the document's
 * selection. Input comes from options, the selection or the controls; a refused OK shows in the
 * modal result, which stays 0.
 */
#include "ui/dialogs/table/TableDialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "document/model/TTableRow.h"
#include "foundation/TOptions.h"
#include "support/OptionsFixture.h"
#include "support/TableBuilder.h"
#include "ui/dialogs/DialogTestSupport.h"

namespace tessarin::test {
namespace {

class TableDialogsTest : public TOptionsFixture {
protected:
  // Selects from the first position to one short of the last paragraph's length, the text the
  // convert form then reads. The reference survives later calls, since growing Docs moves the
  // pointers and not the documents.
  TDoc& Text(const std::string& text) {
    Docs.push_back(Tables.Build(text));
    TDoc& doc = *Docs.back();
    const int32_t last = doc.StoryLastPar(0);
    doc.Selection().SetRange(0, 0, last, doc.Par(last).Length() - 1);
    doc.Caret() = TDocPos{};
    return doc;
  }
  static void ClickOk(TStdDlgForm& form) { form.DlgButtons().Button(DlgButtonKind::Ok)->click(); }

  TTableBuilder Tables;
  std::vector<std::unique_ptr<TDoc>> Docs;
};

TEST_F(TableDialogsTest, InsertModeStartsFromTheLastSizeWithoutTheSeparatorChoice) {
  Options().Internal.InsTableCols = 3;
  Options().Internal.InsTableRows = 7;
  TDoc& doc = Text("x\n");
  TInsTableForm form(doc, InsTableMode::Insert);
  EXPECT_EQ(form.windowTitle(), "Insert Table");
  EXPECT_TRUE(form.SeparatePanel->isHidden());
  EXPECT_EQ(form.Columns(), 3);
  EXPECT_EQ(form.Rows(), 7);
  EXPECT_TRUE(form.RowEdt->isEnabled());
  EXPECT_EQ(form.ColEdt->Max(), 63);
  EXPECT_EQ(form.RowEdt->Max(), 16384);
}

TEST_F(TableDialogsTest, ConvertModeGuessesTheSeparatorAndCountsTheTable) {
  // The comma lines split into 3, 2 and 2 pieces, so commas are not guessed and each paragraph
  // becomes a row of one column. In the last case the en dash counts like the hyphen shown in the
  // edit.
  const struct {
    const char* Text;
    int32_t Radio;  // 0 paragraph marks, 1 tab, 2 comma, 3 other
    int32_t Columns, Rows;
  } cases[] = {
      {"one{tab}two{tab}three\nfour{tab}five{tab}six\nseven{tab}eight{tab}nine\n", 1, 3, 3},
      {"a,b,c\nd,e\nf,g\n", 0, 1, 3},
      {"black-white\nred{endash}green\n", 3, 2, 2},
  };
  for (const auto& c : cases) {
    TDoc& doc = Text(c.Text);
    TInsTableForm form(doc, InsTableMode::Convert);
    EXPECT_EQ(form.windowTitle(), "Convert Text to Table");
    QRadioButton* radios[] = {form.ParRadBtn, form.TabRadBtn, form.CommaRadBtn, form.OtherRadBtn};
    EXPECT_TRUE(radios[c.Radio]->isChecked()) << c.Text;
    EXPECT_EQ(form.OtherEdt->isEnabled(), c.Radio == 3) << c.Text;
    if (c.Radio == 3) {
      EXPECT_EQ(form.OtherEdt->text(), "-");
    }
    EXPECT_EQ(form.Columns(), c.Columns) << c.Text;
    EXPECT_EQ(form.Rows(), c.Rows) << c.Text;
    EXPECT_FALSE(form.RowEdt->isEnabled());
  }
}

TEST_F(TableDialogsTest, ChangingTheColumnsOfParagraphMarksRecountsTheRows) {
  TDoc& doc = Text("a,b,c\nd,e\nf,g\n");
  TInsTableForm form(doc, InsTableMode::Convert);
  // Three paragraphs at two to a row need two rows. Choosing commas then counts afresh: pieces of
  // 3, 2 and 2 give 2 columns, and each line is a row again.
  form.ColEdt->setText("2");
  EXPECT_EQ(form.Rows(), 2);
  form.CommaRadBtn->setChecked(true);
  EXPECT_EQ(form.Columns(), 2) << "the fewest pieces a line gives";
  EXPECT_EQ(form.Rows(), 3);
  EXPECT_EQ(form.Separator(), 44);
}

TEST_F(TableDialogsTest, AnEmptyOtherSeparatorKeepsTheDialogOpen) {
  TDoc& doc = Text("a;b\nc;d\n");
  TInsTableForm form(doc, InsTableMode::Convert);
  form.OtherRadBtn->setChecked(true);
  form.OtherEdt->clear();
  const std::u16string message = MessageDuring([&] { ClickOk(form); });
  EXPECT_EQ(message, u"Please specify character to separate cells.");
  EXPECT_EQ(form.ModalResult(), 0);
  form.OtherEdt->setText(";");
  EXPECT_EQ(form.Columns(), 2);
  EXPECT_EQ(form.Separator(), ';');
  ClickOk(form);
  EXPECT_EQ(form.ModalResult(), 1);
}

TEST_F(TableDialogsTest, TableToTextOpensWithTheStoredSeparatorAndAnswersItsCode) {
  // Codes 2, 9 and 44 have buttons of their own, while 59 falls to the other choice and shows as
  // its character. Code 1 also opens as a tab but is answered as 9.
  const struct {
    int32_t Stored;
    int32_t Radio;
    const char* Edit;
  } cases[] = {{2, 0, "-"}, {44, 2, "-"}, {9, 1, "-"}, {1, 1, "-"}, {59, 3, ";"}};
  for (const auto& c : cases) {
    TTableToTextForm form(c.Stored);
    QRadioButton* radios[] = {form.ParRadBtn, form.TabRadBtn, form.CommaRadBtn, form.OtherRadBtn};
    EXPECT_TRUE(radios[c.Radio]->isChecked()) << c.Stored;
    EXPECT_EQ(form.Edt->text(), c.Edit) << c.Stored;
    EXPECT_EQ(form.Edt->isEnabled(), c.Radio == 3) << c.Stored;
    EXPECT_EQ(form.Separator(), c.Stored == 1 ? 9 : c.Stored) << c.Stored;
  }
  TTableToTextForm form(59);
  form.Edt->clear();
  EXPECT_EQ(MessageDuring([&] { ClickOk(form); }), u"Please specify character to separate cells.");
  EXPECT_EQ(form.ModalResult(), 0);
}

TEST_F(TableDialogsTest, SplitCellsRefusesARowOverSixtyThreeCells) {
  std::vector<int32_t> edges;
  std::string row;
  for (int32_t c = 1; c <= 62; ++c) {
    edges.push_back(c * 100);
    row += "{cell}";
  }
  Tables.Row("wide", edges);
  Docs.push_back(Tables.Build("[[" + row + "{row wide}]]After\n"));
  TDoc& doc = *Docs.back();
  // Paragraphs 0 and 1 are the first two cells. Splitting both in two makes 62 - 2 + 4 = 64 cells,
  // one over the limit.
  doc.Selection().SetRange(0, 0, 1, 1);
  TSplitCellsForm form(doc, 2, 1);
  EXPECT_EQ(MessageDuring([&] { ClickOk(form); }),
            u"This operation would exceed the maximum number of columns in a table row.");
  EXPECT_EQ(form.ModalResult(), 0);
  // One split cell gives 63, which just fits. The form reads the selection when OK is clicked, so
  // it need not be built again.
  doc.Selection().SetRange(0, 0, 0, 1);
  ClickOk(form);
  EXPECT_EQ(form.ModalResult(), 1);
}

TEST_F(TableDialogsTest, TheShiftDialogsAnswerTheirFirstChoice) {
  TShiftCellsForm form(QStringLiteral("Delete Cells"), u"Shift cells &left", u"Shift cells &up", false);
  EXPECT_FALSE(form.FirstChecked());
  form.FirstRadBtn->setChecked(true);
  EXPECT_TRUE(form.FirstChecked());
}

}  // namespace
}  // namespace tessarin::test
