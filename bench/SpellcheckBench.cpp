// Spell checking as users wait on it: every word of a generated 400-page text checked against a
// lexicon of 60,000 words, and suggestions for 1,000 misspelled words, by our own lexicons and by
// Hunspell with the distribution's English dictionary. The suggestion runs report the median
// time per word.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchState.h"
#include "BenchText.h"
#include "language/LexiconFile.h"
#include "language/TSpellcheckManager.h"

namespace tessarin::bench {
namespace {

// At the full 400 pages this gives 450 × 400 = 180,000 words to check in each pass.
constexpr int32_t WordsPerPage = 450;
const int32_t SpellcheckPages = Sized(400);

// Pronounceable pseudo-words of two to four syllables, the same on every run.
std::vector<std::string> Vocabulary(int32_t count) {
  static constexpr const char* syllables[] = {"ba", "con", "de", "ter", "mi", "lo", "stra", "pen", "qui", "ra",
                                              "sel", "to", "ver", "na", "fu", "gle", "ho", "ish", "ment", "wa"};
  std::vector<std::string> words;
  uint32_t seed = 7;
  // The loop counts words drawn, before duplicates are removed, so the result can hold fewer than
  // count words.
  while (int32_t(words.size()) < count) {
    std::string word;
    // The remainder is 0 to 2, so a word gets 2 to 4 syllables, and at least four letters since no
    // syllable is shorter than two.
    const uint32_t parts = 2 + Next(seed) % 3;
    for (uint32_t i = 0; i < parts; ++i) word += syllables[Next(seed) % std::size(syllables)];
    words.push_back(std::move(word));
  }
  // Sorting brings equal words next to each other, which std::unique needs because it only drops
  // adjacent repeats.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

// Makes one random edit: a letter dropped, a letter inserted, or two neighbours swapped. The word
// must not be empty, since its length is the divisor for the position. The seed is taken by
// reference, so successive calls continue one repeatable sequence.
std::string Misspell(std::string word, uint32_t& seed) {
  const size_t at = Next(seed) % word.size();
  switch (Next(seed) % 3) {
    case 0: word.erase(at, 1); break;
    case 1: word.insert(at, 1, char('a' + Next(seed) % 26)); break;
    default:
      // The last letter has no right neighbour to swap with, so it is replaced instead.
      if (at + 1 < word.size()) std::swap(word[at], word[at + 1]);
      else word[at] = 'x';
  }
  return word;
}

// A spellcheck folder in a temporary directory with one English spellchecker.
class TBenchSpellchecker {
public:
  explicit TBenchSpellchecker(const std::vector<std::string>& words) {
    // mkdtemp overwrites the trailing X characters in place, so the pattern has to be a writable
    // string; afterwards it holds the folder's real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarin-spellbench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    FFolder = pattern;
    const std::vector<uint8_t> lexicon = EncodeFixedLexicon(words, 1033, false);
    // The stream is a temporary that closes at the end of the statement, so the lexicon is
    // completely written before the manager loads it below.
    std::ofstream(FFolder / "words.zlx", std::ios::binary).write(reinterpret_cast<const char*>(lexicon.data()),
                                                                std::streamsize(lexicon.size()));
    std::ofstream(FFolder / "E.kpl") << "[General]\r\nLanguage=1033\r\n[Fixed Lexicons]\r\nCount=1\r\nLexicon1=words.zlx\r\n";
    // The second spellchecker gets a language number of its own, 2057, so that a benchmark can
    // choose the engine by language alone.
    std::ofstream(FFolder / "H.kpl") << "[General]\r\nLanguage=2057\r\nEngine=hunspell\r\n[Fixed Lexicons]\r\nCount=1\r\n"
                                        "Lexicon1=en_US.dic\r\n";
    Manager = std::make_unique<TSpellcheckManager>(FFolder, "/usr/share/hunspell");
    Manager->LoadSpellcheckers();
  }
  ~TBenchSpellchecker() {
    // The manager goes before the folder it was loaded from. The error_code overload keeps a
    // failed removal from throwing out of the destructor.
    Manager.reset();
    std::error_code ec;
    std::filesystem::remove_all(FFolder, ec);
  }
  std::unique_ptr<TSpellcheckManager> Manager;

private:
  std::filesystem::path FFolder;
};

void BM_CheckFourHundredPages(benchmark::State& state) {
  const std::vector<std::string> vocabulary = Vocabulary(Sized(60000));
  TBenchSpellchecker bench(vocabulary);
  TSpellchecker* checker = bench.Manager->GetSpellchecker(1033, true);
  std::vector<std::string> text;
  uint32_t seed = 11;
  for (int32_t i = 0; i < WordsPerPage * SpellcheckPages; ++i) {
    std::string word = vocabulary[Next(seed) % vocabulary.size()];
    if (i % 50 == 0) word = Misspell(word, seed);
    // Every ninth word starts with a capital: subtracting 32 turns 'b' (98) into 'B' (66). This
    // holds because the words, misspelled or not, contain only lowercase ASCII letters.
    if (i % 9 == 0) word[0] = char(word[0] - 32);
    text.push_back(std::move(word));
  }
  for (auto _ : state) {
    // This call is inside the timed loop, so its cost is part of each pass.
    checker->ClearWordLists();
    int32_t misspelled = 0;
    for (const std::string& word : text) misspelled += checker->CheckWord(word, nullptr, true, nullptr, 1033) != 0;
    benchmark::DoNotOptimize(misspelled);
  }
  state.counters["words"] = double(text.size());
}
BENCHMARK(BM_CheckFourHundredPages)->Unit(benchmark::kMillisecond);

void Suggestions(benchmark::State& state, uint32_t language) {
  const std::vector<std::string> vocabulary = Vocabulary(Sized(60000));
  TBenchSpellchecker bench(vocabulary);
  TSpellchecker* checker = bench.Manager->GetSpellchecker(language, true);
  // For 2057 the engine must really be Hunspell, otherwise the figures would be reported under the
  // wrong name.
  if (!checker || (language == 2057 && !checker->IsHunspell())) {
    state.SkipWithError("the Hunspell dictionary en_US is not installed");
    return;
  }
  static constexpr const char* english[] = {"teh", "recieve", "beleive", "occured", "seperate", "untill", "wich",
                                            "definately", "goverment", "accomodate"};
  std::vector<std::string> misspelled;
  uint32_t seed = 5;
  for (int32_t i = 0; i < 1000; ++i) {
    // The Hunspell run cycles through ten common misspellings, giving each a further random edit;
    // the other run damages words from its own lexicon.
    misspelled.push_back(language == 2057 ? Misspell(english[i % std::size(english)], seed)
                                          : Misspell(vocabulary[Next(seed) % vocabulary.size()], seed));
  }
  std::vector<double> times;
  std::vector<std::string> suggestions;
  size_t next = 0;
  for (auto _ : state) {
    // Each call is timed separately because a median needs the individual times, which the
    // library's own average does not keep.
    const auto start = std::chrono::steady_clock::now();
    checker->CheckWord(misspelled[next], nullptr, false, &suggestions, int32_t(language));
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    next = (next + 1) % misspelled.size();
  }
  // Only the middle element has to be in its sorted place, so a full sort is unnecessary. With
  // 1,000 times that is index 500, the upper of the two middle values.
  std::nth_element(times.begin(), times.begin() + ptrdiff_t(times.size() / 2), times.end());
  state.counters["median_us"] = times.empty() ? 0 : times[times.size() / 2];
}

void BM_SuggestOwnLexicon(benchmark::State& state) { Suggestions(state, 1033); }
void BM_SuggestHunspell(benchmark::State& state) { Suggestions(state, 2057); }
// The iteration count is fixed so that the median rests on a known set of words: at 1,000
// iterations each prepared word is timed exactly once.
BENCHMARK(BM_SuggestOwnLexicon)->Iterations(Sized(1000))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SuggestHunspell)->Iterations(Sized(1000))->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessarin::bench
