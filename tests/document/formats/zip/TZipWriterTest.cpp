// The ZIP writer: what it writes, the archive reader reads back member for member, in the order
// given; names an archive cannot hold are refused, and a sink that fails stops the write.
#include "document/formats/zip/TZipWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>
#include <string>

#include "document/formats/zip/TUnpackedZip.h"

namespace tessarin::test {
namespace {

// Takes so many bytes, then fails as a full disk would.
class TFailingSink final : public IZipSink {
public:
  explicit TFailingSink(size_t room) : FRoom(room) {}
  void Write(const uint8_t*, size_t count) override {
    // A write that does not fit is refused whole and takes no room. The check also keeps the
    // unsigned FRoom from wrapping below zero.
    if (count > FRoom) throw std::runtime_error("disk full");
    FRoom -= count;
  }

private:
  size_t FRoom;
};

std::string Repeated(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += char('a' + i % 7);
  return text;
}

// Members are compressed at the strongest setting: level 9 with the largest memory level.
TEST(TZipWriterTest, MembersAreDeflatedAtTheStrongestSetting) {
  std::string text;
  // The multiplier spreads the numbers over 0 to 999 (0, 919, 838, ...), which gives the
  // compressor matches of varying worth, so that a stronger setting can find a different result.
  for (int32_t i = 0; i < 20000; ++i) text += "<w:p w:rsidR=\"" + std::to_string(i * 7919 % 1000) + "\"/>";
  TStringZipSink sink;
  TZipWriter writer(sink);
  writer.Add("word/document.xml", text, TZipMethod::Deflated);
  writer.Finish();
  const TUnpackedZip zip(sink.Bytes);
  const TPackedFile* entry = zip.Find("word/document.xml");
  ASSERT_NE(entry, nullptr);
  // Compresses the same text directly with zlib for comparison. Negative window bits give raw
  // deflate data without the zlib header and checksum, the form a ZIP member holds. deflateBound
  // makes the buffer large enough for a single deflate call to reach Z_STREAM_END, and the string
  // is then cut to the bytes written.
  const auto deflated = [&text](int level, int memoryLevel) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, memoryLevel, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, uLong(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(text.data());
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
  };
  const std::string strongest = deflated(9, 9);
  // If both settings gave equal sizes, the byte comparison that follows could not show which one
  // the writer used.
  ASSERT_NE(strongest.size(), deflated(Z_DEFAULT_COMPRESSION, 8).size()) << "the text tells the settings apart";
  EXPECT_EQ(sink.Bytes.substr(size_t(entry->DataOffset), size_t(entry->CompressedSize)), strongest);
}

TEST(TZipWriterTest, StoredAndDeflatedMembersReadBackInTheOrderGiven) {
  // The image's bytes contain two zeros, so its string is built with an explicit length of 16;
  // without it the data would end at the first zero.
  const struct {
    const char* Name;
    std::string Data;
    TZipMethod Method;
  } members[] = {{"[Content_Types].xml", "<Types/>", TZipMethod::Deflated},
                 {"word/media/image1.png", std::string("\x89PNG\r\n\x1a\n\0\0binary", 16), TZipMethod::Stored},
                 {"word/document.xml", Repeated(100000), TZipMethod::Deflated},
                 {"empty.txt", "", TZipMethod::Deflated},
                 {"empty-stored.txt", "", TZipMethod::Stored}};
  TStringZipSink sink;
  TZipWriter writer(sink);
  for (const auto& member : members) writer.Add(member.Name, member.Data, member.Method);
  writer.Finish();

  const TUnpackedZip zip(sink.Bytes);
  // The reader passes over empty members; the directory names them all the same.
  ASSERT_EQ(zip.Entries().size(), std::size(members) - 2);
  // A name stands once in the member's local header and once in the directory. Equal results from
  // both searches would mean a single occurrence, so a missing directory record.
  EXPECT_NE(sink.Bytes.rfind("empty-stored.txt"), sink.Bytes.find("empty-stored.txt"));
  // Members lie in the archive in the order they were added.
  int64_t previous = -1;
  // The offsets have to rise strictly from member to member; starting from -1 lets the first one
  // pass.
  for (const auto& member : members) {
    if (member.Data.empty()) continue;
    const TPackedFile* entry = zip.Find(member.Name);
    ASSERT_NE(entry, nullptr) << member.Name;
    EXPECT_GT(entry->DataOffset, previous) << member.Name;
    previous = entry->DataOffset;
    EXPECT_EQ(entry->Deflated, member.Method == TZipMethod::Deflated) << member.Name;
    EXPECT_EQ(zip.Extract(*entry, 1 << 20), member.Data) << member.Name;
  }
  EXPECT_LT(zip.Find("word/document.xml")->CompressedSize, 10000);
  EXPECT_EQ(sink.Bytes.substr(0, 4), std::string("PK\x03\x04", 4));
}

TEST(TZipWriterTest, TheSameMembersMakeTheSameBytes) {
  std::string first, second;
  // A fresh sink and writer per pass, so equal bytes cannot come from state carried over between
  // the archives.
  for (std::string* out : {&first, &second}) {
    TStringZipSink sink;
    TZipWriter writer(sink);
    writer.Add("a.xml", "<a/>", TZipMethod::Deflated);
    writer.Finish();
    *out = sink.Bytes;
  }
  EXPECT_EQ(first, second);
}

TEST(TZipWriterTest, NamesThatAreNoSafePathOrComeTwiceAreRefused) {
  TStringZipSink sink;
  TZipWriter writer(sink);
  writer.Add("word/document.xml", "x", TZipMethod::Stored);
  // The bad names cover an empty one, an absolute path, a step upwards, an empty part, a drive
  // letter, a backslash and a repeat of the member already added. A refusal throws but does not
  // spoil the writer: Finish still succeeds and the archive holds the one good member.
  for (const char* name : {"", "/etc/passwd", "../up.xml", "word//double.xml", "c:drive.xml", "back\\slash.xml",
                           "word/document.xml"})
    EXPECT_THROW(writer.Add(name, "x", TZipMethod::Stored), TZipWriteError) << name;
  writer.Finish();
  // Once the directory is written no member can follow, so even a sound name is refused.
  EXPECT_THROW(writer.Add("late.xml", "x", TZipMethod::Stored), TZipWriteError);
  EXPECT_EQ(TUnpackedZip(sink.Bytes).Entries().size(), 1u);
}

TEST(TZipWriterTest, ASinkThatFailsStopsTheWrite) {
  // The rooms let the sink run out at different depths. The first local header takes 30 bytes and
  // a 17-character name, 47 in all, so 10 ends inside it and 60 and 200 end after it. The 5000
  // stored bytes exceed them all.
  for (const size_t room : {size_t(0), size_t(10), size_t(60), size_t(200)}) {
    TFailingSink sink(room);
    TZipWriter writer(sink);
    EXPECT_THROW(
        {
          writer.Add("word/document.xml", Repeated(5000), TZipMethod::Stored);
          writer.Add("word/styles.xml", Repeated(5000), TZipMethod::Deflated);
          writer.Finish();
        },
        std::runtime_error)
        << "room " << room;
    // A write cut short must not pass for a complete archive.
    EXPECT_FALSE(writer.Finished());
  }
}

}  // namespace
}  // namespace tessarin::test
