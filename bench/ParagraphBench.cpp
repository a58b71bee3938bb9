#include <benchmark/benchmark.h>

#include <cstring>

#include "BenchState.h"
#include "document/model/ContentTags.h"
#include "foundation/FormatRecords.h"
#include "document/model/TPar.h"

namespace tessarin {

namespace {

// A stream as a reader leaves it: words in runs, with bold switched on and off, redundant
// and cancelling format tags, now and then a field, a tab or a Unicode character, and a
// stray tag behind the paragraph end.
void AppendReaderStream(TPar& par, int64_t bytes) {
  TMemory& content = par.Content();
  TMemory& plain = par.Plain();
  static const char* const words[] = {"lorem ", "ipsum ", "dolor ", "sit ", "amet, ", "consectetur "};
  for (int64_t i = 0; content.Count() < bytes; ++i) {
    const char* word = words[i % 6];
    const int32_t length = int32_t(std::strlen(word));
    switch (i % 8) {
      case 0: AppendTag(content, CharValue::Bold, 1); break;
      case 1: AppendTag(content, CharValue::Bold, 0); break;
      case 2:
        AppendTag(content, CharValue::Size, 24);  // the value in effect
        AppendTag(content, CharValue::Italic, 1);
        AppendTag(content, CharValue::Italic, 0);
        break;
      case 3:
        AppendTag(content, CharValue::FontColor, 0xFF);
        AppendTag(content, TagKinds::FieldStart, 0);
        break;
      case 4:
        AppendTag(content, TagKinds::FieldEnd, 0);
        AppendTag(content, TagKinds::SpecialChar, PlainCode::Tab);
        plain.AppendByte(PlainCode::Tab);
        break;
      case 5:
        AppendTag(content, TagKinds::UnicodeChar, 0x263A);
        plain.AppendByte(PlainCode::UnicodeChar);
        break;
      default: break;
    }
    content.AppendString(std::string_view(word, size_t(length)));
    plain.AppendString(std::string_view(word, size_t(length)));
  }
  AppendTag(content, TagKinds::SpecialChar, PlainCode::ParEnd);
  plain.AppendByte(PlainCode::ParEnd);
  AppendTag(content, CharValue::Bold, 1);
  par.ExcludeFlags(ParFlag::Normalized);
}

}  // namespace

// Readers build a paragraph's two streams one item at a time.
static void BM_AppendParagraphStream(benchmark::State& state) {
  const int64_t bytes = state.range(0);
  for (auto _ : state) {
    TParPtr par = NewPar(nullptr);
    AppendReaderStream(*par, bytes);
    benchmark::DoNotOptimize(par->Content().Data());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_AppendParagraphStream)->Arg(bench::Sized(1 << 20))->Arg(bench::Sized(8 << 20))->Unit(benchmark::kMillisecond);

// Every paragraph is normalised before layout reads it: one pass for field tags, one that
// compacts the format tags in place.
static void BM_NormalizeParagraph(benchmark::State& state) {
  const int64_t bytes = state.range(0);
  TParPtr source = NewPar(nullptr);
  AppendReaderStream(*source, bytes);
  TParPtr par = NewPar(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    par->Content() = source->Content();
    par->ExcludeFlags(ParFlag::Normalized);
    state.ResumeTiming();
    NormalizeParContent(*par);
    benchmark::DoNotOptimize(par->Content().Data());
  }
  state.SetBytesProcessed(state.iterations() * source->Content().Count());
  state.counters["kept"] = double(par->Content().Count()) / double(source->Content().Count());
}
BENCHMARK(BM_NormalizeParagraph)->Arg(bench::Sized(1 << 20))->Arg(bench::Sized(8 << 20))->Unit(benchmark::kMillisecond);

// Every caret move and hit test turns an offset into a stream position by walking the stream.
static void BM_StreamPosAtEnd(benchmark::State& state) {
  TParPtr par = NewPar(nullptr);
  AppendReaderStream(*par, state.range(0));
  NormalizeParContent(*par);
  const int32_t last = par->Length() - 1;
  for (auto _ : state) benchmark::DoNotOptimize(par->StreamPos(last));
  state.SetBytesProcessed(state.iterations() * par->Content().Count());
}
BENCHMARK(BM_StreamPosAtEnd)->Arg(bench::Sized(1 << 20))->Unit(benchmark::kMicrosecond);

}  // namespace tessarin
