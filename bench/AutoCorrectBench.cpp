/*
 * Times AutoCorrect in two ways: one keystroke after another in the middle of a long document, and
 * the whole-document command run once. Each benchmark installs a layout hook, the AutoCorrect
 * services and the operation bodies before it touches a document, and clears the bodies and the
 * layout hook at its end. The hooks are shared pointers to objects on the benchmark's stack, so
 * those objects have to outlive the operations on the document. Both take their text from one
 * generator, which gives the same paragraphs on every run.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "BenchState.h"
#include "QuietServices.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/TextConversions.h"
#include "document/layout/CharClasses.h"
#include "document/layout/TextServices.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/ContentTags.h"
#include "document/model/DocServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"
#include "language/autocorrect/AutoCorrectRun.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"
#include "foundation/Paths.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "platform/ISystemFolders.h"

namespace tessarin {

namespace {

class TQuietLayout final : public bench::TQuietLayoutUpdate {
public:
  void RelayoutParagraph(TDoc& doc, int32_t par) override { doc.Par(par).RebuildLines(false, 0); }
};

// Every rule on, one English set with a replacement list of a few hundred entries.
class TBenchAutoCorrect final : public IAutoCorrectServices {
public:
  TBenchAutoCorrect() : FFolders(std::filesystem::temp_directory_path() / "tessarin-autocorrect-bench") {
    SetSystemFolders(&FFolders);
    FState.Make(OptionsExist(), CreateOptionsHolder, FreeOptionsHolder);
    FOptions = std::make_unique<TAutocorrectLangOptions>(9, nullptr);
    for (int32_t i = 0; i < 400; ++i) FOptions->SetReplacement("wrd" + std::to_string(i), "word" + std::to_string(i));
    FOptions->SetReplacement("teh", "the");
    // Runs after the last SetReplacement, so the index covers all 401 entries: wrd0 to wrd399 and
    // "teh".
    FOptions->RebuildReplaceIndex();
    FOptions->Ordinals = {"1st", "2nd", "3rd", "4th"};
    SetWideCharTypes(&FCharTypes);
    SetInternetAddresses(&FAddresses);
    SetCapitalExceptions(&InstalledCapitalExceptions());
    SetAutoCorrectServices(this);
  }
  // The body of a destructor runs before the members are destroyed, so no pointer is left to a
  // member that is already gone.
  ~TBenchAutoCorrect() override {
    SetAutoCorrectServices(nullptr);
    SetCapitalExceptions(nullptr);
    SetInternetAddresses(nullptr);
    SetWideCharTypes(nullptr);
    SetSystemFolders(nullptr);
  }
  uint16_t OptionFlags() override { return 0x1FFF; }
  TAutocorrectLangOptions* LangOptions(int32_t) override { return FOptions.get(); }
  bool SpellerAccepts(int32_t, std::string_view) override { return false; }
  bool CapsLockOn() override { return false; }
  void SwitchCapsLockOff() override {}

private:
  // Declared first and so destroyed last: an options holder made here is freed only after FOptions
  // is gone.
  bench::TBenchState FState;
  TFakeSystemFolders FFolders;
  TWideCharTypes FCharTypes;
  TInternetAddresses FAddresses;
  std::unique_ptr<TAutocorrectLangOptions> FOptions;
};

// Builds each paragraph's tagged content first, derives the plain text from it, and then swaps the
// finished paragraphs for those the new document starts with. Fourteen words are two rounds of the
// seven, so a paragraph holds 86 characters before its end mark. The starting word shifts by one
// per paragraph: paragraph 2 begins with "teh ".
std::unique_ptr<TDoc> LongDocument(int32_t paragraphs) {
  bench::TQuietWindows windows;
  DocServices().Windows = &windows;
  auto doc = std::make_unique<TDoc>(false);
  // The pointer refers to a local, so it must not stay set past this function.
  DocServices().Windows = nullptr;
  static const char* const words[] = {"lorem ", "ipsum ", "teh ", "dolor. ", "sit ", "\"amet\", ", "the 2nd "};
  std::vector<TParPtr> pars;
  for (int32_t p = 0; p < paragraphs; ++p) {
    TParPtr par = NewPar(doc.get());
    par->Format() = DefParFormat();
    for (int32_t w = 0; w < 14; ++w) par->Content().AppendString(words[(p + w) % 7]);
    AppendTag(par->Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
    par->Plain() = PlainOfContent(par->Content().Data(), par->Content().Count());
    pars.push_back(std::move(par));
  }
  doc->RemovePars(0, doc->ParCount());
  doc->InsertPars(Story::Main, 0, std::move(pars));
  return doc;
}

}  // namespace

// A keystroke with every AutoCorrect rule on: the typed character and, after a trigger, the
// AutoCorrect operation the window runs, in the middle of a long document.
static void BM_TypeWithAutoCorrect(benchmark::State& state) {
  TQuietLayout layout;
  SetLayoutUpdate(&layout);
  TBenchAutoCorrect services;
  RegisterTypingBodies();
  RegisterTextConversionBody();
  RegisterAutoCorrectBodies();
  const int32_t paragraphs = int32_t(state.range(0));
  auto doc = LongDocument(paragraphs);
  // Offset 40 lies inside the 86 generated characters, so typing starts within existing text and
  // not at a paragraph's end.
  doc->Caret() = {paragraphs / 2, 40, 0, 0};
  static const char text[] = "so teh quick brwon fox. it said \"hello\" on the 3rd day  wrd12 ";
  TMemory key;
  int32_t flags = 0;
  size_t next = 0;
  for (auto _ : state) {
    uint8_t code = uint8_t(text[next]);
    // sizeof counts the closing zero byte, hence the - 1: the 62 characters repeat, with index 0
    // following 61.
    next = (next + 1) % (sizeof text - 1);
    key.SetData(&code, 1);
    doc->PerformOperation(otTypeText, {&key, &flags});
    if (IsAutoCorrectTrigger(code)) {
      // Read after the character is typed, so the operation gets the caret as typing left it.
      TDocPos at = doc->Caret();
      doc->PerformOperation(otAutoCorrectOnKey, {&code, &at});
    }
  }
  state.counters["keystrokes"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  for (uint8_t type : {otTypeText, otTypeFragment, otDeleteFragments, otReplaceRange, otInsertSymbol, otConvertText,
                       otAutoCorrectOnKey, otApplyAutoCorrectRule})
    RegisterOperationBody(type, nullptr);
  SetLayoutUpdate(nullptr);
}
// The sample text has no paragraph mark, so the typed paragraph keeps growing and the fixed count
// also fixes how far: 5000 keystrokes go through the text about 80 times.
BENCHMARK(BM_TypeWithAutoCorrect)->Arg(bench::Sized(5000))->Iterations(bench::Sized(5000))->Unit(benchmark::kMicrosecond);

// The AutoCorrect command over about 400 pages (8000 paragraphs of 14 words) with the first
// answer "AutoCorrect All": every change applied and grouped into one undo step.
static void BM_AutoCorrectWholeDocument(benchmark::State& state) {
  TQuietLayout layout;
  SetLayoutUpdate(&layout);
  TBenchAutoCorrect services;
  RegisterTypingBodies();
  RegisterTextConversionBody();
  RegisterAutoCorrectBodies();
  struct TAllPrompt final : IAutoCorrectPrompt {
    int32_t Ask(TDoc&, const std::u16string&, const std::string&, int32_t) override {
      return AutoCorrectAnswer::AutoCorrectAll;
    }
  } prompt;
  int64_t changes = 0;
  for (auto _ : state) {
    // Each iteration needs a fresh document, since a corrected one has had its changes made.
    // Building it is kept off the clock; freeing it at the end of the body is not.
    state.PauseTiming();
    auto doc = LongDocument(bench::Sized(8000));
    state.ResumeTiming();
    changes += AutoCorrectDocument(*doc, prompt).Changes;
  }
  state.counters["changes"] = double(changes);
  for (uint8_t type : {otTypeText, otTypeFragment, otDeleteFragments, otReplaceRange, otInsertSymbol, otConvertText,
                       otAutoCorrectOnKey, otApplyAutoCorrectRule})
    RegisterOperationBody(type, nullptr);
  SetLayoutUpdate(nullptr);
}
BENCHMARK(BM_AutoCorrectWholeDocument)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace tessarin
