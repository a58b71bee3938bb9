// Pictures and OLE objects as the RTF writer writes them, with the real picture decoder.
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/io/DocWriters.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/model/PictureFixtures.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "support/DocBuilder.h"

namespace tessarin::test {
namespace {

// Reads two digits at a time, so "0102ab" gives 1, 2, 171. A last digit without a partner is
// dropped, and std::stoi throws on a pair that starts with no hex digit.
std::vector<uint8_t> BytesOfHex(std::string_view text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(uint8_t(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
  return bytes;
}

// A JPEG of one grey pixel, made by the toolkit's own encoder.
std::vector<uint8_t> SmallJpeg() {
  // The size of the encoded data depends on the encoder, so a caller compares with the bytes
  // returned here, not with fixed ones. The result of save is not looked at: a failed encoding
  // shows as an empty vector.
  QImage image(1, 1, QImage::Format_RGB32);
  image.fill(0x808080);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG");
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Little-endian, as metafiles store their numbers: the bytes 43 0F give 0x0F43. Neither helper
// checks its range, so a test must first assert that the vector is long enough.
uint32_t Word(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Dword(const std::vector<uint8_t>& b, size_t at) { return Word(b, at) | (Word(b, at + 2) << 16); }

// Tests put an object into FDoc with Add, then let WriteObject make it the sole content of
// paragraph 0 and compare the RTF of that object. Earlier objects stay in the document but are not
// in the text written.
class RtfWriterPicturesTest : public TPictureTest {
protected:
  void SetUp() override {
    TPictureTest::SetUp();
    CreateFontManager(FFontSystem);
    CreateTabManager();
    FDoc = FBuilder.Build("x\n");
  }
  // Undoes SetUp in reverse: the document goes while the tab and font managers it was built under
  // still exist.
  void TearDown() override {
    FDoc.reset();
    FreeTabManager();
    FreeFontManager();
    TPictureTest::TearDown();
  }

  // The default size is 1440 × 720 twips, one inch by half an inch. The document owns the object;
  // the reference is taken before the move and stays good for as long as the document keeps the
  // object.
  template <class T>
  T& Add(const std::vector<uint8_t>& picture, int32_t width = 1440, int32_t height = 720) {
    auto object = std::make_unique<T>(FDoc.get());
    object->Image().AssignPicture(picture.data(), picture.size());
    object->FormatParams().Width = width;
    object->FormatParams().Height = height;
    T& added = *object;
    FDoc->AddObject(std::move(object));
    return added;
  }
  // The paragraph holds the object alone; answers the writer's output of it.
  std::string WriteObject(const TDocObject& object, bool native, bool toMemory = true, const char* kind = "pic") {
    // Filling the paragraph anew replaces the tag of an earlier call, so one test can write
    // several objects, or one object several times.
    FBuilder.Pars().Fill(FDoc->Par(0), std::string("{") + kind + " " + std::to_string(object.TagRef()) + "}{par}");
    TDocSavingOptions options;
    options.ToMemory = toMemory ? 1 : 0;
    MakeDocRange(0, 0, 0, FDoc->Par(0).Length(), options.Range);
    TStringOutput output;
    TDocWriteContext context(*FDoc, options, output, toMemory);
    RunWritePrePass(context, 0);
    TRtfWriteSettings settings = MakeRtfWriteSettings(context);
    // Set after MakeRtfWriteSettings, which returns a whole settings value and would otherwise
    // overwrite the choice.
    settings.SupercompactOption = native;
    EXPECT_EQ(WriteRtf(*FDoc, output, settings), 0);
    // The search starts behind \fet, so a match in the header is passed over. An OLE object is
    // looked for by its outer group, since its result holds a \pict of its own. If nothing
    // matches, the whole output is returned and the failed comparison shows it.
    const size_t first = output.Bytes.find(std::string(kind) == "obj" ? "{\\object" : "{\\pict",
                                           output.Bytes.find("\\fet"));
    const size_t end = output.Bytes.rfind("\\par");
    return first == std::string::npos ? output.Bytes : output.Bytes.substr(first, end - first);
  }

  TFixtureFontSystem FFontSystem;
  TDocBuilder FBuilder;
  std::unique_ptr<TDoc> FDoc;
};

TEST_F(RtfWriterPicturesTest, NativePicturesKeepTheirFileBytes) {
  const std::vector<uint8_t> png = Png(2, 1);
  TDocPicture& picture = Add<TDocPicture>(png);
  // \picw and \pich are the object's size in hundredths of a millimetre, not pixels: 1440 × 2540 /
  // 1440 = 2540 and 720 × 2540 / 1440 = 1270.
  EXPECT_EQ(WriteObject(picture, true), "{\\pict\\pngblip\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 " +
                                            HexOfBytes(png) + "}");
  // The bytes remain a PNG; changing the kind alone must change the word, so the writer goes by
  // the stored kind.
  picture.Image().SetKind(ImageKind::Jpeg);
  EXPECT_EQ(WriteObject(picture, true).substr(0, 15), "{\\pict\\jpegblip");
}

TEST_F(RtfWriterPicturesTest, OtherwisePicturesBecomeWindowsMetafilesOfTheirPixels) {
  TDocPicture& picture = Add<TDocPicture>(Png(2, 1, 0xFF336699));
  const std::string written = WriteObject(picture, false);
  const std::string head = "{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 ";
  ASSERT_EQ(written.substr(0, head.size()), head) << written;
  // Cuts off the head and the closing brace, leaving the hex digits.
  const std::vector<uint8_t> wmf = BytesOfHex(written.substr(head.size(), written.size() - head.size() - 1));
  // Header, map mode record, two records of 10 bytes, the fixed part of the stretch record, bitmap
  // header, pixels and end record: 128 bytes. It must stop the test, because the reads below are
  // unchecked.
  ASSERT_GE(wmf.size(), size_t(18 + 8 + 10 + 10 + 28 + 40 + 8 + 6));
  EXPECT_EQ(Word(wmf, 0), 1u);
  EXPECT_EQ(Word(wmf, 2), 9u);
  // The header gives sizes in 16-bit words, hence the doubling.
  EXPECT_EQ(Dword(wmf, 6) * 2, wmf.size()) << "the header counts every word";
  // A record starts with its size in four bytes, so its function number is at offset 4 and its
  // first parameter at 6.
  EXPECT_EQ(Word(wmf, 18 + 4), 0x0103u);
  EXPECT_EQ(Word(wmf, 18 + 6), 8u) << "anisotropic mapping";
  const size_t stretch = 18 + 8 + 10 + 10;
  EXPECT_EQ(Word(wmf, stretch + 4), 0x0F43u);
  EXPECT_EQ(Dword(wmf, stretch), Dword(wmf, 12)) << "the largest record";
  const size_t pixels = stretch + 28 + 40;
  // Two pixels of 0x336699 stored as blue, green, red take 6 bytes; a bitmap row is padded to a
  // multiple of four, which adds two zeros.
  EXPECT_EQ(std::vector<uint8_t>(wmf.begin() + pixels, wmf.begin() + pixels + 8),
            (std::vector<uint8_t>{0x99, 0x66, 0x33, 0x99, 0x66, 0x33, 0, 0}));
  // The end record is three words long: its size and a zero function number.
  EXPECT_EQ(Dword(wmf, wmf.size() - 6), 3u);
  picture.Image().SetUnloaded(true);
  PictureBudget().SetLimit(1);
  WriteObject(picture, false);
  EXPECT_TRUE(picture.Image().Unloaded()) << "a full picture memory gets the decoded picture back";
}

TEST_F(RtfWriterPicturesTest, PicturesFarSmallerThanTheirMetafileAreWrittenAsThemselves) {
  // One colour compresses to almost nothing; as a bitmap in a metafile it would be 12 MB, 24 MB
  // in hex, and decoding it would take 16 MB of memory for nothing.
  const std::vector<uint8_t> png = Png(2048, 2048);
  // Guards the premise: the PNG must stay below 393216 bytes, a 32nd of the 12 MB of pixels.
  ASSERT_LT(png.size(), size_t(12 << 20) / 32);
  TDocPicture& large = Add<TDocPicture>(png);
  // Unloaded before the write, so that a decoded picture left in memory would show in the check
  // below.
  large.Image().SetUnloaded(true);
  EXPECT_EQ(WriteObject(large, false), "{\\pict\\pngblip\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 " +
                                           HexOfBytes(png) + "}");
  EXPECT_TRUE(large.Image().Unloaded()) << "never decoded";
  // A small picture's metafile is about its own size: the metafile form stays.
  TDocPicture& small = Add<TDocPicture>(Png(3, 2));
  EXPECT_EQ(WriteObject(small, false).substr(0, 17), "{\\pict\\wmetafile8");
}

TEST_F(RtfWriterPicturesTest, JpegCopiedToMemoryCarriesItsOriginalBeforeTheMetafile) {
  const std::vector<uint8_t> data = SmallJpeg();
  ASSERT_FALSE(data.empty());
  TDocPicture& picture = Add<TDocPicture>(data);
  ASSERT_EQ(picture.Image().Kind(), ImageKind::Jpeg);
  const std::string jpegData = "{\\*\\jpegdata " + HexOfBytes(data) + "}";
  const std::string written = WriteObject(picture, false, true);
  // 01000900 is the start of the metafile, the words 1 and 9, so the match proves that the JPEG
  // group stands directly before it.
  EXPECT_NE(written.find("\\pichgoal720 " + jpegData + "01000900"), std::string::npos) << written;
  EXPECT_EQ(WriteObject(picture, false, false).find("jpegdata"), std::string::npos) << "not in files";
}

TEST_F(RtfWriterPicturesTest, MetafilesKeepTheirOwnBytesUnlessNativePicturesAreWritten) {
  const std::vector<uint8_t> wmf = SmallWmf();
  TDocPicture& picture = Add<TDocPicture>(wmf);
  EXPECT_EQ(WriteObject(picture, false),
            "{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 " + HexOfBytes(wmf) + "}");
  // Native pictures carry the metafile played at the object's size, 96 × 48 pixels, as PNG.
  for (const std::vector<uint8_t>& metafile : {wmf, SmallEmf()}) {
    const std::string head = "{\\pict\\pngblip\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 ";
    const std::string written = WriteObject(Add<TDocPicture>(metafile), true);
    ASSERT_EQ(written.substr(0, head.size()), head) << written;
    const std::vector<uint8_t> png = BytesOfHex(written.substr(head.size(), written.size() - head.size() - 1));
    const TBitmap32 played = Decoder.Decode(png.data(), png.size());
    // At 96 pixels per inch a pixel is 15 twips: 1440 / 15 = 96 and 720 / 15 = 48.
    EXPECT_EQ(played.Width, 96);
    EXPECT_EQ(played.Height, 48);
  }
}

TEST_F(RtfWriterPicturesTest, ScalesAndHorizontalLines) {
  TDocPicture& picture = Add<TDocPicture>(Png(1, 1));
  const struct {
    // A lineHeight of UndefValue means no horizontal line. Fit replaces both scales when zoom is
    // on, and a scale of 100 writes no word. A line's height becomes the goal height: 100 twips
    // give \pich176, while 40000 is not kept and 30 is written, with \pich52 rounded down from
    // 52.9.
    int32_t horz, vert, zoom, fit, lineHeight;
    std::string words;
  } cases[] = {
      {80, 100, 0, 100, UndefValue, "\\picwgoal1440\\pichgoal720\\picscalex80 "},
      {80, 90, 1, 50, UndefValue, "\\picwgoal1440\\pichgoal720\\picscalex50\\picscaley50\\zoomtofitpage "},
      {100, 100, 0, 100, 100, "\\pich176\\picwgoal1440\\pichgoal100 "},
      {100, 100, 0, 100, 40000, "\\pich52\\picwgoal1440\\pichgoal30 "},
  };
  for (const auto& c : cases) {
    // One picture serves all the cases, so every field is set each time, the line height too, or a
    // value would leak into the next case.
    TDocObjFormatParams& params = picture.FormatParams();
    params.HorzScale = c.horz;
    params.VertScale = c.vert;
    params.ZoomToFitPage = c.zoom;
    params.FitScale = c.fit;
    params.SetProp(ShapeProp::HeightHR, c.lineHeight);
    const std::string written = WriteObject(picture, true);
    EXPECT_NE(written.find(c.words), std::string::npos) << c.words << "\n" << written;
    EXPECT_EQ(written.find("{\\*\\picprop") != std::string::npos, c.lineHeight != UndefValue) << written;
  }
}

TEST_F(RtfWriterPicturesTest, OleObjectsCarryTheirDataAndTheirPicture) {
  const std::vector<uint8_t> png = Png(1, 1);
  TDocOLEObject& object = Add<TDocOLEObject>(png);
  object.SetObjectKind(OleObjectKind::Embedded);
  object.SetClassName("Paint.Picture");
  object.Data() = {1, 2, 0xAB};
  // The data bytes come out as lowercase hex, and the three closing braces end the picture, the
  // result and the object.
  EXPECT_EQ(WriteObject(object, true, true, "obj"),
            "{\\object\\objemb{\\*\\objclass Paint.Picture}{\\*\\objdata 0102ab}{\\result{\\pict\\pngblip\\picw2540"
            "\\pich1270\\picwgoal1440\\pichgoal720 " + HexOfBytes(png) + "}}}");
  object.SetObjectKind(OleObjectKind::Link);
  object.SetObjectName("Chart 1");
  // Looks for the opening groups alone; the data and result behind them were compared in full
  // above.
  EXPECT_NE(WriteObject(object, true, true, "obj").find("{\\object\\objlink{\\*\\objclass Paint.Picture}"
                                                        "{\\*\\objname Chart 1}"),
            std::string::npos);
}

}  // namespace
}  // namespace tessarin::test
