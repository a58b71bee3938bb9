/*
 * Times loading one large generated document from memory, once as a DOCX package and once as RTF.
 * A single pass writes both forms side by side, so each random word is drawn once and appended to
 * both. The readers are registered and the two strings built on the first call of the accessor,
 * and both benchmarks then share that one static object.
 */
#include <cstdint>
#include <string>

#include "PackageReaderBench.h"
#include "document/formats/docx/DocxReader.h"
#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"

namespace tessarin {

namespace {

// About 400 pages: paragraphs of formatted words with a footnote now and then, and a table
// after every twentieth paragraph; the same content as DOCX and as RTF.
struct TGenerated {
  std::string Docx;
  std::string Rtf;
};

TGenerated MakeDocuments() {
  const int32_t Paragraphs = bench::Sized(4000);
  // The fixed start value gives the same words, rolls and tables on each run; an added or removed
  // draw shifts everything after it.
  uint32_t seed = 20241214;
  std::string body;
  std::string notes = "<w:footnotes xmlns:w=\"w\">";
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\\uc1\n";
  int32_t note = 0;
  for (int32_t p = 0; p < Paragraphs; ++p) {
    body += "<w:p><w:pPr><w:spacing w:after=\"120\"/><w:jc w:val=\"both\"/></w:pPr>";
    rtf += "\\pard\\plain\\sa120\\qj\\f0\\fs24 ";
    const uint32_t words = 40 + bench::NextRandom(seed) % 60;
    for (uint32_t w = 0; w < words; ++w) {
      const std::string word = bench::RandomWord(seed);
      // One roll in 32 makes the word bold and one adds a footnote, until 2000 notes exist; after
      // that a roll of 1 falls through to plain text.
      const uint32_t roll = bench::NextRandom(seed) % 32;
      if (roll == 0) {
        // The blank has a run of its own so that it is not bold, and xml:space keeps a run of
        // nothing but a blank from being trimmed.
        body += "<w:r><w:rPr><w:b/></w:rPr><w:t>" + word + "</w:t></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r>";
        rtf += "{\\b " + word + "} ";
      } else if (roll == 1 && note < 2000) {
        ++note;
        body += "<w:r><w:t>" + word + "</w:t></w:r><w:r><w:footnoteReference w:id=\"" + std::to_string(note) + "\"/></w:r>";
        // DOCX keeps the note's text in a separate part, found by the id that the reference in the
        // body carries; RTF holds it inline at the reference.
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
    // True for p = 19, 39, 59 and so on, so 4000 paragraphs give 200 tables.
    if (p % 20 == 19) {
      body += "<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";
      for (int32_t r = 0; r < 5; ++r) {
        body += "<w:tr>";
        // RTF defines each row anew, and \cellx gives a cell's right edge, not its width: three
        // columns of 3000 end at 3000, 6000 and 9000.
        rtf += "\\trowd\\cellx3000\\cellx6000\\cellx9000\\pard\\plain\\intbl ";
        for (int32_t c = 0; c < 3; ++c) {
          const std::string word = bench::RandomWord(seed);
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
  generated.Docx = bench::Zip({{"[Content_Types].xml", types},
                               {"word/document.xml", "<w:document xmlns:w=\"w\"><w:body>" + body + "</w:body></w:document>"},
                               {"word/footnotes.xml", notes}});
  generated.Rtf = rtf + "}";
  return generated;
}

struct TDocxBenchSetup {
  TDocxBenchSetup() {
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

}  // namespace

// A generated 400-page document with tables and footnotes, as a DOCX package.
static void BM_LoadLargeDocx(benchmark::State& state) {
  // The setup is an argument, so generating the documents is finished before the load routine
  // starts.
  bench::LoadFromMemory(state, Setup().Documents.Docx, TDocFormat::Docx);
}
BENCHMARK(BM_LoadLargeDocx)->Unit(benchmark::kMillisecond);

// The same document as RTF, beside it.
static void BM_LoadSameDocumentAsRtf(benchmark::State& state) {
  bench::LoadFromMemory(state, Setup().Documents.Rtf, TDocFormat::Rtf);
}
BENCHMARK(BM_LoadSameDocumentAsRtf)->Unit(benchmark::kMillisecond);

}  // namespace tessarin
