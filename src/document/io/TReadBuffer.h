// TReadBuffer.h — the buffered input that every reader inside the load routine reads its
// file through: a window of the file in a fixed block, a cursor into it and the refill.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace tessarin {

class IFile;

// The block holds 65,536 bytes of a read plus a margin for the unread rest moved in front of
// it; its last ReadZeroTail bytes are never filled, so a reader that looks a few bytes ahead
// of the fill level always finds zeros there.
constexpr int32_t ReadBlockData = 65536;
constexpr int32_t ReadBlockSize = 65571;
constexpr int32_t ReadZeroTail = 4;
constexpr int32_t ReadBlockFillLimit = ReadBlockSize - ReadZeroTail;
// Readers refill when fewer unread bytes than this remain and the data has not ended.
constexpr int32_t ReadRefillThreshold = 32;
// The margin that follows every fill: it covers the whole unread rest a reader may keep.
constexpr int32_t ReadBlockMargin = ReadBlockSize - ReadBlockData;

// Every byte from the fill level to the end of the block is zero after each fill, so nothing
// of an earlier fill or of other memory is ever seen past the data.
class TReadBuffer {
public:
  TReadBuffer();
  TReadBuffer(const TReadBuffer&) = delete;
  TReadBuffer& operator=(const TReadBuffer&) = delete;

  // Reads the file from its start; name is the one read errors show. Nothing is read yet.
  void AttachFile(IFile& file, const std::filesystem::path& name, int64_t size);
  // The bytes are copied into a block of their own, size plus the margin, which holds them all:
  // the data has ended at once and a refill only moves the unread rest.
  void AttachMemory(const uint8_t* data, int32_t size);

  uint8_t* Data() { return FBlock.get(); }
  const uint8_t* Data() const { return FBlock.get(); }
  int32_t Cursor() const { return FCursor; }
  // Within 0 to the fill level; std::out_of_range otherwise.
  void SetCursor(int32_t cursor);
  void Advance(int32_t count) { SetCursor(FCursor + count); }
  int32_t FillLevel() const { return FFillLevel; }
  int32_t Unread() const { return FFillLevel - FCursor; }
  int64_t FileOffset() const { return FFileOffset; }
  int64_t FileSize() const { return FFileSize; }
  int64_t Position() const { return FFileOffset + FCursor; }
  bool EndOfData() const { return FEndOfData; }
  bool NeedsFill() const { return !FEndOfData && Unread() < ReadRefillThreshold; }

  // Set during the first fill of a load, while the format is still being tested.
  bool Probing = false;
  // Told the file position of the cursor after each fill.
  std::function<void(int64_t)> OnProgress;

  // Moves the unread rest to the block's start and reads behind it: the whole rest of the file
  // when it fits the block, else 65,536 bytes. A read error asks "Error reading file" with
  // Retry and Cancel; Cancel raises TAbort. A file that ends sooner than its size said ends the
  // data where it ends.
  void Fill();
  // Back to the start of the file with nothing read.
  void Reset();
  // Tells OnProgress where the cursor stands, for readers between fills.
  void UpdateProgress() {
    if (OnProgress) OnProgress(Position());
  }

private:
  std::unique_ptr<uint8_t[]> FBlock;
  int32_t FCapacity = 0;
  int32_t FFillLimit = 0;
  IFile* FFile = nullptr;
  std::filesystem::path FName;
  int32_t FCursor = 0;
  int32_t FFillLevel = 0;
  int64_t FFileOffset = 0;
  int64_t FFileSize = 0;
  bool FEndOfData = true;
};

// Bytes that the text readers copy as they stand: all but 0 to 31, "\", "{", "}", 150, 151
// and 160. Returns how many of the first count bytes are ordinary, stopping at the first that
// is not.
int32_t CountOrdinaryChars(const uint8_t* data, int32_t count);

}  // namespace tessarin
