// BenchState.h — what a benchmark makes of the program's single instances and hooks, undone when
// it ends, so that any subset of the benchmarks runs in one process; and the small inputs of the
// test run that only checks that every benchmark still runs.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace tessarin::bench {

// TESSARIN_BENCH_SMALL set (and not "0") makes every generated input small, so that a sanitized
// build runs each benchmark in moments.
inline bool SmallInputs() {
  static const bool small = [] {
    const char* value = std::getenv("TESSARIN_BENCH_SMALL");
    return value && *value && *value != '0';
  }();
  return small;
}

// A size of generated input or a fixed iteration count: a fiftieth of it in a small run.
inline int32_t Sized(int64_t size) { return int32_t(SmallInputs() ? std::max<int64_t>(1, size / 50) : size); }

// The undo steps of one benchmark's set-up, run newest first when it goes.
class TBenchState {
public:
  TBenchState() = default;
  TBenchState(const TBenchState&) = delete;
  TBenchState& operator=(const TBenchState&) = delete;
  ~TBenchState() {
    for (auto step = FUndo.rbegin(); step != FUndo.rend(); ++step) (*step)();
  }

  // Makes a single instance unless another owner made it first; frees only what it made.
  void Make(bool exists, const std::function<void()>& make, std::function<void()> free) {
    if (exists) return;
    make();
    FUndo.push_back(std::move(free));
  }
  void OnEnd(std::function<void()> undo) { FUndo.push_back(std::move(undo)); }
  // The value as it is now comes back at the end.
  template <class T>
  void Keep(T& value) {
    FUndo.push_back([&value, saved = value] { value = saved; });
  }

private:
  std::vector<std::function<void()>> FUndo;
};

}  // namespace tessarin::bench
