#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/formats/odt/OdtReader.h"
#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/model/TDoc.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"

namespace tessarin {

namespace {

uint32_t Next(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

std::string Word(uint32_t& seed) {
  std::string word;
  const uint32_t length = 1 + Next(seed) % 10;
  for (uint32_t k = 0; k < length; ++k) word += char('a' + Next(seed) % 26);
  return word;
}

void PutWord(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8 & 0xFF);
}
void PutDWord(std::string& out, uint32_t v) {
  PutWord(out, v & 0xFFFF);
  PutWord(out, v >> 16);
}

std::string Deflated(const std::string& data) {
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

std::string Zip(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  std::string directory;
  for (const auto& [name, data] : members) {
    const std::string packed = Deflated(data);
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

// About 400 pages: paragraphs of words with a bold word and a footnote now and then, and a
// table after every twentieth paragraph; the same content as ODT and as RTF.
struct TGenerated {
  std::string Odt;
  std::string Rtf;
};

TGenerated MakeDocuments() {
  constexpr int32_t Paragraphs = 4000;
  uint32_t seed = 20241214;
  std::string body;
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\\uc1\n";
  int32_t note = 0;
  for (int32_t p = 0; p < Paragraphs; ++p) {
    body += "<text:p text:style-name=\"Body\">";
    rtf += "\\pard\\plain\\sa120\\qj\\f0\\fs24 ";
    const uint32_t words = 40 + Next(seed) % 60;
    for (uint32_t w = 0; w < words; ++w) {
      const std::string word = Word(seed);
      const uint32_t roll = Next(seed) % 32;
      if (roll == 0) {
        body += "<text:span text:style-name=\"B\">" + word + "</text:span> ";
        rtf += "{\\b " + word + "} ";
      } else if (roll == 1 && note < 2000) {
        ++note;
        body += word + "<text:note text:note-class=\"footnote\"><text:note-citation>" + std::to_string(note) +
                "</text:note-citation><text:note-body><text:p>Note " + std::to_string(note) + "</text:p></text:note-body></text:note> ";
        rtf += word + "{\\chftn{\\footnote \\pard\\plain Note " + std::to_string(note) + "}} ";
      } else {
        body += word + " ";
        rtf += word + " ";
      }
    }
    body += "</text:p>";
    rtf += "\\par\n";
    if (p % 20 == 19) {
      body += "<table:table><table:table-column table:number-columns-repeated=\"3\"/>";
      for (int32_t r = 0; r < 5; ++r) {
        body += "<table:table-row>";
        rtf += "\\trowd\\cellx3000\\cellx6000\\cellx9000\\pard\\plain\\intbl ";
        for (int32_t c = 0; c < 3; ++c) {
          const std::string word = Word(seed);
          body += "<table:table-cell><text:p>" + word + "</text:p></table:table-cell>";
          rtf += word + "\\cell ";
        }
        body += "</table:table-row>";
        rtf += "\\row\n";
      }
      body += "</table:table>";
    }
  }
  const std::string styles =
      "<office:document-styles><office:styles><style:style style:name=\"Body\" style:family=\"paragraph\">"
      "<style:paragraph-properties fo:margin-bottom=\"6pt\" fo:text-align=\"justify\"/><style:text-properties "
      "fo:font-size=\"12pt\"/></style:style></office:styles></office:document-styles>";
  TGenerated generated;
  generated.Odt = Zip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                       {"content.xml", "<office:document-content><office:automatic-styles><style:style style:name=\"B\" "
                                       "style:family=\"text\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
                                       "</office:automatic-styles><office:body><office:text>" + body +
                                           "</office:text></office:body></office:document-content>"},
                       {"styles.xml", styles}});
  generated.Rtf = rtf + "}";
  return generated;
}

struct TOdtBenchSetup {
  TOdtBenchSetup() {
    if (!FontManagerExists()) CreateFontManager(SystemFonts());
    if (!TabManagerExists()) CreateTabManager();
    if (!StyleManagerExists()) CreateStyleManager(FontManager().ArialIndex());
    RegisterOdtReader();
    RegisterRtfReader();
    Documents = MakeDocuments();
  }
  TGenerated Documents;
};

TOdtBenchSetup& Setup() {
  static TOdtBenchSetup setup;
  return setup;
}

// The process's peak resident size so far, in MB: the load's own peak where it is the largest
// thing the benchmark has done.
double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void Load(benchmark::State& state, const std::string& data, TDocFormat format) {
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

}  // namespace

// A generated 400-page document with tables and footnotes, as an ODT package.
static void BM_LoadLargeOdt(benchmark::State& state) { Load(state, Setup().Documents.Odt, TDocFormat::Odt); }
BENCHMARK(BM_LoadLargeOdt)->Unit(benchmark::kMillisecond);

// The same document as RTF, beside it.
static void BM_LoadSameOdtDocumentAsRtf(benchmark::State& state) { Load(state, Setup().Documents.Rtf, TDocFormat::Rtf); }
BENCHMARK(BM_LoadSameOdtDocumentAsRtf)->Unit(benchmark::kMillisecond);

}  // namespace tessarin
