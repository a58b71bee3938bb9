#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "document/io/rtf/RtfControlWords.h"

namespace tessarin {

namespace {

// RTF-like text of control words only: every table word in turn, in mixed letter case, with
// parameters and delimiters as writers produce them, and one unknown word in eight.
std::string MakeControlWords(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += '\\';
    if (i % 8 == 7) {
      text += "unknownword";
    } else {
      std::string word(RtfControlWords[(i * 37) % RtfControlWords.size()]);
      if (i % 3 == 0) word[0] = char(word[0] - 'a' + 'A');
      text += word;
    }
    if (i % 2 == 0) text += std::to_string(i % 5000);
    if (i % 4 == 1) text += ' ';
  }
  return text;
}

}  // namespace

// What the reader does for each control word: scan it (folding its case in place) and find
// its index.
static void BM_ScanAndLookupControlWords(benchmark::State& state) {
  const std::string source = MakeControlWords(size_t(state.range(0)));
  std::string buffer;
  int64_t words = 0;
  for (auto _ : state) {
    state.PauseTiming();
    buffer = source;
    state.ResumeTiming();
    char* p = buffer.data();
    const char* end = p + buffer.size();
    int64_t found = 0;
    TRtfToken token;
    while (p < end) {
      ScanRtfControlWord(p + 1, end, token);
      found += LookupRtfKeyword(token) >= 0;
      found += RtfParamOrDefault(token) & 1;
      p += 1 + token.End;
      ++words;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(words);
}
BENCHMARK(BM_ScanAndLookupControlWords)->Arg(1 << 16);

// The lookup alone, over tokens already scanned.
static void BM_LookupControlWords(benchmark::State& state) {
  std::string buffer = MakeControlWords(size_t(state.range(0)));
  std::vector<TRtfToken> tokens;
  for (char* p = buffer.data(); p < buffer.data() + buffer.size();) {
    TRtfToken token;
    ScanRtfControlWord(p + 1, buffer.data() + buffer.size(), token);
    tokens.push_back(token);
    p += 1 + token.End;
  }
  for (auto _ : state) {
    int64_t sum = 0;
    for (const TRtfToken& token : tokens) sum += LookupRtfKeyword(token);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(tokens.size()));
}
BENCHMARK(BM_LookupControlWords)->Arg(1 << 16);

}  // namespace tessarin
