// Spell checking in the background and as the user types: the background pass over a generated
// 400-page document until every paragraph is marked (the time to mark all, and the time one idle
// call takes), and one keystroke in a long document with the as-you-type work that follows it
// (the word at the caret judged, the changed line checked again), next to the same keystroke
// without it.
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
#include "QuietServices.h"
#include "document/editing/SpellHooks.h"
#include "document/layout/EngineServices.h"
#include "document/layout/LinePaint.h"
#include "document/layout/TextServices.h"
#include "document/model/DocServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TOptionsHolder.h"
#include "language/LexiconFile.h"
#include "language/SpellPasses.h"
#include "language/TSpellcheckManager.h"

namespace tessarin::bench {
namespace {

constexpr int32_t WordsPerParagraph = 90;  // five paragraphs a page
const int32_t Pages = Sized(400);

std::vector<std::string> Words() {
  static constexpr const char* syllables[] = {"ba", "con", "de", "ter", "mi", "lo", "stra", "pen", "qui", "ra",
                                              "sel", "to", "ver", "na", "fu", "gle", "ho", "ish", "ment", "wa"};
  std::vector<std::string> words;
  uint32_t seed = 7;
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

// The engine's answers, an English spellchecker on a lexicon of the generated words, and the
// passes over it with the paragraphs' generation its change count.
class TSpellBench final : public ILineSpelling, public ISpellcheckHooks {
public:
  TSpellBench() {
    State.Make(OptionsExist(), CreateOptionsHolder, FreeOptionsHolder);
    InstallEngineServices();
    InstallTextServices(1033);
    SetLineSpelling(this);
    SetSpellcheckHooks(this);
    SetLayoutUpdate(&Layout);
    Vocabulary = Words();
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarin-spellpass-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    Folder = pattern;
    const std::vector<uint8_t> lexicon = EncodeFixedLexicon(Vocabulary, 1033, false);
    std::ofstream(Folder / "words.zlx", std::ios::binary)
        .write(reinterpret_cast<const char*>(lexicon.data()), std::streamsize(lexicon.size()));
    std::ofstream(Folder / "E.kpl") << "[General]\r\nLanguage=1033\r\n[Fixed Lexicons]\r\nCount=1\r\nLexicon1=words.zlx\r\n";
    Manager = std::make_unique<TSpellcheckManager>(Folder, Folder / "none");
    Manager->LoadSpellcheckers();
    Passes = std::make_unique<TSpellPasses>(*Manager, TSpellPassHooks{});
  }
  ~TSpellBench() override {
    Passes.reset();
    Manager.reset();
    SetSpellcheckHooks(nullptr);
    SetLineSpelling(nullptr);
    SetLayoutUpdate(nullptr);
    UninstallEngineServices();
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }

  // A visible document of paragraphs of the generated words, one in fifty misspelled.
  std::unique_ptr<TDoc> Document(int32_t paragraphs) {
    bench::TQuietWindows windows;
    DocServices().Windows = &windows;
    auto doc = std::make_unique<TDoc>(false);
    DocServices().Windows = nullptr;
    std::vector<TParPtr> pars;
    uint32_t seed = 11;
    for (int32_t p = 0; p < paragraphs; ++p) {
      TParPtr par = NewPar(doc.get());
      par->Format() = DefParFormat();
      std::string text;
      for (int32_t w = 0; w < WordsPerParagraph; ++w) {
        std::string word = Vocabulary[Next(seed) % Vocabulary.size()];
        if (Next(seed) % 50 == 0) word += "xq";
        text += word;
        text += w % 12 == 11 ? ". " : " ";
      }
      AppendText(*par, text);
      AppendChar(*par, TagKinds::SpecialChar, PlainCode::ParEnd);
      pars.push_back(std::move(par));
    }
    doc->RemovePars(0, doc->ParCount());
    doc->InsertPars(Story::Main, 0, std::move(pars));
    return doc;
  }

  // ILineSpelling
  bool CheckAsYouType() override { return true; }
  bool UnderlineMisspellings() override { return true; }
  bool BackgroundFlag() override { return false; }
  int32_t Generation() override { return Manager ? Manager->ChangeCount() : 0; }
  bool InitialState(TDoc& doc) override { return DocSpellcheck(doc).Pass == SpellPass::NotStarted; }
  void RunSpellcheck(TDoc& doc, int32_t mode, const TDocRange& range) override {
    TDocRange copy = range;
    Passes->RunSpellcheck(doc, uint8_t(mode), &copy);
  }
  bool TakeSpellingChanged(TDoc& doc) override { return Passes->TakeSpellingChanged(doc); }
  void RefreshMainWindow() override {}
  // ISpellcheckHooks
  bool FindMisspelling(TDoc& doc, const TDocPos& from, TSpellRange& word, bool& doubled) override {
    return Passes->FindMisspelling(doc, from, word, doubled);
  }
  void CheckRange(TDoc& doc, const TDocRange& range) override { RunSpellcheck(doc, SpellMode::Range, range); }
  bool IsCheckedDocument(TDoc&) override { return true; }
  bool DictionaryCase(int32_t, const std::string&, std::string&) override { return false; }
  uint32_t TickCount() override {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  void RequestRefresh() override {}

  TBenchState State;
  bench::TQuietLayoutUpdate Layout;
  std::vector<std::string> Vocabulary;
  std::filesystem::path Folder;
  std::unique_ptr<TSpellcheckManager> Manager;
  std::unique_ptr<TSpellPasses> Passes;
};

}  // namespace

// The background check of a 400-page document from its start to its final state, one idle call
// after the other as the main window's timer makes them; the longest and the average call are
// reported, the slice the typing user may have to wait for.
static void BM_BackgroundPassFourHundredPages(benchmark::State& state) {
  TSpellBench bench;
  auto doc = bench.Document(Pages * 5);
  double longest = 0, total = 0;
  int64_t calls = 0;
  int64_t marks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench.Manager->InvalidateResults();
    ResetSpellcheckState(*doc);
    state.ResumeTiming();
    while (DocSpellcheck(*doc).Pass == SpellPass::Running) {
      const auto start = std::chrono::steady_clock::now();
      bench.Passes->BackgroundTick(*doc);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      longest = std::max(longest, ms);
      total += ms;
      ++calls;
    }
  }
  for (int32_t p = 0; p < doc->ParCount(); ++p) marks += doc->Par(p).SpellMarkCount();
  state.counters["pages"] = Pages;
  state.counters["idle_calls"] = double(calls) / double(state.iterations());
  state.counters["longest_call_ms"] = longest;
  state.counters["average_call_ms"] = calls ? total / double(calls) : 0;
  state.counters["marks"] = double(marks);
  ForgetDocSpellcheck(*doc);
}
BENCHMARK(BM_BackgroundPassFourHundredPages)->Unit(benchmark::kMillisecond)->Iterations(3);

// One keystroke in the middle of a long document through the dispatcher, with (argument 1) and
// without (0) the as-you-type work of the program: the word at the caret judged, the line around
// it checked again as painting the changed line asks, and at a blank the word just finished
// judged over its line. The text typed is words of the lexicon, one in fifty misspelled.
static void BM_KeystrokeWithSpellcheckAsYouType(benchmark::State& state) {
  TSpellBench bench;
  const bool spelling = state.range(0) != 0;
  RegisterOperationBody(otTypeText, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    InsertTypedText(doc, params.Ref<TMemory>(0));
  });
  auto doc = bench.Document(Sized(5000));
  DocSpellcheck(*doc).Pass = SpellPass::Running;
  doc->Caret() = {doc->ParCount() / 2, 200, 0, 0};
  std::string text;
  uint32_t seed = 3;
  for (int32_t w = 0; w < 2000; ++w) {
    text += bench.Vocabulary[Next(seed) % bench.Vocabulary.size()];
    if (w % 50 == 49) text += "xq";
    text += ' ';
  }
  TMemory key;
  uint16_t flags = 0;
  size_t next = 0;
  for (auto _ : state) {
    key.SetData(text.data() + next, 1);
    next = (next + 1) % text.size();
    doc->PerformOperation(otTypeText, {&key, &flags});
    if (!spelling) continue;
    const TDocPos caret = doc->Caret();
    const TDocRange line{{caret.Par, std::max(0, caret.Offset - 70), 0, 0}, {caret.Par, caret.Offset + 10, 0, 0}};
    if (key.Data()[0] == ' ') {
      TPendingMisspelling& pending = DocSpellcheck(*doc).Misspelling;
      if (pending.Pending) {
        pending.Pending = false;
        TPushedState checking(doc->State(), SpellState::CheckingPending);
        bench.RunSpellcheck(*doc, SpellMode::Range, {line.Start, pending.Word.Pos});
      }
    } else {
      SpellcheckAtCaret(*doc, false);
    }
    TPushedState caretWord(doc->State(), SpellState::CaretCheck);
    bench.RunSpellcheck(*doc, SpellMode::Range, line);
  }
  state.counters["keystrokes"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  RegisterOperationBody(otTypeText, nullptr);
  ForgetDocSpellcheck(*doc);
}
BENCHMARK(BM_KeystrokeWithSpellcheckAsYouType)->Arg(0)->Arg(1)->Iterations(Sized(5000))->Unit(benchmark::kMicrosecond);

}  // namespace tessarin::bench
