/*
 * Measures how long a generated document takes to load from memory, once as ODT and once as RTF.
 * MakeDocuments writes both forms in one pass from one random sequence, so their words, notes and
 * tables match. Setup registers the two readers and generates the documents on its first call, and
 * both benchmarks then share the result. That work is done before LoadFromMemory is entered.
 */
#include <cstdint>
#include <string>

#include "PackageReaderBench.h"
#include "document/formats/odt/OdtReader.h"
#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"

namespace tessarin {

namespace {

// About 400 pages: paragraphs of words with a bold word and a footnote now and then, and a
// table after every twentieth paragraph; the same content as ODT and as RTF.
struct TGenerated {
  std::string Odt;
  std::string Rtf;
};

TGenerated MakeDocuments() {
  const int32_t Paragraphs = bench::Sized(4000);
  uint32_t seed = 20241214;
  std::string body;
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\\uc1\n";
  int32_t note = 0;
  for (int32_t p = 0; p < Paragraphs; ++p) {
    body += "<text:p text:style-name=\"Body\">";
    rtf += "\\pard\\plain\\sa120\\qj\\f0\\fs24 ";
    const uint32_t words = 40 + bench::NextRandom(seed) % 60;
    for (uint32_t w = 0; w < words; ++w) {
      const std::string word = bench::RandomWord(seed);
      // One word in 32 is bold and one in 32 gets a footnote, until there are 2000 notes; after
      // that a roll of 1 gives a plain word. With 4000 paragraphs of about 70 words the limit is
      // reached roughly a quarter of the way through.
      const uint32_t roll = bench::NextRandom(seed) % 32;
      if (roll == 0) {
        body += "<text:span text:style-name=\"B\">" + word + "</text:span> ";
        rtf += "{\\b " + word + "} ";
      } else if (roll == 1 && note < 2000) {
        ++note;
        // ODT stores the number of the note as text, while RTF has \chftn in its place. The
        // counter also goes into the text of the note in both forms.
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
    // Tables follow paragraphs 19, 39, 59 and so on, counted from 0, which makes 200 of them for
    // 4000 paragraphs.
    if (p % 20 == 19) {
      body += "<table:table><table:table-column table:number-columns-repeated=\"3\"/>";
      for (int32_t r = 0; r < 5; ++r) {
        body += "<table:table-row>";
        // RTF has no element around a table: a row states the right edges of its cells again and
        // ends with \row. That is why only the ODT text gets something before and after the row
        // loop.
        rtf += "\\trowd\\cellx3000\\cellx6000\\cellx9000\\pard\\plain\\intbl ";
        for (int32_t c = 0; c < 3; ++c) {
          const std::string word = bench::RandomWord(seed);
          body += "<table:table-cell><text:p>" + word + "</text:p></table:table-cell>";
          rtf += word + "\\cell ";
        }
        body += "</table:table-row>";
        rtf += "\\row\n";
      }
      body += "</table:table>";
    }
  }
  // Body matches the RTF paragraphs: 6pt after is \sa120, justified is \qj and 12pt is \fs24.
  // Change them together, or the two loads no longer compare the same document.
  const std::string styles =
      "<office:document-styles><office:styles><style:style style:name=\"Body\" style:family=\"paragraph\">"
      "<style:paragraph-properties fo:margin-bottom=\"6pt\" fo:text-align=\"justify\"/><style:text-properties "
      "fo:font-size=\"12pt\"/></style:style></office:styles></office:document-styles>";
  TGenerated generated;
  generated.Odt = bench::Zip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                              {"content.xml", "<office:document-content><office:automatic-styles><style:style style:name=\"B\" "
                                              "style:family=\"text\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
                                              "</office:automatic-styles><office:body><office:text>" + body +
                                                  "</office:text></office:body></office:document-content>"},
                              {"styles.xml", styles}});
  // The brace closes the group opened by {\rtf1.
  generated.Rtf = rtf + "}";
  return generated;
}

struct TOdtBenchSetup {
  TOdtBenchSetup() {
    RegisterOdtReader();
    RegisterRtfReader();
    Documents = MakeDocuments();
  }
  TGenerated Documents;
};

// The static object is made on the first call and lives until the program ends, so either
// benchmark can run alone or first, and the strings it hands out stay valid.
TOdtBenchSetup& Setup() {
  static TOdtBenchSetup setup;
  return setup;
}

}  // namespace

// A generated 400-page document with tables and footnotes, as an ODT package.
static void BM_LoadLargeOdt(benchmark::State& state) {
  bench::LoadFromMemory(state, Setup().Documents.Odt, TDocFormat::Odt);
}
BENCHMARK(BM_LoadLargeOdt)->Unit(benchmark::kMillisecond);

// The same document as RTF, beside it.
static void BM_LoadSameOdtDocumentAsRtf(benchmark::State& state) {
  bench::LoadFromMemory(state, Setup().Documents.Rtf, TDocFormat::Rtf);
}
BENCHMARK(BM_LoadSameOdtDocumentAsRtf)->Unit(benchmark::kMillisecond);

}  // namespace tessarin
