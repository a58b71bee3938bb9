// IDocWriteOutput.h — the save routine's side of one write, as every format writer sees it.
#pragma once
#include <cstdint>

namespace tessarin {

// The save routine's side of one write: it owns the output buffer, the file or memory block
// behind it and the save progress. A failed flush raises (TAbort when the user cancelled).
// The primitives built on it (bytes, words, hex data, escaped runs) are in TWriteBuffer.h.
class IDocWriteOutput {
public:
  virtual ~IDocWriteOutput() = default;
  virtual void WriteBytes(const uint8_t* data, int32_t count) = 0;
  virtual void FlushWriteBuffer() = 0;
  // The paragraph being written, for the progress.
  virtual void UpdateSaveProgress(int32_t par) = 0;
};

}  // namespace tessarin
