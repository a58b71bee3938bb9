#include "document/formats/doc/cfb/CompoundFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "document/io/ContainerProbes.h"
#include "foundation/Errors.h"

namespace tessarin::test {
namespace {

std::string Pattern(size_t size, char seed) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = char(seed + i * 7 % 251);
  return data;
}

uint32_t DWordAt(const std::string& file, size_t at) {
  return CfbDWord(reinterpret_cast<const uint8_t*>(file.data()) + at);
}
void SetDWord(std::string& file, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + size_t(i)] = char(value >> (8 * i) & 0xFF);
}

struct TOpened {
  std::string Bytes;
  TMemoryFile File;
  TCompoundFileReader Reader;
  explicit TOpened(std::string bytes)
      : Bytes(std::move(bytes)), File(reinterpret_cast<const uint8_t*>(Bytes.data()), int64_t(Bytes.size())), Reader(File) {}
};

TEST(CompoundFileTest, WrittenStreamsReadBackInEverySize) {
  // Below and above the mini stream cutoff, empty, in storages, and enough to need more
  // allocation sectors than the header lists.
  const struct {
    std::u16string Path;
    std::string Data;
  } streams[] = {
      {u"WordDocument", Pattern(70000, 'a')},
      {u"1Table", Pattern(3000, 'b')},
      {u"Data", Pattern(4096, 'c')},
      {u"Empty", ""},
      {u"\x05SummaryInformation", Pattern(63, 'd')},
      {u"ObjectPool/_1234/\x01Ole", Pattern(20, 'e')},
      {u"ObjectPool/_1234/CONTENTS", Pattern(9000, 'f')},
      {u"Big", Pattern(7'500'000, 'g')},
  };
  TCompoundFileWriter writer;
  for (const auto& s : streams) writer.SetStream(s.Path, s.Data);
  TOpened opened(writer.Build());
  ASSERT_TRUE(opened.Reader.Open());
  for (const auto& s : streams) {
    const std::optional<std::string> read = opened.Reader.ReadStream(s.Path);
    ASSERT_TRUE(read) << std::string(s.Path.begin(), s.Path.end());
    EXPECT_TRUE(*read == s.Data) << std::string(s.Path.begin(), s.Path.end()) << " size " << read->size();
  }
  EXPECT_TRUE(opened.Reader.ReadStream(u"worddocument")) << "names compare without regard to case";
  EXPECT_FALSE(opened.Reader.ReadStream(u"Missing"));
  // The detection probe, written independently, reads the same file.
  const std::optional<std::string> start = ReadCompoundStreamStart(opened.File, u"WordDocument", 16);
  ASSERT_TRUE(start);
  EXPECT_EQ(*start, streams[0].Data.substr(0, 16));
}

TEST(CompoundFileTest, AFileThatIsNoCompoundFileIsNotOpened) {
  TOpened opened(std::string(2048, 'x'));
  EXPECT_FALSE(opened.Reader.Open());
  TOpened tiny(std::string("\xD0\xCF\x11\xE0", 4));
  EXPECT_FALSE(tiny.Reader.Open());
}

// One stream of ten sectors right after the header: sector i of the stream is sector i.
std::string TenSectorFile() {
  TCompoundFileWriter writer;
  writer.SetStream(u"WordDocument", Pattern(5000, 'w'));
  return writer.Build();
}

TEST(CompoundFileTest, DamagedChainsAndDirectoriesAreRefusedWithTheirReason) {
  const std::string good = TenSectorFile();
  const size_t fat = (size_t(DWordAt(good, 0x4C)) + 1) * 512;
  const size_t dir = (size_t(DWordAt(good, 0x30)) + 1) * 512;
  const struct {
    const char* Name;
    size_t At;
    uint32_t Value;
    const char* Reason;
    bool OnOpen;
  } cases[] = {
      {"a chain that loops", fat + 4 * 5, 2, "loops", false},
      {"a chain that leaves the table", fat + 4 * 5, 0x00F00000, "leaves", false},
      {"a stream longer than its chain", dir + 128 + 0x78, 9000, "longer", false},
      {"a stream longer than the file", dir + 128 + 0x78, 0x7FFFFFFF, "longer than the file", false},
      {"a directory that refers to itself", dir + 128 + 0x44, 1, "refers to itself", true},
      {"a link outside the directory", dir + 0x4C, 999, "outside the directory", true},
      {"a directory chain through a special sector", 0x30, 0xFFFFFFFD, "leaves", true},
      {"more allocation sectors than the file has", 0x2C, 100000, "more allocation sectors", true},
  };
  for (const auto& c : cases) {
    std::string bytes = good;
    SetDWord(bytes, c.At, c.Value);
    TOpened opened(bytes);
    try {
      ASSERT_TRUE(opened.Reader.Open()) << c.Name;
      ASSERT_FALSE(c.OnOpen) << c.Name << " opened";
      opened.Reader.ReadStream(u"WordDocument");
      ADD_FAILURE() << c.Name << " was read";
    } catch (const TReaderError& error) {
      EXPECT_NE(std::string(error.what()).find(c.Reason), std::string::npos) << c.Name << ": " << error.what();
    }
  }
}

// A name that fills its whole field with no terminator reads as its first 31 characters, the
// longest name a file can hold, so the stream is written again under the name it was read by.
TEST(CompoundFileTest, ANameWithoutItsTerminatorReadsAsTheLongestNameAFileCanHold) {
  TCompoundFileWriter writer;
  writer.SetStream(u"WordDocument", Pattern(100, 'w'));
  std::string bytes = writer.Build();
  const size_t dir = (size_t(DWordAt(bytes, 0x30)) + 1) * 512;
  size_t entry = dir;
  while (std::u16string_view(reinterpret_cast<const char16_t*>(bytes.data() + entry), 12) != u"WordDocument") entry += 128;
  for (size_t k = 0; k < 32; ++k) {
    bytes[entry + 2 * k] = char('a' + k % 26);
    bytes[entry + 2 * k + 1] = 0;
  }
  bytes[entry + 64] = 116;  // a length beyond the field
  TOpened opened(bytes);
  ASSERT_TRUE(opened.Reader.Open());
  ASSERT_EQ(opened.Reader.Entries().size(), 2u);
  const std::u16string name = opened.Reader.Entries()[1].Path;
  EXPECT_EQ(name.size(), 31u);
  TCompoundFileWriter again;
  again.SetStream(name, *opened.Reader.ReadStream(name));
  TOpened copy(again.Build());
  ASSERT_TRUE(copy.Reader.Open());
  EXPECT_EQ(copy.Reader.ReadStream(name), Pattern(100, 'w'));
}

// The directory entry named `from` (the writer lays out names in full) is renamed in place.
void RenameEntry(std::string& bytes, std::u16string_view from, std::u16string_view to) {
  const size_t dir = (size_t(DWordAt(bytes, 0x30)) + 1) * 512;
  for (size_t entry = dir; entry + 128 <= bytes.size(); entry += 128) {
    if (std::u16string_view(reinterpret_cast<const char16_t*>(bytes.data() + entry), from.size()) != from ||
        bytes[entry + 64] != char((from.size() + 1) * 2))
      continue;
    for (size_t k = 0; k < 32; ++k) {
      const char16_t c = k < to.size() ? to[k] : u'\0';
      bytes[entry + 2 * k] = char(c & 0xFF);
      bytes[entry + 2 * k + 1] = char(c >> 8);
    }
    bytes[entry + 64] = char((to.size() + 1) * 2);
    return;
  }
  FAIL() << "no entry of that name";
}

// Names no path can tell apart (a repeat in another case, one holding the separator, an empty
// storage name) would list entries that read back as others' data, or not at all, once the
// file is written again: they are left out, and everything listed reads and writes again.
TEST(CompoundFileTest, EntriesThatNoPathCanNameAreLeftOutSoEveryListedOneWritesAgain) {
  TCompoundFileWriter writer;
  writer.SetStream(u"AAAA", Pattern(100, 'a'));
  writer.SetStream(u"BBBB", Pattern(200, 'b'));
  writer.SetStream(u"CCCCC", Pattern(300, 'c'));
  writer.SetStream(u"S/T", Pattern(400, 'd'));
  writer.SetStream(u"U/V", Pattern(500, 'e'));
  writer.SetStream(u"X", Pattern(600, 'f'));
  writer.SetStream(u"Y/Z", Pattern(700, 'g'));
  std::string bytes = writer.Build();
  RenameEntry(bytes, u"BBBB", u"aaaa");
  RenameEntry(bytes, u"CCCCC", u"/mbol");
  RenameEntry(bytes, u"U", u"");
  RenameEntry(bytes, u"Y", u"x");
  TOpened opened(bytes);
  ASSERT_TRUE(opened.Reader.Open());
  std::vector<std::u16string> streams;
  TCompoundFileWriter again;
  for (const TCompoundEntry& entry : opened.Reader.Entries()) {
    if (entry.Type != 2) continue;
    streams.push_back(entry.Path);
    again.SetStream(entry.Path, *opened.Reader.ReadStream(entry.Path));
  }
  std::sort(streams.begin(), streams.end(), [](const std::u16string& a, const std::u16string& b) {
    return std::toupper(int(a[0])) < std::toupper(int(b[0]));
  });
  // One of each pair that clashes; which one depends on the order the directory is walked.
  ASSERT_EQ(streams.size(), 3u);
  EXPECT_TRUE(streams[0] == u"AAAA" || streams[0] == u"aaaa");
  EXPECT_EQ(streams[1], u"S/T");
  EXPECT_TRUE(streams[2] == u"X" || streams[2] == u"x/Z");
  TOpened copy(again.Build());
  ASSERT_TRUE(copy.Reader.Open());
  for (const std::u16string& path : streams) EXPECT_EQ(copy.Reader.ReadStream(path), opened.Reader.ReadStream(path));
}

// Two paths that differ in case only are one stream to every reader: the writer keeps the last
// data under the first spelling rather than writing two entries of one name.
TEST(CompoundFileTest, TheWriterTakesPathsInAnotherCaseAsTheSameStream) {
  TCompoundFileWriter writer;
  writer.SetStream(u"Data", Pattern(10, 'a'));
  writer.SetStream(u"DATA", Pattern(20, 'b'));
  ASSERT_NE(writer.Stream(u"data"), nullptr);
  TOpened opened(writer.Build());
  ASSERT_TRUE(opened.Reader.Open());
  ASSERT_EQ(opened.Reader.Entries().size(), 2u);
  EXPECT_EQ(opened.Reader.Entries()[1].Path, u"Data");
  EXPECT_EQ(opened.Reader.ReadStream(u"Data"), Pattern(20, 'b'));
}

TEST(CompoundFileTest, ACutFileIsRefusedNotReadPastItsEnd) {
  std::string bytes = TenSectorFile();
  // Drop the allocation and directory sectors: the header points past the end.
  bytes.resize(512 * 6);
  TOpened opened(bytes);
  EXPECT_THROW(opened.Reader.Open(), TReaderError);
}

}  // namespace
}  // namespace tessarin::test
