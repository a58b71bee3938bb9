#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "BenchState.h"
#include "QuietServices.h"
#include "document/model/ContentTags.h"
#include "document/model/DocServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "tools/search/DocumentSearch.h"
#include "tools/search/SearchPattern.h"

namespace tessarin {

namespace {

class TQuietLayout final : public bench::TQuietLayoutUpdate {
public:
  void RelayoutParagraph(TDoc& doc, int32_t par) override { doc.Par(par).RebuildLines(false, 0); }
};

const char* const Words[] = {"lorem ", "ipsum ", "dolor ", "sit ", "amet, ", "consectetur ", "adipiscing ", "elit "};

// A visible document of paragraphs of about a hundred characters, with a bold run in each and
// the rare word "zebra" once near the end. 12,000 paragraphs are about 400 pages.
std::unique_ptr<TDoc> GeneratedDocument(int32_t paragraphs) {
  bench::TQuietWindows windows;
  DocServices().Windows = &windows;
  auto doc = std::make_unique<TDoc>(false);
  DocServices().Windows = nullptr;
  std::vector<TParPtr> pars;
  for (int32_t p = 0; p < paragraphs; ++p) {
    TParPtr par = NewPar(doc.get());
    par->Format() = DefParFormat();
    for (int32_t w = 0; w < 16; ++w) {
      if (w == 3) AppendTag(par->Content(), CharValue::Bold, 1);
      if (w == 5) AppendTag(par->Content(), CharValue::Bold, 0);
      par->Content().AppendString(p == paragraphs - 10 && w == 8 ? "zebra " : Words[(p * 3 + w) % 8]);
    }
    AppendTag(par->Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
    par->Plain() = PlainOfContent(par->Content().Data(), par->Content().Count());
    pars.push_back(std::move(par));
  }
  doc->RemovePars(0, doc->ParCount());
  doc->InsertPars(Story::Main, 0, std::move(pars));
  return doc;
}

// About 1 MB of text in lines of about a hundred characters.
std::u16string GeneratedText() {
  std::u16string text;
  int32_t line = 0;
  while (text.size() < size_t(bench::Sized(1'000'000))) {
    for (int32_t w = 0; w < 16; ++w) {
      const std::string word = Words[(line * 3 + w) % 8];
      text.append(word.begin(), word.end());
    }
    text += u'\n';
    ++line;
  }
  text += u"zebra";
  return text;
}

}  // namespace

// Find Next of a word that stands once at the end of about 1 MB of text.
static void BM_FindRareWordInText(benchmark::State& state) {
  const TPlainSearchText text(GeneratedText());
  TSearchPattern pattern;
  pattern.Compile(u"zebra", TPatternMode::Find, {});
  for (auto _ : state) {
    TPatternMatcher matcher(pattern, text, {});
    TMatchResult result;
    bool found = false;
    for (int32_t par = 0; par < text.ParCount() && !found; ++par)
      for (int32_t offset = 0; offset < int32_t(text.ParText(par).size()) && !found; ++offset)
        found = matcher.MatchAt({par, offset}, result) == TMatchStatus::Match;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindRareWordInText)->Unit(benchmark::kMillisecond);

// Find Next of the rare word over the paragraphs of a document of about 400 pages.
static void BM_FindRareWordInDocument(benchmark::State& state) {
  TQuietLayout layout;
  SetLayoutUpdate(&layout);
  auto doc = GeneratedDocument(int32_t(state.range(0)));
  TDocumentSearch search(*doc);
  search.SetFind(u"zebra", 0, {});
  for (auto _ : state) benchmark::DoNotOptimize(search.SearchFrom(TDocPos{}).Status);
  SetLayoutUpdate(nullptr);
}
BENCHMARK(BM_FindRareWordInDocument)->Arg(bench::Sized(12000))->Unit(benchmark::kMillisecond);

// Find & Select All of a common word: every match up to the selection's limit of 32,767.
static void BM_FindAllCommonWord(benchmark::State& state) {
  TQuietLayout layout;
  SetLayoutUpdate(&layout);
  auto doc = GeneratedDocument(int32_t(state.range(0)));
  TDocumentSearch search(*doc);
  search.SetFind(u"dolor", 0, {});
  bool tooComplex = false;
  size_t count = 0;
  for (auto _ : state) count = search.FindAll(32767, tooComplex).size();
  state.counters["matches"] = double(count);
  SetLayoutUpdate(nullptr);
}
BENCHMARK(BM_FindAllCommonWord)->Arg(bench::Sized(12000))->Unit(benchmark::kMillisecond);

// Find & Select All by format alone (an empty Find text and bold): the bold run of every
// paragraph of about 400 pages.
static void BM_FindAllByFormat(benchmark::State& state) {
  TQuietLayout layout;
  SetLayoutUpdate(&layout);
  auto doc = GeneratedDocument(int32_t(state.range(0)));
  TDocumentSearch search(*doc);
  TFindFormat bold;
  bold.Char[CharValue::Bold] = 1;
  search.SetFind(u"", 0, bold);
  bool tooComplex = false;
  size_t count = 0;
  for (auto _ : state) count = search.FindAll(32767, tooComplex).size();
  state.counters["matches"] = double(count);
  SetLayoutUpdate(nullptr);
}
BENCHMARK(BM_FindAllByFormat)->Arg(12000)->Unit(benchmark::kMillisecond);

// Replace All of a common word as one undoable step; the undo runs outside the timing.
static void BM_ReplaceAllCommonWord(benchmark::State& state) {
  // Editing reads the options.
  bench::TBenchState options;
  options.Make(OptionsExist(), CreateOptionsHolder, FreeOptionsHolder);
  TQuietLayout layout;
  SetLayoutUpdate(&layout);
  auto doc = GeneratedDocument(int32_t(state.range(0)));
  int32_t count = 0;
  for (auto _ : state) {
    TDocumentSearch search(*doc);
    search.SetFind(u"dolor", 0, {});
    search.SetReplace(u"pain");
    count = search.ReplaceAll().Count;
    state.PauseTiming();
    doc->Undo(false);
    state.ResumeTiming();
  }
  state.counters["replaced"] = double(count);
  doc.reset();
  SetLayoutUpdate(nullptr);
}
BENCHMARK(BM_ReplaceAllCommonWord)->Arg(2000)->Arg(bench::Sized(12000))->Unit(benchmark::kMillisecond)->Iterations(3);

// A pattern that could backtrack without end over one long paragraph: the step budget stops
// it, so the time stays bounded whatever the paragraph's length.
static void BM_HostilePatternStaysBounded(benchmark::State& state) {
  const TPlainSearchText text(std::u16string(size_t(state.range(0)), u'a'));
  TSearchPattern pattern;
  TCompileOptions options;
  options.Wildcards = true;
  pattern.Compile(u"a?@?@?@?@?@b", TPatternMode::Find, options);
  for (auto _ : state) {
    TPatternMatcher matcher(pattern, text, {});
    TMatchResult result;
    TMatchStatus status = TMatchStatus::NoMatch;
    for (int32_t offset = 0; offset < int32_t(state.range(0)) && status == TMatchStatus::NoMatch; ++offset)
      status = matcher.MatchAt({0, offset}, result);
    benchmark::DoNotOptimize(status);
  }
}
BENCHMARK(BM_HostilePatternStaysBounded)->Arg(bench::Sized(10000))->Arg(bench::Sized(100000))->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace tessarin
