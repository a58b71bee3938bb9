#include "ui/dialogs/table/TableCommandsInstall.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include "MainWindowFixture.h"
#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "document/editing/TableQueries.h"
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

}  // namespace
}  // namespace tessarin::test
