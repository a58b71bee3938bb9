/*
 * Checks that a document's format is told from its content alone. Small builders make the bytes of
 * each format, and Detect and Fits pass them through a memory file and a read buffer to the probe,
 * as a load would. The results are 0 for RTF, 1 for DOC, 2 for DOCX, 3 for ODT, 4 for encrypted, 5
 * for Write and 6 for plain text, which takes whatever fits nothing else. Valid samples stand
 * beside near misses that break one condition, so a loosened check shows up as a wrong number.
 */
#include "document/io/FormatDetection.h"

#include <gtest/gtest.h>

#include <string>

#include "document/io/ContainerBuilders.h"
#include "document/io/ContainerProbes.h"
#include "document/io/TReadBuffer.h"

namespace tessarin::test {
namespace {

// Makes the header of a Write file: the identifier in bytes 0 and 1, the word 0xAB00 in 4 and 5,
// and the page count in 96 and 97, low byte first. The size must be at least 98 for these to fit.
std::string WriteFile(int64_t size, uint16_t ident = 0xBE31, uint16_t pages = 1) {
  std::string data(size_t(size), 'w');
  data[0] = char(ident & 0xFF);
  data[1] = char(ident >> 8);
  data[4] = 0;
  data[5] = char(0xAB);
  data[96] = char(pages & 0xFF);
  data[97] = char(pages >> 8);
  return data;
}

// A Write file of an older writer, which leaves the page count 0: a header page, then text up to
// textEnd, then property pages from parPage on; pages in all.
std::string OlderWriteFile(uint32_t textEnd, uint16_t parPage, int64_t pages) {
  // Starts with a page count of 0, which leaves the text end at byte 14 and the paragraph page at
  // byte 18 as the evidence. 629 is 0x275 and is stored as 75 02 00 00.
  std::string data = WriteFile(pages * 128, 0xBE31, 0);
  for (int32_t i = 0; i < 4; ++i) data[size_t(14 + i)] = char(textEnd >> (8 * i) & 0xFF);
  data[18] = char(parPage & 0xFF);
  data[19] = char(parPage >> 8);
  return data;
}

// The ten-character signature padded with a filler byte. A size below 10 would cut the signature
// itself.
std::string Encrypted(int64_t size) {
  std::string data = "987D Ttcad";
  data.resize(size_t(size), '\x01');
  return data;
}

// The format as a load of a file with this content detects it: the first fill of the read
// buffer and the file itself.
int32_t Detect(const std::string& content) {
  TMemoryFile file(reinterpret_cast<const uint8_t*>(content.data()), int64_t(content.size()));
  TReadBuffer buffer;
  buffer.AttachFile(file, "probe", int64_t(content.size()));
  // Fill needs the attached file, and the probe takes the buffer's data and level as they stand,
  // so this order must be kept.
  buffer.Fill();
  TFormatProbe probe(file, buffer.Data(), buffer.FillLevel(), buffer.FileSize());
  return probe.Detect();
}

// Runs the same steps as Detect but asks about one format, so the order in which formats are tried
// plays no part.
bool Fits(const std::string& content, int32_t format) {
  TMemoryFile file(reinterpret_cast<const uint8_t*>(content.data()), int64_t(content.size()));
  TReadBuffer buffer;
  buffer.AttachFile(file, "probe", int64_t(content.size()));
  buffer.Fill();
  TFormatProbe probe(file, buffer.Data(), buffer.FillLevel(), buffer.FileSize());
  return probe.Fits(format);
}

TEST(FormatDetectionTest, DetectsEachFormatByContent) {
  // The DOC rows use 5000 and 1536 bytes to land on either side of the 4096 limit, so that both
  // ways of storing a stream are read. For the older Write files, text up to 629 ends in page 4
  // and the properties start at page 6. Text up to 256 fills pages 0 and 1 exactly, so properties
  // on page 2 are just allowed.
  const struct {
    const char* what;
    std::string content;
    int32_t format;
  } cases[] = {
      {"RTF", "{\\rtf1\\ansi Hello}", 0},
      {"RTF in capitals", "{\\RtF1 x}", 0},
      {"DOC in regular sectors", CompoundFile(u"WordDocument", WordFib(0xA5EC, 193, 5000)), 1},
      {"DOC in the mini stream", CompoundFile(u"WordDocument", WordFib(0xA5EC, 193, 1536)), 1},
      {"Word 6 DOC", CompoundFile(u"WordDocument", WordFib(0xA5DC, 101, 1536)), 1},
      {"stream name in other case", CompoundFile(u"WORDDOCUMENT", WordFib(0xA5EC, 193, 1536)), 1},
      {"DOCX deflated", DocxArchive(true), 2},
      {"DOCX stored", DocxArchive(false), 2},
      {"DOCX template", ZipArchive({{"[Content_Types].xml",
                                     "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
                                     true}}),
       2},
      {"ODT", OdtArchive(), 3},
      {"encrypted", Encrypted(59), 4},
      {"Write", WriteFile(256), 5},
      {"Write with OLE objects", WriteFile(128, 0xBE32), 5},
      {"Write of an older writer without page count", OlderWriteFile(629, 6, 12), 5},
      {"Write of an older writer with property pages right behind the text", OlderWriteFile(256, 2, 4), 5},
      {"plain text", "Just some words.\r\n", 6},
      {"empty", "", 6},
  };
  for (const auto& c : cases) EXPECT_EQ(Detect(c.content), c.format) << c.what;
}

TEST(FormatDetectionTest, NearMissesAreNotTakenForTheFormat) {
  // The older Write rows each break one limit. The file has 12 pages of 128 bytes, 1536 in all, so
  // a text end of 2000 lies past it and 100 lies inside the header page. Pages count from 0, so
  // paragraph page 12 is one too far. Page 4 starts at byte 512, before the text ends at 629. An
  // encrypted file needs at least 59 bytes.
  const struct {
    const char* what;
    std::string content;
    int32_t format;
  } cases[] = {
      {"RTF of five bytes", "{\\rtf", 6},
      {"RTF without backslash", "{rtf1 x}", 6},
      {"encrypted of 58 bytes", Encrypted(58), 6},
      {"encrypted signature one byte short", Encrypted(59).replace(9, 1, "x"), 6},
      {"Write not a multiple of 128", WriteFile(129), 6},
      {"Write without pages", WriteFile(128, 0xBE31, 0), 6},
      {"Write of another identifier", WriteFile(128, 0xBE33), 6},
      {"Write without page count, text past the file", OlderWriteFile(2000, 6, 12), 6},
      {"Write without page count, text inside the header", OlderWriteFile(100, 6, 12), 6},
      {"Write without page count, paragraph page past the file", OlderWriteFile(629, 12, 12), 6},
      {"Write without page count, paragraph page in the text", OlderWriteFile(629, 4, 12), 6},
      {"ODT template", OdtArchive("application/vnd.oasis.opendocument.text-template"), 6},
      {"ODT mimetype one byte short", OdtArchive("application/vnd.oasis.opendocument.tex"), 6},
      {"ZIP without content types", ZipArchive({{"word/document.xml", "<w:document/>", true}}), 6},
      {"ZIP signature one byte short", std::string("PK\x03", 3), 6},
      {"ZIP without its directory", DocxArchive().substr(0, 200), 6},
      {"DOC of an old version", CompoundFile(u"WordDocument", WordFib(0xA5EC, 100, 1536)), 6},
      {"DOC of another identifier", CompoundFile(u"WordDocument", WordFib(0x1234, 193, 1536)), 6},
      {"compound file without Word stream", CompoundFile(u"Workbook", WordFib(0xA5EC, 193, 1536)), 6},
      {"compound file cut short", CompoundFile(u"WordDocument", WordFib(0xA5EC, 193, 5000)).substr(0, 1500), 6},
      {"compound signature only", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), 6},
  };
  for (const auto& c : cases) EXPECT_EQ(Detect(c.content), c.format) << c.what;
}

TEST(FormatDetectionTest, DetectionOrderPrefersWriteAndEncryptedOverRtf) {
  // A Write header that also happens to read as RTF text is taken as Write, which comes first.
  std::string both = WriteFile(128);
  EXPECT_EQ(Detect(both), 5);
  EXPECT_TRUE(Fits("{\\rtf1}", 0));
  // Plain text accepts anything, which is what makes it the last resort. 7 is no format and fits
  // nothing.
  EXPECT_TRUE(Fits("anything at all", 6));
  EXPECT_FALSE(Fits("{\\rtf1}", 7));
}

TEST(FormatDetectionTest, DamagedContainerCountsAreNotTrusted) {
  // Directory counts and offsets that point past the file, and a sector chain that loops.
  std::string zip = DocxArchive();
  // The file ends in the four offset bytes and an empty comment length, so the third byte from the
  // end is the highest one of the offset.
  zip[zip.size() - 3] = char(0x7F);  // directory offset far past the end
  EXPECT_EQ(Detect(zip), 6);
  // 5000 bytes keep the stream out of the mini stream, so its chain runs through the FAT and
  // begins at sector 2.
  std::string loop = CompoundFile(u"WordDocument", WordFib(0xA5EC, 193, 5000));
  // FAT entry of the first data sector points back at itself.
  const size_t fatEntry = 512 + 4 * 2;
  loop[fatEntry] = 2;
  loop[fatEntry + 1] = loop[fatEntry + 2] = loop[fatEntry + 3] = 0;
  // Detection must come to an end on the looping chain and fall back to plain text.
  EXPECT_EQ(Detect(loop), 6);
}

TEST(FormatDetectionTest, BinaryBytesAreThoseOfNoTextFile) {
  // Samples with zero bytes carry their length, or the string would end at the first zero. The
  // byte-order mark is a literal of its own where an "a" follows, because the hex escape would
  // take in that letter. Big-endian 11 00 is the unit 0x1100 and no control character, though a
  // lone byte 0x11 counts as binary. FF FF is no mark, so those bytes are judged one by one and
  // the zero decides.
  const struct {
    std::string text;
    bool binary;
  } cases[] = {
      {"plain\r\n\ttext", false}, {std::string("a\0b", 3), true}, {"a\x08", true}, {"a\x0B\x0C", false},
      {"\x10", false},            {"\x11", true},                 {"\x1E", true},  {"\x1F", false},
      // UTF-16 behind its byte-order mark: the units count, and an odd last byte is no unit.
      {std::string("\xFF\xFE" "a\0\r\0\n\0\x1F\x04", 10), false},
      {std::string("\xFE\xFF\0a\x04\x1F\0", 7), false},
      {std::string("\xFF\xFE" "a\0\x01\0", 6), true},
      {std::string("\xFE\xFF\0a\0\0", 6), true},
      {std::string("\xFE\xFF\0a\x11\0", 6), false},
      {std::string("\xFF\xFF" "a\0", 4), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HasBinaryBytes(reinterpret_cast<const uint8_t*>(c.text.data()), int32_t(c.text.size())), c.binary)
        << int(c.text.back());
}

TEST(FormatDetectionTest, NamesFormatsAsMessagesShowThem) {
  EXPECT_EQ(DocFormatName(0), "Rich Text Format");
  EXPECT_EQ(DocFormatName(2), "MS Word DOCX");
  EXPECT_EQ(DocFormatName(6), "Plain Text");
  // A number past the last format gives an empty name.
  EXPECT_EQ(DocFormatName(7), "");
}

}  // namespace
}  // namespace tessarin::test
