// Saving: a large plain-text document written by the save routine to a real file (buffering,
// the replacement file, its sync and the move over the old file), and the output buffer alone
// under the many small writes the writers make, in bytes per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "BenchState.h"
#include "document/io/DocWriters.h"
#include "document/io/text/PlainTextReader.h"
#include "document/io/TDocLoader.h"
#include "document/io/TWriteBuffer.h"
#include "document/model/TDoc.h"
#include "foundation/TMemory.h"
#include "platform/IFileAccess.h"

namespace tessarin {

namespace {

// Lines of 20 to 119 letters and blanks with CR LF between them; the same every run.
std::string MakeText(size_t length) {
  std::string text;
  uint32_t seed = 4711;
  while (text.size() < length) {
    seed = seed * 1103515245 + 12345;
    const size_t lineLength = 20 + (seed >> 16) % 100;
    for (size_t i = 0; i < lineLength; ++i) text += i % 7 == 6 ? ' ' : char('a' + (seed >> (i % 16)) % 26);
    text += "\r\n";
  }
  return text;
}

// A private folder for the run's files, removed at the end.
class TBenchFolder {
public:
  TBenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarin-save-XXXXXX").string();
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

class TNullReplacement final : public IReplacementFile {
public:
  bool Write(const void*, int64_t count) override {
    Written += count;
    return true;
  }
  bool Commit() override { return true; }
  int64_t Written = 0;
};

}  // namespace

static void BM_SavePlainTextFile(benchmark::State& state) {
  RegisterTextReader();
  RegisterPlainTextWriter();
  const std::string text = MakeText(size_t(state.range(0)));
  TBenchFolder folder;
  if (folder.Path().empty()) state.SkipWithError("no temporary folder");
  TDoc doc(true);
  TDocOpeningOptions opening;
  opening.Source = DocSource::Memory;
  opening.Format = 6;
  opening.Data = reinterpret_cast<const uint8_t*>(text.data());
  opening.DataSize = int32_t(text.size());
  if (!LoadDocument(doc, opening)) state.SkipWithError("the text did not load");
  doc.SetFileName(folder.Path() / "large.txt");
  const int32_t last = doc.StoryLastPar(Story::Main);
  for (auto _ : state) {
    TDocSavingOptions options;
    options.Format = int32_t(TDocFormat::Text);
    options.Flags = SaveFlag::Copy;
    MakeDocRange(0, 0, last, doc.Par(last).Length(), options.Range);
    if (doc.Write(options) != 0) state.SkipWithError("the save failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_SavePlainTextFile)->Arg(bench::Sized(4 << 20))->Unit(benchmark::kMillisecond);

static void BM_WriteBufferSmallWrites(benchmark::State& state) {
  const std::string word = "word ";
  const int64_t total = state.range(0);
  for (auto _ : state) {
    TNullReplacement file;
    TWriteBuffer buffer(file, "bench.rtf");
    for (int64_t done = 0; done < total; done += int64_t(word.size()))
      buffer.WriteBytes(reinterpret_cast<const uint8_t*>(word.data()), int32_t(word.size()));
    buffer.FlushWriteBuffer();
    benchmark::DoNotOptimize(file.Written);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * total);
}
BENCHMARK(BM_WriteBufferSmallWrites)->Arg(bench::Sized(16 << 20))->Unit(benchmark::kMillisecond);

}  // namespace tessarin
