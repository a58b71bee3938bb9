#include "document/formats/zip/TUnpackedZip.h"

#include <gtest/gtest.h>

#include <string>

#include "document/formats/zip/TStreamedMember.h"
#include "document/io/ContainerBuilders.h"

namespace tessarin::test {
namespace {

void SetDWordAt(std::string& data, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) data[at + size_t(i)] = char(value >> (8 * i) & 0xFF);
}

// Where the central directory starts: the end record's offset field.
size_t DirectoryOffset(const std::string& archive) {
  const size_t end = archive.size() - 22;
  return size_t(uint8_t(archive[end + 16])) | size_t(uint8_t(archive[end + 17])) << 8;
}

TEST(TUnpackedZipTest, StoredAndDeflatedMembersUnpackAndNamesIgnoreCase) {
  const std::string text(5000, 'x');
  TUnpackedZip zip(ZipArchive({{"word/document.xml", text, true}, {"plain.txt", "stored", false}}));
  ASSERT_EQ(zip.Entries().size(), 2u);
  const TPackedFile* deflated = zip.Find("WORD/Document.XML");
  ASSERT_NE(deflated, nullptr);
  EXPECT_EQ(zip.Extract(*deflated, 1 << 20), text);
  EXPECT_EQ(zip.Extract(*zip.Find("plain.txt"), 100), "stored");
  EXPECT_EQ(zip.Find("missing"), nullptr);
}

TEST(TUnpackedZipTest, NamesThatCouldLeaveTheFolderAreLeftOut) {
  const char* hostile[] = {"../evil.xml", "a/../../evil.xml", "/etc/passwd", "C:\\evil.xml", "c:evil.xml",
                           "a\\..\\evil.xml", "a/./b.xml", "bad\x01name.xml", "a//b.xml", ""};
  std::vector<TZipMember> members = {{"good/part.xml", "ok", false}};
  for (const char* name : hostile) members.push_back({name, "bad", false});
  TUnpackedZip zip(ZipArchive(members));
  ASSERT_EQ(zip.Entries().size(), 1u);
  EXPECT_EQ(zip.Entries()[0].Name, "good/part.xml");
  for (const char* name : hostile) EXPECT_FALSE(IsSafeMemberName(name)) << name;
  EXPECT_TRUE(IsSafeMemberName("word/media/image1.png"));
}

TEST(TUnpackedZipTest, DamagedMembersThrowInsteadOfGivingWrongBytes) {
  const std::string text(20000, 'a');
  // A wrong checksum, a size that the data does not unpack to, and a claimed size beyond the
  // ratio deflate can reach.
  std::string badCrc = ZipArchive({{"a.xml", text, true}});
  SetDWordAt(badCrc, DirectoryOffset(badCrc) + 16, 0x12345678);
  EXPECT_THROW(TUnpackedZip(badCrc).Extract(TUnpackedZip(badCrc).Entries().at(0), 1 << 20), TZipError);

  // The data stops short of the stated size, or runs past it by much or by one byte.
  for (const uint32_t stated : {30000u, 10000u, 19999u}) {
    std::string badSize = ZipArchive({{"a.xml", text, true}});
    SetDWordAt(badSize, DirectoryOffset(badSize) + 24, stated);
    TUnpackedZip sized(badSize);
    try {
      sized.Extract(sized.Entries().at(0), 1 << 20);
      ADD_FAILURE() << "stated size " << stated << " unpacked";
    } catch (const TZipError& e) {
      EXPECT_NE(std::string(e.what()).find("does not unpack to its size"), std::string::npos) << e.what();
    }
  }

  std::string bomb = ZipArchive({{"a.xml", text, true}});
  SetDWordAt(bomb, DirectoryOffset(bomb) + 24, 0x7FFFFFFF);
  TUnpackedZip bombZip(bomb);
  EXPECT_THROW(bombZip.Extract(bombZip.Entries().at(0), int64_t(1) << 40), TZipError);

  TUnpackedZip plain(ZipArchive({{"a.xml", text, true}}));
  EXPECT_THROW(plain.Extract(plain.Entries().at(0), 100), TZipError);

  std::string damaged = ZipArchive({{"a.xml", text, true}});
  for (size_t i = 40; i < 60; ++i) damaged[i] = char(0xFF);
  TUnpackedZip broken(damaged);
  ASSERT_EQ(broken.Entries().size(), 1u);
  EXPECT_THROW(broken.Extract(broken.Entries()[0], 1 << 20), TZipError);
}

// What unpacking the first member gives: its bytes, or the message it was refused with.
std::string ExtractedOrRefused(const TUnpackedZip& zip) {
  try {
    return zip.Extract(zip.Entries().at(0), 1 << 20);
  } catch (const TZipError& e) {
    return e.what();
  }
}

std::string StreamedOrRefused(const TUnpackedZip& zip, TStreamedMember::TWhere where = TStreamedMember::TWhere::Beside) {
  try {
    TStreamedMember member(zip, zip.Entries().at(0), 1 << 20, where);
    bool ended = false;
    size_t arrived = 0;
    while (!ended) arrived = member.WaitFor(arrived + 1, ended);
    member.Finish();
    return std::string(member.Bytes(), arrived);
  } catch (const TZipError& e) {
    return e.what();
  }
}

// A member unpacked on a thread of its own while it is read, or whole into a buffer of its own, is
// as sound, or refused with the same message, as one that Extract unpacks.
TEST(TUnpackedZipTest, AMemberUnpackedAlongsideItsReadingIsCheckedAsAWholeOne) {
  std::string text;
  for (int i = 0; text.size() < 600000; ++i) text += "<w:p>" + std::to_string(i * 7919) + "</w:p>";
  const std::string sound = ZipArchive({{"a.xml", text, true}});
  const auto with = [&](size_t at, uint32_t value) {
    std::string archive = sound;
    SetDWordAt(archive, DirectoryOffset(archive) + at, value);
    return archive;
  };
  std::string scrambled = sound;
  for (size_t i = 2000; i < 2040; ++i) scrambled[i] = char(0xA5);
  std::string cut = sound;
  SetDWordAt(cut, DirectoryOffset(cut) + 20, 1000);  // the packed size: the data stops early
  for (const std::string& archive : {sound, with(16, 0x12345678), with(24, uint32_t(text.size() + 1)),
                                     with(24, uint32_t(text.size() - 1)), with(24, 5000), scrambled, cut}) {
    const TUnpackedZip zip(archive);
    ASSERT_EQ(zip.Entries().size(), 1u);
    const std::string whole = ExtractedOrRefused(zip);
    EXPECT_EQ(StreamedOrRefused(zip), whole) << whole.substr(0, 80);
    EXPECT_EQ(StreamedOrRefused(zip, TStreamedMember::TWhere::Here), whole) << whole.substr(0, 80);
  }
  EXPECT_EQ(StreamedOrRefused(TUnpackedZip(sound)), text);
  const TUnpackedZip stored(ZipArchive({{"a.xml", text, false}}));
  EXPECT_FALSE(TStreamedMember::WorthStreaming(stored.Entries().at(0)));
  EXPECT_EQ(StreamedOrRefused(stored), text);
}

// A reader that stops early leaves an unpacking that is stopped and waited for, not one that
// runs on into memory that is gone.
TEST(TUnpackedZipTest, AnUnpackingLeftEarlyStops) {
  const TUnpackedZip zip(ZipArchive({{"a.xml", std::string(size_t(16) << 20, 'x'), true}}));
  for (int i = 0; i < 4; ++i) {
    TStreamedMember member(zip, zip.Entries().at(0), int64_t(1) << 30);
    bool ended = false;
    EXPECT_GE(member.WaitFor(1, ended), 1u);
  }
}

TEST(TUnpackedZipTest, DirectoryValuesOutsideTheArchiveEndTheListing) {
  std::string archive = ZipArchive({{"a.xml", "first", false}, {"b.xml", "second", false}});
  // The second record's local header lies far outside the file.
  const size_t second = DirectoryOffset(archive) + 46 + 5;
  SetDWordAt(archive, second + 42, 0x7FFFFFF0);
  TUnpackedZip zip(archive);
  ASSERT_EQ(zip.Entries().size(), 1u);
  EXPECT_EQ(zip.Entries()[0].Name, "a.xml");

  std::string badDirectory = ZipArchive({{"a.xml", "first", false}});
  SetDWordAt(badDirectory, badDirectory.size() - 22 + 16, 0xFFFFFF00);
  EXPECT_TRUE(TUnpackedZip(badDirectory).Entries().empty());
  EXPECT_TRUE(TUnpackedZip(std::string("PK\x03\x04", 4)).Entries().empty());
  EXPECT_TRUE(TUnpackedZip(std::string()).Entries().empty());
}

TEST(TUnpackedZipTest, AnEncryptedMemberEndsTheListingAndACommentIsFound) {
  std::string archive = ZipArchive({{"a.xml", "first", false}, {"b.xml", "second", false}, {"c.xml", "third", false}});
  const size_t second = DirectoryOffset(archive) + 46 + 5;
  archive[second + 8] = 1;
  EXPECT_EQ(TUnpackedZip(archive).Entries().size(), 1u);

  std::string commented = ZipArchive({{"a.xml", "first", false}});
  commented[commented.size() - 2] = 7;
  commented += "comment";
  EXPECT_EQ(TUnpackedZip(commented).Entries().size(), 1u);
}

TEST(TUnpackedZipTest, EmptyMembersAndFoldersAreNotListedAndTheFirstOfTwoNamesWins) {
  TUnpackedZip zip(ZipArchive({{"folder/", "", false}, {"empty.xml", "", false}, {"x.xml", "one", false}, {"X.xml", "two", false}}));
  ASSERT_EQ(zip.Entries().size(), 1u);
  EXPECT_EQ(zip.Extract(*zip.Find("x.xml"), 10), "one");
}

}  // namespace
}  // namespace tessarin::test
