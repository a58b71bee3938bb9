/*
 * Checks the growing byte buffer and the tags written into it: how capacity follows the count, how
 * appends, inserts and deletes place the bytes, and how the content is copied, moved and stored in
 * a file. The expected bytes are spelled out, so byte order and layout are fixed here as well.
 */
#include "foundation/TMemory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/Errors.h"

namespace tessarin {

namespace {
std::string Bytes(const TMemory& m) { return std::string(m.View()); }
}  // namespace

TEST(TMemoryTest, CapacityIsSmallestPowerOfTwoFrom128) {
  // Each count sits on or just past a limit: 128 still fits the smallest block, 129 needs 256, and
  // 65537 needs 131072.
  const struct { int32_t count, capacity; } cases[] = {{1, 128}, {128, 128}, {129, 256}, {1000, 1024}, {65537, 131072}};
  for (const auto& c : cases) {
    TMemory m;
    m.SetCount(c.count);
    EXPECT_EQ(m.Capacity(), c.capacity) << "count " << c.count;
    EXPECT_EQ(m.Count(), c.count);
  }
}

TEST(TMemoryTest, ShrinksOnlyToNothing) {
  TMemory m;
  m.SetCount(300);
  // 300 bytes take a block of 512, and going down to 10 keeps it. A count of 0 alone gives the
  // block back.
  m.SetCount(10);
  EXPECT_EQ(m.Capacity(), 512);
  const uint8_t* block = m.Data();
  m.SetCount(10);
  EXPECT_EQ(m.Data(), block);
  m.SetCount(0);
  EXPECT_EQ(m.Capacity(), 0);
  EXPECT_EQ(m.Data(), nullptr);
}

TEST(TMemoryTest, AppendsAreLittleEndianAndKeepEarlierBytes) {
  TMemory m;
  m.AppendByte('a').AppendWord(0x0102).AppendInt(0x03040506);
  m.AppendString("xy");
  m.AppendWideString(u"\u00E9");
  // The length is given because the last byte is zero: 1 + 2 + 4 + 2 + 2 = 11.
  EXPECT_EQ(Bytes(m), std::string("a\x02\x01\x06\x05\x04\x03xy\xE9\x00", 11));
  TMemory big;
  // A thousand single bytes outgrow 128, 256 and 512 in turn, so earlier bytes have to survive
  // each growth.
  for (int i = 0; i < 1000; ++i) big.AppendByte(uint8_t(i));
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(big.Data()[i], uint8_t(i));
}

TEST(TMemoryTest, InsertAndDeleteMoveTheTail) {
  const struct { int32_t pos; const char* expected; } inserts[] = {{0, "xyabc"}, {1, "axybc"}, {3, "abcxy"}};
  for (const auto& c : inserts) {
    TMemory m;
    m.AppendString("abc");
    m.Insert("xy", c.pos, 2);
    EXPECT_EQ(Bytes(m), c.expected) << "at " << c.pos;
  }
  TMemory m;
  m.AppendString("abcdef");
  m.Delete(1, 2);
  EXPECT_EQ(Bytes(m), "adef");
  m.Delete(0, 4);
  EXPECT_EQ(m.Count(), 0);
  EXPECT_EQ(m.Capacity(), 0);
}

TEST(TMemoryTest, AssignCopiesExactlyIncludingEmpty) {
  TMemory a, b;
  a.AppendString("hello");
  b.Assign(a);
  EXPECT_EQ(Bytes(b), "hello");
  TMemory empty;
  b.Assign(empty);
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(b.Data(), nullptr);
  TMemory moved(std::move(a));
  EXPECT_EQ(Bytes(moved), "hello");
  EXPECT_EQ(a.Count(), 0);
}

TEST(TMemoryTest, TagsHaveMarkersAndUnalignedValue) {
  TMemory m;
  AppendTag(m, 25, 300);
  // A tag takes 8 bytes: 0, the kind (25 is 0x19), 0, the value as four bytes with the lowest
  // first (300 is 0x012C), and 1.
  EXPECT_EQ(Bytes(m), std::string("\x00\x19\x00\x2C\x01\x00\x00\x01", 8));
  TMemory text;
  text.AppendString("ab");
  InsertTag(text, 0, 24, -2);
  ASSERT_EQ(text.Count(), 10);
  EXPECT_EQ(TagKind(text.Data()), 24);
  EXPECT_EQ(TagValue(text.Data()), -2);
  EXPECT_EQ(text.Data()[8], 'a');
  EXPECT_EQ(text.Data()[9], 'b');
}

TEST(TMemoryTest, FileRoundTripAndMissingFileLeavesBufferAlone) {
  const auto path = std::filesystem::temp_directory_path() / "tessarin-tmemory-test.bin";
  TMemory m;
  m.AppendString(std::string("a\0b", 3));
  m.SaveToFile(path);
  TMemory loaded;
  loaded.LoadFromFile(path);
  EXPECT_EQ(loaded, m);
  std::filesystem::remove(path);
  // A failed load must throw before it touches the buffer.
  EXPECT_THROW(loaded.LoadFromFile(path), TFileError);
  EXPECT_EQ(loaded, m);
}

}  // namespace tessarin
