/*
 * These tests run TAudioStream against a null device whose play cursor moves only when a test
 * calls Advance with a number of bytes, so no real time is involved. A wave is set, Play fills the
 * ring buffer, and each Advance lets the stream refill what was heard. Results are read from the
 * stream's position, the device's log counters and the raw ring bytes. Each device is declared
 * before its streams, which are therefore destroyed first.
 */
#include "tools/sound/TAudioStream.h"

#include <gtest/gtest.h>

#include "platform/sound/TNullAudioDevice.h"
#include "tools/sound/SoundFiles.h"

namespace tessarin::test {
namespace {

using namespace sound;

// 8000 samples a second, 8 bits, mono: 8000 bytes a second, a ring of 65536 bytes.
constexpr uint32_t RingSize = 8000 * 8192 / 1000;

// The size is in bytes, not samples. The fill value 0x41 differs from both silence values, 128 and
// 0, so the end of the wave shows in the ring.
std::shared_ptr<const TBytes> WaveOf(size_t bytes, uint16_t bits = 8) {
  return std::make_shared<const TBytes>(Wave(TBytes(bytes, 0x41), WithBits(bits)));
}

TEST(TAudioStreamTest, TheFirstFillWritesTheWaveThenSilenceOfItsWidth) {
  for (const uint16_t bits : {uint16_t(8), uint16_t(16)}) {
    SCOPED_TRACE(bits);
    TNullAudioDevice device;
    TAudioStream stream(device);
    stream.SetWaveData(WaveOf(1000, bits));
    ASSERT_TRUE(stream.HasBuffer());
    EXPECT_EQ(stream.BufferSize(), RingSize * bits / 8);
    stream.Play();
    ASSERT_EQ(device.Buffers().size(), 1u);
    const TNullAudioDevice::TBuffer& buffer = *device.Buffers()[0];
    EXPECT_EQ(device.Log.Starts, 1);
    // The whole ring is written at the start, silence included, although the wave has only 1000
    // bytes.
    EXPECT_EQ(device.Log.BytesWritten, stream.BufferSize());
    EXPECT_EQ(buffer.Interval, 50);
    EXPECT_EQ(buffer.Ring[999], 0x41);
    // 8-bit PCM is unsigned with its midpoint at 128, while 16-bit PCM is signed and rests at 0.
    EXPECT_EQ(buffer.Ring[1000], bits == 8 ? 128 : 0);
    EXPECT_EQ(buffer.Ring.back(), bits == 8 ? 128 : 0);
  }
}

TEST(TAudioStreamTest, EachRefillWritesWhatWasHeardAndStopsOnceTheWaveWasHeard) {
  TNullAudioDevice device;
  TAudioStream stream(device);
  stream.SetWaveData(WaveOf(1000));
  stream.Play();
  device.Advance(400);
  EXPECT_EQ(device.Log.BytesWritten, RingSize + 400);
  EXPECT_EQ(stream.PlayPosition(), 400u);
  EXPECT_TRUE(stream.Playing());
  device.Advance(400);
  device.Advance(400);
  // 1200 bytes have passed, but the position stops at the wave's 1000. The stream still counts as
  // playing until the next step ends it.
  EXPECT_EQ(stream.PlayPosition(), 1000u);
  EXPECT_TRUE(stream.Playing());
  device.Advance(400);
  EXPECT_FALSE(stream.Playing());
  EXPECT_EQ(device.Log.Stops, 1);
  // Four steps of 400, so the silence after the wave is counted too, unlike in the position.
  EXPECT_EQ(stream.BytesPlayed(), 1600u);
  EXPECT_EQ(device.Buffers()[0]->Tick, nullptr);
  stream.Stop();
  EXPECT_EQ(device.Log.Stops, 1);
}

TEST(TAudioStreamTest, AWaveLongerThanTheRingIsWrittenOnAcrossItsEnd) {
  TNullAudioDevice device;
  TBytes samples(RingSize + 3000);
  // The ring size is no multiple of 251, so bytes one ring apart differ: sample 0 is 0 and sample
  // 65536 is 25. Stale data cannot pass for a refill.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i % 251);
  TAudioStream stream(device);
  stream.SetWaveData(std::make_shared<const TBytes>(Wave(samples, WithBits(8))));
  stream.Play();
  device.Advance(2000);
  const TNullAudioDevice::TBuffer& buffer = *device.Buffers()[0];
  // The first 2000 bytes of the ring now hold the samples that follow the first ring's worth.
  EXPECT_EQ(buffer.Ring[0], samples[RingSize]);
  EXPECT_EQ(buffer.Ring[1999], samples[RingSize + 1999]);
  device.Advance(RingSize - 2000);  // the cursor is back at the ring's start
  // This refill wrote from offset 2000 to the ring's end: the last 1000 samples, then silence from
  // 3000 on. The bytes before 2000 stay as they were.
  EXPECT_EQ(buffer.Ring[2999], samples[RingSize + 2999]);
  EXPECT_EQ(buffer.Ring[3000], 128);
  EXPECT_EQ(buffer.Ring[0], samples[RingSize]);
  EXPECT_TRUE(stream.Playing());
  // This reaches the wave's last sample, and the stretch just heard is overwritten with silence.
  // The stream stops on the step after it.
  device.Advance(3000);
  EXPECT_EQ(buffer.Ring[0], 128);
  device.Advance(100);
  EXPECT_FALSE(stream.Playing());
}

TEST(TAudioStreamTest, SetPositionClampsToTheLastWholeBlock) {
  TNullAudioDevice device;
  TAudioStream stream(device);
  stream.SetWaveData(WaveOf(1001, 16));  // 500 whole blocks and a stray byte
  stream.SetPosition(5000);
  // 5000 is cut to the data's end and then down to a whole two-byte block, giving 1000; likewise 7
  // becomes 6.
  EXPECT_EQ(stream.PlayPosition(), 1000u);
  stream.SetPosition(7);
  EXPECT_EQ(stream.PlayPosition(), 6u);
}

TEST(TAudioStreamTest, WavesWithoutPlayableDataGetNoBuffer) {
  TNullAudioDevice device;
  TAudioStream empty(device);
  empty.SetWaveData(std::make_shared<const TBytes>(Text("RIFF")));
  EXPECT_FALSE(empty.HasBuffer());
  empty.Play();
  EXPECT_FALSE(empty.Playing());

  TAudioStream missing(device);
  EXPECT_FALSE(missing.LoadFromFile("/nonexistent/sound.wav"));
  EXPECT_FALSE(missing.HasBuffer());

  // 24-bit samples: a format the output is never asked for.
  TAudioStream odd(device);
  // 30 bytes make ten whole 24-bit blocks, so it is the sample width that is refused, not the
  // length.
  odd.SetWaveData(std::make_shared<const TBytes>(Wave(TBytes(30, 1), WithBits(24))));
  EXPECT_FALSE(odd.HasBuffer());
  // The three streams share one device, so this shows that none of them asked it for a buffer.
  EXPECT_EQ(device.Log.Buffers, 0);
}

}  // namespace
}  // namespace tessarin::test
