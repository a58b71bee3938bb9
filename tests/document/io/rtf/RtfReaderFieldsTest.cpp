#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "document/io/IMessageBoxes.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfTokens.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TField.h"
#include "document/model/PictureFixtures.h"
#include "foundation/CodePages.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "support/ParBuilder.h"

namespace tessarin::test {
namespace {

// Loads RTF from memory into hidden documents with fake fonts, the real picture decoder and
// private temporary files. Streams are described in the builder's notation, with fields named
// by their place in the document's field list ({<0} ... {>0}) and objects without numbers.
class RtfReaderFieldsTest : public TPictureTest {
protected:
  void SetUp() override {
    TPictureTest::SetUp();
    BeginRtfLoading(FFontSystem, &Boxes);
  }
  void TearDown() override {
    EndRtfLoading();
    TPictureTest::TearDown();
  }

  std::unique_ptr<TDoc> Load(std::string_view rtf) { return LoadRtfText(rtf); }

  std::string Describe(TDoc& doc) const {
    std::string text;
    for (int32_t i = doc.StoryFirstPar(Story::Main); i <= doc.StoryLastPar(Story::Main); ++i) text += Describe(doc, i);
    return text;
  }
  std::string Describe(TDoc& doc, int32_t par) const {
    std::string text = Builder.Describe(doc.Par(par));
    for (int32_t i = 0; i < doc.FieldCount(); ++i) {
      const std::string ref = "#" + std::to_string(doc.Field(i).TagRef()) + "}";
      for (size_t at = text.find(ref); at != std::string::npos; at = text.find(ref))
        text.replace(at, ref.size(), std::to_string(i) + "}");
    }
    return std::regex_replace(text, std::regex("\\{(pic|obj) \\d+\\}"), "{$1}");
  }

  struct TReadCase {
    std::string Rtf;
    std::string Expected;
    int32_t Fields = -1;  // -1: not checked
  };
  void ExpectReads(const std::vector<TReadCase>& cases) {
    for (const TReadCase& c : cases) {
      const std::unique_ptr<TDoc> doc = Load(c.Rtf);
      ASSERT_NE(doc, nullptr) << c.Rtf;
      EXPECT_EQ(Describe(*doc), c.Expected) << c.Rtf;
      if (c.Fields >= 0) {
        EXPECT_EQ(doc->FieldCount(), c.Fields) << c.Rtf;
      }
    }
  }

  // A PNG of width x height pixels as the hexadecimal text of a \pict group.
  std::string PngHex(int32_t width, int32_t height) { return HexOfBytes(Png(width, height)); }

  TFixtureFontSystem FFontSystem;
  TQuietBoxes Boxes;
  TParBuilder Builder;
};

TEST_F(RtfReaderFieldsTest, FieldsEncloseTheirResults) {
  ExpectReads({
      {"{\\rtf1 {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}}", "{<0}3{>0}", 1},
      // A result the file left empty shows a question mark.
      {"{\\rtf1 {\\field{\\*\\fldinst PAGE}{\\fldrslt}}x}", "{<0}?{>0}x", 1},
      {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt {\\ul link}}} end}", "{<0}{ul1}link{ul0}{>0} end", 1},
      // Fields nest in results; a field inside an instruction is dropped with it.
      {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt a{\\field{\\*\\fldinst PAGE}{\\fldrslt 2}}b}}}",
       "{<0}a{<1}2{>1}b{>0}", 2},
      {"{\\rtf1 {\\field{\\*\\fldinst IF {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} = 1 \"y\"}{\\fldrslt y}}}",
       "{<0}y{>0}", 1},
      // A result that ends with its paragraph: the end follows the paragraph mark.
      {"{\\rtf1 a{\\field{\\*\\fldinst PAGE}{\\fldrslt 1\\par}}b}", "a{<0}1{par}{>0}b", 1},
      // No field for an unknown keyword, an empty instruction, or an instruction outside a field.
      {"{\\rtf1 {\\field{\\*\\fldinst NOSUCHFIELD x}{\\fldrslt r}}}", "r", 0},
      {"{\\rtf1 {\\field{\\*\\fldinst }{\\fldrslt r}}}", "r", 0},
      {"{\\rtf1 {\\*\\fldinst PAGE}a}", "a", 0},
      // Fields in skipped text leave nothing.
      {"{\\rtf1 {\\deleted {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}}a}", "a", 0},
      // An empty private field and an empty hyperlink without a picture disappear.
      {"{\\rtf1 a{\\field{\\*\\fldinst PRIVATE data}{\\fldrslt }}b}", "ab", 0},
      {"{\\rtf1 a{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt }}b}", "ab", 0},
      // An index entry written as a field has no result of its own.
      {"{\\rtf1 {\\field{\\*\\fldinst XE \"a\"}{\\fldrslt }}b}", "{<0}{>0}b", 1},
  });
}

TEST_F(RtfReaderFieldsTest, InstructionsAreKeptInTheirNormalForm) {
  const struct {
    const char* Rtf;
    std::u16string Instruction;
    uint8_t Type;
  } cases[] = {
      {"{\\rtf1 {\\field{\\*\\fldinst { hyperlink \"http://a.b/\"}}{\\fldrslt x}}}", u"HYPERLINK \"http://a.b/\"", 88},
      {"{\\rtf1 {\\field{\\*\\fldinst mergefield Name \\\\* FUSIONFORMAT}{\\fldrslt x}}}", u"MERGEFIELD Name \\* MERGEFORMAT",
       59},
      {"{\\rtf1 {\\field{\\*\\fldinst PAGE \\tab x}{\\fldrslt 1}}}", u"PAGE \tx", 33},
      // Characters the program's code page lacks stay what they are.
      {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://\\u1087?.ru\"}{\\fldrslt x}}}", u"HYPERLINK \"http://\u043F.ru\"",
       88},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TDoc> doc = Load(c.Rtf);
    ASSERT_NE(doc, nullptr) << c.Rtf;
    ASSERT_EQ(doc->FieldCount(), 1) << c.Rtf;
    EXPECT_EQ(doc->Field(0).Instruction, c.Instruction) << c.Rtf;
    EXPECT_EQ(doc->Field(0).Type, c.Type) << c.Rtf;
    EXPECT_EQ(doc->Field(0).Class, FieldClass::Field) << c.Rtf;
  }
}

TEST_F(RtfReaderFieldsTest, EmptySymbolFieldsShowTheirCharacterInTheirFont) {
  const int32_t symbol = FontManager().GetFontIndex("Symbol", DefaultCharset(), false);
  const std::string font = "{f" + std::to_string(symbol) + "}";
  const std::string back = "{f" + std::to_string(DefCharFormat()[CharValue::Font]) + "}";
  ExpectReads({
      {"{\\rtf1 {\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt }}}",
       "{<0}" + font + "\xb7" + back + "{>0}", 1},
      // Control codes show as a blank; codes beyond 8 bits as Unicode characters.
      {"{\\rtf1 {\\field{\\*\\fldinst SYMBOL 9 \\\\f \"Symbol\"}{\\fldrslt }}}", "{<0}" + font + " " + back + "{>0}", 1},
      {"{\\rtf1 {\\field{\\*\\fldinst SYMBOL 8364}{\\fldrslt }}}", "{<0}{u+20AC}{>0}", 1},
      // A result from the file stays as it is.
      {"{\\rtf1 {\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\"}{\\fldrslt x}}}", "{<0}x{>0}", 1},
  });
}

TEST_F(RtfReaderFieldsTest, EmptyLinkedPictureGetsAnInchSquarePlaceholder) {
  const std::unique_ptr<TDoc> doc = Load("{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"a.png\" \\\\d}{\\fldrslt }}}");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Describe(*doc), "{<0}{pic}{>0}");
  ASSERT_EQ(doc->ObjectRegistry().Count(), 1);
  TDocObject& picture = doc->ObjectRegistry().Object(0);
  EXPECT_EQ(picture.FormatParams().Width, 1440);
  EXPECT_EQ(picture.FormatParams().Height, 1440);
  EXPECT_EQ(picture.Image().Kind(), ImageKind::Png);
  picture.Image().SetUnloaded(false);
  ASSERT_FALSE(picture.Image().Unloaded());
  EXPECT_EQ(picture.Image().Bitmap().Width, 1);
  EXPECT_EQ(picture.Image().Bitmap().Pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  picture.Image().SetUnloaded(true);
}

TEST_F(RtfReaderFieldsTest, EmptyHyperlinkTakesThePictureInFrontAsItsResult) {
  const std::string pict = "{\\pict\\pngblip\\picwgoal100\\pichgoal100 " + PngHex(1, 1) + "}";
  const std::string link = "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt }}";
  ExpectReads({
      {"{\\rtf1 a" + pict + link + "}", "a{<0}{pic}{>0}", 1},
      // A picture that is already another hyperlink's result stays there.
      {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"y\"}{\\fldrslt " + pict + "}}" + link + "}", "{<0}{pic}{>0}", 1},
  });
}

TEST_F(RtfReaderFieldsTest, BookmarksStartAndEndWhereTheFileSays) {
  ExpectReads({
      {"{\\rtf1 a{\\*\\bkmkstart one}b{\\*\\bkmkend one}c}", "a{<0}b{>0}c", 1},
      // A name already used, in any case, is dropped with its end.
      {"{\\rtf1 {\\*\\bkmkstart x}a{\\*\\bkmkend x}{\\*\\bkmkstart X}b{\\*\\bkmkend X}}", "{<0}a{>0}b", 1},
      // An end without a start is ignored; a start without an end runs to the end.
      {"{\\rtf1 a{\\*\\bkmkend none}b}", "ab", 0},
      {"{\\rtf1 {\\*\\bkmkstart open}a\\par b}", "{<0}a{par}b{>0}", 1},
      // An end in a paragraph that is still empty closes behind the previous paragraph...
      {"{\\rtf1 {\\*\\bkmkstart p}a\\par {\\*\\bkmkend p}b}", "{<0}a{par}{>0}b", 1},
      // ...unless the bookmark also starts there.
      {"{\\rtf1 a\\par {\\*\\bkmkstart e}{\\*\\bkmkend e}b}", "a{par}{<0}{>0}b", 1},
      // A bookmark in skipped text is no bookmark: its end there would be ignored.
      {"{\\rtf1 {\\deleted {\\*\\bkmkstart d}x{\\*\\bkmkend d}}a}", "a", 0},
      // Overlapping bookmarks close by name.
      {"{\\rtf1 {\\*\\bkmkstart a}1{\\*\\bkmkstart b}2{\\*\\bkmkend a}3{\\*\\bkmkend b}}", "{<0}1{<1}2{>0}3{>1}", 2},
  });
  const std::unique_ptr<TDoc> doc = Load("{\\rtf1 {\\*\\bkmkstart caf\\'e9}a{\\*\\bkmkend caf\\'e9}}");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->FieldCount(), 1);
  EXPECT_EQ(doc->Field(0).Class, FieldClass::Bookmark);
  EXPECT_EQ(doc->Field(0).Instruction, u"caf\u00E9");
  EXPECT_EQ(Describe(*doc), "{<0}a{>0}");
  // Names beyond the Western code page end where their end stands, not at the document's end.
  const struct {
    const char* Rtf;
    std::u16string Name;
  } beyond[] = {
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 {\\*\\bkmkstart \\'ce\\'ed\\'e0}a{\\*\\bkmkend "
       "\\'ce\\'ed\\'e0}b\\par}",
       u"\u041E\u043D\u0430"},
      {"{\\rtf1 {\\*\\bkmkstart \\u945?\\u946?}a{\\*\\bkmkend \\u945?\\u946?}b\\par}", u"\u03B1\u03B2"},
  };
  for (const auto& c : beyond) {
    const std::unique_ptr<TDoc> other = Load(c.Rtf);
    ASSERT_NE(other, nullptr) << c.Rtf;
    ASSERT_EQ(other->FieldCount(), 1) << c.Rtf;
    EXPECT_EQ(other->Field(0).Instruction, c.Name) << c.Rtf;
    EXPECT_NE(Describe(*other).find("{<0}a{>0}b"), std::string::npos) << Describe(*other);
  }
}

TEST_F(RtfReaderFieldsTest, HeadersKeepFieldsButNoBookmarksOrIndexEntries) {
  const std::unique_ptr<TDoc> doc =
      Load("{\\rtf1 {\\header {\\*\\bkmkstart h}{\\xe e}a{\\field{\\*\\fldinst PAGE}{\\fldrslt 1\\par}}b\\par}"
           "{\\*\\bkmkstart h}c{\\*\\bkmkend h}}");
  ASSERT_NE(doc, nullptr);
  std::string header;
  for (int32_t i = doc->StoryFirstPar(Story::HeadersFooters); i <= doc->StoryLastPar(Story::HeadersFooters); ++i)
    header += Describe(*doc, i);
  int32_t page = -1;
  int32_t bookmarks = 0;
  for (int32_t i = 0; i < doc->FieldCount(); ++i) {
    if (doc->Field(i).Class == FieldClass::Field) page = i;
    if (doc->Field(i).Class == FieldClass::Bookmark) ++bookmarks;
    EXPECT_FALSE(doc->Field(i).IsIndexEntry());
  }
  ASSERT_GE(page, 0);
  const std::string p = std::to_string(page);
  // The result's paragraph mark is the field's last character, in the header's own paragraphs.
  EXPECT_NE(header.find("a{<" + p + "}1{par}{>" + p + "}b{par}"), std::string::npos) << header;
  EXPECT_EQ(bookmarks, 1) << "only the one in the body; the name was not taken by the header";
}

TEST_F(RtfReaderFieldsTest, IndexEntriesBecomeXeFieldsWithoutResult) {
  const struct {
    const char* Rtf;
    std::u16string Instruction;  // empty: no field
  } cases[] = {
      {"{\\rtf1 {\\xe {\\v Entry}}}", u"XE \"Entry\""},
      {"{\\rtf1 {\\xe\\bxe\\ixe Main\\:sub{\\txe see other}{\\rxe bm}\\yxe reading}}",
       u"XE \"Main:sub\" \\r \"bm\" \\t \"see other\" \\y \"reading\" \\b \\i"},
      // Quotes and backslashes are escaped; bytes read in the font's code page.
      {"{\\rtf1 {\\xe say \"hi\" \\\\ caf\\'e9}}", u"XE \"say \\\"hi\\\" \\\\ caf\u00E9\""},
      {"{\\rtf1 {\\xe \\u1087?x{\\*\\skip y}{\\field z}}}", u"XE \"\u043Fx\""},
      // Without an entry text there is no entry.
      {"{\\rtf1 {\\xe {\\txe see other}}}", u""},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TDoc> doc = Load(c.Rtf);
    ASSERT_NE(doc, nullptr) << c.Rtf;
    if (c.Instruction.empty()) {
      EXPECT_EQ(doc->FieldCount(), 0) << c.Rtf;
      EXPECT_EQ(Describe(*doc), "") << c.Rtf;
      continue;
    }
    ASSERT_EQ(doc->FieldCount(), 1) << c.Rtf;
    EXPECT_TRUE(doc->Field(0).IsIndexEntry()) << c.Rtf;
    EXPECT_EQ(doc->Field(0).Instruction, c.Instruction) << c.Rtf;
    EXPECT_EQ(Describe(*doc), "{<0}{>0}") << c.Rtf;
  }
}

TEST_F(RtfReaderFieldsTest, PngPictureKeepsItsDataSizeAndScale) {
  const std::vector<uint8_t> png = Png(3, 2);
  const std::string hex = HexOfBytes(png);
  // Data broken into lines reads as one run, also where a line break parts the two digits of
  // a byte.
  const std::string broken = hex.substr(0, 10) + "\r\n" + hex.substr(10, 31) + "\n " + hex.substr(41);
  const std::unique_ptr<TDoc> doc = Load("{\\rtf1 a{\\pict\\pngblip\\picw53\\pich35\\picwgoal300\\pichgoal600"
                                         "\\picscalex50\\picscaley2000\\zoomtofitpage " + broken + "}b}");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Describe(*doc), "a{pic}b");
  ASSERT_EQ(doc->ObjectRegistry().Count(), 1);
  TDocObject& picture = doc->ObjectRegistry().Object(0);
  EXPECT_NE(dynamic_cast<TDocPicture*>(&picture), nullptr);
  const TDocObjFormatParams& params = picture.FormatParams();
  EXPECT_EQ(params.Width, 300);
  EXPECT_EQ(params.Height, 600);
  EXPECT_EQ(params.HorzScale, 50);
  EXPECT_EQ(params.VertScale, 1000);
  EXPECT_EQ(params.ZoomToFitPage, 1);
  EXPECT_EQ(picture.Image().Kind(), ImageKind::Png);
  EXPECT_EQ(picture.Image().MetafileHeader().ExtentX, 53);
  EXPECT_EQ(picture.Image().MetafileHeader().ExtentY, 35);
  EXPECT_EQ(picture.Image().ReadFileData(), png);
}

TEST_F(RtfReaderFieldsTest, PictureWithoutGoalSizeTakesItsOwnSize) {
  const std::unique_ptr<TDoc> doc = Load("{\\rtf1 {\\pict\\pngblip\\picscalex50 " + PngHex(3, 2) + "}}");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->ObjectRegistry().Count(), 1);
  const TDocObjFormatParams& params = doc->ObjectRegistry().Object(0).FormatParams();
  EXPECT_EQ(params.Width, 45);
  EXPECT_EQ(params.Height, 30);
  EXPECT_EQ(params.HorzScale, 100);
}

TEST_F(RtfReaderFieldsTest, PictureSizesComeFromTheHeaderWithoutDecoding) {
  // Decoding these only to learn their size would take 8 MB and more of pixels each.
  QImage photo(2000, 1000, QImage::Format_RGB32);
  photo.fill(0x336699);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(photo.save(&buffer, "JPG"));
  const struct {
    const char* word;
    std::string hex;
  } cases[] = {{"pngblip", PngHex(2000, 1000)},
               {"jpegblip", HexOfBytes(std::vector<uint8_t>(jpeg.begin(), jpeg.end()))}};
  for (const auto& c : cases) {
    const std::unique_ptr<TDoc> doc = Load("{\\rtf1 {\\pict\\" + std::string(c.word) + " " + c.hex + "}}");
    ASSERT_NE(doc, nullptr) << c.word;
    ASSERT_EQ(doc->ObjectRegistry().Count(), 1) << c.word;
    TDocObject& picture = doc->ObjectRegistry().Object(0);
    EXPECT_EQ(picture.FormatParams().Width, 30000) << c.word;
    EXPECT_EQ(picture.FormatParams().Height, 15000) << c.word;
    EXPECT_TRUE(picture.Image().Unloaded()) << c.word;
    EXPECT_EQ(PictureBudget().DecodedBytes(), 0) << c.word;
  }
}

TEST_F(RtfReaderFieldsTest, MetafilesAreKeptAsDataAndSizedByTheirFrame) {
  std::vector<uint8_t> emf = SmallEmf();
  // rclFrame: two inches by one, in hundredths of a millimetre.
  for (const auto& [at, value] : {std::pair{32, 5080}, std::pair{36, 2540}})
    for (int32_t i = 0; i < 4; ++i) emf[size_t(at + i)] = uint8_t(value >> (8 * i));
  const std::vector<uint8_t> wmf = SmallWmf();
  const std::unique_ptr<TDoc> doc =
      Load("{\\rtf1 {\\pict\\emfblip " + HexOfBytes(emf) + "}{\\pict\\wmetafile8\\picw2540\\pich1270 " + HexOfBytes(wmf) + "}}");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Describe(*doc), "{pic}{pic}");
  ASSERT_EQ(doc->ObjectRegistry().Count(), 2);
  TDocObject& enhanced = doc->ObjectRegistry().Object(0);
  EXPECT_EQ(enhanced.Image().Kind(), ImageKind::Metafile);
  EXPECT_FALSE(enhanced.Image().IsWindowsMetafile());
  EXPECT_EQ(enhanced.FormatParams().Width, 2880);
  EXPECT_EQ(enhanced.FormatParams().Height, 1440);
  EXPECT_EQ(enhanced.Image().ReadFileData(), emf);
  TDocObject& windows = doc->ObjectRegistry().Object(1);
  EXPECT_TRUE(windows.Image().IsWindowsMetafile());
  EXPECT_EQ(windows.Image().MetafileHeader().MappingMode, 8);
  // The placeable header gives no box, so the extents from the file count.
  EXPECT_EQ(windows.FormatParams().Width, 1440);
  EXPECT_EQ(windows.FormatParams().Height, 720);
  EXPECT_EQ(windows.Image().ReadFileData(), wmf);
}

TEST_F(RtfReaderFieldsTest, PicturesWithoutKindOrUsableDataAreDropped) {
  const std::string png = PngHex(2, 2);
  ExpectReads({
      {"{\\rtf1 a{\\pict\\pngblip\\picwgoal100\\pichgoal100}b}", "ab"},
      {"{\\rtf1 a{\\pict\\dibitmap0\\picwgoal100\\pichgoal100 0a0b0c}b}", "ab"},
      // A cut PNG, with an odd digit at the end, cannot give its size.
      {"{\\rtf1 a{\\pict\\pngblip " + png.substr(0, 41) + "}b}", "ab"},
      {"{\\rtf1 a{\\pict\\pngblip zz}b}", "ab"},
      // Of the usual pair the first is read and the second skipped.
      {"{\\rtf1 {\\*\\shppict{\\pict\\pngblip " + png + "}}{\\nonshppict{\\pict\\wmetafile8 " + HexOfBytes(SmallWmf()) + "}}}",
       "{pic}"},
      {"{\\rtf1 {\\deleted {\\pict\\pngblip " + png + "}}a}", "a"},
  });
  // Data that runs to the end of the file ends the read without harm.
  EXPECT_NE(Load("{\\rtf1 a{\\pict\\pngblip\\picwgoal10\\pichgoal10 89504e470"), nullptr);
  EXPECT_NE(Load("{\\rtf1 a{\\pict\\pngblip 89504e470"), nullptr);
}

TEST_F(RtfReaderFieldsTest, BinaryPictureDataIsTakenAsItStands) {
  // Braces and backslashes among the bytes belong to the picture.
  const std::string jpeg("\xFF\xD8\xFF}{\\\0x", 8);
  std::string rtf = "{\\rtf1 a{\\pict\\jpegblip\\picwgoal100\\pichgoal100\\bin8 " + jpeg + "}b}";
  const std::unique_ptr<TDoc> doc = Load(rtf);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Describe(*doc), "a{pic}b");
  ASSERT_EQ(doc->ObjectRegistry().Count(), 1);
  EXPECT_EQ(doc->ObjectRegistry().Object(0).Image().ReadFileData(), std::vector<uint8_t>(jpeg.begin(), jpeg.end()));
  // A count beyond the end of the file takes what there is.
  EXPECT_NE(Load("{\\rtf1 {\\pict\\jpegblip\\picwgoal9\\pichgoal9\\bin99999999 \xFF\xD8"), nullptr);
}

TEST_F(RtfReaderFieldsTest, JpegDataWinsOverTheMetafileBesideIt) {
  const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x01, 0x02};
  const std::unique_ptr<TDoc> doc = Load("{\\rtf1 {\\pict\\wmetafile8\\picwgoal100\\pichgoal200{\\*\\jpegdata " +
                                         HexOfBytes(jpeg) + "}" + HexOfBytes(SmallWmf()) + "}}");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->ObjectRegistry().Count(), 1);
  TDocObjectImage& image = doc->ObjectRegistry().Object(0).Image();
  EXPECT_EQ(image.Kind(), ImageKind::Jpeg);
  EXPECT_EQ(image.ReadFileData(), jpeg);
}

TEST_F(RtfReaderFieldsTest, HorizontalLineIgnoresItsDataAndTakesItsDefaults) {
  const std::unique_ptr<TDoc> doc = Load(
      "{\\rtf1 {\\pict{\\*\\picprop{\\sp{\\sn FHORIZRULE}{\\sv 1}}{\\sp{\\sn fillColor}{\\sv 255}}"
      "{\\sp{\\sn fFilled}{\\sv yes}}{\\sp{\\sn unknownName}{\\sv 5}}{\\other}}\\pngblip 0102}}");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Describe(*doc), "{pic}");
  ASSERT_EQ(doc->ObjectRegistry().Count(), 1);
  TDocObject& line = doc->ObjectRegistry().Object(0);
  EXPECT_TRUE(line.IsHorizontalLine());
  const TDocObjFormatParams& params = line.FormatParams();
  EXPECT_EQ(params.GetProp(ShapeProp::FillColor), 255);
  EXPECT_EQ(params.GetProp(ShapeProp::HeightHR), 30);
  EXPECT_EQ(params.GetProp(ShapeProp::Filled), 1);
  EXPECT_EQ(params.GetProp(ShapeProp::Line), 0);
  EXPECT_EQ(params.Props().size(), 8u) << "the six defaults, the colour and the height";
  line.Image().SetUnloaded(false);
  ASSERT_FALSE(line.Image().Unloaded());
  EXPECT_EQ(line.Image().Bitmap().Pixel(0, 0) & 0xFFFFFF, 0xFF0000u) << "red, 0x0000FF as the file stores it";
  line.Image().SetUnloaded(true);
}

TEST_F(RtfReaderFieldsTest, ObjectsKeepTheirDataWithTheirResultPicture) {
  const std::string pict = "{\\pict\\pngblip\\picwgoal300\\pichgoal400 " + PngHex(1, 1) + "}";
  const std::unique_ptr<TDoc> doc =
      Load("{\\rtf1 a{\\object\\objlink\\objw100\\objh200{\\*\\objclass Paint.Picture}{\\*\\objname Name}"
           "{\\*\\objdata 010\r\n2ff}{\\result {\\*\\shppict" + pict + "}text}}b}");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Describe(*doc), "a{obj}b");
  ASSERT_EQ(doc->ObjectRegistry().Count(), 1);
  auto* object = dynamic_cast<TDocOLEObject*>(&doc->ObjectRegistry().Object(0));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->ObjectKind(), OleObjectKind::Link);
  EXPECT_EQ(object->ClassName(), "Paint.Picture");
  EXPECT_EQ(object->ObjectName(), "Name");
  EXPECT_EQ(object->Data(), (std::vector<uint8_t>{0x01, 0x02, 0xFF}));
  EXPECT_EQ(object->FormatParams().Width, 300);
  EXPECT_EQ(object->Image().Kind(), ImageKind::Png);

  ExpectReads({
      // Without a picture in its result an object is dropped.
      {"{\\rtf1 a{\\object\\objemb{\\*\\objdata 01}{\\result text}}b}", "ab"},
      {"{\\rtf1 a{\\object\\objemb{\\*\\objdata 01}}b}", "ab"},
  });
  const std::unique_ptr<TDoc> plain = Load("{\\rtf1 {\\object{\\*\\objdata 01}{\\result " + pict + "}}}");
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(plain->ObjectRegistry().Count(), 1);
  EXPECT_EQ(dynamic_cast<TDocOLEObject&>(plain->ObjectRegistry().Object(0)).ObjectKind(), OleObjectKind::Embedded);
}

}  // namespace
}  // namespace tessarin::test
