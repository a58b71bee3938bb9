#include "ui/controlboard/SelectionPage.h"

#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

#include "document/model/TDocSelection.h"
#include "document/model/UndoTestHelpers.h"

namespace tessarin::test {
namespace {

TEST(SelectionPageRowsTest, ARowShowsTheFirstParagraphOfItsFragmentUpTo100Characters) {
  TDocBuilder builder;
  auto doc = builder.Build(std::string(500, 'x') + "\nSecond\n");
  const struct {
    TDocRange range;
    TDocPos finish;
  } cases[] = {
      {{{0, 10}, {0, 20}}, {0, 20}},
      {{{0, 10}, {0, 400}}, {0, 110}},  // a long fragment: its first 100 characters
      {{{0, 450}, {1, 3}}, {0, 501}},   // over a paragraph end: to the end of the first paragraph
      {{{1, 3}, {1, 0}}, {1, 3}},       // backwards
  };
  for (const auto& c : cases) {
    const TDocRange row = SelectionRowRange(*doc, c.range);
    EXPECT_EQ(row.Finish.Par, c.finish.Par);
    EXPECT_EQ(row.Finish.Offset, std::min(c.finish.Offset, doc->Par(c.finish.Par).Length())) << c.range.Start.Offset;
  }
}

TEST(SelectionPageRowsTest, TextThatDoesNotFitIsCutWithAnEllipsis) {
  const auto width = [](const std::u16string& s) { return int32_t(s.size()) * 10; };
  EXPECT_EQ(FitSelectionRowText(u"short", width, 100), u"short");
  EXPECT_EQ(FitSelectionRowText(u"a long fragment", width, 100), u"a long...");
  EXPECT_EQ(FitSelectionRowText(u"abcdef", width, 10), u"...");
}

class SelectionPanelTest : public TUndoFixture {};

TEST_F(SelectionPanelTest, EachFragmentGetsARowAndNoSelectionHidesTheList) {
  auto doc = Builder.Build("First words here\nSecond line\n");
  TSelPanel panel(nullptr, {});
  panel.resize(300, 200);
  doc->Selection().Clear();
  doc->Caret() = TDocPos{0, 2};
  panel.Refresh(doc.get());
  EXPECT_EQ(panel.Caption().text(), QStringLiteral("<No selected fragments>"));
  EXPECT_FALSE(panel.Caption().font().bold());
  EXPECT_TRUE(panel.List().isHidden());

  doc->Selection().SetCount(0);
  doc->Selection().Insert(0, TDocRange{{0, 6}, {0, 11}});
  doc->Selection().Insert(1, TDocRange{{1, 0}, {1, 6}});
  panel.Refresh(doc.get());
  EXPECT_EQ(panel.Caption().text(), QStringLiteral("Selected fragments (2):"));
  EXPECT_TRUE(panel.Caption().font().bold());
  EXPECT_EQ(panel.List().count(), 2);
  EXPECT_EQ(panel.Texts(), (std::vector<std::u16string>{u"words", u"Second"}));
}

}  // namespace
}  // namespace tessarin::test
