// Exporting a generated document of about 400 pages as an EPUB book in memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "BenchState.h"
#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/model/TDoc.h"
#include "export/epub/EpubPackage.h"

namespace tessarin {

namespace {

// Chapters with a heading style and paragraphs of words with bold, italic and underlined words,
// an accented letter and markup characters now and then; the same every run.
std::string MakeLongBookRtf(int32_t pages) {
  std::string rtf = "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}{\\s1\\b\\fs32 heading 1;}}";
  uint32_t seed = 2026;
  // A linear congruential step that wraps at 32 bits. The low 16 bits, which repeat soonest, are
  // dropped, so the range must lie between 1 and 65536.
  const auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % range;
  };
  for (int32_t page = 0; page < pages; ++page) {
    // \plain resets the character format, so the heading's bold and size are repeated beside \s1;
    // the closing \pard\plain keeps them out of the body paragraphs.
    rtf += "\\pard\\plain\\s1\\b\\fs32 Chapter " + std::to_string(page + 1) + "\\par\\pard\\plain ";
    for (int32_t par = 0; par < 6; ++par) {
      const uint32_t words = 40 + next(40);
      for (uint32_t w = 0; w < words; ++w) {
        std::string word;
        const uint32_t letters = 2 + next(9);
        for (uint32_t i = 0; i < letters; ++i) word += char('a' + next(26));
        // Five of the 25 values are special, so about one word in five gets markup, an accent or
        // the characters that XHTML must escape.
        switch (next(25)) {
          case 0: rtf += "{\\b " + word + "} "; break;
          case 1: rtf += "{\\i " + word + "} "; break;
          case 2: rtf += "{\\ul " + word + "} "; break;
          case 3: rtf += word + "\\'e9 "; break;
          case 4: rtf += word + " & <" + word + "> "; break;
          default: rtf += word + " "; break;
        }
      }
      rtf += "\\par ";
    }
  }
  return rtf + "}";
}

}  // namespace

static void BM_ExportEpub(benchmark::State& state) {
  RegisterRtfReader();
  const std::string rtf = MakeLongBookRtf(int32_t(state.range(0)));
  TDoc doc(true);
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = 0;
  // The options only point into the string, which therefore has to stay alive and unchanged while
  // the document loads.
  options.Data = reinterpret_cast<const uint8_t*>(rtf.data());
  options.DataSize = int32_t(rtf.size());
  if (!LoadDocument(doc, options)) state.SkipWithError("the document did not load");
  TSaveDocAsEbook_Options metadata;
  metadata.Title = u"Benchmark";
  TEbookSettings settings;
  // A constant identifier keeps this part of the book the same in each iteration and run.
  settings.FixedUuid = "00000000-0000-4000-8000-000000000000";
  int64_t written = 0;
  // Adds up the size of each book built, so the total already covers all iterations and is not
  // multiplied by their number below. The rate is thus in bytes of EPUB produced, not of RTF read.
  for (auto _ : state) written += int64_t(BuildEpub(doc, metadata, settings).size());
  state.SetBytesProcessed(written);
}
BENCHMARK(BM_ExportEpub)->Arg(bench::Sized(400))->Unit(benchmark::kMillisecond);

}  // namespace tessarin
