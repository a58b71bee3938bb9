#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "document/io/RtfReader.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"

namespace tessarin {

namespace {

uint32_t Next(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

// A document as word processors write it: a font and a colour table, then paragraphs of
// words with formatting groups, escaped accents, Unicode characters with their fallbacks,
// tabs and the paragraph words each writer repeats.
std::string MakeRtfDocument(size_t targetBytes) {
  std::string text =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}"
      "{\\f2\\fswiss\\fcharset204 Arial;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
      "{\\info{\\title Benchmark}{\\author Tessarin}}\\deflang1033\\widowctrl\\uc1\n";
  uint32_t seed = 20241214;
  char word[16];
  while (text.size() < targetBytes) {
    text += "\\pard\\plain\\s0\\sb120\\sa120\\qj\\fi360\\tx720\\tx1440 \\f0\\fs24 ";
    const uint32_t words = 40 + Next(seed) % 80;
    for (uint32_t i = 0; i < words; ++i) {
      const uint32_t roll = Next(seed) % 32;
      if (roll == 0) text += "{\\b ";
      else if (roll == 1) text += "{\\i\\cf1 ";
      else if (roll == 2) text += "caf\\'e9 ";
      else if (roll == 3) text += "\\u8364? ";
      else if (roll == 4) text += "{\\f2 \\'e0\\'e1\\'e2} ";
      else if (roll == 5) text += "\\tab ";
      const uint32_t length = 1 + Next(seed) % 10;
      for (uint32_t k = 0; k < length; ++k) word[k] = char('a' + Next(seed) % 26);
      text.append(word, length);
      text += roll <= 1 ? "} " : " ";
    }
    text += "\\par\n";
  }
  return text + "}";
}

struct TRtfBenchSetup {
  TRtfBenchSetup() {
    if (!FontManagerExists()) CreateFontManager(SystemFonts());
    if (!TabManagerExists()) CreateTabManager();
    RegisterRtfReader();
    Text = MakeRtfDocument(size_t(4) << 20);
  }
  std::string Text;
};

TRtfBenchSetup& Setup() {
  static TRtfBenchSetup setup;
  return setup;
}

}  // namespace

// Opening a large RTF document from memory, as pasting it or reading a clip does.
static void BM_ReadLargeRtfDocument(benchmark::State& state) {
  const std::string& text = Setup().Text;
  for (auto _ : state) {
    TDoc doc(true);
    TDocOpeningOptions options;
    options.Source = DocSource::Memory;
    options.Format = 0;
    options.Data = reinterpret_cast<const uint8_t*>(text.data());
    options.DataSize = int32_t(text.size());
    if (!LoadDocument(doc, options)) state.SkipWithError("the document did not load");
    benchmark::DoNotOptimize(doc.ParCount());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadLargeRtfDocument)->Unit(benchmark::kMillisecond);

}  // namespace tessarin
