/*
 * Times the loading of one generated document from memory, as a Word 97 file and as RTF. The
 * generator writes both forms side by side from one random sequence, noting the byte range of each
 * run and paragraph. Those ranges are packed into 512-byte property pages, the pages are listed in
 * lookup tables, and the tables' places go into the file header, so each step relies on offsets
 * settled by the one before. The result is made once and shared, while each load fills a new
 * document.
 */
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PackageReaderBench.h"
#include "document/formats/doc/DocReader.h"
#include "document/formats/doc/cfb/CompoundFile.h"
#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/model/TDoc.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"

namespace tessarin {

namespace {

uint32_t NextRandom(uint32_t& seed) {
  // The low byte is dropped because the low bits of such a sequence repeat soonest. Each call
  // moves the caller's seed, so an added or reordered call changes everything generated after it.
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

std::string RandomWord(uint32_t& seed) {
  std::string word;
  const uint32_t length = 1 + NextRandom(seed) % 10;
  for (uint32_t k = 0; k < length; ++k) word += char('a' + NextRandom(seed) % 26);
  return word;
}

// Little-endian; bytes past the value's four are zero.
void Put(std::string& out, uint32_t value, int bytes) {
  // Widening to 64 bits keeps the shift defined when more than four bytes are asked for. 3000 in
  // two bytes is 0x0BB8, stored as B8 0B.
  for (int i = 0; i < bytes; ++i) out += char(uint64_t(value) >> (8 * i) & 0xFF);
}

void Set(std::string& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = char(uint64_t(value) >> (8 * i) & 0xFF);
}

// A run of the text with the index of its property list in the page's shared lists.
struct TBenchRun {
  uint32_t Fc;
  uint32_t End;
  int32_t Kind;
};

// Property pages of one kind: each page holds as many runs as fit before the lists, which
// every page carries once at its end.
std::vector<std::string> Pages(const std::vector<TBenchRun>& runs, const std::vector<std::string>& lists, bool paragraph,
                               std::vector<uint32_t>& firstFcs) {
  std::vector<std::string> pages;
  const int32_t entry = paragraph ? 13 : 1;
  size_t at = 0;
  while (at < runs.size()) {
    std::string page(512, '\0');
    std::vector<int32_t> offsets;
    int32_t bottom = 511;
    for (const std::string& list : lists) {
      std::string bytes;
      if (paragraph) {
        std::string props = list;
        // An odd length plus the count byte in front makes an even total, as the count is in
        // two-byte words: 9 bytes of properties give a count of 5 and 10 bytes in all.
        if (props.size() % 2 == 0) props += '\0';
        bytes += char((props.size() + 1) / 2);
        bytes += props;
      } else {
        bytes += char(list.size());
        bytes += list;
      }
      bottom -= int32_t(bytes.size());
      // Offsets are stored halved to fit one byte, so each list must start at an even position:
      // 511 - 10 = 501 becomes 500, stored as 250.
      bottom &= ~1;
      page.replace(size_t(bottom), bytes.size(), bytes);
      offsets.push_back(bottom / 2);
    }
    const int32_t room = bottom - 4;
    // A page has one more position than entries, hence the 4 bytes held back from room. The three
    // paragraph lists reach down to 412, so 408 / 17 gives 24 entries, and 25 positions with 24
    // entries fill 100 + 312 = 412 bytes exactly. The lists must leave room for at least one
    // entry, since the loop advances by count.
    const int32_t count = std::min<int32_t>(int32_t(runs.size() - at), room / (4 + entry));
    firstFcs.push_back(runs[at].Fc);
    for (int32_t i = 0; i < count; ++i) {
      const TBenchRun& run = runs[at + size_t(i)];
      Set(page, size_t(4 * i), run.Fc, 4);
      page[size_t(4 * (count + 1) + i * entry)] = char(run.Kind < 0 ? 0 : offsets[size_t(run.Kind)]);
    }
    Set(page, size_t(4 * count), runs[at + size_t(count) - 1].End, 4);
    page[511] = char(count);
    pages.push_back(page);
    at += size_t(count);
  }
  return pages;
}

// About 400 pages: justified paragraphs of words, some bold, and a table of five rows after
// every twentieth paragraph; the same content as a Word 97 file and as RTF.
struct TGeneratedDoc {
  std::string Doc;
  std::string Rtf;
};

TGeneratedDoc MakeDocuments() {
  const int32_t Paragraphs = bench::Sized(4000);
  uint32_t seed = 20241215;
  std::string text;
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\n";
  std::vector<TBenchRun> runs;
  std::vector<TBenchRun> pars;
  constexpr uint32_t TextStart = 1536;
  const auto fc = [&] { return TextStart + uint32_t(text.size()); };
  // Neighbouring pieces of one kind grow into a single run, so only bold words split the text. The
  // start is taken before the append because fc() moves with the text.
  const auto run = [&](const std::string& chars, int32_t kind) {
    const uint32_t start = fc();
    text += chars;
    if (!runs.empty() && runs.back().Kind == kind) runs.back().End = fc();
    else runs.push_back({start, fc(), kind});
  };
  for (int32_t p = 0; p < Paragraphs; ++p) {
    const uint32_t parStart = fc();
    rtf += "\\pard\\plain\\sa120\\qj\\f0\\fs24 ";
    const uint32_t words = 40 + NextRandom(seed) % 60;
    for (uint32_t w = 0; w < words; ++w) {
      const std::string word = RandomWord(seed);
      if (NextRandom(seed) % 32 == 0) {
        run(word, 0);
        run(" ", -1);
        rtf += "{\\b " + word + "} ";
      } else {
        run(word + " ", -1);
        rtf += word + " ";
      }
    }
    run("\r", -1);
    pars.push_back({parStart, fc(), 0});
    rtf += "\\par\n";
    if (p % 20 == 19) {
      for (int32_t r = 0; r < 5; ++r) {
        rtf += "\\trowd\\cellx3000\\cellx6000\\cellx9000\\pard\\plain\\intbl ";
        for (int32_t c = 0; c < 3; ++c) {
          const uint32_t cellStart = fc();
          const std::string word = RandomWord(seed);
          run(word + "\a", -1);
          pars.push_back({cellStart, fc(), 1});
          rtf += word + "\\cell ";
        }
        const uint32_t rowStart = fc();
        run("\a", -1);
        pars.push_back({rowStart, fc(), 2});
        rtf += "\\row\n";
      }
    }
  }
  const uint32_t ccpText = uint32_t(text.size());

  const auto sprm = [](uint16_t code, const std::string& operand) {
    std::string s;
    Put(s, code, 2);
    return s + operand;
  };
  std::string defTable;
  Put(defTable, 3, 1);
  for (uint32_t edge : {0u, 3000u, 6000u, 9000u}) Put(defTable, edge, 2);
  defTable += std::string(60, '\0');
  std::string defOperand;
  Put(defOperand, uint32_t(defTable.size() + 1), 2);
  const std::string style(2, '\0');
  const std::string body = sprm(0x2461, "\x03") + sprm(0xA414, std::string("\x78\x00", 2));
  const std::string cell = sprm(0x2416, "\x01");
  // The order has to match the Kind numbers given above: 0 for body text, 1 for a cell, 2 for a
  // row's end.
  const std::vector<std::string> parLists = {style + body, style + cell,
                                             style + cell + sprm(0x2417, "\x01") + sprm(0xD608, defOperand + defTable)};
  const std::vector<std::string> runLists = {sprm(0x0835, "\x01")};

  // The zeroed header space takes up the 1536 bytes that fc() already counted, so the noted
  // offsets hold in the finished stream.
  std::string word(TextStart, '\0');
  word += text;
  while (word.size() % 512) word += '\0';
  std::vector<uint32_t> chpFcs, papFcs;
  std::string chpBte, papBte;
  const auto placePages = [&](const std::vector<std::string>& pages, const std::vector<uint32_t>& fcs, std::string& bte) {
    std::vector<uint32_t> numbers;
    for (const std::string& page : pages) {
      numbers.push_back(uint32_t(word.size() / 512));
      word += page;
    }
    for (uint32_t f : fcs) Put(bte, f, 4);
    Put(bte, TextStart + ccpText, 4);
    for (uint32_t n : numbers) Put(bte, n, 4);
  };
  // Pages fills chpFcs while the arguments are evaluated, and placePages sees it filled because it
  // takes it by reference. A by-value parameter could be copied while still empty.
  placePages(Pages(runs, runLists, false, chpFcs), chpFcs, chpBte);
  placePages(Pages(pars, parLists, true, papFcs), papFcs, papBte);

  std::string table;
  const auto place = [&](size_t fibOffset, const std::string& block) {
    // The offset is the table's length before the block is added: sed comes first, at 0 with 20
    // bytes, so chpBte starts at 20.
    Set(word, fibOffset, uint32_t(table.size()), 4);
    Set(word, fibOffset + 4, uint32_t(block.size()), 4);
    table += block;
  };
  std::string clx = "\x02";
  Put(clx, 16, 4);
  Put(clx, 0, 4);
  Put(clx, ccpText, 4);
  Put(clx, 0, 2);
  // The flag marks text of one byte per character, whose offset is stored doubled: 1536 becomes
  // 0x40000C00.
  Put(clx, (TextStart * 2) | 0x40000000u, 4);
  Put(clx, 0, 2);
  std::string sed;
  Put(sed, 0, 4);
  Put(sed, ccpText, 4);
  Put(sed, 0, 2);
  Put(sed, 0xFFFFFFFF, 4);
  Put(sed, 0, 6);
  std::string fonts;
  Put(fonts, 1, 4);
  std::string font(40, '\0');
  for (char c : std::string("Times New Roman")) Put(font, uint8_t(c), 2);
  Put(font, 0, 2);
  // The first byte counts what follows it: 40 + 30 + 2 = 72 bytes give 71.
  font[0] = char(font.size() - 1);
  fonts += font;
  place(0xCA, sed);
  place(0xFA, chpBte);
  place(0x102, papBte);
  place(0x112, fonts);
  place(0x1A2, clx);
  Set(word, 0, 0xA5EC, 2);
  Set(word, 2, 0xC1, 2);
  // The 0x0200 bit sends readers to the stream named 1Table, so it has to agree with the name set
  // below.
  Set(word, 0x0A, 0x1204, 2);
  Set(word, 0x18, TextStart, 4);
  Set(word, 0x1C, TextStart + ccpText, 4);
  Set(word, 0x4C, ccpText, 4);
  TCompoundFileWriter writer;
  writer.SetStream(u"WordDocument", word);
  writer.SetStream(u"1Table", table);
  return {writer.Build(), rtf + "}"};
}

// The managers the readers need, for one benchmark.
struct TDocBenchSetup {
  TDocBenchSetup() {
    bench::MakeReaderManagers(State);
    RegisterDocReader();
    RegisterRtfReader();
  }
  bench::TBenchState State;
};

// Generated once for the run: plain data.
const TGeneratedDoc& Documents() {
  static const TGeneratedDoc documents = MakeDocuments();
  return documents;
}

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives the peak in kilobytes. It covers the whole process and never falls, so a later
  // benchmark reports at least the peak of an earlier one.
  return double(usage.ru_maxrss) / 1024.0;
}

void LoadGenerated(benchmark::State& state, const std::string& data, TDocFormat format) {
  TDocBenchSetup setup;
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
  state.counters["peak_rss_mb"] = PeakResidentMegabytes();
  state.counters["file_kb"] = double(data.size()) / 1024.0;
}

}  // namespace

// A generated 400-page document with tables, as a Word 97 file.
static void BM_LoadLargeDoc(benchmark::State& state) { LoadGenerated(state, Documents().Doc, TDocFormat::Doc); }
BENCHMARK(BM_LoadLargeDoc)->Unit(benchmark::kMillisecond);

// The same document as RTF, beside it.
static void BM_LoadSameDocAsRtf(benchmark::State& state) { LoadGenerated(state, Documents().Rtf, TDocFormat::Rtf); }
BENCHMARK(BM_LoadSameDocAsRtf)->Unit(benchmark::kMillisecond);

}  // namespace tessarin
