#include <benchmark/benchmark.h>

#include <QKeyEvent>

#include <memory>
#include <string>

#include "BenchState.h"
#include "QuietServices.h"
#include "WindowBench.h"
#include "document/model/ContentTags.h"
#include "document/model/DocServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TSubOperation.h"
#include "document/model/TTextSubOperations.h"

namespace tessarin {

namespace {

// Layout that places nothing: a keystroke costs the model, the undo list and the update after
// the change, not line breaking.
class TQuietLayout final : public bench::TQuietLayoutUpdate {
public:
  void RelayoutParagraph(TDoc& doc, int32_t par) override { doc.Par(par).RebuildLines(false, 0); }
};

// A visible document, so that every keystroke is recorded, of paragraphs with some bold words
// and a field here and there.
std::unique_ptr<TDoc> LongDocument(int32_t paragraphs) {
  bench::TQuietWindows windows;
  DocServices().Windows = &windows;
  auto doc = std::make_unique<TDoc>(false);
  DocServices().Windows = nullptr;
  static const char* const words[] = {"lorem ", "ipsum ", "dolor ", "sit ", "amet, ", "consectetur "};
  std::vector<TParPtr> pars;
  for (int32_t p = 0; p < paragraphs; ++p) {
    TParPtr par = NewPar(doc.get());
    par->Format() = DefParFormat();
    for (int32_t w = 0; w < 14; ++w) {
      if (w == 3) AppendTag(par->Content(), CharValue::Bold, 1);
      if (w == 5) AppendTag(par->Content(), CharValue::Bold, 0);
      par->Content().AppendString(words[(p + w) % 6]);
    }
    AppendTag(par->Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
    par->Plain() = PlainOfContent(par->Content().Data(), par->Content().Count());
    pars.push_back(std::move(par));
  }
  doc->RemovePars(0, doc->ParCount());
  doc->InsertPars(Story::Main, 0, std::move(pars));
  return doc;
}

}  // namespace

// Typing into the middle of a long document: each iteration is one keystroke through the
// dispatcher, with its operation committed to the undo list and the update after the change.
// The typing action's body is the plain insertion of typed characters at the caret.
static void BM_TypeIntoLongDocument(benchmark::State& state) {
  TQuietLayout layout;
  SetLayoutUpdate(&layout);
  RegisterOperationBody(otTypeText, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    InsertTypedText(doc, params.Ref<TMemory>(0));
  });
  const int32_t paragraphs = int32_t(state.range(0));
  auto doc = LongDocument(paragraphs);
  doc->Caret() = {paragraphs / 2, 40, 0, 0};
  static const char text[] = "the quick brown fox jumps over the lazy dog ";
  TMemory key;
  uint16_t flags = 0;
  size_t next = 0;
  for (auto _ : state) {
    key.SetData(text + next, 1);
    next = (next + 1) % (sizeof text - 1);
    doc->PerformOperation(otTypeText, {&key, &flags});
  }
  state.counters["undo_operations"] = double(doc->UndoList().Count());
  state.counters["keystrokes"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["paragraph_bytes"] = double(doc->Par(paragraphs / 2).Content().Count());
  RegisterOperationBody(otTypeText, nullptr);
  SetLayoutUpdate(nullptr);
}
BENCHMARK(BM_TypeIntoLongDocument)->Arg(bench::Sized(5000))->Iterations(bench::Sized(10000))->Unit(benchmark::kMicrosecond);

// Undoing the typed characters one by one, then redoing them: the undo list's replay.
static void BM_UndoRedoTyping(benchmark::State& state) {
  TQuietLayout layout;
  SetLayoutUpdate(&layout);
  auto doc = LongDocument(bench::Sized(2000));
  for (auto _ : state) {
    state.PauseTiming();
    doc->UndoList().Clear();
    doc->Caret() = {doc->ParCount() / 2, 10, 0, 0};
    TMemory key;
    key.AppendByte('x');
    for (int32_t i = 0; i < bench::Sized(1000); ++i) {
      auto op = std::make_unique<TOperation>(*doc, okTextInput);
      doc->BeginOperation(op.get());
      InsertTypedText(*doc, key);
      doc->EndOperation();
      doc->CommitOperation(std::move(op));
    }
    state.ResumeTiming();
    doc->UndoAll();
    doc->RedoAll();
    state.PauseTiming();
    doc->UndoAll();
    state.ResumeTiming();
  }
  SetLayoutUpdate(nullptr);
}
BENCHMARK(BM_UndoRedoTyping)->Unit(benchmark::kMillisecond);

// One character typed in the middle of a document of a thousand pages, from the key event the
// window receives to the line repainted in the widget. Each keystroke is undone outside the
// timing, so that the paragraph keeps its length.
static void BM_TypeKeyInWindow(benchmark::State& state) {
  bench::TWindowBench bench;
  if (!bench.Loaded) {
    state.SkipWithError("the generated document did not load");
    return;
  }
  TDoc& doc = *bench.Doc;
  doc.SetCaretAt(doc.ParCount() / 2, 300, 0, 0);
  bench.Form->setFocus();
  QApplication::processEvents();
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(bench.Form, &press);
    QApplication::processEvents();
    state.PauseTiming();
    doc.UndoList().Undo(doc, true);
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["pages"] = double(doc.PageCount());
}
BENCHMARK(BM_TypeKeyInWindow)->Unit(benchmark::kMicrosecond);

}  // namespace tessarin
