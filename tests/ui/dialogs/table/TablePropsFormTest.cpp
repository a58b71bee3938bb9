/*
 * Tests the table properties dialog in parts: the form over its model, the modal run with its undo
 * step, the saved default table, the border width texts and the border sample picture. The form
 * tests build a small table, place the selection and open a form whose model keeps its own row
 * records, so edits reach the document only when the dialog is run and accepted. Typed text waits
 * until another control or an explicit apply takes it up. The picture tests paint into an image
 * and count coloured pixels.
 */
#include "ui/dialogs/table/TablePropsForm.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "document/editing/DirectFormatting.h"
#include "document/editing/EditTestHelpers.h"
#include "document/io/DocWriters.h"
#include "document/io/rtf/RtfWriter.h"
#include "foundation/Paths.h"
#include "foundation/TStyleManager.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/TOptions.h"
#include "support/TableBuilder.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/docwindow/DocWindowTestFixture.h"

namespace tessarin::test {
namespace {

class TablePropsFormTest : public TUndoFixture {
protected:
  void SetUp() override {
    TUndoFixture::SetUp();
    Options().General.Measurements = 1;  // inches
    RegisterTableEditingBodies();
  }
  void TearDown() override {
    RegisterOperationBody(otFormatTableRows, nullptr);
    SetTableEditSteps(nullptr);
    TUndoFixture::TearDown();
  }
  // `rows` rows of three cells, 1, 1 and 4 inches wide; row r starts at paragraph 1 + 4r.
  TDoc& Make(int32_t rows) {
    std::string text = "Before\n[[";
    for (int32_t r = 0; r < rows; ++r) {
      const std::string name = "r" + std::to_string(r);
      // The numbers are right edges in twips, not widths: 1440, 2880 and 8640 give cells of 1440,
      // 1440 and 5760. Each row has a format of its own, which tests reach by name.
      Tables.Row(name, {1440, 2880, 8640});
      text += "a{cell}b{cell}c{cell}{row " + name + "}";
    }
    Doc = Tables.Build(text + "]]After\n");
    Doc->SetState(EditState::Hidden, false);
    Caret(1);
    return *Doc;
  }
  void Caret(int32_t par) {
    Doc->Selection().SetRange(par, 0, par, 0);
    Doc->Caret() = TDocPos{par, 0, 0, 0};
  }
  void SelectRows(int32_t first, int32_t last) {
    // A row takes four paragraphs, three cells and the row end, and the range takes in the last
    // row end so that whole rows are selected. SelectRows(1, 3) runs from paragraph 5 to paragraph
    // 16.
    Doc->Selection().SetRange(1 + 4 * first, 0, 4 + 4 * last, 1);
    Doc->Caret() = TDocPos{1 + 4 * first, 0, 0, 0};
  }
  std::unique_ptr<TTablePropsForm> Open() {
    Model = std::make_unique<TTablePropsModel>(*Doc);
    // The fixed width equals that of the table, so percentages need no layout: 8640 twips are 100
    // %.
    Model->SetAvailableWidth(8640);
    auto form = std::make_unique<TTablePropsForm>(*Model);
    form->SetDataToControls(nullptr);
    return form;
  }
  // Presses a dialog button of the modal dialog once it shows.
  static void PressWhenShown(uint8_t kind) {
    // A zero timer fires only once an event loop runs, here that of the modal dialog, so it has to
    // be queued before the call that blocks in it.
    QTimer::singleShot(0, [kind] {
      if (auto* form = qobject_cast<TStdDlgForm*>(QApplication::activeModalWidget())) form->DlgButtons().Button(kind)->click();
    });
  }

  TTableBuilder Tables;
  std::unique_ptr<TDoc> Doc;
  std::unique_ptr<TTablePropsModel> Model;
  TFakeEditingServices Services;
  TFakeEditEnvironment Environment;
};

TEST_F(TablePropsFormTest, PercentShowsTheShareOfTheAvailableWidthAndStoresPreferredWidths) {
  Make(2);
  auto form = Open();
  EXPECT_EQ(form->TableWidthEdt->Value(), 600);  // 6.00 inches
  form->TableWidthCmbBx->setCurrentIndex(0);
  form->ControlChange(form->TableWidthCmbBx);
  EXPECT_EQ(form->TableWidthEdt->Value(), 1000);  // 100.0 %
  EXPECT_EQ(form->TableWidthEdt->TailString(), u"%");
  for (const TRowFormat& record : Model->Records()) EXPECT_EQ(record.PreferredWidth, 5000);
}

TEST_F(TablePropsFormTest, ATypedTableWidthWaitsForTheNextControlAndThenScalesTheTable) {
  Make(2);
  auto form = Open();
  form->TableWidthEdt->setText("3");
  EXPECT_EQ(Model->TableWidth(), 8640) << "nothing while typing";
  // The click also takes up the waiting text. Three inches of six is a factor of 0.5, so the table
  // goes from 8640 to 4320 and the first edge from 1440 to 720.
  form->TableCAlignRadBtn->click();
  EXPECT_EQ(Model->TableWidth(), 4320);
  for (const TRowFormat& record : Model->Records()) {
    EXPECT_EQ(record.Cells[0].RightEdge, 720);
    EXPECT_EQ(record.Alignment, 1);
  }
  EXPECT_FALSE(form->LeftIndentEdt->isEnabled());
}

TEST_F(TablePropsFormTest, RowPageLabelsWalkingAndTheHeaderBox) {
  Make(6);
  Tables.RowByName("r0").Format.HeaderRow = 1;
  SelectRows(1, 3);
  auto form = Open();
  EXPECT_EQ(form->RowLbl->text(), "Rows 2-4");
  EXPECT_TRUE(form->HeaderRowChkBx->isEnabled());
  form->PrevRowBtn->click();
  EXPECT_EQ(Model->EditedRows(), std::vector<int32_t>{0});
  EXPECT_EQ(form->RowLbl->text(), "Row 1");
  EXPECT_TRUE(form->HeaderRowChkBx->isChecked());
  // From row 0 the walk wraps round to row 5. The box is disabled there because a row other than
  // the first can be a header only directly after one, and row 4 is none.
  form->PrevRowBtn->click();
  EXPECT_EQ(Model->EditedRows(), std::vector<int32_t>{5}) << "before the first row comes the last";
  EXPECT_FALSE(form->HeaderRowChkBx->isEnabled()) << "row 5 is not a header row";
  SelectRows(1, 3);
  form->NextRowBtn->click();
  EXPECT_EQ(Model->EditedRows(), std::vector<int32_t>{4});
  // Two rows apart.
  Doc->Selection().SetRange(5, 0, 5, 1);
  // Paragraphs 5 and 13 lie in rows 1 and 3, as 1 + 4 * 1 = 5 and 1 + 4 * 3 = 13. The gap turns
  // the label from a range into a count.
  Doc->Selection().Insert(1, TDocRange{{13, 0, 0, 0}, {13, 1, 0, 0}});
  form->SetDataToControls(nullptr);
  EXPECT_EQ(form->RowLbl->text(), "2 rows");
}

TEST_F(TablePropsFormTest, ASingleRowCannotBeWalkedAndARowEndOffersOnlyTheWholeTable) {
  Make(1);
  Caret(4);  // the row end
  auto form = Open();
  EXPECT_FALSE(form->PrevRowBtn->isEnabled());
  EXPECT_FALSE(form->NextRowBtn->isEnabled());
  EXPECT_TRUE(form->PrevColBtn->isEnabled());
  ASSERT_EQ(form->BorderCmbBx->count(), 1);
  EXPECT_EQ(form->BorderCmbBx->itemText(0), "whole table");
  EXPECT_EQ(form->ShadingCmbBx->count(), 1);
  Caret(2);
  form->SetDataToControls(nullptr);
  ASSERT_EQ(form->BorderCmbBx->count(), 2);
  EXPECT_EQ(form->BorderCmbBx->itemText(0), "current cell");
}

TEST_F(TablePropsFormTest, ColumnWidthInPercentKeepsTheRowWidth) {
  Make(2);
  auto form = Open();
  form->ColWidthCmbBx->setCurrentIndex(0);
  form->ControlChange(form->ColWidthCmbBx);
  EXPECT_EQ(form->ColWidthEdt->Value(), 167) << "16.7 % of six inches";
  // The first cell needs 4320 - 1440 = 2880 more. The second gives 1260 and stops at 180, the
  // third gives the other 1620, so the edges become 4320, 4500 and 8640. Both rows change although
  // the caret is only in the first, since the edit is for the column.
  form->ColWidthEdt->setText("50");
  form->ApplyPendingEdit();
  for (const TRowFormat& record : Model->Records()) {
    EXPECT_EQ(CellWidth(record, 0), 4320);
    EXPECT_EQ(CellWidth(record, 1), 180);
    EXPECT_EQ(record.Cells[2].RightEdge, 8640);
  }
}

TEST_F(TablePropsFormTest, AnInvalidTouchedEditKeepsTheDialogOpenOnItsPage) {
  Make(1);
  auto form = Open();
  // The form is put on page 0 first, so that ending on page 1 shows that the refused OK turned to
  // the page of the bad edit.
  form->Pages->setCurrentIndex(0);
  form->RowHeightChkBx->click();
  form->RowHeightEdt->setText("99");
  const std::u16string message = MessageDuring([&] { form->DlgButtons().Button(DlgButtonKind::Ok)->click(); });
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(form->ModalResult(), 0);
  EXPECT_EQ(form->Pages->currentIndex(), 1);
}

TEST_F(TablePropsFormTest, OkIsOneUndoStepCancelAndUnchangedOkAddNone) {
  Make(2);
  const int32_t undo = Doc->UndoIndex();
  PressWhenShown(DlgButtonKind::Ok);
  // An accepted dialog returns true even with nothing changed; only the undo index tells whether
  // the document was edited.
  EXPECT_TRUE(ExecuteTablePropsDialog(*Doc, nullptr));
  EXPECT_EQ(Doc->UndoIndex(), undo) << "nothing changed";

  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TTablePropsForm*>(QApplication::activeModalWidget());
    if (!form) return;
    form->TableRAlignRadBtn->click();
    form->DlgButtons().Button(DlgButtonKind::Cancel)->click();
  });
  EXPECT_FALSE(ExecuteTablePropsDialog(*Doc, nullptr));
  EXPECT_EQ(Tables.RowByName("r0").Format.Alignment, 0);

  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TTablePropsForm*>(QApplication::activeModalWidget());
    if (!form) return;
    form->TableRAlignRadBtn->click();
    form->DlgButtons().Button(DlgButtonKind::Ok)->click();
  });
  EXPECT_TRUE(ExecuteTablePropsDialog(*Doc, nullptr));
  EXPECT_EQ(Doc->UndoIndex(), undo + 1);
  EXPECT_EQ(Tables.RowByName("r0").Format.Alignment, 2);
  EXPECT_EQ(Tables.RowByName("r1").Format.Alignment, 2);
  Doc->Undo(false);
  EXPECT_EQ(Tables.RowByName("r1").Format.Alignment, 0);
}

TEST_F(TablePropsFormTest, TheDefaultTableReplacesTheOldFileOnlyOnceTheNewOneIsWritten) {
  Make(2);
  const std::filesystem::path path = GetDefaultTablePath();
  std::filesystem::create_directories(path.parent_path());
  {
    std::ofstream old(path, std::ios::binary);
    old << "old";
  }
  const auto read = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The writer registered for a format is shared between tests, so the one found here is put back
  // at the end; an empty writer stands for there having been none.
  const TDocWriter saved = HasDocWriter(TDocFormat::Rtf) ? DocWriter(TDocFormat::Rtf) : TDocWriter{};
  // The non-zero result of this stub counts as a failed write, after which the file must still
  // hold its old content.
  SetDocWriter(TDocFormat::Rtf, [](TDocWriteContext&) -> uint8_t { return 2; });
  CreateStyleManager(0);
  TTablePropsModel model(*Doc);
  EXPECT_FALSE(WriteDefaultTable(model.Records()));
  EXPECT_EQ(read(), "old");
  RegisterRtfWriter();
  EXPECT_TRUE(WriteDefaultTable(model.Records()));
  const std::string written = read();
  EXPECT_EQ(written.rfind("{\\rtf", 0), 0u);
  EXPECT_NE(written.find("\\cellx8640"), std::string::npos);
  SetDocWriter(TDocFormat::Rtf, saved);
  FreeStyleManager();
}

// Each cell of the default table keeps the character format of its cell in the table it was
// made from.
TEST_F(TablePropsFormTest, TheDefaultTableKeepsTheFontsOfItsCells) {
  Tables.Row("r0", {1440, 2880});
  Tables.Row("r1", {1440, 2880});
  Doc = Tables.Build("Before\n[[a{cell}{b1}b{cell}{row r0}{sz40}c{cell}d{cell}{row r1}]]After\n");
  Caret(1);
  EXPECT_EQ(CellFirstParagraphs(*Doc, 1), (std::vector<int32_t>{1, 2, 4, 5}));
  RegisterDirectFormattingBodies();
  RegisterRtfWriter();
  CreateStyleManager(0);
  std::vector<TCharFormat> formats;
  // Formats are gathered in the order of the cells, row after row, so the second entry carries the
  // bold of b and the third the size of c.
  for (int32_t par : CellFirstParagraphs(*Doc, 1)) formats.push_back(GetCharFormatAt(*Doc, TDocPos{par, 0, 0, 0}));
  TTablePropsModel model(*Doc);
  ASSERT_TRUE(WriteDefaultTable(model.Records(), formats));
  std::ifstream in(GetDefaultTablePath(), std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), {});
  // No lowercase letter may follow \b, so border words such as \brdrs do not pass for bold.
  EXPECT_TRUE(std::regex_search(written, std::regex(R"(\\b[^a-z])"))) << "the second cell is bold";
  EXPECT_NE(written.find("\\fs40"), std::string::npos) << "the second row's first cell is 20 pt";
  FreeStyleManager();
  for (uint8_t type : {otChangePageSettings, otFormatParagraph, otFormatFont, otAdjustFontAttribute, otFormatTabs,
                       otAdjustParagraphAttribute, otShrinkPageCount})
    RegisterOperationBody(type, nullptr);
}

TEST(TablePropsHintTest, BorderWidthsReadInPoints) {
  // A point is 20 twips and a quarter point 5, so 25 reads as 1 1/4. A width that is no multiple
  // of 5, such as 7, reads as a decimal: 7 / 20 = 0.35.
  const struct {
    int32_t Twips;
    const char16_t* Text;
  } cases[] = {{5, u"1/4"}, {10, u"1/2"}, {20, u"1"}, {25, u"1 1/4"}, {30, u"1 1/2"}, {120, u"6"}, {7, u"0.35"}};
  for (const auto& c : cases) EXPECT_EQ(BorderWidthPoints(c.Twips), c.Text) << c.Twips;
}

class BorderSampleTest : public ::testing::Test {
protected:
  void SetUp() override { FEnvironment = std::make_unique<TDocWindowEnvironment>(); }
  void TearDown() override { FEnvironment.reset(); }

  static TTablePropsModel::TBorderSummary Summary(int32_t rows, int32_t columns, const TBorderRecord& outside,
                                                  const TBorderRecord& inside) {
    TTablePropsModel::TBorderSummary summary;
    summary.PreviewRows = rows;
    summary.PreviewColumns = columns;
    for (int32_t k = 0; k < 6; ++k) summary.Borders[size_t(k)] = k < 4 ? outside : inside;
    return summary;
  }
  // Pixels of a colour in the band of rows (or columns) around a line of the picture.
  template <class Test>
  static int32_t RowPixels(const QImage& image, int32_t y, int32_t from, int32_t to, Test test) {
    int32_t count = 0;
    for (int32_t x = from; x < to; ++x) {
      bool hit = false;
      // Each x counts once at most, when one of the rows from y - 3 to y + 3 matches, so the
      // result is the covered length and does not grow with the line's thickness. Rows outside the
      // image are skipped.
      for (int32_t dy = -3; dy <= 3; ++dy) hit = hit || (y + dy >= 0 && y + dy < image.height() && test(image.pixelColor(x, y + dy)));
      count += hit;
    }
    return count;
  }
  // The transform swaps x and y, so column x becomes row x and the row count serves for columns as
  // well.
  template <class Test>
  static int32_t ColumnPixels(const QImage& image, int32_t x, int32_t from, int32_t to, Test test) {
    return RowPixels(image.transformed(QTransform(0, 1, 1, 0, 0, 0)), x, from, to, test);
  }
  static QImage Picture() {
    QImage image(300, 145, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
  }

private:
  std::unique_ptr<TDocWindowEnvironment> FEnvironment;
};

bool IsRed(const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }
bool IsBlue(const QColor& c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; }
// Looks at the brightest channel, so greys and dark colours count, while white does not, nor does
// pure red or blue with its channel of 255.
bool IsInk(const QColor& c) { return std::max({c.red(), c.green(), c.blue()}) < 230; }

TEST_F(BorderSampleTest, TheEngineDrawsTheSummaryBordersOnTheCellsItPlaced) {
  const TBorderRecord red{30, SingleBorder, 0x0000FF, {}}, blue{30, SingleBorder, 0xFF0000, {}};
  const struct {
    int32_t Rows, Columns;
  } shapes[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
  for (const auto& shape : shapes) {
    QImage image = Picture();
    const QRect cells = PaintBorderSample(image, Summary(shape.Rows, shape.Columns, red, blue));
    const std::string name = std::to_string(shape.Rows) + "x" + std::to_string(shape.Columns);
    ASSERT_FALSE(cells.isEmpty()) << name;
    // The table fills the page inside its margins.
    EXPECT_NEAR(cells.left(), 25, 8) << name;
    EXPECT_NEAR(cells.top(), 25, 8) << name;
    // QRect's right() is left + width - 1, hence the added 1. Margins of 25 pixels in a 300 x 145
    // picture leave 25 to 275 across and 25 to 120 down.
    EXPECT_NEAR(cells.right() + 1, 275, 8) << name;
    EXPECT_NEAR(cells.bottom() + 1, 120, 8) << name;
    const int32_t width = cells.width(), height = cells.height();
    EXPECT_GT(RowPixels(image, cells.top(), cells.left(), cells.right(), IsRed), width * 9 / 10) << name << " top";
    EXPECT_GT(RowPixels(image, cells.bottom(), cells.left(), cells.right(), IsRed), width * 9 / 10) << name << " bottom";
    EXPECT_GT(ColumnPixels(image, cells.left(), cells.top(), cells.bottom(), IsRed), height * 9 / 10) << name << " left";
    EXPECT_GT(ColumnPixels(image, cells.right(), cells.top(), cells.bottom(), IsRed), height * 9 / 10) << name << " right";
    const int32_t middleRow = cells.top() + height / 2, middleColumn = cells.left() + width / 2;
    // The count must pass 80 % exactly when the shape has two rows. Eight pixels are cut from each
    // end to keep clear of the outer edges, hence width - 16.
    EXPECT_EQ(RowPixels(image, middleRow, cells.left() + 8, cells.right() - 8, IsBlue) > (width - 16) * 8 / 10, shape.Rows == 2)
        << name << " inside horizontal";
    EXPECT_EQ(ColumnPixels(image, middleColumn, cells.top() + 8, cells.bottom() - 8, IsBlue) > (height - 16) * 8 / 10,
              shape.Columns == 2)
        << name << " inside vertical";
  }
}

TEST_F(BorderSampleTest, WidthsShowAndEdgesWithoutBorderShowOnlyGridlines) {
  const TBorderRecord thin{5, SingleBorder, 0x0000FF, {}}, thick{120, SingleBorder, 0x0000FF, {}};
  const TBorderRecord none{0, NoBorder, AutoColor, {}};
  // The thickness of the top edge in rows that are red at the middle of the edge.
  const auto thickness = [](const QImage& image, const QRect& cells) {
    int32_t rows = 0;
    for (int32_t y = std::max(cells.top() - 8, 0); y <= cells.top() + 8; ++y) rows += IsRed(image.pixelColor(cells.center().x(), y));
    return rows;
  };
  QImage thinImage = Picture(), thickImage = Picture();
  const QRect thinCells = PaintBorderSample(thinImage, Summary(1, 1, thin, none));
  const QRect thickCells = PaintBorderSample(thickImage, Summary(1, 1, thick, none));
  // With 120 twips drawn as 8 pixels, 5 twips come to a third of a pixel, yet the line must still
  // show as one full row.
  EXPECT_EQ(thickness(thinImage, thinCells), 1);
  EXPECT_GE(thickness(thickImage, thickCells), 7) << "6 pt is 8 pixels";

  QImage noneImage = Picture();
  const QRect cells = PaintBorderSample(noneImage, Summary(1, 2, none, none));
  ASSERT_FALSE(cells.isEmpty());
  const int32_t top = RowPixels(noneImage, cells.top(), cells.left(), cells.right(), IsInk);
  EXPECT_GT(top, 0) << "a gridline marks the edge";
  EXPECT_LT(top, cells.width() * 9 / 10) << "dotted, not a line";
}

}  // namespace
}  // namespace tessarin::test
