// Pictures in the DOC files the program writes: a picture character whose run points into the
// data stream, where a PICF header with the picture's size and scale and one OfficeArt shape
// with its blip follow.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/formats/doc/DocWriterTestSupport.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/model/PictureBudget.h"
#include "document/model/PictureFixtures.h"
#include "document/model/TDocObjectImage.h"

namespace tessarin::test {
namespace {

class DocWriterPicturesTest : public TPictureTest {
protected:
  void SetUp() override {
    TPictureTest::SetUp();
    BeginDocLoading(FFonts, &Boxes);
    RegisterRtfReader();
    RegisterDocWriter();
  }
  void TearDown() override {
    Doc.reset();
    SetDocWriter(TDocFormat::Doc, nullptr);
    SetDocReader(TDocFormat::Rtf, nullptr);
    EndDocLoading();
    TPictureTest::TearDown();
  }

  TFixtureFontSystem FFonts;
  TDocBoxes Boxes;
  std::unique_ptr<TDoc> Doc;
};

TEST_F(DocWriterPicturesTest, APictureIsStoredInlineWithItsSizeScaleAndData) {
  const std::vector<uint8_t> png = Png(4, 3);
  Doc = LoadRtfText("{\\rtf1 before{\\pict\\pngblip\\picw4\\pich3\\picwgoal300\\pichgoal600\\picscalex50\\picscaley200 " +
                    HexOfBytes(png) + "}after\\par}");
  ASSERT_TRUE(Doc);
  const std::string file = SaveDocToMemory(*Doc);
  TWrittenDoc written;
  ASSERT_TRUE(written.Open(file));
  EXPECT_EQ(written.Fib16(0x0A), 0x1208);
  EXPECT_EQ(written.Text(), u"before\x01" u"after\r");
  const std::string list = written.RunAt(written.FcOfCp(6), false).List;
  EXPECT_TRUE(FindSprm(list, 0x0855));
  const auto location = FindSprm(list, 0x6A03);
  ASSERT_TRUE(location);
  const uint32_t at = TWrittenDoc::U32(*location, 0);
  const std::string_view data = written.Data;
  ASSERT_LT(at + 68, data.size());
  const uint32_t length = TWrittenDoc::U32(data, at);
  EXPECT_EQ(at + length, data.size());
  EXPECT_EQ(TWrittenDoc::U16(data, at + 4), 68);
  EXPECT_EQ(TWrittenDoc::U16(data, at + 6), 100);
  EXPECT_EQ(TWrittenDoc::U16(data, at + 28), 300);
  EXPECT_EQ(TWrittenDoc::U16(data, at + 30), 600);
  EXPECT_EQ(TWrittenDoc::U16(data, at + 32), 500);
  EXPECT_EQ(TWrittenDoc::U16(data, at + 34), 2000);
  // The shape container, then the blip store entry with the PNG blip and its bytes last.
  EXPECT_EQ(TWrittenDoc::U16(data, at + 68 + 2), 0xF004);
  const uint32_t bse = at + 68 + 8 + TWrittenDoc::U32(data, at + 68 + 4);
  EXPECT_EQ(TWrittenDoc::U16(data, bse + 2), 0xF007);
  EXPECT_EQ(TWrittenDoc::U32(data, bse + 4), png.size() + 61);
  const uint32_t blip = bse + 8 + 36;
  EXPECT_EQ(TWrittenDoc::U16(data, blip + 2), 0xF01E);
  EXPECT_EQ(TWrittenDoc::U32(data, blip + 4), png.size() + 17);
  EXPECT_EQ(std::string(data.substr(blip + 8 + 17)), std::string(png.begin(), png.end()));
  // Other readers take the size from here only for a shape with an id; the stored entry counts
  // its one reference.
  EXPECT_NE(TWrittenDoc::U32(data, at + 68 + 8 + 8), 0u) << "the shape's id";
  EXPECT_EQ(TWrittenDoc::U32(data, bse + 8 + 24), 1u) << "the entry's references";
  // The text around the picture reads back.
  TDoc again(true);
  ASSERT_TRUE(LoadDocBytes(again, file));
  EXPECT_NE(MainText(again).find("after"), std::string::npos);
}

// A picture decoded for the save is unloaded again when picture memory is over its budget, and
// kept when it is not.
TEST_F(DocWriterPicturesTest, WritingUnloadsAPictureWhenPictureMemoryIsFull) {
  for (const bool full : {false, true}) {
    Doc = LoadRtfText("{\\rtf1 a{\\pict\\pngblip\\picw4\\pich3 " + HexOfBytes(Png(4, 3)) + "}b\\par}");
    ASSERT_TRUE(Doc);
    ASSERT_EQ(Doc->ObjectRegistry().Count(), 1);
    TDocObjectImage& image = Doc->ObjectRegistry().Object(0).Image();
    image.SetUnloaded(false);
    ASSERT_FALSE(image.Unloaded());
    PictureBudget().SetLimit(full ? 1 : 0);
    EXPECT_FALSE(SaveDocToMemory(*Doc).empty());
    PictureBudget().SetLimit(0);
    EXPECT_EQ(image.Unloaded(), full) << full;
    Doc.reset();
  }
}

// Every picture is a shape of its own id: other readers that meet two shapes of one id show
// only the first at its size.
TEST_F(DocWriterPicturesTest, EachPictureHasAShapeIdOfItsOwn) {
  const std::string picture = "{\\pict\\pngblip\\picw4\\pich3\\picwgoal300\\pichgoal600 " + HexOfBytes(Png(4, 3)) + "}";
  Doc = LoadRtfText("{\\rtf1 " + picture + " and " + picture + "\\par}");
  ASSERT_TRUE(Doc);
  TWrittenDoc written;
  ASSERT_TRUE(written.Open(SaveDocToMemory(*Doc)));
  const std::string_view data = written.Data;
  std::vector<uint32_t> ids;
  for (uint32_t at = 0; at + 68 + 20 <= data.size(); at += TWrittenDoc::U32(data, at)) {
    ids.push_back(TWrittenDoc::U32(data, at + 68 + 8 + 8));
    if (TWrittenDoc::U32(data, at) == 0) break;
  }
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_NE(ids[0], 0u);
  EXPECT_NE(ids[1], 0u);
  EXPECT_NE(ids[0], ids[1]);
}

// Without a renderer a metafile cannot become a PNG; it is stored as a metafile blip (a Windows
// metafile without its placeable header) and reads back as the same metafile.
TEST_F(DocWriterPicturesTest, AMetafileThatCannotBeRenderedIsStoredAsAMetafile) {
  const std::vector<uint8_t> emf = SmallEmf();
  const std::vector<uint8_t> wmf = SmallWmf();
  Doc = LoadRtfText("{\\rtf1 a{\\pict\\emfblip\\picwgoal1440\\pichgoal720 " + HexOfBytes(emf) +
                    "}b{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal720\\pichgoal360 " + HexOfBytes(wmf) + "}c\\par}");
  ASSERT_TRUE(Doc);
  ASSERT_EQ(Doc->ObjectRegistry().Count(), 2);
  SetPictureDecoder(nullptr);
  const std::string file = SaveDocToMemory(*Doc);
  SetPictureDecoder(&Decoder);
  TWrittenDoc written;
  ASSERT_TRUE(written.Open(file));
  EXPECT_EQ(written.Text(), u"a\x01" u"b\x01" u"c\r");
  const std::string_view data = written.Data;
  const struct {
    int32_t Cp;
    uint16_t BlipType;
    uint16_t Instance;
    size_t Size;
  } cases[] = {{1, 0xF01A, 0x3D4, emf.size()}, {3, 0xF01B, 0x216, wmf.size() - 22}};
  for (const auto& c : cases) {
    const auto location = FindSprm(written.RunAt(written.FcOfCp(c.Cp), false).List, 0x6A03);
    ASSERT_TRUE(location) << c.Cp;
    const uint32_t at = TWrittenDoc::U32(*location, 0);
    const uint32_t bse = at + 68 + 8 + TWrittenDoc::U32(data, at + 68 + 4);
    EXPECT_EQ(TWrittenDoc::U16(data, bse + 2), 0xF007) << c.Cp;
    const uint32_t blip = bse + 8 + 36;
    EXPECT_EQ(TWrittenDoc::U16(data, blip) >> 4, c.Instance) << c.Cp;
    EXPECT_EQ(TWrittenDoc::U16(data, blip + 2), c.BlipType) << c.Cp;
    // The length counts the UID and the metafile header; the data is stored, not compressed.
    EXPECT_EQ(TWrittenDoc::U32(data, blip + 4), c.Size + 16 + 34) << c.Cp;
    EXPECT_EQ(uint8_t(data[blip + 8 + 16 + 32]), 0xFE) << c.Cp;
    EXPECT_EQ(at + TWrittenDoc::U32(data, at), blip + 8 + 16 + 34 + c.Size) << c.Cp;
  }
  TDoc again(true);
  ASSERT_TRUE(LoadDocBytes(again, file));
  ASSERT_EQ(again.ObjectRegistry().Count(), 2);
  const TDocObject& enhanced = again.ObjectRegistry().Object(0);
  EXPECT_EQ(enhanced.Image().Kind(), ImageKind::Metafile);
  EXPECT_FALSE(enhanced.Image().IsWindowsMetafile());
  EXPECT_EQ(enhanced.Image().ReadFileData(), emf);
  EXPECT_EQ(enhanced.FormatParams().Width, 1440);
  EXPECT_EQ(enhanced.FormatParams().Height, 720);
  const TDocObject& windows = again.ObjectRegistry().Object(1);
  EXPECT_TRUE(windows.Image().IsWindowsMetafile());
  EXPECT_EQ(windows.Image().ReadFileData(), std::vector<uint8_t>(wmf.begin() + 22, wmf.end()));
  EXPECT_EQ(windows.FormatParams().Width, 720);
  EXPECT_EQ(windows.FormatParams().Height, 360);
}

// A list's bullet pictures have no place of their own in the file: they are written hidden in a
// bookmark at the text's start, each level naming its picture by number, and come back to their
// levels on opening, the bookmark and its characters gone.
TEST_F(DocWriterPicturesTest, PictureBulletsTravelInAHiddenBookmarkAndComeBackToTheirLevels) {
  const auto pict = [this](int32_t width) {
    return "{\\*\\shppict{\\pict\\pngblip\\picw" + std::to_string(width) + "\\pich1 " + HexOfBytes(Png(width, 1)) + "}}";
  };
  const std::string level = "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}";
  Doc = LoadRtfText("{\\rtf1{\\*\\listtable{\\*\\listpicture" + pict(2) + pict(3) +
                    "}{\\list{\\listlevel\\levelnfc23\\levelpicture1" + level + "\\fi-360\\li720}"
                    "{\\listlevel\\levelnfc23" + level + "\\fi-360\\li1440}"
                    "{\\listlevel\\levelnfc23\\levelpicture0" + level + "\\fi-360\\li2160}\\listid1}}"
                    "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
                    "\\pard\\ls1 one\\par\\pard\\ls1\\ilvl2 two\\par\\pard plain\\par}");
  ASSERT_TRUE(Doc);
  ASSERT_TRUE(Doc->ListOfPar(Doc->Par(0)));
  ASSERT_TRUE(Doc->ListOfPar(Doc->Par(0))->Levels[0].PictureBullet);
  const std::string file = SaveDocToMemory(*Doc);
  TWrittenDoc written;
  ASSERT_TRUE(written.Open(file));
  const std::u16string text = written.Text();
  ASSERT_EQ(text.substr(0, 6), u"\x01\x01one\r") << "the pictures come first, in the order of their levels";
  for (int32_t cp : {0, 1}) {
    const std::string list = written.RunAt(written.FcOfCp(cp), false).List;
    EXPECT_TRUE(FindSprm(list, 0x6A03)) << cp;
    EXPECT_EQ(FindSprm(list, 0x083C), std::string(1, '\x01')) << cp << ": hidden";
  }
  EXPECT_FALSE(FindSprm(written.RunAt(written.FcOfCp(2), false).List, 0x083C)) << "the text is not hidden";
  const std::string_view names = written.Block(0x142);
  std::string name;
  for (char16_t c : std::u16string_view(u"_PictureBullets")) name += std::string{char(c), '\0'};
  EXPECT_NE(names.find(name), std::string_view::npos);
  const std::vector<uint32_t> starts = written.PlcCps(0x14A, 4);
  const std::vector<uint32_t> ends = written.PlcCps(0x152, 0);
  ASSERT_FALSE(starts.empty());
  ASSERT_FALSE(ends.empty());
  EXPECT_EQ(starts[0], 0u);
  EXPECT_EQ(ends[0], 2u);
  // Each level names its picture; a level without one says so.
  const std::string_view lists = written.Block(0x2E2);
  ASSERT_EQ(TWrittenDoc::U16(lists, 0), 1);
  size_t at = 2 + 28;
  const struct {
    uint32_t Number;
    uint16_t Flag;
  } levels[] = {{0, 1}, {0, 0}, {1, 1}};
  for (size_t l = 0; l < std::size(levels); ++l) {
    const std::string_view lvlf = lists.substr(at, 28);
    const size_t papx = uint8_t(lvlf[25]);
    const size_t chpxSize = uint8_t(lvlf[24]);
    const std::string chpx(lists.substr(at + 28 + papx, chpxSize));
    const auto number = FindSprm(chpx, 0x6887);
    const auto flag = FindSprm(chpx, 0x4888);
    ASSERT_TRUE(number && flag) << l;
    EXPECT_EQ(TWrittenDoc::U32(*number, 0), levels[l].Number) << l;
    EXPECT_EQ(TWrittenDoc::U16(*flag, 0), levels[l].Flag) << l;
    at += 28 + papx + chpxSize;
    at += 2 + 2 * size_t(TWrittenDoc::U16(lists, at));
  }

  TDoc again(true);
  ASSERT_TRUE(LoadDocBytes(again, file));
  const TAutoList* list = again.ListOfPar(again.Par(0));
  ASSERT_TRUE(list);
  const int32_t widths[] = {3, 0, 2};
  for (int32_t l = 0; l < 3; ++l) {
    const TDocObject* bullet = list->Levels[size_t(l)].PictureBullet;
    if (widths[l] == 0) {
      EXPECT_EQ(bullet, nullptr) << l;
      continue;
    }
    ASSERT_NE(bullet, nullptr) << l;
    EXPECT_EQ(bullet->GetPixelSize().Width, widths[l]) << l;
  }
  EXPECT_EQ(MainText(again).substr(0, 3), "one");
  for (int32_t f = 0; f < again.FieldCount(); ++f) EXPECT_NE(again.Field(f).Class, FieldClass::Bookmark) << f;
  EXPECT_EQ(again.ObjectRegistry().Count(), 2) << "no picture is left over";
  EXPECT_EQ(Doc->FieldCount(), 0) << "the document saved is left as it was";
}

}  // namespace
}  // namespace tessarin::test
