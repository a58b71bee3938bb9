// Typing into a long document in the whole program with the language tools a user has on:
// spelling as you type, AutoCorrect and word completion, each doing on a keystroke what the
// program does. The engine benchmarks of each tool run without the others and without the
// window; a cost that only their sum or the program's wiring adds shows here.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include <cstdint>
#include <string>

#include "LongDocument.h"
#include "ProgramRun.h"
#include "foundation/TOptions.h"
#include "language/SpellUnits.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "language/completion/ZavuzAvevCompletion.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"

namespace tessarin {

// One key typed in the middle of a 1,100-page document, from the key event the window receives
// to the line repainted: words and blanks in turn, so that completion looks up each prefix,
// AutoCorrect runs at each blank and the spellchecker judges each finished word.
static void BM_ProgramKeystrokeWithLanguageTools(benchmark::State& state) {
  bench::TProgramRun run;
  if (!run.Write(bench::MakeLongDocument(bench::Sized(1210)).Rtf, TDocFormat::Rtf) || !run.Open()) {
    state.SkipWithError("the document did not load");
    return;
  }
  Options().Spellcheck.Flags2 |= SpellSwitch::AsYouType | SpellSwitch::Underline;
  Options().Autocorrect.Flags |= AutoCorrectOption::AsYouType | AutoCorrectOption::ReplaceText |
                                 AutoCorrectOption::SentenceCaps;
  Options().Edit.Flags |= ZavuzAvevFlag::On;
  TDoc& doc = *run.Doc;
  TDocForm* form = DocFormOf(doc);
  if (!form) {
    state.SkipWithError("the document window was not made");
    return;
  }
  doc.SetCaretAt(doc.ParCount() / 2, 0, 0, 0);
  form->setFocus();
  QApplication::processEvents();
  const std::string text = "the report shows that teh numbers were wrong and the board agreed ";
  size_t next = 0;
  for (auto _ : state) {
    const char c = text[next];
    next = (next + 1) % text.size();
    QKeyEvent press(QEvent::KeyPress, c == ' ' ? Qt::Key_Space : Qt::Key(Qt::Key_A + (c - 'a')), Qt::NoModifier,
                    QString(QChar(c)));
    QApplication::sendEvent(form, &press);
    QApplication::processEvents();
  }
  state.counters["pages"] = double(doc.PageCount());
  state.counters["keystrokes"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProgramKeystrokeWithLanguageTools)->Iterations(bench::Sized(2000))->Unit(benchmark::kMicrosecond);

}  // namespace tessarin
