// Completion and the writing analysis: the completions computed after one keystroke in a long
// document (a keystroke's own work is measured in SpellPassBench), and the searches of the Overused
// Words window walking a generated 400-page document from its start to its end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchState.h"
#include "BenchText.h"
#include "QuietServices.h"
#include "document/layout/EngineServices.h"
#include "document/layout/TextServices.h"
#include "document/model/DocServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "foundation/OverusedWords.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "language/LexiconFile.h"
#include "language/TSpellcheckManager.h"
#include "language/TSpellchecker.h"
#include "language/analysis/Repetitions.h"
#include "language/completion/ZavuzAvevCompletion.h"

namespace tessarin::bench {
namespace {

constexpr int32_t WordsPerParagraph = 90;  // five paragraphs a page
const int32_t Pages = Sized(400);

std::vector<std::string> Vocabulary() {
  static constexpr const char* syllables[] = {"ba", "con", "de", "ter", "mi", "lo", "stra", "pen", "qui", "ra",
                                              "sel", "to", "ver", "na", "fu", "gle", "ho", "ish", "ment", "wa"};
  std::vector<std::string> words;
  uint32_t seed = 5;
  while (words.size() < 20000) {
    std::string word;
    const uint32_t parts = 2 + Next(seed) % 3;
    for (uint32_t i = 0; i < parts; ++i) word += syllables[Next(seed) % std::size(syllables)];
    words.push_back(std::move(word));
  }
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

class TAnalysisBench {
public:
  TAnalysisBench() {
    State.Make(OptionsExist(), CreateOptionsHolder, FreeOptionsHolder);
    Options().Edit.Flags |= ZavuzAvevFlag::On;
    InstallEngineServices();
    InstallTextServices(1033);
    SetLayoutUpdate(&Layout);
    InstallZavuzAvevWordIndex();
    State.OnEnd(UninstallZavuzAvevWordIndex);
    Words = Vocabulary();
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarin-analysis-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    Folder = pattern;
    const std::vector<uint8_t> lexicon = EncodeFixedLexicon(Words, 1033, false);
    std::ofstream(Folder / "words.zlx", std::ios::binary)
        .write(reinterpret_cast<const char*>(lexicon.data()), std::streamsize(lexicon.size()));
    std::ofstream(Folder / "E.kpl") << "[General]\r\nLanguage=1033\r\n[Fixed Lexicons]\r\nCount=1\r\nLexicon1=words.zlx\r\n";
    Manager = std::make_unique<TSpellcheckManager>(Folder, Folder / "none");
    Manager->LoadSpellcheckers();
    // A user who has typed every word of the vocabulary a few times.
    if (TSpellchecker* checker = Manager->GetSpellchecker(1033, true)) {
      uint32_t seed = 9;
      for (const std::string& word : Words) checker->ZavuzAvev().FoundWords().Append(word, int32_t(Next(seed) % 20));
      checker->ZavuzAvev().FoundWords().Sort();
    }
  }
  ~TAnalysisBench() {
    ZavuzAvev().Clear();
    Manager.reset();
    SetLayoutUpdate(nullptr);
    UninstallEngineServices();
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
  TAnalysisBench(const TAnalysisBench&) = delete;
  TAnalysisBench& operator=(const TAnalysisBench&) = delete;

  std::unique_ptr<TDoc> Document(int32_t paragraphs) {
    bench::TQuietWindows windows;
    DocServices().Windows = &windows;
    auto doc = std::make_unique<TDoc>(false);
    DocServices().Windows = nullptr;
    std::vector<TParPtr> pars;
    uint32_t seed = 13;
    for (int32_t p = 0; p < paragraphs; ++p) {
      TParPtr par = NewPar(doc.get());
      par->Format() = DefParFormat();
      std::string text;
      for (int32_t w = 0; w < WordsPerParagraph; ++w) {
        text += Words[Next(seed) % Words.size()];
        text += w % 12 == 11 ? ". " : " ";
      }
      // The middle paragraph ends with a word being typed.
      if (p == paragraphs / 2) text += "con";
      AppendText(*par, text);
      AppendChar(*par, TagKinds::SpecialChar, PlainCode::ParEnd);
      pars.push_back(std::move(par));
    }
    doc->RemovePars(0, doc->ParCount());
    doc->InsertPars(Story::Main, 0, std::move(pars));
    return doc;
  }

  TBenchState State;
  bench::TQuietLayoutUpdate Layout;
  std::vector<std::string> Words;
  std::filesystem::path Folder;
  std::unique_ptr<TSpellcheckManager> Manager;
};

}  // namespace

// The completions for a word being typed in the middle of a 1000-page document: the prefix
// gathered, ranked and scored against the paragraphs around the caret, with the word index
// the program installs (range 1) and by reading the text around the caret (range 0). The
// index is made at the first keystroke, before the timing.
static void BM_CompletionAfterAKeystroke(benchmark::State& state) {
  TAnalysisBench bench;
  if (state.range(0) == 0) UninstallZavuzAvevWordIndex();
  auto doc = bench.Document(Sized(5000));
  const int32_t middle = doc->ParCount() / 2;
  doc->Caret() = {middle, doc->Par(middle).Length() - 1, 0, 0};
  ZavuzAvevComplete(*bench.Manager, *doc, false);
  int64_t offered = 0;
  for (auto _ : state) {
    ZavuzAvevComplete(*bench.Manager, *doc, false);
    offered += int64_t(ZavuzAvev().Completions.size());
  }
  state.counters["candidates"] = double(offered) / double(state.iterations());
}
BENCHMARK(BM_CompletionAfterAKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Every repetition of a 400-page document, found one after the other from its start, as the
// Next button would walk them; and the search for an overlong sentence that finds none.
static void BM_AnalyseFourHundredPages(benchmark::State& state) {
  TAnalysisBench bench;
  auto doc = bench.Document(Pages * 5);
  TOverusedWords_LangData data(9);
  data.SetDefaultIgnored();
  TRepetitionSearch search;
  search.MinDistance = 15;
  search.LangData = [&data](int32_t) -> TOverusedWords_LangData& { return data; };
  int64_t found = 0;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      doc->Caret() = {0, 0, 0, 0};
      TRepetition pair;
      while (FindRepetition(*doc, true, search, pair)) {
        ++found;
        doc->Caret() = {pair.First.Pos.Par, pair.First.Pos.Offset + pair.First.Length, 0, 0};
      }
    } else {
      doc->Caret() = {0, 0, 0, 0};
      TDocRange sentence;
      int32_t words = 0;
      found += FindOverlongSentence(*doc, true, MaxSentenceSize, sentence, words) ? 1 : 0;
    }
  }
  state.counters["pages"] = Pages;
  state.counters["found"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_AnalyseFourHundredPages)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace tessarin::bench
