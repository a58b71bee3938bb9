// TAudioStream.h — one wave played through a looping output buffer that is refilled ahead of
// the position being heard until the whole wave has been played.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/sound/IAudioDevice.h"
#include "tools/sound/TWaveStream.h"

namespace tessarin {

class TAudioStream {
public:
  static constexpr uint32_t BufferMilliseconds = 8192;
  static constexpr int32_t RefillInterval = 50;
  // A format that would need a larger buffer is not played.
  static constexpr uint32_t MaxBufferSize = 32u << 20;

  explicit TAudioStream(IAudioDevice& device) : FDevice(device) {}
  TAudioStream(const TAudioStream&) = delete;
  TAudioStream& operator=(const TAudioStream&) = delete;
  ~TAudioStream();

  // The bytes stay shared with the caller while the stream lives.
  void SetWaveData(std::shared_ptr<const std::vector<uint8_t>> wave);
  // False when the file cannot be opened; the stream then holds an empty wave.
  bool LoadFromFile(const std::filesystem::path& fileName);
  // Creates the output buffer when the wave holds data it can play.
  void SetWaveStream(std::unique_ptr<TWaveStream> wave);

  bool HasBuffer() const { return FBuffer != nullptr; }
  uint32_t DataSize() const { return FWave ? FWave->DataSize() : 0; }
  uint32_t BufferSize() const { return FBufferSize; }
  uint32_t PlayPosition() const { return FPlayPosition; }
  uint64_t BytesPlayed() const { return FBytesPlayed; }
  bool Playing() const { return FPlaying; }

  void Play();
  void Stop();
  // Clamped to the data and rounded down to whole blocks; when playing, the buffer is filled
  // again from there.
  void SetPosition(uint32_t value);
  // The refill: counts what was heard, writes that much further ahead, and stops once the whole
  // wave has been heard.
  void Update();

private:
  void WriteWave(uint32_t count);
  void WriteData(uint32_t count);
  void WriteSilence(uint32_t count);

  IAudioDevice& FDevice;
  std::unique_ptr<IAudioBuffer> FBuffer;
  uint32_t FWriteOffset = 0;
  uint32_t FLastPlayCursor = 0;
  uint32_t FBufferSize = 0;
  uint64_t FBytesPlayed = 0;
  uint32_t FPlayPosition = 0;
  std::unique_ptr<TWaveStream> FWave;
  uint64_t FReadPosition = 0;
  bool FPlaying = false;
};

}  // namespace tessarin
