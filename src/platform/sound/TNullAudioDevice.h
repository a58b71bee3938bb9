// TNullAudioDevice.h — an output that plays nothing and records what a player did with it, for
// tests; the test moves the play cursor and runs the refill tick by hand.
#pragma once
#include <algorithm>
#include <vector>

#include "platform/sound/IAudioDevice.h"

namespace tessarin {

class TNullAudioDevice final : public IAudioDevice {
public:
  struct TLog {
    int32_t Buffers = 0;
    int32_t Starts = 0;
    int32_t Stops = 0;
    uint64_t BytesWritten = 0;
  };

  class TBuffer final : public IAudioBuffer {
  public:
    TBuffer(TNullAudioDevice& device, const TWaveFormat& format, uint32_t size)
        : Device(device), Format(format), Ring(size, 0xEE) {}
    ~TBuffer() override { std::erase(Device.FBuffers, this); }
    uint32_t Size() const override { return uint32_t(Ring.size()); }
    uint32_t PlayCursor() const override { return Cursor; }
    void Write(uint32_t offset, const uint8_t* data, uint32_t count) override {
      std::copy(data, data + count, Ring.begin() + offset);
      Device.Log.BytesWritten += count;
    }
    void SetCurrentPosition(uint32_t offset) override { Cursor = offset; }
    void PlayLooping() override {
      Playing = true;
      ++Device.Log.Starts;
    }
    void Stop() override {
      if (Playing) ++Device.Log.Stops;
      Playing = false;
    }
    void StartRefill(int32_t intervalMs, std::function<void()> tick) override {
      Interval = intervalMs;
      Tick = std::move(tick);
    }
    void StopRefill() override { Tick = nullptr; }

    TNullAudioDevice& Device;
    TWaveFormat Format;
    std::vector<uint8_t> Ring;
    uint32_t Cursor = 0;
    bool Playing = false;
    int32_t Interval = 0;
    std::function<void()> Tick;
  };

  std::unique_ptr<IAudioBuffer> CreateBuffer(const TWaveFormat& format, uint32_t size) override {
    if (Refuse) return nullptr;
    ++Log.Buffers;
    auto buffer = std::make_unique<TBuffer>(*this, format, size);
    FBuffers.push_back(buffer.get());
    return buffer;
  }
  // The buffers alive, oldest first.
  const std::vector<TBuffer*>& Buffers() const { return FBuffers; }
  // Moves every playing buffer's cursor on by bytes, round its ring, and runs its refill.
  void Advance(uint32_t bytes) {
    const std::vector<TBuffer*> buffers = FBuffers;
    for (TBuffer* buffer : buffers) {
      if (!buffer->Playing) continue;
      buffer->Cursor = uint32_t((uint64_t(buffer->Cursor) + bytes) % buffer->Size());
      if (buffer->Tick) {
        const auto tick = buffer->Tick;
        tick();
      }
    }
  }

  TLog Log;
  bool Refuse = false;

private:
  std::vector<TBuffer*> FBuffers;
};

}  // namespace tessarin
