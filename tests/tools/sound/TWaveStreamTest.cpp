/*
 * Feeds TWaveStream small RIFF files built in memory and checks which bytes it takes for samples.
 * Opening walks the chunks for a format and a data chunk; if either is unusable the stream stays
 * empty instead of failing, and Read then returns 0. Sizes and positions are clamped to what is
 * really there.
 */
#include "tools/sound/TWaveStream.h"

#include <gtest/gtest.h>

#include "tools/sound/SoundFiles.h"

namespace tessarin::test {
namespace {

using namespace sound;

TWaveStream Open(const TBytes& bytes) {
  // The bytes are copied into a shared buffer, so a temporary argument may die while the stream
  // reads on.
  return TWaveStream(std::make_unique<TMemoryWaveSource>(std::make_shared<const TBytes>(bytes)));
}

TBytes Samples(size_t count) {
  TBytes samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = uint8_t(i + 1);
  return samples;
}

TEST(TWaveStreamTest, FindsTheSamplesWhereverTheChunksLie) {
  const TBytes samples = Samples(10);
  struct TCase {
    const char* Name;
    TBytes Bytes;
  };
  // RIFF pads chunks to even length: the 3 bytes of "odd" are followed by a pad byte, which the
  // walk must skip to meet the data chunk.
  const TCase cases[] = {
      {"format then data", Wave(samples)},
      {"data before format", Wave(samples, DataFirst())},
      {"odd LIST chunk before the data", Wave(samples, WithBefore(Chunk("LIST", Text("odd"))))},
      {"longer format block", Wave(samples, WithFormatSize(18))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWaveStream wave = Open(c.Bytes);
    ASSERT_EQ(wave.DataSize(), 10u);
    EXPECT_EQ(wave.Format().SamplesPerSec, 8000u);
    EXPECT_EQ(wave.Format().BlockAlign, 2);
    TBytes read(16, 0);
    EXPECT_EQ(wave.Read(read.data(), 16), 10u);
    read.resize(10);
    EXPECT_EQ(read, samples);
  }
}

TEST(TWaveStreamTest, RefusesWavesItCannotPlay) {
  const TBytes samples = Samples(8);
  TBytes noAlign = FormatBody(TWaveLayout());
  // Bytes 12 and 13 of a format body hold the block alignment; bytes 4 to 11, cleared below, hold
  // the sample rate and the byte rate.
  noAlign[12] = noAlign[13] = 0;
  TBytes noRate = FormatBody(TWaveLayout());
  std::fill(noRate.begin() + 4, noRate.begin() + 12, 0);
  TBytes notWave = Wave(samples);
  notWave[8] = 'X';
  struct TCase {
    const char* Name;
    TBytes Bytes;
  };
  const TCase cases[] = {
      {"format shorter than 16 bytes", Wave(samples, WithFormatSize(14))},
      {"block alignment 0", Riff({Chunk("fmt ", noAlign), Chunk("data", samples)})},
      {"rate 0", Riff({Chunk("fmt ", noRate), Chunk("data", samples)})},
      {"no data chunk", Riff({Chunk("fmt ", FormatBody(TWaveLayout()))})},
      {"no format chunk", Riff({Chunk("data", samples)})},
      {"not a WAVE", notWave},
      {"cut inside the header", TBytes{'R', 'I', 'F', 'F', 0, 0}},
      {"empty", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWaveStream wave = Open(c.Bytes);
    EXPECT_EQ(wave.DataSize(), 0u);
    uint8_t byte = 0;
    EXPECT_EQ(wave.Read(&byte, 1), 0u);
  }
}

TEST(TWaveStreamTest, CapsSizesThatClaimMoreThanTheFileHolds) {
  // A data chunk claiming 4 GB holds 6 bytes; a huge chunk before it ends the walk safely.
  TWaveStream inflated = Open(Riff({Chunk("fmt ", FormatBody(TWaveLayout())), Chunk("data", Samples(6), 0xFFFFFFF0)}));
  EXPECT_EQ(inflated.DataSize(), 6u);
  TWaveStream hugeBefore = Open(Riff({Chunk("fmt ", FormatBody(TWaveLayout())), Chunk("JUNK", Samples(3), 0xFFFFFFFF), Chunk("data", Samples(4))}));
  EXPECT_EQ(hugeBefore.DataSize(), 0u);
}

TEST(TWaveStreamTest, SeekAndReadStayInsideTheData) {
  TWaveStream wave = Open(Wave(Samples(10)));
  // Origin 2 counts from the end: 10 - 3 = 7, leaving the samples 8, 9 and 10. The read moves to
  // 10, where origin 1 (current position) plus 100 is held at the end.
  EXPECT_EQ(wave.Seek(-3, 2), 7u);
  uint8_t bytes[8] = {};
  EXPECT_EQ(wave.Read(bytes, 8), 3u);
  EXPECT_EQ(bytes[0], 8);
  EXPECT_EQ(wave.Seek(100, 1), 10u);
  EXPECT_EQ(wave.Seek(-100, 0), 0u);
}

}  // namespace
}  // namespace tessarin::test
