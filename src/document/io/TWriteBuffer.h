// TWriteBuffer.h — the output side of one save: the buffer through which every writer emits
// its bytes, the file or memory block behind it, and the primitives the writers build on.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>

#include "document/io/IDocWriteOutput.h"
#include "foundation/TMemory.h"

namespace tessarin {

class IReplacementFile;

// Memory output appends every write to the caller's block at once. File output collects the
// bytes in the program-wide buffer of at least MinWriteBufferSize bytes and hands them to the
// file when it is full and when a writer flushes; a single larger write grows the buffer.
class TWriteBuffer final : public IDocWriteOutput {
public:
  static constexpr int32_t MinWriteBufferSize = 65536;

  explicit TWriteBuffer(TMemory& memory);
  // fileName is the name a write error shows.
  TWriteBuffer(IReplacementFile& file, std::filesystem::path fileName);
  TWriteBuffer(const TWriteBuffer&) = delete;
  TWriteBuffer& operator=(const TWriteBuffer&) = delete;
  ~TWriteBuffer() override;

  void WriteBytes(const uint8_t* data, int32_t count) override;
  // Hands the collected bytes to the file. A failure asks "Error writing file" with Retry and
  // Cancel; Cancel raises TAbort. Nothing for memory output or an empty buffer.
  void FlushWriteBuffer() override;
  void UpdateSaveProgress(int32_t par) override;

  // Told the paragraph count written so far; file output only.
  void SetProgressHandler(std::function<void(int32_t)> handler) { FProgress = std::move(handler); }
  bool ToMemory() const { return FMemory != nullptr; }
  int32_t FillLevel() const { return FFillLevel; }
  int32_t BufferSize() const;
  int64_t BytesWritten() const { return FBytesWritten; }

private:
  void MakeRoom(int32_t count);

  TMemory* FMemory = nullptr;
  IReplacementFile* FFile = nullptr;
  std::filesystem::path FFileName;
  // The program-wide buffer while this write holds it; a write that starts while another one
  // holds it (a save inside a save) gets one of its own, so neither corrupts the other.
  TMemory* FBuffer = nullptr;
  TMemory FOwnBuffer;
  bool FHoldsShared = false;
  int32_t FFillLevel = 0;
  int64_t FBytesWritten = 0;
  std::function<void(int32_t)> FProgress;
};

inline void WriteByte(IDocWriteOutput& output, uint8_t value) { output.WriteBytes(&value, 1); }
// Little-endian.
inline void WriteWord(IDocWriteOutput& output, uint16_t value) {
  const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
  output.WriteBytes(bytes, 2);
}
// Two lower-case hexadecimal digits per byte, high nibble first, in pieces that never grow
// the buffer, however long the data.
void WriteHexBytes(IDocWriteOutput& output, const uint8_t* data, int32_t count);

enum class TEscapedRunMode : uint8_t {
  Measure,  // only count
  Raw,      // copy the bytes as they are
  Escape,   // write each as "\'hh"
};
// The leading bytes of data that RTF must escape (at least 1, at most length), handled as
// the mode says; returns their number.
int32_t WriteRtfEscapedRun(IDocWriteOutput& output, const uint8_t* data, int32_t length, TEscapedRunMode mode);

}  // namespace tessarin
