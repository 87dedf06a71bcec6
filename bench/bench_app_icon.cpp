// The icon with live rings is painted twice each time a ring moves visibly: the 512 px padded
// painting should stay within 10 ms.
#include <benchmark/benchmark.h>

#include "look/app_icon.h"

static void BM_PaintIcon512Padded(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(app_icon::paint_icon(512, app_icon::ART_RINGS, true));
}
BENCHMARK(BM_PaintIcon512Padded)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_PaintIconBold16(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(app_icon::paint_icon(16, app_icon::ART_RINGS, false, true));
}
BENCHMARK(BM_PaintIconBold16)->Unit(benchmark::kMicrosecond);
