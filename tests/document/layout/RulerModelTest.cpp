/*
 * Builds documents, gives them a selection or a caret, and checks the ruler model read from them:
 * mixed indents, margins by page, and the text edges of table cells. The model is a snapshot, so
 * selection, caret and current format must be in place before RulerModelFromDoc runs.
 */
#include "document/layout/RulerModel.h"

#include <gtest/gtest.h>

#include "../editing/EditTestHelpers.h"
#include "document/model/TDocSelection.h"
#include "document/model/TTableRow.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

using RulerModelTest = TEditFixture;

TEST_F(RulerModelTest, MixedIndentsKeepTheFirstParagraphsValue) {
  auto doc = Doc("One\nTwo\n");
  doc->Par(0).Format()[ParValue::LeftIndent] = 720;
  doc->Par(1).Format()[ParValue::LeftIndent] = 1440;
  SetSelection(*doc, 0, 1, 0, 2, 1);
  const TRulerModel model = RulerModelFromDoc(*doc, {});
  EXPECT_EQ(model.Format[ParValue::LeftIndent], UndefValue);
  EXPECT_EQ(model.FirstFormat[ParValue::LeftIndent], 720);
  EXPECT_TRUE(ShownIndent(model, ParValue::LeftIndent).Mixed);
  EXPECT_EQ(ShownIndent(model, ParValue::LeftIndent).Value, 720);
  EXPECT_TRUE(model.CellEdges.empty());
}

TEST_F(RulerModelTest, MirroredMarginsGiveThePhysicalSidesOfAnEvenPage) {
  TPageParams page;
  page.MirrorMargins = 1;
  page.LeftMargin = 1800;  // inside
  page.RightMargin = 1000;
  EXPECT_EQ(PageParamsForPage(page, 0).LeftMargin, 1800);
  // Index 1 is the second page, where the inside margin of 1800 lies on the right.
  EXPECT_EQ(PageParamsForPage(page, 1).LeftMargin, 1000);
  EXPECT_EQ(PageParamsForPage(page, 1).RightMargin, 1800);
  page.MirrorMargins = 0;
  EXPECT_EQ(PageParamsForPage(page, 1).LeftMargin, 1800);
}

TEST_F(RulerModelTest, CaretInACellMeasuresFromTheCellsTextEdge) {
  TTableBuilder tables;
  TTableRow& row = tables.Row("r0", {1440, 2880, 4320});
  row.Format.MarginLeft = row.Format.MarginRight = 108;
  // UndefValue hands the choice to the row's margin of 108. The first cell's text thus runs from
  // 108 to 1440 - 108 = 1332, the second one's from 1440 + 200 = 1640 to 2880 - 108 = 2772.
  for (size_t i = 0; i < 3; ++i) row.Format.Cells[i].MarginLeft = row.Format.Cells[i].MarginRight = UndefValue;
  row.Format.Cells[1].MarginLeft = 200;  // its own padding wins over the row's
  auto doc = tables.Build("Top\n[[A{cell}B{cell}C{cell}{row r0}]]End\n");
  // Paragraph 2 is B, after Top and A, so the origin is the second cell's.
  doc->Caret() = TDocPos{2, 0};
  UpdateCurrentFormat(*doc);
  const TRulerModel model = RulerModelFromDoc(*doc, {});
  ASSERT_EQ(model.CellEdges.size(), 3u);
  EXPECT_EQ(model.CellEdges[0], (std::pair<int32_t, int32_t>{108, 1332}));
  EXPECT_EQ(model.CellEdges[1], (std::pair<int32_t, int32_t>{1640, 2772}));
  EXPECT_EQ(model.OriginShift, 1640);
  EXPECT_EQ(model.RightOriginShift, model.Page.TextWidth - 2772);
}

}  // namespace
}  // namespace tessarin::test
