/*
 * Feeds readers from a file or from a copy of a memory block through one zero-padded window.
 * AttachFile or AttachMemory chooses the source, readers consume bytes by moving the cursor, and
 * Fill shifts the unread rest to the front and reads on behind it. The file offset of the block's
 * first byte plus the cursor gives the position in the source. A file source holds nothing until
 * the first Fill, while a memory source is complete as soon as it is attached.
 */
#include "document/io/TReadBuffer.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include "document/io/IMessageBoxes.h"
#include "foundation/Errors.h"
#include "foundation/Utf8.h"
#include "platform/IFileAccess.h"

namespace tessarin {

namespace {

std::unique_ptr<uint8_t[]> ZeroedBlock(int32_t size) { return std::make_unique<uint8_t[]>(size_t(size)); }

constexpr std::array<bool, 256> MakeOrdinaryTable() {
  std::array<bool, 256> table{};
  for (int c = 32; c < 256; ++c) table[size_t(c)] = true;
  table['\\'] = table['{'] = table['}'] = false;
  table[150] = table[151] = table[160] = false;
  return table;
}
constexpr std::array<bool, 256> OrdinaryTable = MakeOrdinaryTable();

}  // namespace

TReadBuffer::TReadBuffer() : FBlock(ZeroedBlock(ReadBlockSize)), FCapacity(ReadBlockSize), FFillLimit(ReadBlockFillLimit) {}

void TReadBuffer::AttachFile(IFile& file, const std::filesystem::path& name, int64_t size) {
  if (FCapacity != ReadBlockSize) {
    FBlock = ZeroedBlock(ReadBlockSize);
    FCapacity = ReadBlockSize;
    FFillLimit = ReadBlockFillLimit;
  }
  FFile = &file;
  FName = name;
  FFileSize = size < 0 ? 0 : size;
  Reset();
}

void TReadBuffer::AttachMemory(const uint8_t* data, int32_t size) {
  if (size < 0 || (size > 0 && !data)) throw std::invalid_argument("memory source without data");
  FCapacity = size + ReadBlockMargin;
  FFillLimit = size;
  FBlock = ZeroedBlock(FCapacity);
  if (size > 0) std::memcpy(FBlock.get(), data, size_t(size));
  FFile = nullptr;
  FName.clear();
  FFileSize = size;
  FFileOffset = 0;
  FCursor = 0;
  FFillLevel = size;
  FEndOfData = true;
}

void TReadBuffer::SetCursor(int32_t cursor) {
  if (cursor < 0 || cursor > FFillLevel) throw std::out_of_range("read cursor outside the buffer");
  FCursor = cursor;
}

void TReadBuffer::Reset() {
  FFileOffset = 0;
  FCursor = 0;
  FFillLevel = 0;
  FEndOfData = FFile == nullptr || FFileSize == 0;
  if (FFile) std::memset(FBlock.get(), 0, size_t(FCapacity));
}

void TReadBuffer::Fill() {
  const int32_t rest = FFillLevel - FCursor;
  if (rest > 0 && FCursor > 0) std::memmove(FBlock.get(), FBlock.get() + FCursor, size_t(rest));
  // The cursor's distance goes into the offset as the cursor returns to 0, so Position gives the
  // same value before and after the move.
  FFileOffset += FCursor;
  FCursor = 0;
  FFillLevel = rest;

  int64_t request = 0;
  if (FFile) {
    // Counted from the first unread byte, so it includes rest. In a file of 100,000 bytes with the
    // cursor at 65,510 of 65,536, rest is 26 and remaining 34,490; that fits, and the request is
    // the 34,464 bytes from offset 65,536 on.
    const int64_t remaining = FFileSize - FFileOffset;
    // The whole rest when it fits below the zero tail; a full read otherwise, shortened only
    // when a reader kept more than the margin unread.
    if (remaining <= FFillLimit) request = remaining - rest;
    else request = std::min<int64_t>(ReadBlockData, FFillLimit - rest);
    if (request < 0) request = 0;
  }

  int64_t got = 0;
  while (request > 0) {
    got = FFile->ReadAt(FFileOffset + rest, FBlock.get() + rest, request);
    if (got >= 0) break;
    const std::u16string text = u"Error reading file \"" + Utf8ToWide(FName.string()) + u"\".";
    if (RequireMessageBoxes().ShowMessageBox(text, MessageKind::Error, MessageButtons::RetryCancel) !=
        ModalResult::Retry)
      throw TAbort();
  }
  FFillLevel = rest + int32_t(got);
  if (got < request) FFileSize = FFileOffset + FFillLevel;
  FEndOfData = !FFile || FFileOffset + FFillLevel >= FFileSize;
  std::memset(FBlock.get() + FFillLevel, 0, size_t(FCapacity - FFillLevel));
  UpdateProgress();
}

int32_t CountOrdinaryChars(const uint8_t* data, int32_t count) {
  int32_t i = 0;
  // A group that holds a byte outside the table is not counted here; the byte loop below finds the
  // exact place and also takes the last one to three bytes. For "ab{c" the group fails at i = 0
  // and the byte loop brings the result to 2.
  for (; i + 4 <= count; i += 4) {
    // One test for four bytes, without a branch per byte.
    const unsigned all = unsigned(OrdinaryTable[data[i]]) & unsigned(OrdinaryTable[data[i + 1]]) &
                         unsigned(OrdinaryTable[data[i + 2]]) & unsigned(OrdinaryTable[data[i + 3]]);
    if (!all) break;
  }
  while (i < count && OrdinaryTable[data[i]]) ++i;
  return i;
}

}  // namespace tessarin
