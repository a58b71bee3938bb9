/*
 * Checks the stored forms of settings: names coded against the name before, zlib-packed blocks of
 * writing data and e-book data, and text lists. Valid values go through encoder and decoder and
 * must come back equal. For foreign or damaged input the tests build the raw bytes by hand, pack
 * them with ZlibCompress and pass them to the decoder, so the block layouts are spelt out here
 * too.
 */
#include "foundation/SettingsBlocks.h"

#include <gtest/gtest.h>

#include "foundation/Errors.h"

namespace tessarin {

// The first byte of a coded name is the shared length plus 13: 15 shared characters give 28, the
// limit of 18 gives 31, and 2, the least that is coded, gives 15. These codes all lie below the
// space character, which keeps them apart from names stored whole such as "other".
TEST(SettingsBlocksTest, NamesShareAtMostEighteenCharactersWithTheNameBefore) {
  const std::string previous = "/home/user/Documents/Letters/2024/a.rtf";
  const struct {
    std::string name;
    std::string coded;
  } cases[] = {
      {previous.substr(0, 15) + "XYZ", std::string(1, char(28)) + "XYZ"},  // 15 shared
      {previous.substr(0, 40) + "b", std::string(1, char(31)) + previous.substr(18, 22) + "b"},
      {"/x", "/x"},                                                        // one shared is not worth it
      {"/h", std::string(1, char(15))},                                    // the whole name shared
      {"other", "other"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FrontCodeName(previous, c.name), c.coded) << c.name;
    EXPECT_EQ(ExpandFrontCodedName(previous, c.coded), c.name) << c.name;
  }
  // A code asking for more than the previous name holds takes what there is.
  EXPECT_EQ(ExpandFrontCodedName("ab", std::string(1, char(20)) + "c"), "abc");
}

TEST(SettingsBlocksTest, WritingDataRoundTripsAndToleratesOtherRecordSizes) {
  const std::vector<TWritingDataEntry> entries = {
      {"%Letters/a.rtf", 3600, 2, 740000}, {"%Letters/b.rtf", 60, 1, 740001}, {"/tmp/c.rtf", 0, 0, 0}};
  const auto block = EncodeWritingData(entries);
  EXPECT_EQ(DecodeWritingData(block), entries);
  EXPECT_TRUE(EncodeWritingData({}).empty());
  EXPECT_TRUE(DecodeWritingData({}).empty());

  // A newer writer's 16-byte records keep their first 12 bytes; an older writer's 8-byte
  // records get zeros.
  for (uint16_t size : {uint16_t(16), uint16_t(8)}) {
    // The unpacked block is a little-endian word with the record size, then for each entry a
    // length byte, the name and the record. Size 16 appends the integers 1 to 4 and size 8 only 1
    // and 2, so LastDay is 3 or falls back to 0.
    std::vector<uint8_t> raw;
    AppendWordLE(raw, size);
    raw.push_back(3);
    AppendText(raw, "/ab");
    for (uint16_t i = 0; i < size / 4; ++i) AppendIntLE(raw, i + 1);
    const auto decoded = DecodeWritingData(ZlibCompress(raw));
    ASSERT_EQ(decoded.size(), 1u) << size;
    EXPECT_EQ(decoded[0].Name, "/ab");
    EXPECT_EQ(decoded[0].EditSeconds, 1);
    EXPECT_EQ(decoded[0].Counter, 2);
    EXPECT_EQ(decoded[0].LastDay, size == 16 ? 3 : 0);
  }
}

TEST(SettingsBlocksTest, DamagedBlocksGiveTheEntriesBeforeTheDamage) {
  std::vector<uint8_t> raw;
  AppendWordLE(raw, 12);
  raw.push_back(2);
  AppendText(raw, "/a");
  for (int i = 0; i < 3; ++i) AppendIntLE(raw, 7);
  raw.push_back(200);  // a name that runs past the end
  AppendText(raw, "/b");
  const auto decoded = DecodeWritingData(ZlibCompress(raw));
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded[0].Name, "/a");

  const std::vector<uint8_t> garbage = {1, 2, 3, 4, 5};
  EXPECT_TRUE(DecodeWritingData(garbage).empty());
  EXPECT_TRUE(DecodeEbookMeta(garbage).empty());
  // Half a zlib stream yields no entries, unlike a whole stream with damaged contents, which keeps
  // the good ones.
  auto truncated = ZlibCompress(raw);
  truncated.resize(truncated.size() / 2);
  EXPECT_TRUE(DecodeWritingData(truncated).empty());

  // No record size leads this block: each entry is a length byte, the name, a four-byte data size
  // and the data.
  std::vector<uint8_t> meta;
  meta.push_back(2);
  AppendText(meta, "/a");
  AppendIntLE(meta, 3);
  AppendText(meta, "xyz");
  meta.push_back(2);
  AppendText(meta, "/b");
  AppendIntLE(meta, -1);  // a size far past the end
  const auto entries = DecodeEbookMeta(ZlibCompress(meta));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Data, (std::vector<uint8_t>{'x', 'y', 'z'}));
}

TEST(SettingsBlocksTest, EbookMetaRoundTrips) {
  const std::vector<TEbookMetaEntry> entries = {{"%Books/one.rtf", {1, 2, 3}}, {"%Books/two.rtf", {}}};
  EXPECT_EQ(DecodeEbookMeta(EncodeEbookMeta(entries)), entries);
}

TEST(SettingsBlocksTest, DecompressionIsBounded) {
  const std::vector<uint8_t> zeros(100000, 0);
  const auto packed = ZlibCompress(zeros);
  EXPECT_EQ(ZlibDecompress(packed, zeros.size()), zeros);
  // The second argument is the most the output may take: exactly 100000 bytes pass, a limit of
  // 99999 throws.
  EXPECT_THROW(ZlibDecompress(packed, zeros.size() - 1), TReaderError);
}

// CR LF, a lone CR and a lone LF each end a line, and a break at the end opens no further one, so
// "\r\n" is one empty line, not two.
TEST(SettingsBlocksTest, TextLinesSplitAsAStringListDoes) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\nb\rc", {"a", "b", "c"}},
      {"\r\n", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text;
  EXPECT_EQ(JoinTextLines({"a", "", "b"}), "a\r\n\r\nb");
}

}  // namespace tessarin
