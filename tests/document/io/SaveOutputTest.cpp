/*
 * Checks the buffer that document writers send their bytes through, both over a file that records
 * what reaches it and over plain memory. The fixture installs scripted message boxes for the
 * length of each test, so a write that TRecordingFile refuses turns into a question whose answer
 * comes from a queue. Tests arrange refusals and answers first, then write, flush and compare the
 * recorded pieces. Output to a file waits until the buffer is full or flushed, while output to
 * memory is there at once.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "document/io/IMessageBoxes.h"
#include "document/io/TWriteBuffer.h"
#include "foundation/Errors.h"
#include "foundation/Utf8.h"
#include "platform/IFileAccess.h"

namespace tessarin::test {
namespace {

// Keeps every piece handed to it; the next FailingWrites writes fail.
class TRecordingFile final : public IReplacementFile {
public:
  bool Write(const void* data, int64_t count) override {
    if (FailingWrites > 0) {
      // A refused write keeps none of its bytes, so All() shows whether a retry lost or doubled
      // something.
      --FailingWrites;
      ++Failures;
      return false;
    }
    Pieces.emplace_back(static_cast<const char*>(data), size_t(count));
    return true;
  }
  bool Commit() override { return true; }

  std::string All() const {
    std::string all;
    for (const std::string& piece : Pieces) all += piece;
    return all;
  }

  std::vector<std::string> Pieces;
  int32_t FailingWrites = 0;
  int32_t Failures = 0;
};

class TAnsweringBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string& text, int32_t, int32_t buttons) override {
    Asked.push_back(WideToUtf8(text));
    EXPECT_EQ(buttons, MessageButtons::RetryCancel);
    // With no answer queued the box cancels, so an unplanned question ends the save instead of
    // retrying for ever.
    const int32_t answer = Answers.empty() ? ModalResult::Cancel : Answers.front();
    if (!Answers.empty()) Answers.pop_front();
    return answer;
  }
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override { return ModalResult::Cancel; }

  std::deque<int32_t> Answers;
  std::vector<std::string> Asked;
};

class SaveOutputTest : public ::testing::Test {
protected:
  // The boxes are installed globally by pointer to a fixture member, so TearDown has to take them
  // out before the fixture is destroyed.
  void SetUp() override { SetMessageBoxes(&Boxes); }
  void TearDown() override { SetMessageBoxes(nullptr); }

  static void Write(IDocWriteOutput& output, const std::string& text) {
    output.WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
  }

  TAnsweringBoxes Boxes;
  TRecordingFile File;
};

TEST_F(SaveOutputTest, FileOutputIsHandedOnInBufferSizedPiecesAndOnFlush) {
  TWriteBuffer buffer(File, "doc.rtf");
  EXPECT_GE(buffer.BufferSize(), TWriteBuffer::MinWriteBufferSize);
  // The first block has to fit and the second must not, which holds only for a buffer size from
  // 40000 to 79999 bytes. If the size leaves that range, the blocks have to change with it.
  const std::string block(40000, 'a');
  Write(buffer, block);
  EXPECT_TRUE(File.Pieces.empty()) << "nothing goes to the file before the buffer is full";
  Write(buffer, std::string(40000, 'b'));
  ASSERT_EQ(File.Pieces.size(), 1u);
  EXPECT_EQ(File.Pieces[0], block) << "the buffer is flushed before a write that does not fit";
  buffer.FlushWriteBuffer();
  // This second flush finds nothing to hand on, so the file still has two pieces, one for each
  // block.
  buffer.FlushWriteBuffer();
  EXPECT_EQ(File.Pieces.size(), 2u) << "an empty buffer is not handed on";
  EXPECT_EQ(buffer.BytesWritten(), 80000);
  EXPECT_EQ(buffer.FillLevel(), 0);
}

TEST_F(SaveOutputTest, OneOversizedWriteGrowsTheBufferToAnEvenSize) {
  TWriteBuffer buffer(File, "doc.rtf");
  Write(buffer, "head");
  Write(buffer, std::string(TWriteBuffer::MinWriteBufferSize + 101, 'x'));
  // The payload needs an odd 101 bytes above the minimum and the buffer ends at 102 above it, so
  // growth rounds up to even. The four bytes of "head" are not part of the sum, because they are
  // flushed before the write that does not fit.
  EXPECT_EQ(buffer.BufferSize(), TWriteBuffer::MinWriteBufferSize + 102);
  buffer.FlushWriteBuffer();
  EXPECT_EQ(File.All(), "head" + std::string(TWriteBuffer::MinWriteBufferSize + 101, 'x'));
}

TEST_F(SaveOutputTest, HexDataIsStreamedWithoutGrowingTheBuffer) {
  TWriteBuffer buffer(File, "doc.rtf");
  const int32_t size = buffer.BufferSize();
  // Three buffers of data become six buffers of hex digits, so they can only pass through in
  // parts.
  std::vector<uint8_t> data(3 * size_t(TWriteBuffer::MinWriteBufferSize));
  // The pattern starts 0, 7, 14, 21, which is 00070e15 in hex. The last byte is 0xf9 (256 - 7)
  // only while MinWriteBufferSize is a multiple of 256.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  WriteHexBytes(buffer, data.data(), int32_t(data.size()));
  buffer.FlushWriteBuffer();
  EXPECT_EQ(buffer.BufferSize(), size);
  const std::string all = File.All();
  ASSERT_EQ(all.size(), 2 * data.size());
  EXPECT_EQ(all.substr(0, 8), "00070e15");
  EXPECT_EQ(all.substr(all.size() - 2), "f9") << "byte " << data.size() - 1 << " is 0xf9";
}

TEST_F(SaveOutputTest, BytesAndWordsAreLittleEndian) {
  TMemory memory;
  TWriteBuffer buffer(memory);
  WriteByte(buffer, 0x7B);
  WriteWord(buffer, 0x1234);
  EXPECT_EQ(memory.View(), std::string("\x7B\x34\x12", 3));
}

TEST_F(SaveOutputTest, EscapedRunsAreMeasuredCopiedOrEscaped) {
  // Two bytes above 0x7F followed by a plain letter: the run stops before the z, so every mode
  // reports 2, even Measure, which writes nothing.
  const std::string text = "\xE9\xE8z";
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  const struct {
    TEscapedRunMode mode;
    std::string written;
  } cases[] = {
      {TEscapedRunMode::Measure, ""},
      {TEscapedRunMode::Raw, "\xE9\xE8"},
      {TEscapedRunMode::Escape, "\\'e9\\'e8"},
  };
  for (const auto& c : cases) {
    TMemory memory;
    TWriteBuffer buffer(memory);
    EXPECT_EQ(WriteRtfEscapedRun(buffer, data, int32_t(text.size()), c.mode), 2);
    EXPECT_EQ(memory.View(), c.written) << "mode " << int(c.mode);
  }
  TMemory memory;
  TWriteBuffer buffer(memory);
  // The data starts at the z, which needs no escape, yet the result is 1. A caller that advances
  // by the result therefore always moves on.
  EXPECT_EQ(WriteRtfEscapedRun(buffer, data + 2, 1, TEscapedRunMode::Escape), 1) << "at least one byte";
}

TEST_F(SaveOutputTest, MemoryOutputAppendsAtOnceAndNeverTouchesProgress) {
  TMemory memory;
  memory.AppendString("kept:");
  TWriteBuffer buffer(memory);
  int32_t calls = 0;
  buffer.SetProgressHandler([&calls](int32_t) { ++calls; });
  Write(buffer, "text");
  buffer.UpdateSaveProgress(3);
  buffer.FlushWriteBuffer();
  EXPECT_EQ(memory.View(), "kept:text");
  EXPECT_EQ(calls, 0);
}

TEST_F(SaveOutputTest, FailedFlushAsksAndRetriesWithoutRepeatingBytes) {
  TWriteBuffer buffer(File, "/docs/report.rtf");
  Write(buffer, "abc");
  // Both refusals fall on one flush: attempts one and two fail and each asks, and the third
  // succeeds. The count of written bytes is then 3, not 9.
  File.FailingWrites = 2;
  Boxes.Answers = {ModalResult::Retry, ModalResult::Retry};
  buffer.FlushWriteBuffer();
  EXPECT_EQ(File.All(), "abc");
  ASSERT_EQ(Boxes.Asked.size(), 2u);
  EXPECT_EQ(Boxes.Asked[0], "Error writing file \"/docs/report.rtf\".");
  EXPECT_EQ(buffer.BytesWritten(), 3);
}

TEST_F(SaveOutputTest, CancelledFlushRaisesTheSilentAbort) {
  TWriteBuffer buffer(File, "doc.rtf");
  Write(buffer, "abc");
  File.FailingWrites = 1;
  Boxes.Answers = {ModalResult::Cancel};
  EXPECT_THROW(buffer.FlushWriteBuffer(), TAbort);
  EXPECT_TRUE(File.Pieces.empty());
}

TEST_F(SaveOutputTest, ASaveInsideASaveDoesNotShareTheFillLevel) {
  TWriteBuffer outer(File, "outer.rtf");
  Write(outer, "outer ");
  {
    TRecordingFile innerFile;
    TWriteBuffer inner(innerFile, "inner.rtf");
    Write(inner, "inner");
    // The inner buffer fills and flushes while the outer one still holds "outer ". With a common
    // fill level the outer text would be lost or overwritten here.
    inner.FlushWriteBuffer();
    EXPECT_EQ(innerFile.All(), "inner");
  }
  Write(outer, "rest");
  outer.FlushWriteBuffer();
  EXPECT_EQ(File.All(), "outer rest");
}

}  // namespace
}  // namespace tessarin::test
