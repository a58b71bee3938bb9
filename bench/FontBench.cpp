// Measuring text: the font manager's cached width tables against asking the system's measurer
// (Qt's raw fonts) for every run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchState.h"
#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"
#include "platform/IFontSystem.h"
#include "platform/ITextMeasurer.h"

namespace tessarin {

namespace {

// Words of 2 to 11 letters with blanks and some punctuation, the same every run.
std::string MakeText(size_t length) {
  std::string text;
  uint32_t seed = 12345;
  while (text.size() < length) {
    seed = seed * 1103515245 + 12345;
    const size_t word = 2 + (seed >> 16) % 10;
    for (size_t i = 0; i < word; ++i) {
      seed = seed * 1103515245 + 12345;
      text += char('a' + (seed >> 16) % 26);
    }
    text += (seed >> 8) % 9 == 0 ? ", " : " ";
  }
  text.resize(length);
  return text;
}

struct TFontBenchSetup {
  ITextMeasurer& Measurer = SystemTextMeasurer();
  TFontManager Fonts{SystemFonts()};
  TCharFormat Format = [this] {
    TCharFormat format = DefCharFormat();
    format[CharValue::Font] = Fonts.TimesIndex();
    return format;
  }();
};

constexpr int32_t DeviceHeight = -16;  // 12 points at 96 dpi

}  // namespace

// Line layout's path: make the font current (a cache hit after the first) and sum its table.
static void BM_MeasureThroughFontManager(benchmark::State& state) {
  TFontBenchSetup s;
  const std::string text = MakeText(size_t(state.range(0)));
  for (auto _ : state) {
    const TSharedFont& font = s.Fonts.SelectFont(s.Format, DeviceHeight, false, true, s.Measurer);
    benchmark::DoNotOptimize(font.TextWidth(text));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MeasureThroughFontManager)->Arg(80)->Arg(bench::Sized(64 << 10));

// The same run measured by the system's measurer at every call: glyph lookup and design advances.
static void BM_MeasureDirectlyThroughQt(benchmark::State& state) {
  TFontBenchSetup s;
  const std::string text = MakeText(size_t(state.range(0)));
  const std::u16string wide(text.begin(), text.end());
  const TFontRequest font = s.Fonts.SelectFont(s.Format, DeviceHeight, false, true, s.Measurer).Handle();
  for (auto _ : state) benchmark::DoNotOptimize(s.Measurer.TextExtent(font, wide));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MeasureDirectlyThroughQt)->Arg(80)->Arg(bench::Sized(64 << 10));

// Runs of a paragraph switch fonts: each switch is a search of the cache, never a new font.
static void BM_SwitchBetweenCachedFonts(benchmark::State& state) {
  TFontBenchSetup s;
  const int32_t count = int32_t(state.range(0));
  std::vector<TCharFormat> formats;
  for (int32_t i = 0; i < count; ++i) {
    TCharFormat format = s.Format;
    format[CharValue::Bold] = i & 1;
    format[CharValue::Italic] = i >> 1 & 1;
    format[CharValue::Scale] = 100 + i / 4;
    formats.push_back(format);
    s.Fonts.SelectFont(format, DeviceHeight, false, true, s.Measurer);
  }
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&s.Fonts.SelectFont(formats[next], DeviceHeight, false, true, s.Measurer));
    next = (next + 1) % formats.size();
  }
}
BENCHMARK(BM_SwitchBetweenCachedFonts)->Arg(4)->Arg(64);

}  // namespace tessarin
