// Pictures of DOC files made by the test builder: a picture character whose run points into
// the Data stream, with a picture header and either a metafile or drawing records with a blip;
// among them the damaged lengths and compressed data the reader must bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/formats/doc/DocTestSupport.h"
#include "document/model/ContentTags.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TObjectRegistry.h"
#include "foundation/ScratchFolders.h"
#include "foundation/SettingsBlocks.h"
#include "document/model/PictureFixtures.h"
#include "platform/qt/QtPictureDecoder.h"

namespace tessarin::test {
namespace {

class DocPicturesTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    SetPictureDecoder(&Decoder);
    BeginDocLoading(FFonts, &Boxes);
  }
  void TearDown() override {
    EndDocLoading();
    SetPictureDecoder(nullptr);
    TFakeFoldersTest::TearDown();
  }

  // One paragraph "A", the picture character, "B", whose picture is the Data stream's first.
  bool LoadPicture(TDoc& doc, const std::string& data) {
    TDocPlan plan;
    plan.Pars = {{{{u"A", ""}, {u"\x01", Sprm(0x6A03, Le(0, 4)) + Sprm(0x0855, std::string(1, '\1'))}, {u"B", ""}}}};
    plan.Data = data;
    return LoadDocBytes(doc, BuildDoc(plan));
  }

  TFixtureFontSystem FFonts;
  TDocBoxes Boxes;
  TQtPictureDecoder Decoder;
};

std::string Art(uint16_t verInst, uint16_t type, const std::string& body, int64_t length = -1) {
  return Le(verInst, 2) + Le(type, 2) + Le(uint32_t(length < 0 ? int64_t(body.size()) : length), 4) + body;
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

struct TPicf {
  int16_t Mm = 100;
  int16_t Width = 1440;
  int16_t Height = 720;
  uint16_t ScaleX = 1000;
  uint16_t ScaleY = 1000;
  uint16_t Brcl = 0;
  int16_t ExtX = 0;
  int16_t ExtY = 0;
};

// The picture record: its length, the 68-byte header and what follows it.
std::string PictureRecord(const TPicf& f, const std::string& after, int64_t length = -1) {
  std::string picf(68, '\0');
  picf.replace(4, 2, Le(68, 2));
  picf.replace(6, 2, Le(uint16_t(f.Mm), 2));
  picf.replace(8, 2, Le(uint16_t(f.ExtX), 2));
  picf.replace(10, 2, Le(uint16_t(f.ExtY), 2));
  picf.replace(28, 2, Le(uint16_t(f.Width), 2));
  picf.replace(30, 2, Le(uint16_t(f.Height), 2));
  picf.replace(32, 2, Le(f.ScaleX, 2));
  picf.replace(34, 2, Le(f.ScaleY, 2));
  picf.replace(44, 2, Le(f.Brcl, 2));
  std::string record = picf + after;
  record.replace(0, 4, Le(uint32_t(length < 0 ? int64_t(record.size()) : length), 4));
  return record;
}

// A raster blip (tag byte before the data); wordLength counts the UID and tag as Word does.
std::string RasterBlip(uint16_t type, uint16_t instance, const std::string& data, bool wordLength) {
  const std::string body = std::string(16, 'U') + std::string(1, '\xFF') + data;
  return Art(uint16_t(instance << 4), type, body, wordLength ? int64_t(body.size()) : int64_t(data.size()));
}

// A metafile blip with its 34-byte header; compression 0 is deflate, 0xFE stored.
std::string MetafileBlip(uint16_t type, uint16_t instance, const std::string& data, uint8_t compression) {
  std::string header(34, '\0');
  header[32] = char(compression);
  header[33] = char(0xFE);
  return Art(uint16_t(instance << 4), type, std::string(16, 'U') + header + data, int64_t(data.size()));
}

std::string Bse(const std::string& blip) {
  std::string fbse(36, '\0');
  fbse.replace(20, 4, Le(uint32_t(blip.size()), 4));
  return Art(0x0002, 0xF007, fbse + blip);
}

std::string ShapeWithProperties(const std::vector<std::pair<uint16_t, uint32_t>>& props) {
  std::string table;
  for (const auto& [id, value] : props) table += Le(id, 2) + Le(value, 4);
  const std::string opt = Art(uint16_t(props.size() << 4 | 3), 0xF00B, table);
  const std::string sp = Art(0x04B2, 0xF00A, Le(0, 4) + Le(0x0A00, 4));
  return Art(0x000F, 0xF004, sp + opt);
}

const TDocObject* OnlyPicture(TDoc& doc) {
  const TPar& par = doc.Par(doc.StoryFirstPar(Story::Main));
  const TDocObject* found = nullptr;
  for (int32_t i = 0; i < par.Content().Count();) {
    const uint8_t* d = par.Content().Data() + i;
    if (d[0] != 0) {
      ++i;
      continue;
    }
    if (TagKind(d) == TagKinds::Picture)
      for (int32_t k = 0; k < doc.ObjectRegistry().Count(); ++k)
        if (doc.ObjectRegistry().Object(k).TagRef() == TagValue(d)) found = &doc.ObjectRegistry().Object(k);
    i += TagSize;
  }
  return found;
}

TEST_F(DocPicturesTest, BlipsOfEachKindGiveTheirImageWhateverTheirLengthField) {
  const std::string png = Bytes(Decoder.EncodePng(TBitmap32::Make(3, 2)));
  const std::string jpeg = Bytes(EncodeJpeg(TBitmap32::Make(3, 2)));
  const std::string emf = Bytes(SmallEmf(108));
  const std::vector<uint8_t> packedEmf = ZlibCompress(std::span<const uint8_t>(SmallEmf(108)));
  const std::string wmf = Bytes(SmallWmf());
  const struct {
    const char* Name;
    std::string Blip;
    uint8_t Kind;
    bool Wmf;
    std::string Data;
  } cases[] = {
      {"png, Word's length", RasterBlip(0xF01E, 0x6E0, png, true), ImageKind::Png, false, png},
      {"png, data length", RasterBlip(0xF01E, 0x6E0, png, false), ImageKind::Png, false, png},
      {"png, two UIDs", RasterBlip(0xF01E, 0x6E1, std::string(16, 'V') + png, false), ImageKind::Png, false, png},
      {"jpeg", RasterBlip(0xF01D, 0x46A, jpeg, true), ImageKind::Jpeg, false, jpeg},
      {"emf deflated", MetafileBlip(0xF01A, 0x3D4, Bytes(packedEmf), 0), ImageKind::Metafile, false, emf},
      {"emf stored", MetafileBlip(0xF01A, 0x3D4, emf, 0xFE), ImageKind::Metafile, false, emf},
      {"wmf stored", MetafileBlip(0xF01B, 0x216, wmf, 0xFE), ImageKind::Metafile, true, wmf},
  };
  for (const auto& c : cases) {
    TDoc doc(true);
    ASSERT_TRUE(LoadPicture(doc, PictureRecord({}, ShapeWithProperties({}) + Bse(c.Blip)))) << c.Name << ": " << Boxes.Last;
    EXPECT_EQ(MainText(doc), "A~B|") << c.Name;
    const TDocObject* picture = OnlyPicture(doc);
    ASSERT_NE(picture, nullptr) << c.Name;
    EXPECT_EQ(picture->Image().Kind(), c.Kind) << c.Name;
    EXPECT_EQ(picture->Image().IsWindowsMetafile(), c.Wmf) << c.Name;
    EXPECT_EQ(Bytes(picture->Image().ReadFileData()), c.Data) << c.Name;
    EXPECT_EQ(picture->FormatParams().Width, 1440) << c.Name;
    EXPECT_EQ(picture->FormatParams().Height, 720) << c.Name;
    if (c.Kind == ImageKind::Metafile) {
      // A blip's metafile is drawn anisotropically into the picture's size.
      EXPECT_EQ(picture->Image().MetafileHeader().MappingMode, 8) << c.Name;
      EXPECT_EQ(picture->Image().MetafileHeader().ExtentX, 2540) << c.Name;
    }
  }
}

TEST_F(DocPicturesTest, HeaderValuesAndShapePropertiesReachThePicture) {
  const std::string png = Bytes(Decoder.EncodePng(TBitmap32::Make(3, 2)));
  TPicf f;
  f.ScaleX = 500;
  f.ScaleY = 2000;
  f.Brcl = 1;
  TDoc doc(true);
  // Protection flags with the aspect-ratio bit clear unlock the aspect ratio.
  const std::string shape = ShapeWithProperties({{0x007F, 0x00800000}, {0x0181, 0x0000FF}});
  ASSERT_TRUE(LoadPicture(doc, PictureRecord(f, shape + Bse(RasterBlip(0xF01E, 0x6E0, png, false))))) << Boxes.Last;
  const TDocObject* picture = OnlyPicture(doc);
  ASSERT_NE(picture, nullptr);
  const TDocObjFormatParams& p = picture->FormatParams();
  EXPECT_EQ(p.HorzScale, 50);
  EXPECT_EQ(p.VertScale, 200);
  EXPECT_EQ(p.ZoomToFitPage, 1);
  EXPECT_EQ(p.GetProp(ShapeProp::LockAspectRatio), 0);
  EXPECT_EQ(p.GetProp(ShapeProp::FillColor), 0xFF);

  // A Word 6 style metafile after the header keeps its mapping mode and extents.
  TPicf w;
  w.Mm = 8;
  w.ExtX = 2000;
  w.ExtY = 1000;
  TDoc wmfDoc(true);
  const std::string wmf = Bytes(SmallWmf()).substr(22);
  ASSERT_TRUE(LoadPicture(wmfDoc, PictureRecord(w, wmf))) << Boxes.Last;
  const TDocObject* metafile = OnlyPicture(wmfDoc);
  ASSERT_NE(metafile, nullptr);
  EXPECT_TRUE(metafile->Image().IsWindowsMetafile());
  EXPECT_EQ(metafile->Image().MetafileHeader(), (TMetafileHeader{8, 2000, 1000, 0}));
  EXPECT_EQ(Bytes(metafile->Image().ReadFileData()), wmf);

  // A horizontal line needs no blip: it is drawn in its fill colour, at its height.
  TDoc lineDoc(true);
  ASSERT_TRUE(LoadPicture(lineDoc, PictureRecord({}, ShapeWithProperties({{0x0181, 0x00FF00}, {0x0395, 60}, {0x03B4, 1}}))))
      << Boxes.Last;
  const TDocObject* line = OnlyPicture(lineDoc);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->IsHorizontalLine());
  EXPECT_EQ(line->FormatParams().GetProp(ShapeProp::HeightHR), 60);
  EXPECT_EQ(line->Image().Kind(), ImageKind::Png);
}

TEST_F(DocPicturesTest, DamagedPicturesAreBoundedByTheirStreamAndTheInflatedLimit) {
  const std::string png = Bytes(Decoder.EncodePng(TBitmap32::Make(3, 2)));
  // Far more than any metafile of a document, packed into a few dozen kilobytes.
  const std::vector<uint8_t> zeros(size_t(65) << 20, 0);
  const std::vector<uint8_t> bomb = ZlibCompress(std::span<const uint8_t>(zeros), 9);
  const struct {
    const char* Name;
    std::string Data;
  } dropped[] = {
      {"deflate bomb", PictureRecord({}, Bse(MetafileBlip(0xF01A, 0x3D4, Bytes(bomb), 0)))},
      {"damaged deflate data", PictureRecord({}, Bse(MetafileBlip(0xF01A, 0x3D4, "not deflate data", 0)))},
      {"blip of a kind not shown", PictureRecord({}, Bse(RasterBlip(0xF029, 0x6E0, png, false)))},
      {"BSE cut before its blip", PictureRecord({}, Bse("").substr(0, 20))},
      {"OLE-style header", PictureRecord(TPicf{99}, Bse(RasterBlip(0xF01E, 0x6E0, png, false)))},
  };
  for (const auto& c : dropped) {
    TDoc doc(true);
    ASSERT_TRUE(LoadPicture(doc, c.Data)) << c.Name << ": " << Boxes.Last;
    EXPECT_EQ(MainText(doc), "AB|") << c.Name;
    EXPECT_EQ(doc.ObjectRegistry().Count(), 0) << c.Name;
  }

  // A blip whose length runs beyond its record gives the data up to the record's end.
  const std::string longBlip = Art(0x6E00, 0xF01E, std::string(16, 'U') + "\xFF" + png, 0x7FFFFFF0);
  TDoc clipped(true);
  ASSERT_TRUE(LoadPicture(clipped, PictureRecord({}, Bse(longBlip)))) << Boxes.Last;
  ASSERT_NE(OnlyPicture(clipped), nullptr);
  EXPECT_EQ(Bytes(OnlyPicture(clipped)->Image().ReadFileData()), png);

  // A picture length beyond the Data stream is damage that ends the read, before any
  // allocation of that size.
  TDoc damaged(true);
  EXPECT_FALSE(LoadPicture(damaged, PictureRecord({}, Bse(RasterBlip(0xF01E, 0x6E0, png, false)), 0x7FFFFF00)));
  EXPECT_NE(Boxes.Last.find("the Data stream ends before the bytes 0 to 2147483392"), std::string::npos) << Boxes.Last;
}

}  // namespace
}  // namespace tessarin::test
