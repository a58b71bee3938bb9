/*
 * Checks the encrypted file layout in memory: bytes go through TEncryptingOutput into a string,
 * and that string is served back as a file to ReadEncryptedHeader, UnwrapContentKey and
 * TDecryptingFile. The tests cover the sizes around chunk borders, the header's byte positions,
 * the refusal of damaged or excessive input, and the repetition of a read after an error. Encipher
 * and Open are the two halves of the round trip, and the derived key is the one thing they share
 * besides the bytes.
 */
#include "document/io/crypt/EncryptedFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "CryptTestSupport.h"
#include "document/io/FormatDetection.h"
#include "foundation/Errors.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// The bytes handed to it, and a file over bytes, so that the cipher is tested without a disk.
class TBytesOutput final : public IDocWriteOutput {
public:
  void WriteBytes(const uint8_t* data, int32_t count) override { Bytes.append(reinterpret_cast<const char*>(data), size_t(count)); }
  void FlushWriteBuffer() override {}
  void UpdateSaveProgress(int32_t) override {}
  std::string Bytes;
};

class TBytesFile final : public IFile {
public:
  explicit TBytesFile(std::string bytes) : Bytes(std::move(bytes)) {}
  int64_t Size() override { return int64_t(Bytes.size()); }
  int64_t ReadAt(int64_t position, void* buffer, int64_t count) override {
    // Makes the next FailReads reads return -1, the sign of a read error, as opposed to the 0
    // returned at the end of the bytes.
    if (FailReads > 0) {
      --FailReads;
      return -1;
    }
    // Also keeps the subtraction below from going negative, which would turn into a huge count for
    // memcpy.
    if (position >= int64_t(Bytes.size())) return 0;
    const int64_t n = std::min<int64_t>(count, int64_t(Bytes.size()) - position);
    std::memcpy(buffer, Bytes.data() + position, size_t(n));
    return n;
  }
  std::string Bytes;
  int32_t FailReads = 0;
};

// The i * 7 term alone repeats every 256 bytes, so data handed out from the wrong place could
// still compare equal. The i / 251 term shifts it: byte 0 is 0, while byte 256 is 1792 + 1, cut to
// 1.
std::string PlainPattern(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = char((i * 7 + i / 251) & 0xFF);
  return text;
}

// Writes the given pieces first and the rest in one call, to show that the split does not matter
// to the reader. The pieces together must not be longer than plain, or the size of the rest would
// wrap around.
std::string Encipher(const std::string& plain, const TDocPassword& key, const std::vector<size_t>& pieces = {}) {
  TBytesOutput output;
  TEncryptingOutput cipher(output, key);
  size_t at = 0;
  for (const size_t piece : pieces) {
    cipher.WriteBytes(reinterpret_cast<const uint8_t*>(plain.data() + at), int32_t(piece));
    at += piece;
  }
  cipher.WriteBytes(reinterpret_cast<const uint8_t*>(plain.data() + at), int32_t(plain.size() - at));
  // Finish closes the stream with its last chunk, so the output is complete only after this call.
  cipher.Finish();
  return output.Bytes;
}

// Has three outcomes: a readable body, nullptr when the key does not unwrap the content key, or a
// TReaderError from a header that is refused. The body reads from file later on, so file has to
// outlive it.
std::unique_ptr<TDecryptingFile> Open(TBytesFile& file, const TDocPassword& key) {
  const TEncryptedHeader header = ReadEncryptedHeader(file, "test.cod");
  std::unique_ptr<TSecret> contentKey = UnwrapContentKey(header, key);
  if (!contentKey) return nullptr;
  return std::make_unique<TDecryptingFile>(file, "test.cod", header, std::move(contentKey));
}

class EncryptedFormatTest : public TCryptTest {};

// Each size is written, checked as a whole, read forwards in one go and then read from three
// places in descending order.
TEST_F(EncryptedFormatTest, BodiesOfEverySizeAroundTheChunkBordersComeBackWhateverTheReadPattern) {
  const auto key = Key("correct horse");
  const int64_t sizes[] = {0, 1, EncryptedChunkPlain - 1, EncryptedChunkPlain, EncryptedChunkPlain + 1,
                           3 * int64_t(EncryptedChunkPlain) + 5};
  for (const int64_t size : sizes) {
    const std::string plain = PlainPattern(size_t(size));
    // The pieces 3 and 7 need ten bytes, so the sizes 0 and 1 are written in a single call.
    TBytesFile file(Encipher(plain, *key, size > 10 ? std::vector<size_t>{3, 7} : std::vector<size_t>{}));
    // There is one chunk more than the full ones, even if it holds nothing: size 0 gives 1 chunk,
    // EncryptedChunkPlain - 1 gives 1, EncryptedChunkPlain gives 2, and three chunks plus 5 bytes
    // give 4. Each adds its own tag to the file.
    const int64_t chunks = size / EncryptedChunkPlain + 1;
    EXPECT_EQ(int64_t(file.Bytes.size()), EncryptedHeaderSize + size + chunks * EncryptedChunkTagSize) << size;
    auto body = Open(file, *key);
    ASSERT_TRUE(body) << size;
    EXPECT_EQ(body->Size(), size);
    EXPECT_TRUE(body->CheckAll(nullptr)) << size;
    std::string forward(size_t(size), '\0');
    // Asks for 100 bytes past the end and must get just the body's size, as with a plain file.
    EXPECT_EQ(body->ReadAt(0, forward.data(), size + 100), size);
    EXPECT_EQ(forward, plain) << size;
    // Backwards and across chunk borders: the stream starts again from the header.
    for (int64_t at : {size - 1, size / 2, int64_t(0)}) {
      // An empty body makes size - 1 negative, which is no position to read from.
      if (at < 0) continue;
      std::string piece(size_t(std::min<int64_t>(70000, size - at)), '\0');
      EXPECT_EQ(body->ReadAt(at, piece.data(), int64_t(piece.size())), int64_t(piece.size()));
      EXPECT_EQ(piece, plain.substr(size_t(at), piece.size())) << size << " at " << at;
    }
  }
}

TEST_F(EncryptedFormatTest, HeaderRecordsSignatureVersionCostAndSaltAndTheBodyIsNotPlain) {
  // Set before Key, which takes the current cost. These values differ from the fixture's setting,
  // so the header must show the cost of the key itself.
  SetKdfCost({2, 16});
  const auto key = Key("correct horse");
  const std::string plain = "{\\rtf1\\ansi Secret words\\par}";
  const std::string bytes = Encipher(plain, *key);
  EXPECT_EQ(bytes.substr(0, 10), "987D Ttcad");
  EXPECT_EQ(uint8_t(bytes[10]), EncryptedLayoutVersion);
  // The passes and then the memory, four bytes each with the lowest first: 2 and 16. The length 8
  // is given because the literal contains zero bytes, at which a plain string would end.
  EXPECT_EQ(bytes.substr(11, 8), std::string("\x02\0\0\0\x10\0\0\0", 8));
  EXPECT_EQ(bytes.substr(19, 16), std::string(key->Salt().begin(), key->Salt().end()));
  EXPECT_EQ(bytes.find("Secret"), std::string::npos);
  TBytesFile file(bytes);
  const TEncryptedHeader header = ReadEncryptedHeader(file, "test.cod");
  EXPECT_EQ(header.Cost, (TKdfCost{2, 16}));
  EXPECT_EQ(header.PlainSize, int64_t(plain.size()));
  // The probe works from the leading bytes and must recognise the format without a password.
  TFormatProbe probe(file, reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), int64_t(bytes.size()));
  EXPECT_EQ(probe.Detect(), int32_t(TDocFormat::Encrypted));
}

TEST_F(EncryptedFormatTest, TwoWritesUnderOneKeyDifferAndAnotherPasswordOpensNeither) {
  const auto key = Key("correct horse");
  const std::string first = Encipher("same text", *key);
  const std::string second = Encipher("same text", *key);
  EXPECT_NE(first, second);
  // The first 35 bytes are 10 of signature, 1 of version, 8 of cost and 16 of salt. They depend on
  // the key alone, so the difference between the two writes lies behind them.
  EXPECT_EQ(first.substr(0, 35), second.substr(0, 35)) << "the same salt and cost";
  // Derived with the right cost and salt, so that the one changed letter is all that can make the
  // key fail.
  const auto wrong = TDocPassword::Derive(*TSecret::FromText(u"correct horsf"), key->Cost(), key->Salt());
  TBytesFile file(first);
  EXPECT_FALSE(Open(file, *wrong));
  EXPECT_TRUE(Open(file, *key));
}

TEST_F(EncryptedFormatTest, EveryFlippedOrCutByteFailsBeforeAnyOfItsChunkIsHandedOut) {
  const auto key = Key("correct horse");
  const std::string plain = PlainPattern(2 * EncryptedChunkPlain + 100);
  const std::string bytes = Encipher(plain, *key);
  // Damage may show at three points: the header is refused with an exception, the content key does
  // not unwrap, or the body opens and then both CheckAll and ReadAt must report it.
  const auto fails = [&](const std::string& damaged, const std::string& what) {
    TBytesFile file(damaged);
    try {
      auto body = Open(file, *key);
      if (!body) return;  // the content key no longer opens
      EXPECT_FALSE(body->CheckAll(nullptr)) << what;
      std::string out(plain.size(), '\0');
      EXPECT_THROW(body->ReadAt(0, out.data(), int64_t(out.size())), TReaderError) << what;
    } catch (const TReaderError&) {
      // refused by the header's shape
    }
  };
  std::vector<size_t> positions;
  for (size_t i = 0; i < size_t(EncryptedHeaderSize); ++i) positions.push_back(i);
  // Steps through the body in strides of 4099 bytes, since trying each byte would decrypt the
  // whole body far more often. The header above is tried byte by byte, and the last byte is added
  // below.
  for (size_t i = size_t(EncryptedHeaderSize); i < bytes.size(); i += 4099) positions.push_back(i);
  positions.push_back(bytes.size() - 1);
  for (const size_t at : positions) {
    if (at >= 11 && at < 19) continue;  // the cost: a changed cost derives another key, tested apart
    std::string damaged = bytes;
    damaged[at] = char(damaged[at] ^ 0x01);
    fails(damaged, "byte " + std::to_string(at));
  }
  // The lengths are nothing at all, a bare header, one chunk, two chunks, and all but the last
  // byte. Cuts on a chunk border leave whole chunks behind, so only the absent final chunk can
  // give them away.
  for (const size_t length : {size_t(0), size_t(EncryptedHeaderSize), size_t(EncryptedHeaderSize) + EncryptedChunkSize,
                              size_t(EncryptedHeaderSize) + 2 * EncryptedChunkSize, bytes.size() - 1})
    fails(bytes.substr(0, length), "cut at " + std::to_string(length));
  // A whole chunk left out or two swapped: the stream's own order is checked.
  std::string swapped = bytes;
  // Both are full chunks, because the plain text is two chunks and 100 bytes long. The swap
  // therefore changes their order and nothing inside them.
  std::swap_ranges(swapped.begin() + EncryptedHeaderSize, swapped.begin() + EncryptedHeaderSize + EncryptedChunkSize,
                   swapped.begin() + EncryptedHeaderSize + EncryptedChunkSize);
  fails(swapped, "chunks swapped");
  fails(bytes.substr(0, EncryptedHeaderSize) + bytes.substr(EncryptedHeaderSize + EncryptedChunkSize), "chunk left out");
}

TEST_F(EncryptedFormatTest, HeadersAskingTooMuchOrOfAnotherVersionAreRefusedBeforeAnyDerivation) {
  const auto key = Key("correct horse");
  const std::string bytes = Encipher("text", *key);
  // Each value overwrites the bytes at its offset in an otherwise good header. The second is
  // 0x00100001, or 1048577 KiB, one more than the 1048576 KiB in 1 GiB. The lengths are explicit
  // because of the zero bytes.
  const struct {
    size_t at;
    std::string value;
  } cases[] = {{11, std::string("\x21\0\0\0", 4)},           // 33 passes
               {15, std::string("\x01\0\x10\0", 4)},         // above 1 GiB
               {15, std::string("\x07\0\0\0", 4)},           // below the minimum
               {11, std::string("\0\0\0\0", 4)},             // no pass
               {10, std::string("\x02", 1)}};                // a later version
  for (const auto& c : cases) {
    std::string damaged = bytes;
    damaged.replace(c.at, c.value.size(), c.value);
    TBytesFile file(damaged);
    // ReadEncryptedHeader is given no password, so a refusal here comes before any time or memory
    // is spent on a key.
    EXPECT_THROW(ReadEncryptedHeader(file, "test.cod"), TReaderError) << c.at;
  }
}

TEST_F(EncryptedFormatTest, AReadErrorLeavesTheStreamWhereItWasForTheRetry) {
  const auto key = Key("correct horse");
  const std::string plain = PlainPattern(EncryptedChunkPlain + 10);
  TBytesFile file(Encipher(plain, *key));
  auto body = Open(file, *key);
  ASSERT_TRUE(body);
  std::string out(plain.size(), '\0');
  // Set after Open, whose own reading of the header would otherwise use up the failure.
  file.FailReads = 1;
  EXPECT_EQ(body->ReadAt(0, out.data(), int64_t(out.size())), -1);
  // The same call on the same object must now deliver everything from position 0. A cipher state
  // moved on by the failed read would spoil the result.
  EXPECT_EQ(body->ReadAt(0, out.data(), int64_t(out.size())), int64_t(out.size()));
  EXPECT_EQ(out, plain);
}

TEST_F(EncryptedFormatTest, KeysNeedANonBlankPasswordAndDependOnPasswordAndSalt) {
  EXPECT_THROW(TDocPassword::Derive(*TSecret::FromText(u""), KdfCost()), std::invalid_argument);
  const auto a = Key("password one");
  // Repeats the derivation with the recorded cost and salt, which is how a password typed later
  // leads to the same key.
  const auto again = TDocPassword::Derive(*TSecret::FromText(u"password one"), a->Cost(), a->Salt());
  const auto otherSalt = Key("password one");
  // Copies the key out while the view is held, so that keys can be compared as strings after the
  // view is gone.
  const auto keyBytes = [](const TDocPassword& key) {
    TSecret::TView view = key.Key().Read();
    return std::string(reinterpret_cast<const char*>(view.Data()), view.Size());
  };
  EXPECT_EQ(keyBytes(*a), keyBytes(*again));
  EXPECT_NE(a->Salt(), otherSalt->Salt());
  EXPECT_NE(keyBytes(*a), keyBytes(*otherSalt));
}

}  // namespace
}  // namespace tessarin::test
