// Wall and processor time of the same steps, summed over a benchmark's iterations: a painter
// that hands spans to Qt's painting threads waits for them on the wall clock, so the two tell
// apart the work done here from the wait.
#pragma once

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

}  // namespace bench_floor
