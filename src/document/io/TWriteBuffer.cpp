/*
 * Collects the bytes of a save and passes them to a file in large writes, or appends them straight
 * to a memory block. For a file, WriteBytes first makes room, which may flush and enlarge the
 * buffer; the hex and escape helpers send their output through the same interface in bounded
 * pieces. The destructor gives up the shared buffer but does not flush, so whoever writes a file
 * has to call FlushWriteBuffer after the last write.
 */
#include "document/io/TWriteBuffer.h"

#include <algorithm>

#include "document/io/IMessageBoxes.h"
#include "document/io/rtf/RtfTokens.h"
#include "foundation/Errors.h"
#include "foundation/Utf8.h"
#include "platform/IFileAccess.h"

namespace tessarin {

namespace {

TMemory& SharedBuffer() {
  static TMemory buffer;
  return buffer;
}

bool SharedBufferBusy = false;

// Bytes of data per hex piece: the digits of one piece fill half the smallest buffer.
constexpr int32_t HexPiece = TWriteBuffer::MinWriteBufferSize / 4;

}  // namespace

TWriteBuffer::TWriteBuffer(TMemory& memory) : FMemory(&memory) {}

TWriteBuffer::TWriteBuffer(IReplacementFile& file, std::filesystem::path fileName)
    : FFile(&file), FFileName(std::move(fileName)) {
  if (!SharedBufferBusy) {
    SharedBufferBusy = true;
    FHoldsShared = true;
    FBuffer = &SharedBuffer();
  } else {
    FBuffer = &FOwnBuffer;
  }
  if (FBuffer->Count() < MinWriteBufferSize) FBuffer->SetCount(MinWriteBufferSize);
}

TWriteBuffer::~TWriteBuffer() {
  if (FHoldsShared) SharedBufferBusy = false;
}

int32_t TWriteBuffer::BufferSize() const { return FBuffer ? FBuffer->Count() : 0; }

void TWriteBuffer::MakeRoom(int32_t count) {
  // Flushing first means the buffer is empty whenever it has to grow, so no old contents need to
  // survive the resize. The new size is rounded up to even: a write of 70,001 bytes makes 70,002.
  // A shared buffer keeps its larger size for later saves.
  if (FFillLevel + count > FBuffer->Count()) FlushWriteBuffer();
  if (count > FBuffer->Count()) FBuffer->SetCount((count + 1) & ~1);
}

void TWriteBuffer::WriteBytes(const uint8_t* data, int32_t count) {
  if (count <= 0) return;
  if (FMemory) {
    FMemory->AppendBuffer(data, count);
    return;
  }
  MakeRoom(count);
  std::copy(data, data + count, FBuffer->Data() + FFillLevel);
  FFillLevel += count;
}

void TWriteBuffer::FlushWriteBuffer() {
  if (FMemory || FFillLevel == 0) return;
  while (!FFile->Write(FBuffer->Data(), FFillLevel)) {
    std::string text = "Error writing file \"" + FFileName.string() + "\".";
    if (RequireMessageBoxes().ShowMessageBox(Utf8ToWide(text), MessageKind::Error, MessageButtons::RetryCancel) !=
        ModalResult::Retry)
      throw TAbort();
  }
  // Reached only after a successful write, so a retry offers the same bytes again and a cancel
  // counts none of them.
  FBytesWritten += FFillLevel;
  FFillLevel = 0;
}

void TWriteBuffer::UpdateSaveProgress(int32_t par) {
  if (!FMemory && FProgress) FProgress(par);
}

void WriteHexBytes(IDocWriteOutput& output, const uint8_t* data, int32_t count) {
  char digits[2 * HexPiece];
  for (int32_t done = 0; done < count;) {
    const int32_t piece = std::min(HexPiece, count - done);
    EncodeHexText(data + done, digits, size_t(piece));
    output.WriteBytes(reinterpret_cast<const uint8_t*>(digits), 2 * piece);
    done += piece;
  }
}

int32_t WriteRtfEscapedRun(IDocWriteOutput& output, const uint8_t* data, int32_t length, TEscapedRunMode mode) {
  if (length <= 0) return 0;
  // At least 1 even if the count comes back as 0, so a caller that steps by the returned length
  // keeps moving.
  const int32_t n =
      std::clamp(int32_t(CountRtfHexChars(reinterpret_cast<const char*>(data), size_t(length))), 1, length);
  if (mode == TEscapedRunMode::Raw) {
    output.WriteBytes(data, n);
  } else if (mode == TEscapedRunMode::Escape) {
    // Four characters per byte: a run of 600 goes out as pieces of 256, 256 and 88 bytes, which
    // make 1,024, 1,024 and 352 characters.
    char escaped[4 * 256];
    for (int32_t done = 0; done < n;) {
      const int32_t piece = std::min(256, n - done);
      EncodeRtfHexEscapes(data + done, escaped, size_t(piece));
      output.WriteBytes(reinterpret_cast<const uint8_t*>(escaped), 4 * piece);
      done += piece;
    }
  }
  return n;
}

}  // namespace tessarin
