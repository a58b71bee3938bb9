// Hyphenation as users wait on it: every word of a generated 400-page document hyphenated with
// the English patterns of the hyphenation module the build makes (or, without it, with the
// rule-based syllabifier and a handful of patterns), and the loading of the English block.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchState.h"
#include "BenchText.h"
#include "language/hyphenation/THyphManager.h"

namespace tessarin::bench {
namespace {

constexpr int32_t WordsPerPage = 450;
const int32_t Pages = bench::Sized(400);

std::filesystem::path ModulePath() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return self.parent_path().parent_path() / "src" / HyphenationFileName;
}

// Words of one to six syllables, long ones as often as in running text that needs hyphens.
std::vector<std::string> DocumentWords() {
  static constexpr const char* syllables[] = {"in", "ter", "na", "tion", "al", "com", "pre", "hen", "sive",
                                              "ly", "doc", "u", "men", "ta", "re", "spon", "si", "bil",
                                              "i", "ties", "ex", "tra", "or", "di", "nar", "y", "the", "and"};
  std::vector<std::string> words;
  uint32_t seed = 11;
  words.reserve(size_t(WordsPerPage) * Pages);
  for (int32_t i = 0; i < WordsPerPage * Pages; ++i) {
    std::string word;
    const uint32_t parts = 1 + Next(seed) % 6;
    for (uint32_t k = 0; k < parts; ++k) word += syllables[Next(seed) % std::size(syllables)];
    words.push_back(std::move(word));
  }
  return words;
}

void HyphenateEveryWordOf400Pages(benchmark::State& state) {
  const std::vector<std::string> words = DocumentWords();
  TLangHyphData fallback(9);
  for (const char* pattern : {"n2s", "1tion", "4ly.", "i1ty", "5ter", "2nt"}) fallback.AddPattern(pattern);
  THyphManager manager(ModulePath(), THyphManagerHooks{});
  TLangHyphData& english = manager.Open() ? manager.GetLangData(9) : fallback;
  std::vector<int32_t> positions;
  for (auto _ : state) {
    int64_t breaks = 0;
    for (const std::string& word : words) {
      english.Hyphenate(word, positions);
      breaks += int64_t(positions.size());
    }
    benchmark::DoNotOptimize(breaks);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(words.size()));
  state.SetLabel(manager.Open() ? "shipped English patterns" : "no module: syllabifier");
}
BENCHMARK(HyphenateEveryWordOf400Pages)->Unit(benchmark::kMillisecond);

void LoadTheEnglishBlock(benchmark::State& state) {
  if (!std::filesystem::exists(ModulePath())) {
    state.SkipWithError("the build made no hyphenation module");
    return;
  }
  for (auto _ : state) {
    THyphManager manager(ModulePath(), {});
    benchmark::DoNotOptimize(manager.GetLangData(9).Patterns().size());
  }
}
BENCHMARK(LoadTheEnglishBlock)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessarin::bench
