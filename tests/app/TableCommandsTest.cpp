#include "ui/dialogs/table/TableCommandsInstall.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include "MainWindowFixture.h"
#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "document/editing/TableQueries.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/Paths.h"
#include "document/model/TTableRow.h"
#include "ui/commands/ObjectCommands.h"
#include "ui/dialogs/table/TableDialogs.h"
#include "ui/dialogs/table/TablePropsForm.h"

namespace tessarin::test {
namespace {

class TableCommandsTest : public TMainWindowTest {
protected:
  // The rows of the table paragraphs, as cell counts.
  static std::vector<int32_t> TableRows(TDoc& doc) {
    std::vector<int32_t> rows;
    for (int32_t p = 0; p < doc.ParCount(); ++p)
      if (IsTablePar(doc, p) && IsRowEndPar(doc, p)) rows.push_back(GetTableRow(doc, p)->Format.CellCount);
    return rows;
  }
};

TEST_F(TableCommandsTest, InsertTableMakesATableOfTheChosenSizeAtTheCaret) {
  TDoc& doc = Open(Document("table.rtf", "Before the table.\\par After."));
  doc.Caret() = TDocPos{0, doc.Par(0).Length() - 1, 0, 0};
  doc.Selection().SetRange(0, doc.Par(0).Length() - 1, 0, doc.Par(0).Length() - 1);
  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TInsTableForm*>(QApplication::activeModalWidget());
    if (!form) return;
    form->ColEdt->setText("3");
    form->RowEdt->setText("3");
    form->DlgButtons().Button(DlgButtonKind::Ok)->click();
  });
  Parts->ExecuteCommand(ObjectCmd::InsertTable);
  EXPECT_EQ(TableRows(doc), (std::vector<int32_t>{3, 3, 3}));
  EXPECT_TRUE(IsTablePar(doc, 1)) << "right behind the caret's paragraph";
  EXPECT_FALSE(IsTablePar(doc, 0));
  QApplication::processEvents();
  Form->grab().save(QCoreApplication::applicationDirPath() + "/insert-table.png");

  // Table Properties cancelled leaves the table as it was.
  doc.Caret() = TDocPos{1, 0, 0, 0};
  doc.Selection().SetRange(1, 0, 1, 0);
  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TTablePropsForm*>(QApplication::activeModalWidget());
    if (!form) return;
    form->Pages->setCurrentIndex(4);
    QApplication::processEvents();
    form->grab().save(QCoreApplication::applicationDirPath() + "/table-properties-borders.png");
    form->TableRAlignRadBtn->click();
    form->DlgButtons().Button(DlgButtonKind::Cancel)->click();
  });
  const int32_t undo = doc.UndoIndex();
  Parts->ExecuteCommand(ObjectCmd::TableProperties);
  EXPECT_EQ(doc.UndoIndex(), undo);
  EXPECT_EQ(GetTableRow(doc, 1)->Format.Alignment, 0);
}

// New tables take the user's saved default table: from its file, or from the window that edits
// it before it is saved; without the file they take the plain defaults. The file lies in the
// user's documents folder (this test program's own); the other table tests here expect plain
// rows, so its rows keep the plain alignment and only borders, shading and fonts tell it apart.
TEST_F(TableCommandsTest, NewTablesTakeTheDefaultTableFromItsFileOrItsOpenWindow) {
  const std::filesystem::path file = GetDefaultTablePath();
  std::filesystem::create_directories(file.parent_path());
  const std::string box = "\\brdrs\\brdrw30";
  WriteText(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
                  "\\trowd\\trgaph108\\clcbpat2\\clbrdrt" + box + "\\clbrdrl" + box + "\\clbrdrb" + box +
                  "\\clbrdrr" + box + "\\cellx2000\\cellx4000\\pard\\intbl\\f0{\\b a}\\cell b\\cell\\row"
                  "\\trowd\\trgaph108\\cellx2000\\cellx4000\\pard\\intbl\\f0 c\\cell d\\cell\\row\\pard\\par}");
  TDoc& doc = Open(Document("new.rtf", "Text."));
  const auto insert = [&doc] {
    doc.Caret() = TDocPos{0, 0, 0, 0};
    doc.Selection().SetRange(0, 0, 0, 0);
    int32_t rows = 2, columns = 3;
    doc.PerformOperation(otInsertTable, {&rows, &columns});
    int32_t first = 0;
    while (first < doc.ParCount() && !IsTablePar(doc, first)) ++first;
    return first;
  };
  int32_t first = insert();
  ASSERT_LT(first, doc.ParCount());
  const TRowFormat& row = GetTableRow(doc, first)->Format;
  EXPECT_EQ(row.Cells[0].Borders[BorderSide::Top].Width, 30);
  EXPECT_NE(row.Cells[0].Shading, NoShading);
  EXPECT_EQ(row.Cells[2].Shading, NoShading) << "the last cell is the template's last";
  EXPECT_NE(GetCharFormatAt(doc, TDocPos{first, 0, 0, 0})[CharValue::Bold], 0) << "the first cell's font";
  EXPECT_NE(GetCharFormatAt(doc, TDocPos{first + 1, 0, 0, 0})[CharValue::Bold], 0) << "a middle cell is the first's";
  EXPECT_EQ(GetCharFormatAt(doc, TDocPos{first + 2, 0, 0, 0})[CharValue::Bold], 0) << "the last cell is the last's";
  doc.Undo(false);

  // The user edits the default table and has not saved it yet.
  TDoc& template_ = Open(file);
  int32_t templateFirst = 0;
  while (!IsTablePar(template_, templateFirst)) ++templateFirst;
  GetTableRow(template_, templateFirst)->Format.Alignment = 2;
  first = insert();
  EXPECT_EQ(GetTableRow(doc, first)->Format.Alignment, 2) << "the open window's table counts";
  doc.Undo(false);
  DocDispatcher().RemoveDocument(template_, true);

  std::filesystem::remove(file);
  first = insert();
  const TRowFormat& plain = GetTableRow(doc, first)->Format;
  EXPECT_EQ(plain.Alignment, 0);
  EXPECT_EQ(plain.Cells[0].Borders[BorderSide::Top].Kind, SingleBorder);
  EXPECT_EQ(plain.Cells[0].Borders[BorderSide::Top].Width, 10);
  EXPECT_EQ(plain.Cells[0].Shading, NoShading);
}

}  // namespace
}  // namespace tessarin::test
