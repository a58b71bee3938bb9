// TWaveStream.h — the sample data of a RIFF wave, read as a stream of its own.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/sound/IAudioDevice.h"

namespace tessarin {

// Where the wave's bytes come from: a file or bytes in memory.
class TWaveSource {
public:
  virtual ~TWaveSource() = default;
  virtual uint64_t Size() const = 0;
  // Fewer bytes than asked at the end of the source or on a read error.
  virtual size_t ReadAt(uint64_t offset, uint8_t* buffer, size_t count) = 0;
};

class TMemoryWaveSource final : public TWaveSource {
public:
  explicit TMemoryWaveSource(std::shared_ptr<const std::vector<uint8_t>> bytes) : FBytes(std::move(bytes)) {}
  uint64_t Size() const override { return FBytes ? FBytes->size() : 0; }
  size_t ReadAt(uint64_t offset, uint8_t* buffer, size_t count) override;

private:
  std::shared_ptr<const std::vector<uint8_t>> FBytes;
};

class TFileWaveSource final : public TWaveSource {
public:
  // Check Opened() afterwards.
  explicit TFileWaveSource(const std::filesystem::path& fileName);
  bool Opened() const { return bool(FStream); }
  uint64_t Size() const override { return FSize; }
  size_t ReadAt(uint64_t offset, uint8_t* buffer, size_t count) override;

private:
  std::ifstream FStream;
  uint64_t FSize = 0;
};

// Parses the chunk list when made. A wave that is not RIFF/WAVE, lacks a "data" chunk or has a
// format that cannot be played (a "fmt " shorter than 16 bytes, no block alignment, no rate)
// has DataSize 0 and plays nothing. A chunk that claims more bytes than the source holds is cut
// to what is there.
class TWaveStream {
public:
  explicit TWaveStream(std::unique_ptr<TWaveSource> source);

  uint32_t DataSize() const { return FDataSize; }
  uint64_t DataOffset() const { return FDataOffset; }
  uint32_t Position() const { return FPosition; }
  const TWaveFormat& Format() const { return FFormat; }

  // Reads up to count bytes of sample data from the position on; the bytes read.
  uint32_t Read(uint8_t* buffer, uint32_t count);
  // origin 0 from the start, 1 from the position, 2 from the end; clamped to the data.
  uint32_t Seek(int64_t offset, int32_t origin);

private:
  void Open();

  std::unique_ptr<TWaveSource> FSource;
  uint32_t FPosition = 0;
  uint64_t FDataOffset = 0;
  uint32_t FDataSize = 0;
  TWaveFormat FFormat;
};

}  // namespace tessarin
