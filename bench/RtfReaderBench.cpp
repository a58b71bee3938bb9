#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "BenchState.h"
#include "document/io/rtf/RtfReader.h"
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

// The font and colour tables and the document words both generated documents start with.
constexpr const char* DocumentStart =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}"
    "{\\f2\\fswiss\\fcharset204 Arial;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
    "{\\info{\\title Benchmark}{\\author Tessarin}}\\deflang1033\\widowctrl\\uc1\n";

void AppendWord(std::string& text, uint32_t& seed) {
  char word[16];
  const uint32_t length = 1 + Next(seed) % 10;
  for (uint32_t k = 0; k < length; ++k) word[k] = char('a' + Next(seed) % 26);
  text.append(word, length);
}

// A document as word processors write it: a font and a colour table, then paragraphs of
// words with formatting groups, escaped accents, Unicode characters with their fallbacks,
// tabs and the paragraph words each writer repeats.
std::string MakeRtfDocument(size_t targetBytes) {
  std::string text = DocumentStart;
  uint32_t seed = 20241214;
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
      AppendWord(text, seed);
      text += roll <= 1 ? "} " : " ";
    }
    text += "\\par\n";
  }
  return text + "}";
}

// A document of tables as word processors write them: every row repeats its full definition,
// each cell with its four borders, some shaded or merged down a column, and a few words of text
// per cell; a short paragraph stands between the tables.
std::string MakeRtfTableDocument(size_t targetBytes) {
  std::string text = DocumentStart;
  uint32_t seed = 20241215;
  while (text.size() < targetBytes) {
    const uint32_t cells = 3 + Next(seed) % 6;
    const uint32_t rows = 10 + Next(seed) % 30;
    const uint32_t width = 9000 / cells;
    for (uint32_t r = 0; r < rows; ++r) {
      text += "\\trowd\\trgaph108\\trleft-108\\trrh280";
      if (r == 0) text += "\\trhdr";
      text += "\\trbrdrt\\brdrs\\brdrw10 \\trbrdrl\\brdrs\\brdrw10 \\trbrdrb\\brdrs\\brdrw10 "
              "\\trbrdrr\\brdrs\\brdrw10 \\trbrdrh\\brdrs\\brdrw10 \\trbrdrv\\brdrs\\brdrw10\n";
      for (uint32_t c = 0; c < cells; ++c) {
        if (c == 0 && r % 4 == 1) text += "\\clvmgf";
        else if (c == 0 && r % 4 == 2) text += "\\clvmrg";
        text += "\\clvertalt\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 "
                "\\clbrdrr\\brdrs\\brdrw10 ";
        if (Next(seed) % 4 == 0) text += "\\clcbpat2\\clshdng2000";
        text += "\\cellx" + std::to_string(width * (c + 1)) + "\n";
      }
      text += "\\pard\\plain\\intbl\\ql\\f0\\fs20 ";
      for (uint32_t c = 0; c < cells; ++c) {
        const uint32_t words = 1 + Next(seed) % 6;
        for (uint32_t w = 0; w < words; ++w) {
          const bool bold = Next(seed) % 16 == 0;
          if (bold) text += "{\\b ";
          AppendWord(text, seed);
          text += bold ? "} " : " ";
        }
        text += "\\cell ";
      }
      text += "\\row\n";
    }
    text += "\\pard\\plain\\f0\\fs24 ";
    AppendWord(text, seed);
    text += "\\par\n";
  }
  return text + "}";
}

// Generated once for the run: plain data.
struct TRtfBenchDocuments {
  TRtfBenchDocuments() {
    Text = MakeRtfDocument(size_t(bench::Sized(4 << 20)));
    Tables = MakeRtfTableDocument(size_t(bench::Sized(4 << 20)));
  }
  std::string Text;
  std::string Tables;
};

const TRtfBenchDocuments& Setup() {
  static const TRtfBenchDocuments documents;
  return documents;
}

// Reads the text as a document from memory, as pasting it or reading a clip does; the bytes
// processed give the speed in MB/s.
void ReadRtfFromMemory(benchmark::State& state, const std::string& text) {
  bench::TBenchState managers;
  managers.Make(FontManagerExists(), [] { CreateFontManager(SystemFonts()); }, FreeFontManager);
  managers.Make(TabManagerExists(), CreateTabManager, FreeTabManager);
  RegisterRtfReader();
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

}  // namespace

// A large document of formatted text.
static void BM_ReadLargeRtfDocument(benchmark::State& state) { ReadRtfFromMemory(state, Setup().Text); }
BENCHMARK(BM_ReadLargeRtfDocument)->Unit(benchmark::kMillisecond);

// A large document of tables, whose row and cell definitions outweigh their text.
static void BM_ReadLargeRtfTableDocument(benchmark::State& state) { ReadRtfFromMemory(state, Setup().Tables); }
BENCHMARK(BM_ReadLargeRtfTableDocument)->Unit(benchmark::kMillisecond);

}  // namespace tessarin
