/*
 * Breaks paragraphs that hold pictures and horizontal rules and checks where those objects land
 * and what size they get. The tests register objects with the builder under a name, build a text
 * whose {pic ...} tags use that name, break a paragraph for a width in twips and read positions,
 * heights and flags from its lines. Sizing also writes into the object's own format, so some
 * results are read from there after Break. The fixture owns the objects, and its teardown drops
 * the document before them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/layout/LineLayoutFixture.h"
#include "document/model/TDocObject.h"
#include "document/model/TTableRow.h"

namespace tessarin::test {
namespace {

// 8640 / 1440 = 6 inches, which is 4608 layout units at 768 to the inch.
constexpr int32_t SixInches = 8640;

class TLineObjectsTest : public TLineLayoutTest {
protected:
  // Sizes are in twips. The object lives on the heap, so the returned reference stays good when
  // FObjects grows, and cases of a loop may register a fresh object under the same name.
  TDocObject& Picture(const std::string& name, int32_t width, int32_t height) {
    FObjects.push_back(std::make_unique<TDocPicture>(nullptr));
    TDocObject& object = *FObjects.back();
    object.FormatParams().Width = width;
    object.FormatParams().Height = height;
    FBuilder.Pars().Name(name, object);
    return object;
  }
  TDocObject& Rule(const std::string& name, std::initializer_list<TShapeProperty> props) {
    TDocObject& rule = Picture(name, 100, 100);
    rule.FormatParams().SetProp(ShapeProp::HorizRule, 1);
    for (const TShapeProperty& p : props) rule.FormatParams().SetProp(p.Number, p.Value);
    return rule;
  }

  // The base class drops the document first; the objects must still exist until then.
  void TearDown() override {
    TLineLayoutTest::TearDown();
    FObjects.clear();
  }

  std::vector<std::unique_ptr<TDocObject>> FObjects;
};

TEST_F(TLineObjectsTest, PicturesStandOnTheBaselineAtTheirScale) {
  // 1440 twips are 768 units: at 100 % "b" starts at 64 + 768 = 832, at 50 % at 64 + 384 = 448.
  // The height is the scaled picture (720 twips are 48 pixels) plus the text's descent of 3.
  const struct { int32_t scale; std::vector<int32_t> positions; int32_t height; } cases[] = {
      {100, {0, 64, 832, 896, 960}, 48 + 3},
      {50, {0, 64, 448, 512, 576}, 24 + 3},
  };
  for (const auto& c : cases) {
    TDocObject& picture = Picture("p", 1440, 720);
    picture.FormatParams().HorzScale = picture.FormatParams().VertScale = c.scale;
    Build("a{pic p}b{par}");
    const TLine& line = Line(Break(0, Chars(20)), 0);
    EXPECT_EQ(Positions(line), c.positions) << c.scale;
    EXPECT_EQ(line.Height, c.height) << c.scale;
  }
}

TEST_F(TLineObjectsTest, APictureCutOffTheLineTakesItsHeightAlong) {
  // The picture fits behind "b", but the word it stands in does not: the line is cut back to
  // "aaa " and must not keep the picture's height.
  Picture("p", 360, 720);
  // The picture is as wide as three characters, so "aaa b" and the picture take 8 of the 10, and
  // "ccccc" overflows. The second line then holds 1 + 3 + 5 = 9.
  Build("aaa b{pic p}ccccc{par}");
  const TPar& par = Break(0, Chars(10));
  ASSERT_EQ(LineTexts(par), "aaa |b<10>ccccc<2>");
  EXPECT_EQ(Line(par, 0).Height, 16);
  EXPECT_EQ(Line(par, 1).Height, 48 + 3);
}

TEST_F(TLineObjectsTest, HorizontalRulesAreSizedToTheLine) {
  // PctHR counts tenths of a percent: 500 gives half of 8640. In the third case 50 twips lie below
  // one percent (86.4) and the rule gets the full width.
  const struct {
    const char* name;
    std::vector<TShapeProperty> props;
    int32_t width, height;  // twips
  } cases[] = {
      {"percent of the line", {{ShapeProp::PctHR, 500}}, 4320, 130},
      {"absolute width", {{ShapeProp::WidthHR, 2880}, {ShapeProp::HeightHR, 40}}, 2880, 140},
      {"absolute width below a percent of the line", {{ShapeProp::PctHR, 5}, {ShapeProp::WidthHR, 50}}, SixInches, 130},
      {"nothing said", {}, SixInches, 130},
      {"height out of range", {{ShapeProp::HeightHR, 1}}, SixInches, 130},
  };
  for (const auto& c : cases) {
    TDocObject& rule = Picture("hr", 100, 100);
    rule.FormatParams().SetProp(ShapeProp::HorizRule, 1);
    for (const TShapeProperty& p : c.props) rule.FormatParams().SetProp(p.Number, p.Value);
    Build("{pic hr}{par}");
    const TLine& line = Line(Break(0, SixInches), 0);
    EXPECT_EQ(rule.FormatParams().Width, c.width) << c.name;
    EXPECT_EQ(rule.FormatParams().Height, c.height) << c.name;
    EXPECT_TRUE(line.HasFlag(LineFlag::HorizontalRule)) << c.name;
    EXPECT_EQ(Line(Par(), 0).Position(1), TwipsToLayoutUnits(Doc(), c.width)) << c.name;
  }
}

TEST_F(TLineObjectsTest, RulesAndPageFitPicturesStandAlone) {
  Rule("hr", {{ShapeProp::PctHR, 500}, {ShapeProp::AlignHR, 1}});
  Build("ab{pic hr}cd{par}");
  const TPar& par = Break(0, SixInches);
  EXPECT_EQ(LineTexts(par), "ab|<10>|cd<2>");
  const TLine& rule = Line(par, 1);
  // 130 twips at 15 to the pixel are 8.67, rounded to 9.
  EXPECT_EQ(rule.Ascent, 9);
  EXPECT_EQ(rule.Descent, 0);
  EXPECT_EQ(rule.Position(0), (4608 - 2304) / 2) << "centred by its alignment property";
}

TEST_F(TLineObjectsTest, APageFitPictureIsScaledToTheLineAndTheTextHeight) {
  // The smaller of the two ratios wins: for the last case the width allows 8640 / 1440 = 600 % and
  // the height 12960 / 1440 = 900 %.
  const struct { int32_t width, height, scale; } cases[] = {
      {17280, 1440, 50},   // twice the line width
      {1440, 25920, 50},   // twice the text height of a Letter page with inch margins
      {1440, 1440, 600},   // small pictures grow
  };
  for (const auto& c : cases) {
    TDocObject& picture = Picture("p", c.width, c.height);
    picture.FormatParams().ZoomToFitPage = 1;
    Build("ab{pic p}{par}");
    const TPar& par = Break(0, SixInches);
    EXPECT_EQ(picture.FormatParams().FitScale, c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(LineTexts(par), "ab|<10><2>");
    EXPECT_TRUE(Line(par, 1).HasFlag(LineFlag::PageFitPicture));
    EXPECT_FALSE(Line(par, 0).HasFlag(LineFlag::PageFitPicture)) << "only the line that holds it";
  }
}

TEST_F(TLineObjectsTest, InARowOfExactHeightAPageFitPictureFitsTheCell) {
  TTableRow row;
  // A negative height means exact. The margins taken off are the row's 100 above and the cell's
  // own 200 below, so 2580 twips remain.
  row.Format.Height = -2880;
  row.Format.MarginTop = 100;
  row.Format.MarginBottom = 100;
  row.Format.CellCount = 1;
  row.Format.Cells[0].RightEdge = 8640;
  row.Format.Cells[0].MarginTop = UndefValue;  // the row's
  row.Format.Cells[0].MarginBottom = 200;
  FBuilder.Pars().Name("R", row);
  TDocObject& picture = Picture("p", 1440, 5160);
  picture.FormatParams().ZoomToFitPage = 1;
  Build("{pic p}{cell}{row R}");
  // Paragraph 0 ends with the cell mark and paragraph 1 is the row's end; both must count as table
  // paragraphs.
  Par(0).Format()[ParValue::Table] = 1;
  Par(1).Format()[ParValue::Table] = 1;
  Break(0, SixInches);
  EXPECT_EQ(picture.FormatParams().FitScale, 50) << "2580 twips of the cell's 2880 for 5160";
  row.Format.Height = 2880;  // at least: the page decides
  Break(0, SixInches);
  // 12960 twips of page text height for 5160 give 251 %.
  EXPECT_EQ(picture.FormatParams().FitScale, 251);
}

TEST_F(TLineObjectsTest, ATagWhoseObjectIsGoneKeepsItsPlace) {
  TDocObject& picture = Picture("p", 1440, 720);
  Build("a{pic p}b{par}");
  // The objects go after Build but before Break. The tag's character stays in the text with no
  // width, so positions 1 and 2 are both 64.
  FObjects.clear();
  (void)picture;
  EXPECT_EQ(Positions(Line(Break(0, Chars(10)), 0)), (std::vector<int32_t>{0, 64, 64, 128, 192}));
}

}  // namespace
}  // namespace tessarin::test
