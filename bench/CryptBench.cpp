// Encrypted documents: saving and opening the generated 4 MB document encrypted, beside the same
// document as plain RTF, with the password's key derivation measured apart (a save reuses the
// document's key; an open derives it once per password tried).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchState.h"
#include "document/io/DocWriters.h"
#include "document/io/TDocLoader.h"
#include "document/io/crypt/TEncryptionManager.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/model/TDoc.h"
#include "foundation/Paths.h"
#include "platform/ISystemFolders.h"

namespace tessarin {

namespace {

// Paragraphs of words with a bold or italic word, an accented letter or a tab now and then;
// the same every run.
std::string MakeRtf(size_t length) {
  std::string rtf = "{\\rtf1\\ansi ";
  uint32_t seed = 4711;
  const auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % range;
  };
  while (rtf.size() < length) {
    const uint32_t words = 10 + next(80);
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
    rtf += next(5) == 0 ? "\\par\\qc " : "\\par\\ql ";
  }
  return rtf + "}";
}

class TBenchFolder {
public:
  TBenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarin-crypt-XXXXXX").string();
    if (::mkdtemp(pattern.data())) FPath = pattern;
  }
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;
  ~TBenchFolder() {
    std::error_code ec;
    if (!FPath.empty()) std::filesystem::remove_all(FPath, ec);
  }
  const std::filesystem::path& Path() const { return FPath; }

private:
  std::filesystem::path FPath;
};

// Opening a file asks about its volume and the temporary folder: folders of this run answer.
class TFoldersForOpening {
public:
  TFoldersForOpening() : FFolders(FRoot.Path()) { SetSystemFolders(&FFolders); }
  TFoldersForOpening(const TFoldersForOpening&) = delete;
  TFoldersForOpening& operator=(const TFoldersForOpening&) = delete;
  ~TFoldersForOpening() { SetSystemFolders(nullptr); }

private:
  TBenchFolder FRoot;
  TFakeSystemFolders FFolders;
};

// The generated document, loaded for one benchmark, with its key derived at the program's
// standard cost.
struct TSetup {
  TSetup() {
    RegisterRtfReader();
    RegisterRtfWriter();
    const std::string rtf = MakeRtf(size_t(bench::Sized(4 << 20)));
    Doc = std::make_unique<TDoc>(true);
    TDocOpeningOptions options;
    options.Source = DocSource::Memory;
    options.Format = 0;
    options.Data = reinterpret_cast<const uint8_t*>(rtf.data());
    options.DataSize = int32_t(rtf.size());
    Loaded = LoadDocument(*Doc, options);
    Key = TDocPassword::Derive(*TSecret::FromText(u"correct horse battery"), StandardKdfCost);
    Doc->SetPassword(Key);
  }
  std::unique_ptr<TDoc> Doc;
  std::shared_ptr<const TDocPassword> Key;
  bool Loaded = false;
};

uint8_t SaveAs(TDoc& doc, const std::filesystem::path& file, TDocFormat format) {
  doc.SetFileName(file);
  TDocSavingOptions options;
  options.Format = int32_t(format);
  options.Flags = SaveFlag::Copy;
  const int32_t last = doc.StoryLastPar(Story::Main);
  MakeDocRange(0, 0, last, doc.Par(last).Length(), options.Range);
  return doc.Write(options);
}

void SaveDocument(benchmark::State& state, TDocFormat format) {
  TSetup setup;
  if (!setup.Loaded) state.SkipWithError("the document did not load");
  TBenchFolder folder;
  const std::filesystem::path file = folder.Path() / "large.doc";
  for (auto _ : state)
    if (SaveAs(*setup.Doc, file, format) != 0) state.SkipWithError("the save failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(file)));
}

void OpenDocument(benchmark::State& state, TDocFormat format) {
  TSetup setup;
  if (!setup.Loaded) state.SkipWithError("the document did not load");
  TFoldersForOpening folders;
  TBenchFolder folder;
  const std::filesystem::path file = folder.Path() / "large.doc";
  if (SaveAs(*setup.Doc, file, format) != 0) state.SkipWithError("the save failed");
  for (auto _ : state) {
    TDoc doc(true);
    // The key the password gives is known: the open measures the check and the read.
    doc.SetPassword(setup.Key);
    TDocOpeningOptions options;
    options.FileName = file;
    if (!LoadDocument(doc, options)) state.SkipWithError("the open failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(file)));
}

}  // namespace

static void BM_SaveRtfFile(benchmark::State& state) { SaveDocument(state, TDocFormat::Rtf); }
BENCHMARK(BM_SaveRtfFile)->Unit(benchmark::kMillisecond);

static void BM_SaveEncryptedFile(benchmark::State& state) { SaveDocument(state, TDocFormat::Encrypted); }
BENCHMARK(BM_SaveEncryptedFile)->Unit(benchmark::kMillisecond);

static void BM_OpenRtfFile(benchmark::State& state) { OpenDocument(state, TDocFormat::Rtf); }
BENCHMARK(BM_OpenRtfFile)->Unit(benchmark::kMillisecond);

static void BM_OpenEncryptedFile(benchmark::State& state) { OpenDocument(state, TDocFormat::Encrypted); }
BENCHMARK(BM_OpenEncryptedFile)->Unit(benchmark::kMillisecond);

// What a typed password costs before any byte is read: one derivation at the standard cost.
static void BM_DerivePasswordKey(benchmark::State& state) {
  const std::unique_ptr<TSecret> password = TSecret::FromText(u"correct horse battery");
  for (auto _ : state) benchmark::DoNotOptimize(TDocPassword::Derive(*password, StandardKdfCost));
}
BENCHMARK(BM_DerivePasswordKey)->Unit(benchmark::kMillisecond);

}  // namespace tessarin
