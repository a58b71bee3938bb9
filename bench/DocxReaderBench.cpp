#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/formats/docx/DocxReader.h"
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

// About 400 pages: paragraphs of formatted words with a footnote now and then, and a table
// after every twentieth paragraph; the same content as DOCX and as RTF.
struct TGenerated {
  std::string Docx;
  std::string Rtf;
};

TGenerated MakeDocuments() {
  constexpr int32_t Paragraphs = 4000;
  uint32_t seed = 20241214;
  std::string body;
  std::string notes = "<w:footnotes xmlns:w=\"w\">";
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\\uc1\n";
  int32_t note = 0;
  for (int32_t p = 0; p < Paragraphs; ++p) {
    body += "<w:p><w:pPr><w:spacing w:after=\"120\"/><w:jc w:val=\"both\"/></w:pPr>";
    rtf += "\\pard\\plain\\sa120\\qj\\f0\\fs24 ";
    const uint32_t words = 40 + Next(seed) % 60;
    for (uint32_t w = 0; w < words; ++w) {
      const std::string word = Word(seed);
      const uint32_t roll = Next(seed) % 32;
      if (roll == 0) {
        body += "<w:r><w:rPr><w:b/></w:rPr><w:t>" + word + "</w:t></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r>";
        rtf += "{\\b " + word + "} ";
      } else if (roll == 1 && note < 2000) {
        ++note;
        body += "<w:r><w:t>" + word + "</w:t></w:r><w:r><w:footnoteReference w:id=\"" + std::to_string(note) + "\"/></w:r>";
        notes += "<w:footnote w:id=\"" + std::to_string(note) + "\"><w:p><w:r><w:t>Note " + std::to_string(note) +
                 "</w:t></w:r></w:p></w:footnote>";
        rtf += word + "{\\chftn{\\footnote \\pard\\plain Note " + std::to_string(note) + "}} ";
      } else {
        body += "<w:r><w:t xml:space=\"preserve\">" + word + " </w:t></w:r>";
        rtf += word + " ";
      }
    }
    body += "</w:p>";
    rtf += "\\par\n";
    if (p % 20 == 19) {
      body += "<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";
      for (int32_t r = 0; r < 5; ++r) {
        body += "<w:tr>";
        rtf += "\\trowd\\cellx3000\\cellx6000\\cellx9000\\pard\\plain\\intbl ";
        for (int32_t c = 0; c < 3; ++c) {
          const std::string word = Word(seed);
          body += "<w:tc><w:p><w:r><w:t>" + word + "</w:t></w:r></w:p></w:tc>";
          rtf += word + "\\cell ";
        }
        body += "</w:tr>";
        rtf += "\\row\n";
      }
      body += "</w:tbl>";
    }
  }
  notes += "</w:footnotes>";
  const std::string office = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
  const std::string types = "<Types><Override PartName=\"/word/document.xml\" ContentType=\"" + office +
                            "document.main+xml\"/><Override PartName=\"/word/footnotes.xml\" ContentType=\"" + office +
                            "footnotes+xml\"/></Types>";
  TGenerated generated;
  generated.Docx = Zip({{"[Content_Types].xml", types},
                        {"word/document.xml", "<w:document xmlns:w=\"w\"><w:body>" + body + "</w:body></w:document>"},
                        {"word/footnotes.xml", notes}});
  generated.Rtf = rtf + "}";
  return generated;
}

struct TDocxBenchSetup {
  TDocxBenchSetup() {
    if (!FontManagerExists()) CreateFontManager(SystemFonts());
    if (!TabManagerExists()) CreateTabManager();
    if (!StyleManagerExists()) CreateStyleManager(FontManager().ArialIndex());
    RegisterDocxReader();
    RegisterRtfReader();
    Documents = MakeDocuments();
  }
  TGenerated Documents;
};

TDocxBenchSetup& Setup() {
  static TDocxBenchSetup setup;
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

// A generated 400-page document with tables and footnotes, as a DOCX package.
static void BM_LoadLargeDocx(benchmark::State& state) { Load(state, Setup().Documents.Docx, TDocFormat::Docx); }
BENCHMARK(BM_LoadLargeDocx)->Unit(benchmark::kMillisecond);

// The same document as RTF, beside it.
static void BM_LoadSameDocumentAsRtf(benchmark::State& state) { Load(state, Setup().Documents.Rtf, TDocFormat::Rtf); }
BENCHMARK(BM_LoadSameDocumentAsRtf)->Unit(benchmark::kMillisecond);

}  // namespace tessarin
