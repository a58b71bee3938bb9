/*
 * Plays one wave through a ring buffer that the output loops over. SetWaveStream sizes the buffer
 * from the wave's format, Play fills all of it and starts the refill, and each Update then tops up
 * the part just heard. FWriteOffset is where in the ring the next bytes go, FReadPosition how far
 * the wave has been copied, and FPlayPosition how far it has been heard. Play does nothing until a
 * playable wave has been set.
 */
#include "tools/sound/TAudioStream.h"

#include <algorithm>

namespace tessarin {

namespace {

// Formats the output takes: integer samples of 8, 16 or 32 bits, or 32-bit floating point.
bool CanPlay(const TWaveFormat& format) {
  constexpr uint16_t Pcm = 1;
  constexpr uint16_t Float = 3;
  if (format.FormatTag == Pcm)
    return format.BitsPerSample == 8 || format.BitsPerSample == 16 || format.BitsPerSample == 32;
  return format.FormatTag == Float && format.BitsPerSample == 32;
}

}  // namespace

TAudioStream::~TAudioStream() { Stop(); }

void TAudioStream::SetWaveData(std::shared_ptr<const std::vector<uint8_t>> wave) {
  SetWaveStream(std::make_unique<TWaveStream>(std::make_unique<TMemoryWaveSource>(std::move(wave))));
}

bool TAudioStream::LoadFromFile(const std::filesystem::path& fileName) {
  auto source = std::make_unique<TFileWaveSource>(fileName);
  if (!source->Opened()) {
    SetWaveStream(std::make_unique<TWaveStream>(std::make_unique<TMemoryWaveSource>(nullptr)));
    return false;
  }
  SetWaveStream(std::make_unique<TWaveStream>(std::move(source)));
  return true;
}

void TAudioStream::SetWaveStream(std::unique_ptr<TWaveStream> wave) {
  if (wave && wave->DataSize() > 0) {
    Stop();
    FBuffer.reset();
    FWriteOffset = 0;
    FLastPlayCursor = 0;
    FBytesPlayed = 0;
    FPlayPosition = 0;
    FReadPosition = 0;
    const TWaveFormat& format = wave->Format();
    // The product passes 32 bits from 524288 bytes per second on, hence the wider type. At 176400
    // bytes per second the buffer gets 1445068 bytes.
    const uint64_t size = uint64_t(format.AvgBytesPerSec) * BufferMilliseconds / 1000;
    FBufferSize = uint32_t(std::min<uint64_t>(size, MaxBufferSize));
    if (CanPlay(format) && size <= MaxBufferSize && FBufferSize > 0)
      FBuffer = FDevice.CreateBuffer(format, FBufferSize);
  }
  FWave = std::move(wave);
}

void TAudioStream::Play() {
  if (!FBuffer || DataSize() == 0 || FPlaying) return;
  FPlaying = true;
  // FPlaying is already true here, so SetPosition fills the buffer and starts it instead of only
  // storing the position.
  SetPosition(FPlayPosition);
  FBuffer->StartRefill(RefillInterval, [this] { Update(); });
}

void TAudioStream::Stop() {
  if (!FPlaying) return;
  FPlaying = false;
  FBuffer->Stop();
  FBuffer->StopRefill();
}

void TAudioStream::SetPosition(uint32_t value) {
  const uint32_t block = FWave ? std::max<uint32_t>(FWave->Format().BlockAlign, 1) : 1;
  value = std::min(value, DataSize() > 0 ? DataSize() - 1 : 0);
  // With 1000 bytes of data and blocks of 4, a request for 5000 becomes 999 and then 996.
  value -= value % block;
  FPlayPosition = value;
  if (!FPlaying) return;
  FBuffer->Stop();
  FWriteOffset = 0;
  FLastPlayCursor = 0;
  FReadPosition = value;
  WriteWave(FBufferSize);
  FBuffer->SetCurrentPosition(0);
  FBuffer->PlayLooping();
}

void TAudioStream::Update() {
  if (!FPlaying) return;
  const uint32_t cursor = FBuffer->PlayCursor() % FBufferSize;
  // Adding the size first keeps the unsigned difference from wrapping: in a ring of 1000, moving
  // from 900 to 100 counts 200 bytes. A full lap between two calls would count as nothing.
  FBytesPlayed += (cursor + FBufferSize - FLastPlayCursor) % FBufferSize;
  FLastPlayCursor = cursor;
  if (FPlayPosition < DataSize()) {
    int64_t free = int64_t(cursor) - int64_t(FWriteOffset);
    if (free < 0) free += FBufferSize;
    if (free >= 1) {
      WriteWave(uint32_t(free));
      // Silence written after the data counts too, so the end is reached only when the last data
      // byte has been heard; the next Update then stops.
      FPlayPosition = uint32_t(std::min<uint64_t>(uint64_t(FPlayPosition) + uint64_t(free), DataSize()));
    }
  } else {
    Stop();
  }
}

// FReadPosition runs past the data once silence follows, hence the signed difference. With 100
// bytes left and 200 wanted, 100 come from the wave and 100 are silence, which overwrites old
// sound in the ring.
void TAudioStream::WriteWave(uint32_t count) {
  const int64_t remaining = int64_t(DataSize()) - int64_t(FReadPosition);
  if (remaining <= 0) {
    WriteSilence(count);
  } else if (remaining < int64_t(count)) {
    WriteData(uint32_t(remaining));
    WriteSilence(count - uint32_t(remaining));
  } else {
    WriteData(count);
  }
}

void TAudioStream::WriteData(uint32_t count) {
  std::vector<uint8_t> bytes(count);
  FWave->Seek(int64_t(FReadPosition), 0);
  const uint32_t got = FWave->Read(bytes.data(), count);
  // A source that shrank under us (a wave file cut short) plays silence for what is missing.
  const uint8_t silence = FWave->Format().BitsPerSample == 8 ? 128 : 0;
  std::fill(bytes.begin() + got, bytes.end(), silence);
  uint32_t done = 0;
  // Splits the write at the end of the ring: 200 bytes at offset 900 of 1000 go as 100 there and
  // 100 at offset 0.
  while (done < count) {
    const uint32_t piece = std::min(count - done, FBufferSize - FWriteOffset);
    FBuffer->Write(FWriteOffset, bytes.data() + done, piece);
    FWriteOffset = (FWriteOffset + piece) % FBufferSize;
    done += piece;
  }
  FReadPosition += count;
}

void TAudioStream::WriteSilence(uint32_t count) {
  const uint8_t silence = FWave->Format().BitsPerSample == 8 ? 128 : 0;
  std::vector<uint8_t> bytes(std::min(count, FBufferSize), silence);
  uint32_t done = 0;
  while (done < count) {
    const uint32_t piece = std::min(count - done, FBufferSize - FWriteOffset);
    FBuffer->Write(FWriteOffset, bytes.data(), piece);
    FWriteOffset = (FWriteOffset + piece) % FBufferSize;
    done += piece;
  }
  FReadPosition += count;
}

}  // namespace tessarin
