// BenchOutput.h — a writer's output kept in memory, so that saving is measured without the disk.
#pragma once
#include <cstdint>

#include "document/io/IDocWriteOutput.h"
#include "foundation/TMemory.h"

namespace tessarin::bench {

class TMemoryOutput final : public IDocWriteOutput {
public:
  void WriteBytes(const uint8_t* data, int32_t count) override { Output.AppendBuffer(data, count); }
  void FlushWriteBuffer() override {}
  void UpdateSaveProgress(int32_t) override {}
  TMemory Output;
};

}  // namespace tessarin::bench
