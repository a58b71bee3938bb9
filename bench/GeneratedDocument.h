// GeneratedDocument.h — the document the save benchmarks write: about 3,000 characters a page
// of generated RTF, loaded into a document of its own, the same on every run.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/model/TDoc.h"

namespace tessarin::bench {

// About 3,000 characters make a page: paragraphs of words with a bold or italic word, an
// accented letter or a tab now and then, a heading every few paragraphs; the same every run.
inline std::string MakeRtf(int32_t pages) {
  const size_t length = size_t(pages) * 3000;
  std::string rtf = "{\\rtf1\\ansi ";
  uint32_t seed = 4711;
  const auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % range;
  };
  while (rtf.size() < length) {
    if (next(8) == 0) rtf += "\\pard\\sb240\\sa120\\keepn{\\fs28\\b Heading " + std::to_string(rtf.size()) + "}\\par\\pard ";
    const uint32_t words = 40 + next(120);
    for (uint32_t w = 0; w < words; ++w) {
      std::string word;
      const uint32_t letters = 2 + next(10);
      for (uint32_t i = 0; i < letters; ++i) word += char('a' + next(26));
      switch (next(30)) {
        case 0: rtf += "{\\b " + word + "} "; break;
        case 1: rtf += "{\\i " + word + "} "; break;
        case 2: rtf += word + "\\'e9 "; break;
        case 3: rtf += word + "\\tab "; break;
        default: rtf += word + " "; break;
      }
    }
    rtf += next(5) == 0 ? "\\par\\qj " : "\\par\\ql ";
  }
  return rtf + "}";
}

inline std::unique_ptr<TDoc> LoadGenerated(benchmark::State& state, const std::string& rtf) {
  RegisterRtfReader();
  auto doc = std::make_unique<TDoc>(true);
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = 0;
  options.Data = reinterpret_cast<const uint8_t*>(rtf.data());
  options.DataSize = int32_t(rtf.size());
  if (!LoadDocument(*doc, options)) state.SkipWithError("the document did not load");
  return doc;
}

inline TDocRange WholeMainStory(TDoc& doc) {
  TDocRange range;
  const int32_t last = doc.StoryLastPar(Story::Main);
  MakeDocRange(0, 0, last, doc.Par(last).Length(), range);
  return range;
}

}  // namespace tessarin::bench
