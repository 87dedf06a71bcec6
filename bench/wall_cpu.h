// Wall and processor time of the same steps, summed over a benchmark's iterations: a painter
// that hands spans to Qt's painting threads waits for them on the wall clock, so the two tell
// apart the work done here from the wait.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "text_floor.h"

namespace bench_floor {

// cpu_ms(), this thread's processor time, comes from text_floor.h.

struct Timed {
  double wall = 0, cpu = 0;
  // Runs `f`, adds its times and answers its wall milliseconds.
  template <class F>
  double run(F&& f) {
    const Clock::time_point start = Clock::now();
    const double c = cpu_ms();
    f();
    const double ms = ms_since(start);
    wall += ms;
    cpu += cpu_ms() - c;
    return ms;
  }
};

// Per-iteration counters of `measured` beside the floor named `floor`, and their wall ratio.
inline void report(benchmark::State& state, const char* floor, const Timed& measured, const Timed& beside) {
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = measured.cpu / n;
  state.counters[std::string(floor) + "_ms"] = beside.wall / n;
  state.counters[std::string(floor) + "_cpu_ms"] = beside.cpu / n;
  state.counters[std::string("x_") + floor] = beside.wall > 0 ? measured.wall / beside.wall : 0;
}

}  // namespace bench_floor
