/*
 * Checks how a picture or OLE object holds its format parameters and how those parameters drive
 * its size, its scale, its reading as a horizontal line and its fill colour image. Most tests
 * build an object without a document, change the parameters through FormatParams or SetProp and
 * read the effect back. The shape property parser is registered through a free function and
 * outlives a single call, so the test that sets one also takes it away again. The image tests run
 * on the picture fixture, because they write and delete real files.
 */
#include "document/model/TDocObject.h"

#include <gtest/gtest.h>

#include <string>

#include "document/model/PictureFixtures.h"
#include "foundation/Errors.h"

namespace tessarin {
namespace {

TEST(TDocObjectTest, ANewObjectHasFullScalesAndAnUnloadedImageWithoutFile) {
  TDocPicture picture(nullptr);
  const TDocObjFormatParams& p = picture.FormatParams();
  EXPECT_EQ(p.Width, 0);
  EXPECT_EQ(p.Height, 0);
  EXPECT_EQ(p.HorzScale, 100);
  EXPECT_EQ(p.VertScale, 100);
  EXPECT_EQ(p.ZoomToFitPage, 0);
  EXPECT_TRUE(p.Props().empty());
  const TDocObjectImage& image = picture.Image();
  EXPECT_EQ(image.Owner(), &picture);
  EXPECT_TRUE(image.Unloaded());
  EXPECT_FALSE(image.HasFile());
  EXPECT_EQ(image.Kind(), ImageKind::Metafile);
  EXPECT_EQ(image.MetafileHeader(), (TMetafileHeader{8, 0, 0, 0}));
  EXPECT_EQ(image.UseCount(), 0);
  EXPECT_FALSE(picture.IsHorizontalLine());
  // The object is found through the tag value that names it.
  EXPECT_EQ(TagObject<TDocObject>(picture.TagRef()), &picture);

  TDocOLEObject ole(nullptr);
  EXPECT_EQ(ole.ObjectKind(), 0);
  EXPECT_TRUE(ole.Data().empty());
  // The lookup also checks the type: a picture's tag asked for as an OLE object gives null, not a
  // wrongly cast pointer.
  EXPECT_EQ(TagObject<TDocOLEObject>(picture.TagRef()), nullptr);
}

TEST(TDocObjectTest, PropertiesStaySortedAndKeepNoDefaults) {
  // One parameter set runs through the whole table, so each row starts from the list the row
  // before it left, and the order of the rows matters.
  TDocObjFormatParams p;
  const struct {
    int32_t number, value;
    std::vector<TShapeProperty> after;
  } steps[] = {
      {120, 1, {}},                            // 1 is the default of fLockAspectRatio
      {120, 0, {{120, 0}}},                    // any other value is stored
      {948, 1, {{120, 0}, {948, 1}}},
      {1, 75, {{1, 75}, {120, 0}, {948, 1}}},  // inserted in front of larger numbers
      {385, 0xFFFFFF, {{1, 75}, {120, 0}, {948, 1}}},  // white is the fill colour's default
      {385, 255, {{1, 75}, {120, 0}, {385, 255}, {948, 1}}},
      {385, 128, {{1, 75}, {120, 0}, {385, 128}, {948, 1}}},  // replaced in place
      {120, 1, {{1, 75}, {385, 128}, {948, 1}}},              // back to the default: removed
      {948, UndefValue, {{1, 75}, {385, 128}}},               // no value: removed
      {500, UndefValue, {{1, 75}, {385, 128}}},               // absent and no value: nothing
      {916, 0, {{1, 75}, {385, 128}}},
  };
  for (const auto& s : steps) {
    p.SetProp(s.number, s.value);
    EXPECT_EQ(p.Props(), s.after) << "after setting " << s.number << " to " << s.value;
  }
  EXPECT_EQ(p.GetProp(385), 128);
  // 120 was removed from the list, so its default 1 is answered; 915 was not set and has no
  // default, so UndefValue comes back.
  EXPECT_EQ(p.GetProp(120), 1);
  EXPECT_EQ(p.GetProp(916), 0);
  EXPECT_EQ(p.GetProp(915), UndefValue);
  EXPECT_EQ(DefaultShapeProperty(385), 0xFFFFFF);
}

TEST(TDocObjectTest, PropertiesWrittenAsRtfAreTheNamedOnesInOrder) {
  TDocObjFormatParams p;
  // Set out of order on purpose. 2000 and 7 have no name and are left out of the RTF; the others
  // come out by rising number with doubled values, such as 385 with 770.
  for (int32_t number : {948, 2000, 385, 1, 917, 7}) p.SetProp(number, number * 2);
  EXPECT_EQ(p.WritePropsRtf(),
            "{\\sp{\\sn shapeType}{\\sv 2}}{\\sp{\\sn fillColor}{\\sv 770}}"
            "{\\sp{\\sn dxHeightHR}{\\sv 1834}}{\\sp{\\sn fHorizRule}{\\sv 1896}}");
  EXPECT_EQ(TDocObjFormatParams().WritePropsRtf(), "");
  const int32_t named[] = {1, 120, 385, 443, 508, 915, 916, 917, 918, 946, 947, 948};
  // Going from number to name and back also shows that no two of these numbers share a name.
  for (int32_t number : named) EXPECT_EQ(ShapePropertyNumber(ShapePropertyName(number)), number);
  EXPECT_EQ(ShapePropertyName(2), "");
}

TEST(TDocObjectTest, HorizontalLinesAreToldByTheirProperties) {
  const struct {
    int32_t number, value;
    bool line;
  } cases[] = {{915, 1000, true}, {917, 60, true},   {918, 5000, true}, {948, 1, true},
               {948, 0, false},   {948, -1, false},  {916, 1, false},   {385, 0, false}};
  for (const auto& c : cases) {
    // A new picture for each case, so a property from an earlier row cannot make this one a line.
    TDocPicture picture(nullptr);
    picture.FormatParams().SetProp(c.number, c.value);
    EXPECT_EQ(picture.IsHorizontalLine(), c.line) << c.number << " = " << c.value;
  }
}

TEST(TDocObjectTest, PixelSizeIsUnzoomedAndBoundedAndScaleFollowsFitToPage) {
  TDocPicture picture(nullptr);
  TDocObjFormatParams& p = picture.FormatParams();
  p.Width = 1440;
  p.Height = 2000;
  // 15 units make one pixel: 1440 / 15 is 96, and 2000 / 15 is 133.3, cut to 133.
  EXPECT_EQ(picture.GetPixelSize(), (TPixelSize{96, 133}));
  p.Width = 100000;
  p.Height = -50;
  // 100000 / 15 would be 6666, which is held at 4000; a negative height gives 0.
  EXPECT_EQ(picture.GetPixelSize(), (TPixelSize{4000, 0}));

  p.HorzScale = 50;
  p.VertScale = 200;
  p.FitScale = 30;
  EXPECT_EQ(picture.GetScale(), (TObjectScale{50, 200}));
  p.ZoomToFitPage = 1;
  // With ZoomToFitPage set, FitScale stands in for both directions, and 50 and 200 no longer
  // count.
  EXPECT_EQ(picture.GetScale(), (TObjectScale{30, 30}));
}

TEST(TDocObjectTest, AssignAndEqualsCoverAllValuesAndProperties) {
  TDocObjFormatParams a;
  a.Width = 100;
  a.Height = 200;
  a.HorzScale = 10;
  a.VertScale = 20;
  a.ZoomToFitPage = 1;
  a.FitScale = 40;
  a.SetProp(385, 255);
  TDocObjFormatParams b;
  EXPECT_FALSE(b.Equals(a));
  b.Assign(a);
  EXPECT_TRUE(b.Equals(a));
  // Each round copies the parameters and changes one thing, six fields and then one property
  // value, so a member left out of Equals shows up under its own number.
  for (int32_t change = 0; change < 7; ++change) {
    TDocObjFormatParams c;
    c.Assign(a);
    switch (change) {
      case 0: c.Width++; break;
      case 1: c.Height++; break;
      case 2: c.HorzScale++; break;
      case 3: c.VertScale++; break;
      case 4: c.ZoomToFitPage = 0; break;
      case 5: c.FitScale++; break;
      default: c.SetProp(385, 254); break;
    }
    EXPECT_FALSE(c.Equals(a)) << "change " << change;
  }
}

// Stands in for the real parser: it keeps the text it was given, refuses empty text without
// touching the parameters, and otherwise writes one property and a width that can be recognised.
class TFakeShapeParser final : public IShapePropertyParser {
public:
  bool ParseShapeProperties(std::string_view text, TDocObjFormatParams& params) override {
    Text = std::string(text);
    if (text.empty()) return false;
    params.SetProp(ShapeProp::HorizRule, 1);
    params.Width = 77;
    return true;
  }
  std::string Text;
};

TEST(TDocObjectTest, ParsedPropertiesReplaceTheParametersWhenTheTextDescribesAnObject) {
  TDocObjFormatParams p;
  p.SetProp(ShapeProp::FillColor, 5);
  // Relies on no parser being registered yet; ParseProps then throws.
  EXPECT_THROW(p.ParseProps("{\\sp{\\sn fHorizRule}{\\sv 1}}"), TNotAvailable);
  TFakeShapeParser parser;
  SetShapePropertyParser(&parser);
  p.ParseProps("");
  EXPECT_EQ(p.GetProp(ShapeProp::FillColor), 5) << "no object: the parameters stay";
  p.ParseProps("{\\sp{\\sn fHorizRule}{\\sv 1}}");
  EXPECT_EQ(parser.Text, "{\\sp{\\sn fHorizRule}{\\sv 1}}");
  // The fill colour set before is gone: parsing replaces the old properties and does not merge
  // into them.
  EXPECT_EQ(p.Props(), (std::vector<TShapeProperty>{{948, 1}}));
  EXPECT_EQ(p.Width, 77);
  // The registered pointer refers to a local object, so it must be taken back before the test
  // ends.
  SetShapePropertyParser(nullptr);
}

class TDocObjectPictureTest : public test::TPictureTest {};

TEST_F(TDocObjectPictureTest, FillColourImageIsAOnePixelPngOfThatColour) {
  TDocPicture line(nullptr);
  line.FormatParams().SetProp(ShapeProp::FillColor, 0x0080FF);  // stored as blue, green, red
  line.MakeFillColorImage();
  TDocObjectImage& image = line.Image();
  EXPECT_EQ(image.Kind(), ImageKind::Png);
  EXPECT_TRUE(image.HasFile());
  const auto data = image.ReadFileData();
  EXPECT_EQ(SniffPictureFormat(data.data(), data.size()), TPictureFormat::Png);
  image.SetUnloaded(false);
  ASSERT_FALSE(image.Unloaded());
  EXPECT_EQ(image.Bitmap().Width, 1);
  // 0x0080FF holds blue 00, green 80 and red FF; the bitmap pixel is alpha, red, green, blue,
  // hence FF FF 80 00.
  EXPECT_EQ(image.Bitmap().Pixel(0, 0), 0xFFFF8000u);

  // Made again, it replaces its own file.
  const auto first = image.FileName();
  // White is the default of this property and so is not stored; the image must still come out
  // white.
  line.FormatParams().SetProp(ShapeProp::FillColor, 0xFFFFFF);
  line.MakeFillColorImage();
  EXPECT_FALSE(std::filesystem::exists(first));
  image.SetUnloaded(false);
  EXPECT_EQ(image.Bitmap().Pixel(0, 0), 0xFFFFFFFFu);
  image.SetUnloaded(true);
}

}  // namespace
}  // namespace tessarin
