// The benchmarks' main: the run keeps its files, documents, data and settings in a home of its
// own (the user's spellcheckers, backups and settings are neither read nor changed), and a
// modal window ends the run's success instead of waiting for a person.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <string>

#include "ModalGuard.h"
#include "support/PrivateTemp.h"
#include "support/ScratchHome.h"

namespace tessarin::bench {

namespace {

int ModalsMet = 0;

class TModalGuard final : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || !window->isModal()) return false;
    ++ModalsMet;
    QString text = window->windowTitle();
    for (const QLabel* label : window->findChildren<QLabel*>())
      if (!label->text().isEmpty()) text += QStringLiteral(" | ") + label->text();
    std::fprintf(stderr, "ERROR: a modal window opened in a benchmark: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    // Answered as soon as its modal loop runs.
    QPointer<QWidget> open = window;
    QTimer::singleShot(0, this, [open] {
      if (!open) return;
      if (auto* dialog = qobject_cast<QDialog*>(open.data())) dialog->reject();
      else open->close();
    });
    return false;
  }
};

}  // namespace

void GuardModalWindows() {
  static TModalGuard* guard = [] {
    auto* made = new TModalGuard;
    qApp->installEventFilter(made);
    return made;
  }();
  (void)guard;
}

int ModalWindowsMet() { return ModalsMet; }

}  // namespace tessarin::bench

// Reports, in a run, where the program's folders lie: a run outside its own home fails.
static void BM_RunsInItsOwnHome(benchmark::State& state) {
  const std::string problem = tessarin::test::ScratchHomeProblem();
  for (auto _ : state) benchmark::DoNotOptimize(problem.size());
  if (!problem.empty()) state.SkipWithError(("not in a scratch home: " + problem).c_str());
}
BENCHMARK(BM_RunsInItsOwnHome)->Iterations(1);

int main(int argc, char** argv) {
  const tessarin::test::TPrivateTempRoot home;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (tessarin::bench::ModalWindowsMet() > 0) {
    std::fprintf(stderr, "ERROR: %d modal windows opened in the benchmarks\n", tessarin::bench::ModalWindowsMet());
    return 1;
  }
  return 0;
}
