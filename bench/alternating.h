// A measure beside its floor in one run: each iteration times both sides once, their order
// swapped every time, so both see the same machine; the counters give each side's mean time
// per call in milliseconds and their ratio (ours / the other). Each side returns a value, so
// its work is not optimised away.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench_alternating {

template <typename Ours, typename Theirs>
void alternate(benchmark::State& state, Ours ours, Theirs theirs) {
  using clock = std::chrono::steady_clock;
  double a = 0;
  double b = 0;
  long n = 0;
  const auto time = [](auto& f) {
    const auto t0 = clock::now();
    benchmark::DoNotOptimize(f());
    return std::chrono::duration<double, std::milli>(clock::now() - t0).count();
  };
  for (auto _ : state) {
    if (n % 2 == 0) {
      a += time(ours);
      b += time(theirs);
    } else {
      b += time(theirs);
      a += time(ours);
    }
    ++n;
  }
  state.counters["ours_ms"] = a / static_cast<double>(n);
  state.counters["other_ms"] = b / static_cast<double>(n);
  state.counters["ratio"] = a / b;
}

}  // namespace bench_alternating
