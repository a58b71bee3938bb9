/*
 * Checks how TReadBuffer hands a source to a reader block by block, and how CountOrdinaryChars
 * measures a run of text. A buffer is attached to a file or to memory first; then fills and cursor
 * moves alternate, and a fill carries the unread bytes to the front before it reads on. Several
 * tests guard the zero bytes behind the fill level, which let a reader look ahead. Small file
 * classes bring about short reads and read errors.
 */
#include "document/io/TReadBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/io/ContainerProbes.h"
#include "document/io/IMessageBoxes.h"
#include "foundation/Errors.h"
#include "document/io/LoadFakes.h"

namespace tessarin::test {
namespace {

// The letters repeat every 23 bytes, which does not divide the block size: offset 65536 holds J
// and not A, so a block read from the wrong place would show.
std::string Pattern(int64_t size) {
  std::string data(size_t(size), '\0');
  for (int64_t i = 0; i < size; ++i) data[size_t(i)] = char('A' + i % 23);
  return data;
}

// Every byte from the fill level to the end of the block is zero.
bool TailIsZero(const TReadBuffer& buffer, int32_t capacity) {
  for (int32_t i = buffer.FillLevel(); i < capacity; ++i)
    if (buffer.Data()[i] != 0) return false;
  return true;
}

// Reads the whole source the way readers do: consume until fewer than 32 bytes are left,
// then refill. Returns the bytes seen and the fill levels.
std::string ReadAll(TReadBuffer& buffer, std::vector<int32_t>& fills, int32_t capacity) {
  std::string seen;
  buffer.Fill();
  fills.push_back(buffer.FillLevel());
  EXPECT_TRUE(TailIsZero(buffer, capacity));
  for (int32_t guard = 0; guard < 1000; ++guard) {
    // Stops with 31 bytes unread while more data is to come, but reads to the last byte once the
    // data has ended; without the second part the tail would be lost.
    while (buffer.Unread() >= ReadRefillThreshold || (buffer.EndOfData() && buffer.Unread() > 0)) {
      seen += char(buffer.Data()[buffer.Cursor()]);
      buffer.Advance(1);
    }
    if (!buffer.NeedsFill()) break;
    buffer.Fill();
    fills.push_back(buffer.FillLevel());
    EXPECT_TRUE(TailIsZero(buffer, capacity)) << "after fill " << fills.size();
  }
  return seen;
}

TEST(TReadBufferTest, ReadsFilesAroundTheBlockLimitsWhole) {
  // 65,567 bytes fit below the zero tail and come in one fill; one byte more needs a second.
  const struct {
    int64_t size;
    // Levels after each fill. From the second on they include the 31 bytes ReadAll leaves unread:
    // 131077 bytes give 65536, then 31 + 65536, then 31 + the 5 that remain.
    std::vector<int32_t> fills;
  } cases[] = {
      {0, {0}},
      {1, {1}},
      {65536, {65536}},
      {65566, {65566}},
      {65567, {65567}},
      {65568, {65536, 31 + 32}},
      {65600, {65536, 31 + 64}},
      {131072 + 5, {65536, 31 + 65536, 31 + 5}},
  };
  for (const auto& c : cases) {
    const std::string data = Pattern(c.size);
    TMemoryFile file(reinterpret_cast<const uint8_t*>(data.data()), c.size);
    TReadBuffer buffer;
    buffer.AttachFile(file, "pattern", c.size);
    std::vector<int32_t> fills;
    EXPECT_EQ(ReadAll(buffer, fills, ReadBlockSize), data) << "size " << c.size;
    EXPECT_EQ(fills, c.fills) << "size " << c.size;
    EXPECT_TRUE(buffer.EndOfData());
    EXPECT_EQ(buffer.Position(), c.size);
  }
}

TEST(TReadBufferTest, FileOf65600BytesComesInTwoRefillsWithTheRestCarried) {
  const std::string data = Pattern(65600);
  TMemoryFile file(reinterpret_cast<const uint8_t*>(data.data()), 65600);
  TReadBuffer buffer;
  buffer.AttachFile(file, "pattern", 65600);
  buffer.Fill();
  ASSERT_EQ(buffer.FillLevel(), 65536);
  EXPECT_FALSE(buffer.EndOfData());
  // Leaves 20 bytes unread. The next fill moves them to the front, so the start of the buffer now
  // stands for file offset 65516 and 20 + 64 = 84 bytes are held.
  buffer.SetCursor(65536 - 20);
  buffer.Fill();
  EXPECT_EQ(buffer.FillLevel(), 20 + 64);
  EXPECT_EQ(buffer.FileOffset(), 65536 - 20);
  EXPECT_TRUE(buffer.EndOfData());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), 84), data.substr(65516));
}

// A file that ends before the size it gave: the second read comes back short.
class TShrinkingFile final : public IFile {
public:
  explicit TShrinkingFile(int64_t realSize) : FRealSize(realSize) {}
  int64_t Size() override { return 200000; }
  int64_t ReadAt(int64_t position, void* buffer, int64_t count) override {
    // Kept from going negative, so a read behind the real end gives 0. For position 65536 and a
    // real size of 65636 it is 100.
    const int64_t n = std::max<int64_t>(0, std::min(count, FRealSize - position));
    std::memset(buffer, 0x5A, size_t(n));
    return n;
  }

private:
  int64_t FRealSize;
};

TEST(TReadBufferTest, ShortRefillLeavesNoStaleBytesAndEndsTheData) {
  TShrinkingFile file(65536 + 100);
  TReadBuffer buffer;
  buffer.AttachFile(file, "shrinking", file.Size());
  buffer.Fill();
  ASSERT_EQ(buffer.FillLevel(), 65536);
  buffer.SetCursor(65536 - 10);
  buffer.Fill();
  EXPECT_EQ(buffer.FillLevel(), 110);
  EXPECT_TRUE(buffer.EndOfData());
  // The short read corrects the size: 10 carried and 100 newly read bytes end at 65636, not at the
  // 200000 first given.
  EXPECT_EQ(buffer.FileSize(), 65536 + 100);
  EXPECT_TRUE(TailIsZero(buffer, ReadBlockSize)) << "bytes of the first fill show behind the second";
}

TEST(TReadBufferTest, MemorySourceIsCopiedWithAZeroMargin) {
  std::vector<uint8_t> caller = {'a', 'b', 'c'};
  TReadBuffer buffer;
  buffer.AttachMemory(caller.data(), int32_t(caller.size()));
  caller[0] = 'X';
  EXPECT_EQ(buffer.Data()[0], 'a');
  EXPECT_EQ(buffer.FillLevel(), 3);
  EXPECT_TRUE(buffer.EndOfData());
  EXPECT_FALSE(buffer.NeedsFill());
  // Readers look ahead of the fill level; that must be the buffer's own zero bytes.
  EXPECT_TRUE(TailIsZero(buffer, 3 + ReadBlockMargin));
  // With no more source to read, a fill still moves the unread b and c to the front, and Position
  // stays 1.
  buffer.SetCursor(1);
  buffer.Fill();
  EXPECT_EQ(buffer.FillLevel(), 2);
  EXPECT_EQ(buffer.Data()[0], 'b');
  EXPECT_EQ(buffer.Position(), 1);
}

TEST(TReadBufferTest, CursorStaysInsideTheFill) {
  TReadBuffer buffer;
  const uint8_t data[] = {1, 2};
  buffer.AttachMemory(data, 2);
  EXPECT_THROW(buffer.SetCursor(3), std::out_of_range);
  EXPECT_THROW(buffer.SetCursor(-1), std::out_of_range);
}

// Returns -1 for as many reads as Failures says, then delivers the full count asked for.
class TFailingFile final : public IFile {
public:
  int64_t Size() override { return 10; }
  int64_t ReadAt(int64_t, void* buffer, int64_t count) override {
    if (Failures > 0) {
      --Failures;
      return -1;
    }
    std::memset(buffer, 'x', size_t(count));
    return count;
  }
  int32_t Failures = 1;
};

TEST(TReadBufferTest, ReadErrorOffersRetryAndCancelAborts) {
  TScriptedBoxes boxes;
  SetMessageBoxes(&boxes);
  TFailingFile file;
  TReadBuffer buffer;
  buffer.AttachFile(file, "/docs/broken.rtf", 10);
  boxes.Answers = {ModalResult::Retry};
  buffer.Fill();
  EXPECT_EQ(buffer.FillLevel(), 10);
  ASSERT_EQ(boxes.Asked.size(), 1u);
  EXPECT_EQ(boxes.Asked[0].Text, "Error reading file \"/docs/broken.rtf\".");
  EXPECT_EQ(boxes.Asked[0].ButtonsOrMessage, MessageButtons::RetryCancel);

  // Reset keeps the file attached, so the next Fill reads from it again and meets the newly armed
  // failure.
  buffer.Reset();
  file.Failures = 1;
  boxes.Answers = {ModalResult::Cancel};
  EXPECT_THROW(buffer.Fill(), TAbort);
  // The boxes are local to this test, so the pointer set above must not outlive them.
  SetMessageBoxes(nullptr);
}

TEST(TReadBufferTest, ProgressFollowsEachFill) {
  const std::string data = Pattern(70000);
  TMemoryFile file(reinterpret_cast<const uint8_t*>(data.data()), 70000);
  TReadBuffer buffer;
  buffer.AttachFile(file, "pattern", 70000);
  std::vector<int64_t> positions;
  // The position reported is where the fill's first byte lies in the file. Nothing is left unread
  // here, so the second is 65536, with no carried bytes taken off.
  buffer.OnProgress = [&](int64_t position) { positions.push_back(position); };
  buffer.Fill();
  buffer.SetCursor(buffer.FillLevel());
  buffer.Fill();
  EXPECT_EQ(positions, (std::vector<int64_t>{0, 65536}));
}

TEST(TReadBufferTest, CountsOrdinaryCharactersUpToTheFirstOther) {
  const struct {
    // Accented letters such as E9 count as ordinary, while 96, 97 and A0 end the run like a
    // backslash, brace, tab or zero byte. The case with a zero byte gives its length, as the
    // string would otherwise end there.
    std::string text;
    int32_t count;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"abcdefgh", 8},
      {"abcd\\efgh", 4},
      {"ab{", 2},
      {"abcde}", 5},
      {"\t", 0},
      {"abcdefg\x96", 7},
      {"abcdefg\x97x", 7},
      {"abc\xA0", 3},
      {"caf\xE9 cr\xE8me", 10},
      {std::string("ab\0cd", 5), 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CountOrdinaryChars(reinterpret_cast<const uint8_t*>(c.text.data()), int32_t(c.text.size())), c.count)
        << c.text;
  const uint8_t text[] = {'a', 'b', 'c', 'd', 'e'};
  EXPECT_EQ(CountOrdinaryChars(text, 3), 3) << "never past count";
}

}  // namespace
}  // namespace tessarin::test
