// PackageReaderBench.h — what the benchmarks of the package readers share: repeatable random
// words, a deflated archive of generated members, the managers every reader needs, and the
// timed load from memory with its peak memory beside it.
#pragma once
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BenchState.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"

namespace tessarin::bench {

// The same numbers on every run, so that every run reads the same document.
inline uint32_t NextRandom(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

inline std::string RandomWord(uint32_t& seed) {
  std::string word;
  const uint32_t length = 1 + NextRandom(seed) % 10;
  for (uint32_t k = 0; k < length; ++k) word += char('a' + NextRandom(seed) % 26);
  return word;
}

namespace detail {

inline void PutWord(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8 & 0xFF);
}

inline void PutDWord(std::string& out, uint32_t v) {
  PutWord(out, v & 0xFFFF);
  PutWord(out, v >> 16);
}

inline std::string Deflated(const std::string& data) {
  z_stream stream{};
  deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, uLong(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace detail

// An archive of the members deflated, as packages are saved.
inline std::string Zip(const std::vector<std::pair<std::string, std::string>>& members) {
  using detail::PutDWord;
  using detail::PutWord;
  std::string out;
  std::string directory;
  for (const auto& [name, data] : members) {
    const std::string packed = detail::Deflated(data);
    const auto crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
    const auto offset = uint32_t(out.size());
    for (std::string* record : {&out, &directory}) {
      const bool central = record == &directory;
      PutDWord(*record, central ? 0x02014B50 : 0x04034B50);
      if (central) PutWord(*record, 20);
      PutWord(*record, 20);
      PutWord(*record, 0);
      PutWord(*record, 8);
      PutDWord(*record, 0);
      PutDWord(*record, crc);
      PutDWord(*record, uint32_t(packed.size()));
      PutDWord(*record, uint32_t(data.size()));
      PutWord(*record, uint16_t(name.size()));
      PutWord(*record, 0);
      if (central) {
        PutWord(*record, 0);
        PutWord(*record, 0);
        PutWord(*record, 0);
        PutDWord(*record, 0);
        PutDWord(*record, offset);
      }
      *record += name;
      if (!central) *record += packed;
    }
  }
  const auto directoryOffset = uint32_t(out.size());
  out += directory;
  PutDWord(out, 0x06054B50);
  PutDWord(out, 0);
  PutWord(out, uint16_t(members.size()));
  PutWord(out, uint16_t(members.size()));
  PutDWord(out, uint32_t(directory.size()));
  PutDWord(out, directoryOffset);
  PutWord(out, 0);
  return out;
}

// The managers a reader fills, for one benchmark.
inline void MakeReaderManagers(TBenchState& state) {
  state.Make(FontManagerExists(), [] { CreateFontManager(SystemFonts()); }, FreeFontManager);
  state.Make(TabManagerExists(), CreateTabManager, FreeTabManager);
  state.Make(StyleManagerExists(), [] { CreateStyleManager(FontManager().ArialIndex()); }, FreeStyleManager);
}

// The process's peak resident size so far, in MB: the load's own peak where it is the largest
// thing the benchmark has done.
inline double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

inline void LoadFromMemory(benchmark::State& state, const std::string& data, TDocFormat format) {
  TBenchState managers;
  MakeReaderManagers(managers);
  for (auto _ : state) {
    TDoc doc(true);
    TDocOpeningOptions options;
    options.Source = DocSource::Memory;
    options.Format = int32_t(format);
    options.Data = reinterpret_cast<const uint8_t*>(data.data());
    options.DataSize = int32_t(data.size());
    if (!LoadDocument(doc, options)) state.SkipWithError("the document did not load");
    benchmark::DoNotOptimize(doc.ParCount());
  }
  state.counters["peak_rss_mb"] = PeakResidentMb();
  state.counters["file_kb"] = double(data.size()) / 1024.0;
}

}  // namespace tessarin::bench
