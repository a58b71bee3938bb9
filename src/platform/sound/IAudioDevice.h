// IAudioDevice.h — the sound output the sound manager plays through: one looping buffer per
// sound, which the player keeps filling ahead of the position being heard.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace tessarin {

// The fields of a wave's "fmt " chunk that playing needs.
struct TWaveFormat {
  uint16_t FormatTag = 0;
  uint16_t Channels = 0;
  uint32_t SamplesPerSec = 0;
  uint32_t AvgBytesPerSec = 0;
  uint16_t BlockAlign = 0;
  uint16_t BitsPerSample = 0;
};

// A ring of bytes the device plays round and round from its start once PlayLooping is called.
class IAudioBuffer {
public:
  virtual ~IAudioBuffer() = default;
  virtual uint32_t Size() const = 0;
  // The offset in the ring of the byte being heard.
  virtual uint32_t PlayCursor() const = 0;
  // offset + count never exceeds Size(); the caller splits a write that wraps.
  virtual void Write(uint32_t offset, const uint8_t* data, uint32_t count) = 0;
  virtual void SetCurrentPosition(uint32_t offset) = 0;
  virtual void PlayLooping() = 0;
  virtual void Stop() = 0;
  // Calls tick on the main thread every intervalMs until StopRefill; the tick may call StopRefill.
  virtual void StartRefill(int32_t intervalMs, std::function<void()> tick) = 0;
  virtual void StopRefill() = 0;
};

class IAudioDevice {
public:
  virtual ~IAudioDevice() = default;
  // nullptr when the output refuses the format or fails.
  virtual std::unique_ptr<IAudioBuffer> CreateBuffer(const TWaveFormat& format, uint32_t size) = 0;
};

}  // namespace tessarin
