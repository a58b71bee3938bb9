/*
 * Finds the sample data inside a RIFF wave and serves it as a stream whose position 0 is the first
 * sample byte. The constructor walks the chunk list once through a TWaveSource; Read and Seek then
 * rely only on the offset and size that walk stored. A rejected wave keeps size 0, so Read returns
 * 0 without touching the source, which may then be null.
 */
#include "tools/sound/TWaveStream.h"

#include <algorithm>
#include <cstring>

namespace tessarin {

namespace {

uint32_t WaveLe32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t WaveLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint32_t MinFormatSize = 16;

}  // namespace

size_t TMemoryWaveSource::ReadAt(uint64_t offset, uint8_t* buffer, size_t count) {
  if (!FBytes || offset >= FBytes->size()) return 0;
  const size_t n = std::min<uint64_t>(count, FBytes->size() - offset);
  std::memcpy(buffer, FBytes->data() + offset, n);
  return n;
}

TFileWaveSource::TFileWaveSource(const std::filesystem::path& fileName) : FStream(fileName, std::ios::binary) {
  std::error_code error;
  if (FStream && std::filesystem::is_regular_file(fileName, error)) {
    FStream.seekg(0, std::ios::end);
    const std::streamoff size = FStream.tellg();
    FSize = size > 0 ? uint64_t(size) : 0;
  } else {
    // An ifstream can open a directory on some platforms, so the failbit is set by hand to make
    // Opened() false; FSize stays 0.
    FStream.setstate(std::ios::failbit);
  }
}

size_t TFileWaveSource::ReadAt(uint64_t offset, uint8_t* buffer, size_t count) {
  if (offset >= FSize) return 0;
  // A read that reached the end leaves failbit set, and seekg would then do nothing. Clearing
  // again after the read keeps Opened() true after a short one.
  FStream.clear();
  FStream.seekg(std::streamoff(offset));
  FStream.read(reinterpret_cast<char*>(buffer), std::streamsize(count));
  const std::streamsize got = FStream.gcount();
  FStream.clear();
  return got > 0 ? size_t(got) : 0;
}

TWaveStream::TWaveStream(std::unique_ptr<TWaveSource> source) : FSource(std::move(source)) { Open(); }

void TWaveStream::Open() {
  if (!FSource) return;
  uint8_t header[12];
  if (FSource->ReadAt(0, header, 12) != 12 || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
    return;
  const uint64_t end = FSource->Size();
  uint64_t position = 12;
  bool formatUsable = false;
  uint64_t dataOffset = 0;
  uint32_t dataSize = 0;
  bool haveData = false;
  // Every chunk moves the position on by at least its 8-byte header, so the walk ends.
  while (position + 8 <= end) {
    uint8_t chunk[8];
    if (FSource->ReadAt(position, chunk, 8) != 8) break;
    const uint32_t id = WaveLe32(chunk);
    if (id == 0) break;
    const uint64_t body = position + 8;
    const uint64_t claimed = WaveLe32(chunk + 4);
    const uint64_t present = std::min(claimed, end - body);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t format[MinFormatSize];
      // The last "fmt " chunk decides: a broken one after a good one makes the wave unplayable.
      formatUsable = false;
      if (present >= MinFormatSize && FSource->ReadAt(body, format, MinFormatSize) == MinFormatSize) {
        FFormat.FormatTag = WaveLe16(format);
        FFormat.Channels = WaveLe16(format + 2);
        FFormat.SamplesPerSec = WaveLe32(format + 4);
        FFormat.AvgBytesPerSec = WaveLe32(format + 8);
        FFormat.BlockAlign = WaveLe16(format + 12);
        FFormat.BitsPerSample = WaveLe16(format + 14);
        formatUsable = FFormat.Channels != 0 && FFormat.SamplesPerSec != 0 && FFormat.AvgBytesPerSec != 0 &&
                       FFormat.BlockAlign != 0;
      }
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      dataOffset = body;
      dataSize = uint32_t(present);
      haveData = true;
    }
    // Chunks are padded to an even length: a body at 20 claiming 5 bytes puts the next chunk at
    // 26. The claimed size is used, not the cut one, so an overlong chunk ends the walk.
    position = body + claimed + (claimed & 1);
  }
  if (!formatUsable || !haveData) return;
  FDataOffset = dataOffset;
  FDataSize = dataSize;
}

uint32_t TWaveStream::Read(uint8_t* buffer, uint32_t count) {
  // Keeps the subtraction below from wrapping.
  FPosition = std::min(FPosition, FDataSize);
  const uint32_t wanted = std::min(count, FDataSize - FPosition);
  const size_t got = wanted ? FSource->ReadAt(FDataOffset + FPosition, buffer, wanted) : 0;
  FPosition += uint32_t(got);
  return uint32_t(got);
}

uint32_t TWaveStream::Seek(int64_t offset, int32_t origin) {
  int64_t base = 0;
  if (origin == 1) base = FPosition;
  if (origin == 2) base = FDataSize;
  // With 100 bytes of data, Seek(-10, 2) gives 90 and Seek(50, 2) stops at 100.
  FPosition = uint32_t(std::clamp<int64_t>(base + offset, 0, FDataSize));
  return FPosition;
}

}  // namespace tessarin
