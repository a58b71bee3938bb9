/*
 * Checks the fixed lexicon format from both sides: what EncodeFixedLexicon writes and what
 * DecodeFixedLexicon accepts. Encoder tests unpack the file with Stream and compare the bytes, or
 * decode it again and list the result with Words. Decoder tests build a file by hand with
 * RawLexicon, whose header can claim counts and sizes that the stream does not bear out. Such a
 * file must be refused with TReaderError.
 */
#include "language/LexiconFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "foundation/Errors.h"

namespace tessarin {
namespace {

// The header and compressed stream of a fixed lexicon, with whatever counts a test claims.
std::vector<uint8_t> RawLexicon(const std::string& stream, uint32_t count, uint32_t textSize, uint32_t streamSize,
                                bool annotated = false) {
  // The header takes 24 bytes: five 32-bit numbers, the annotation byte and three zero bytes. The
  // sizes are written as the caller claims them, never measured from the stream.
  std::vector<uint8_t> file;
  auto put = [&file](uint32_t v) {
    // Lowest byte first: 1033 is 0x0409 and becomes 09 04 00 00.
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(v >> (8 * i)));
  };
  put(FixedLexiconMagic);
  put(count);
  put(streamSize);
  put(textSize);
  put(1033);
  file.push_back(annotated ? 1 : 0);
  file.insert(file.end(), 3, 0);
  // compressBound gives the worst case for the buffer; compress2 then sets size to the real
  // length, and only that many bytes go into the file.
  uLongf size = compressBound(uLong(stream.size()));
  std::vector<uint8_t> packed(size);
  compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size()), 9);
  file.insert(file.end(), packed.begin(), packed.begin() + ptrdiff_t(size));
  return file;
}

std::string Stream(const std::vector<uint8_t>& file) {
  // The unpacked stream has to fit in these 64 KiB, otherwise uncompress reports an error and the
  // expectation fails.
  std::vector<uint8_t> out(1 << 16);
  uLongf size = uLongf(out.size());
  EXPECT_EQ(uncompress(out.data(), &size, file.data() + FixedLexiconHeaderSize, uLong(file.size() - FixedLexiconHeaderSize)), Z_OK);
  return std::string(reinterpret_cast<const char*>(out.data()), size);
}

std::vector<std::string> Words(const TFixedLexiconData& data) {
  std::vector<std::string> words;
  for (int32_t i = 0; i < data.Count(); ++i) words.emplace_back(data.Word(i));
  return words;
}

TEST(LexiconFileTest, FrontCodingCopiesPrefixesAndTogglesTheFirstLetter) {
  const std::vector<uint8_t> file = EncodeFixedLexicon({"apples", "Apple", "apple"}, 1033, false);
  // After "apple", 05 copies five letters and 00 toggles the case of the first, giving "Apple".
  // The next 05 copies from "Apple", adds "s", and 00 toggles back to "apples". The length 13 is
  // spelled out because the literal contains zero bytes.
  EXPECT_EQ(Stream(file), std::string("apple\x7F\x05\x00\x7F\x05s\x00\x7F", 13));
  const TFixedLexiconData data = DecodeFixedLexicon(file);
  EXPECT_EQ(Words(data), (std::vector<std::string>{"apple", "Apple", "apples"}));
}

TEST(LexiconFileTest, AWordBeginningBelow0x40AfterAnotherHasPrefixByteZero) {
  const std::vector<uint8_t> file = EncodeFixedLexicon({"3rd", "4th"}, 1033, false);
  // The literal is split after \x00 because the digit 4 would otherwise be read as part of the hex
  // escape.
  EXPECT_EQ(Stream(file), std::string("3rd\x7F\x00" "4th\x7F", 9));
  EXPECT_EQ(Words(DecodeFixedLexicon(file)), (std::vector<std::string>{"3rd", "4th"}));
}

TEST(LexiconFileTest, A7FDirectlyAfterThePrefixByteBelongsToTheWord) {
  // "ab", then a word copying "ab" and adding 0x7F and "c".
  const std::string stream("ab\x7F\x02\x7F" "c\x7F", 7);
  // The text size counts each decoded word plus one byte: "ab" makes 3, and "ab", 0x7F, "c" makes
  // 5.
  const TFixedLexiconData data = DecodeFixedLexicon(RawLexicon(stream, 2, 3 + 5, uint32_t(stream.size())));
  ASSERT_EQ(data.Count(), 2);
  EXPECT_EQ(data.Word(1), std::string("ab\x7F" "c"));
}

TEST(LexiconFileTest, BothCasesOfALetterShareOneIndexRange) {
  const TFixedLexiconData data =
      DecodeFixedLexicon(EncodeFixedLexicon({"Zebra", "apple", "Anna", "axe", "Berlin", "banana", "Apple"}, 1033, false));
  EXPECT_EQ(data.First['a'], data.First['A']);
  EXPECT_EQ(data.Last['a'], data.Last['A']);
  // Four of the seven words begin with a or A and take indexes 0 to 3, so the b range starts at 4.
  EXPECT_EQ(data.First['a'], 0);
  EXPECT_EQ(data.Last['a'], 3);
  EXPECT_EQ(data.First['b'], 4);
  EXPECT_EQ(data.First['c'], NoLexiconIndex);
  for (int32_t i = data.First['a']; i <= data.Last['a']; ++i) EXPECT_TRUE(data.Word(i)[0] == 'a' || data.Word(i)[0] == 'A');
}

TEST(LexiconFileTest, AnnotationsFollowTheirWord) {
  // The first tab ends the word and further tabs separate its annotations. "alot" with a bare tab
  // has one empty annotation, while "the" without a tab has none.
  const TFixedLexiconData data = DecodeFixedLexicon(EncodeFixedLexicon({"teh\tthe\ttea", "alot\t", "the"}, 1033, true));
  ASSERT_EQ(data.Count(), 3);
  EXPECT_EQ(data.Word(0), "alot");
  EXPECT_TRUE(data.IsAnnotatedEntry(0));
  EXPECT_EQ(data.Annotations(0), (std::vector<std::string_view>{""}));
  EXPECT_EQ(data.Word(1), "teh");
  EXPECT_EQ(data.Annotations(1), (std::vector<std::string_view>{"the", "tea"}));
  EXPECT_FALSE(data.IsAnnotatedEntry(2));
}

TEST(LexiconFileTest, AFileThatDisagreesWithItsHeaderIsRefused) {
  const std::string good("ab\x7F\x01" "c\x7F", 6);  // "ab", "ac": 6 bytes of text
  // Apart from the damaged streams, each row keeps the good stream and misstates one header value.
  // The stream size is the length before compression, 6 for the good stream, which here happens to
  // equal its text size.
  const struct {
    const char* name;
    std::string stream;
    uint32_t count, textSize, streamSize;
  } cases[] = {
      {"more words than counted", good, 1, 6, 6},
      {"fewer words than counted", good, 3, 6, 6},
      {"text larger than claimed", good, 2, 5, 6},
      {"text smaller than claimed", good, 2, 7, 6},
      {"stream longer than claimed", good, 2, 6, 5},
      {"stream shorter than claimed", good, 2, 6, 7},
      {"copy beyond the word before", std::string("ab\x7F\x05" "c\x7F", 6), 2, 7, 6},
      {"word not ended", std::string("ab\x7F\x01" "c", 5), 2, 6, 5},
      {"words out of order", std::string("b\x7F" "a\x7F", 4), 2, 4, 4},
      {"zero byte inside a word", std::string("a\x00" "b\x7F", 4), 1, 4, 4},
      {"huge stream size", good, 2, 6, 0xFFFFFFF0u},
      {"count beyond the stream", good, 0x7FFFFFFF, 6, 6},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(DecodeFixedLexicon(RawLexicon(c.stream, c.count, c.textSize, c.streamSize)), TReaderError) << c.name;
  }
  // The same builder with true claims passes, so the refusals above come from the changed values
  // and not from the way the file is put together.
  EXPECT_NO_THROW(DecodeFixedLexicon(RawLexicon(good, 2, 6, 6)));
  std::vector<uint8_t> cut = RawLexicon(good, 2, 6, 6);
  // A zlib stream ends in a four-byte checksum, so cutting five bytes also takes away compressed
  // data.
  cut.resize(cut.size() - 5);
  EXPECT_THROW(DecodeFixedLexicon(cut), TReaderError) << "compressed stream cut off";
  // One byte less than the 24-byte header.
  EXPECT_THROW(DecodeFixedLexicon(std::vector<uint8_t>(23, 0)), TReaderError) << "short file";
}

TEST(LexiconFileTest, EncodingRefusesEntriesTheFormatCannotHold) {
  // 0x7F ends a word in the stream, a tab has a meaning only in an annotated lexicon, and an empty
  // word is refused as well.
  EXPECT_THROW(EncodeFixedLexicon({std::string("a\x7F" "b")}, 1033, false), std::invalid_argument);
  EXPECT_THROW(EncodeFixedLexicon({"a\tb"}, 1033, false), std::invalid_argument);
  EXPECT_THROW(EncodeFixedLexicon({""}, 1033, false), std::invalid_argument);
}

TEST(LexiconFileTest, RoundTripKeepsAccentedWordsAndLongPrefixes) {
  const std::string longWord(70, 'x');
  const std::vector<std::string> words = {"caf\xE9", "Caf\xE9", "\xC9" "cole", longWord + "a", longWord + "b", "x"};
  const TFixedLexiconData data = DecodeFixedLexicon(EncodeFixedLexicon(words, 1033, false));
  std::vector<std::string> decoded = Words(data);
  std::vector<std::string> expected = words;
  // The encoder puts the words in its own order, so both lists are sorted before they are
  // compared.
  std::sort(decoded.begin(), decoded.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(decoded, expected);
  // 0xC9 and 0xE9 are the two cases of one accented letter and share a range just as A and a do.
  EXPECT_EQ(data.First[0xC9], data.First[0xE9]);
}

}  // namespace
}  // namespace tessarin
