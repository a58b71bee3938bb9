// Readers and the RTF writer on inputs made to cost the most per byte: many rows, sections,
// empty paragraphs, font tables, notes in one paragraph, tab tables, list overrides and large
// pictures. Each runs at two sizes, so that a cost that grows faster than the input shows as
// a time (or a heap count) that grows faster than the size; the heap counters give the bytes
// the loaded document keeps per unit of input.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchState.h"
#include "document/io/IDocWriteOutput.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/io/TDocLoader.h"
#include "BenchOutput.h"
#include "document/io/text/PlainTextReader.h"
#include "document/io/write/WriteReader.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDoc.h"
#include "foundation/Paths.h"
#include "foundation/TFontManager.h"
#include "foundation/TMemory.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"
#include "platform/ISystemFolders.h"
#include "platform/qt/QtPictureDecoder.h"

namespace tessarin {

using bench::TMemoryOutput;

namespace {

std::string Repeat(const std::string& head, const std::string& unit, size_t size, const std::string& tail = "}") {
  std::string text = head;
  while (text.size() < size) text += unit;
  return text + tail;
}

std::string Numbered(const std::string& before, const std::string& after, size_t size, const std::string& head,
                     const std::string& tail) {
  std::string text = head;
  for (size_t n = 0; text.size() < size; ++n) text += before + std::to_string(n) + after;
  return text + tail;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// Fresh program-wide tables for one benchmark, so that one benchmark's registrations do not slow
// the next.
void PrepareManagers(bench::TBenchState& state) {
  state.Make(FontManagerExists(), [] { CreateFontManager(SystemFonts()); }, FreeFontManager);
  state.Make(TabManagerExists(), CreateTabManager, FreeTabManager);
  RegisterRtfReader();
  RegisterTextReader();
  RegisterWriteReader();
}

// Loads the bytes every iteration; the counters give the heap the last loaded document keeps,
// in bytes per unit (row, section, paragraph, ...).
void Load(benchmark::State& state, const std::string& bytes, int32_t format, int64_t units) {
  bench::TBenchState managers;
  PrepareManagers(managers);
  size_t kept = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    TDoc doc(true);
    TDocOpeningOptions options;
    options.Source = DocSource::Memory;
    options.Format = format;
    options.Data = reinterpret_cast<const uint8_t*>(bytes.data());
    options.DataSize = int32_t(bytes.size());
    if (!LoadDocument(doc, options)) state.SkipWithError("the document did not load");
    kept = HeapInUse() - before;
    benchmark::DoNotOptimize(doc.ParCount());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  if (units > 0) state.counters["heap_per_unit"] = double(kept) / double(units);
}

const int64_t Small = bench::Sized(256 << 10);
const int64_t Large = bench::Sized(1 << 20);

}  // namespace

// Rows of two cells: a row record keeps records only for the cells it has.
static void BM_RtfManyRows(benchmark::State& state) {
  const std::string unit = "\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\n";
  const std::string rtf = Repeat("{\\rtf1 ", unit, size_t(state.range(0)));
  Load(state, rtf, 0, int64_t(rtf.size() / unit.size()));
}
BENCHMARK(BM_RtfManyRows)->Arg(Small)->Arg(Large)->Unit(benchmark::kMillisecond);

// Five bytes a section.
static void BM_RtfManySections(benchmark::State& state) {
  const std::string rtf = Repeat("{\\rtf1 ", "\\sect", size_t(state.range(0)));
  Load(state, rtf, 0, int64_t(rtf.size() / 5));
}
BENCHMARK(BM_RtfManySections)->Arg(Small)->Arg(Large)->Unit(benchmark::kMillisecond);

// A text file of empty lines: the cost of an empty paragraph.
static void BM_TextEmptyLines(benchmark::State& state) {
  const std::string text(size_t(state.range(0)), '\n');
  Load(state, text, 6, int64_t(text.size()));
}
BENCHMARK(BM_TextEmptyLines)->Arg(Small)->Arg(Large)->Unit(benchmark::kMillisecond);

// Font tables again and again, each naming a font no table named before.
static void BM_RtfRepeatedFontTables(benchmark::State& state) {
  const std::string rtf = Numbered("{\\fonttbl{\\f0 Name", ";}}", size_t(state.range(0)) / 4, "{\\rtf1 ", "x}");
  Load(state, rtf, 0, 0);
}
BENCHMARK(BM_RtfRepeatedFontTables)->Arg(Small / 4)->Arg(Large / 4)->Unit(benchmark::kMillisecond);

// Notes one after the other in one paragraph.
static void BM_RtfNotesInOneParagraph(benchmark::State& state) {
  const std::string rtf = Repeat("{\\rtf1 ", "x{\\footnote n}", size_t(state.range(0)));
  Load(state, rtf, 0, 0);
}
BENCHMARK(BM_RtfNotesInOneParagraph)->Arg(Small)->Arg(Large)->Unit(benchmark::kMillisecond);

// A list override table of many entries, and paragraphs naming them.
static void BM_RtfManyListOverrides(benchmark::State& state) {
  const size_t size = size_t(state.range(0));
  std::string rtf = "{\\rtf1{\\*\\listtable{\\list\\listid7{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}}}";
  rtf += "{\\*\\listoverridetable";
  size_t n = 1;
  for (; rtf.size() < size / 2; ++n) rtf += "{\\listoverride\\listid7\\ls" + std::to_string(n) + "}";
  rtf += "}";
  for (size_t k = 1; rtf.size() < size; ++k) rtf += "\\pard\\ls" + std::to_string(k % n + 1) + " a\\par\n";
  Load(state, rtf + "}", 0, 0);
}
BENCHMARK(BM_RtfManyListOverrides)->Arg(Small)->Arg(Large)->Unit(benchmark::kMillisecond);

namespace {

void PutWord(std::string& data, size_t at, uint32_t value) {
  data[at] = char(value & 0xFF);
  data[at + 1] = char(value >> 8 & 0xFF);
}

void PutDWord(std::string& data, size_t at, uint32_t value) {
  PutWord(data, at, value & 0xFFFF);
  PutWord(data, at + 2, value >> 16);
}

// A Write file of one-line paragraphs, each with a tab stop of its own; three paragraph runs
// fit on a property page.
std::string WriteFileWithTabs(size_t size) {
  const size_t paragraphs = size / 48 + 1;
  std::string text;
  for (size_t i = 0; i < paragraphs; ++i) text += "a\r\n";
  std::string data(128, '\0');
  PutWord(data, 0, 0xBE31);
  PutWord(data, 4, 0xAB00);
  PutDWord(data, 14, uint32_t(128 + text.size()));
  data += text;
  data.resize((data.size() + 127) / 128 * 128, '\0');
  std::string charPage(128, '\0');
  PutDWord(charPage, 0, 128);
  PutDWord(charPage, 4, uint32_t(128 + text.size()));
  PutWord(charPage, 8, 0xFFFF);
  charPage[127] = 1;
  data += charPage;
  PutWord(data, 18, uint32_t(data.size() / 128));
  for (size_t i = 0; i < paragraphs;) {
    std::string page(128, '\0');
    PutDWord(page, 0, uint32_t(128 + 3 * i));
    int32_t count = 0;
    int32_t free = 127;
    for (; count < 3 && i < paragraphs; ++count, ++i) {
      std::string props(26, '\0');
      props[0] = 61;
      PutWord(props, 2, 30);
      PutWord(props, 22, uint32_t(100 + i % 30000));
      free -= int32_t(props.size()) + 1;
      page[size_t(free)] = char(props.size());
      page.replace(size_t(free + 1), props.size(), props);
      PutDWord(page, size_t(4 + 6 * count), uint32_t(128 + 3 * (i + 1)));
      PutWord(page, size_t(4 + 6 * count + 4), uint32_t(free - 4));
    }
    page[127] = char(count);
    data += page;
  }
  PutWord(data, 28, uint32_t(data.size() / 128));
  PutWord(data, 96, uint32_t(data.size() / 128));
  return data;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// A one-colour PNG of side by side pixels: a few kilobytes of data.
std::vector<uint8_t> OneColourPng(int32_t side) {
  TBitmap32 bitmap;
  bitmap.Width = bitmap.Height = side;
  bitmap.Stride = side * 4;
  bitmap.Opaque = true;
  bitmap.Pixels.assign(size_t(side) * size_t(side) * 4, 0x80);
  return TQtPictureDecoder().EncodePng(bitmap);
}

// Pictures keep their data in files of the temporary folder: a folder of this run, with the
// real decoder, for as long as a picture benchmark runs.
class TPictureSetup {
public:
  TPictureSetup() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarin-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) FRoot = pattern;
    FFolders = std::make_unique<TFakeSystemFolders>(FRoot);
    SetSystemFolders(FFolders.get());
    SetPictureDecoder(&FDecoder);
  }
  TPictureSetup(const TPictureSetup&) = delete;
  TPictureSetup& operator=(const TPictureSetup&) = delete;
  ~TPictureSetup() {
    SetPictureDecoder(nullptr);
    SetSystemFolders(nullptr);
    std::error_code ec;
    if (!FRoot.empty()) std::filesystem::remove_all(FRoot, ec);
  }

private:
  std::filesystem::path FRoot;
  std::unique_ptr<TFakeSystemFolders> FFolders;
  TQtPictureDecoder FDecoder;
};

}  // namespace

static void BM_WriteFileTabTables(benchmark::State& state) {
  const std::string file = WriteFileWithTabs(size_t(state.range(0)));
  Load(state, file, int32_t(TDocFormat::Write), 0);
}
BENCHMARK(BM_WriteFileTabTables)->Arg(Small)->Arg(Large)->Unit(benchmark::kMillisecond);

// A picture without a goal size: its size comes from its header, not from decoding it.
static void BM_RtfPictureWithoutGoalSize(benchmark::State& state) {
  TPictureSetup pictures;
  const std::string rtf = "{\\rtf1{\\pict\\pngblip " + Hex(OneColourPng(int32_t(state.range(0)))) + "}}";
  Load(state, rtf, 0, 1);
}
BENCHMARK(BM_RtfPictureWithoutGoalSize)->Arg(bench::Sized(1024))->Arg(bench::Sized(4096))->Unit(benchmark::kMillisecond);

// Saving that picture: written as itself when a metafile bitmap would be many times larger.
static void BM_RtfSaveLargePicture(benchmark::State& state) {
  TPictureSetup pictures;
  bench::TBenchState managers;
  PrepareManagers(managers);
  const std::string rtf = "{\\rtf1{\\pict\\pngblip " + Hex(OneColourPng(int32_t(state.range(0)))) + "}}";
  TDoc doc(true);
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = 0;
  options.Data = reinterpret_cast<const uint8_t*>(rtf.data());
  options.DataSize = int32_t(rtf.size());
  if (!LoadDocument(doc, options)) state.SkipWithError("the document did not load");
  TRtfWriteSettings settings;
  const int32_t last = doc.StoryLastPar(Story::Main);
  MakeDocRange(0, 0, last, doc.Par(last).Length(), settings.Range);
  int64_t written = 0;
  for (auto _ : state) {
    TMemoryOutput output;
    if (WriteRtf(doc, output, settings) != 0) state.SkipWithError("the write failed");
    written = output.Output.Count();
  }
  state.counters["saved_bytes"] = double(written);
}
BENCHMARK(BM_RtfSaveLargePicture)->Arg(bench::Sized(1024))->Arg(bench::Sized(4096))->Unit(benchmark::kMillisecond);

}  // namespace tessarin
