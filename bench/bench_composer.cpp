// One morph step of the task composer: _apply_progress at a moving open progress, which
// measures the form (activating its layout) and sets the height, the sheet and its fade. The
// argument 1 invalidates the form's layout before each step, as a chip that changed its text
// does, so the activation lays the rows out again. Medians of repeated runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLayout>

#include "bench/moonlight_theme.h"
#include "look/theme.h"
#include "views/tasks/task_composer.h"

namespace {

void BM_ComposerMorphStep(benchmark::State& state) {
  use_moonlight();
  const bool relayout = state.range(0) == 1;
  TaskComposer composer;
  composer.resize(420, TaskComposer::PILL_HEIGHT);
  composer.set_context({{"w", "Work", "#81C784"}, {"h", "Home", "#64B5F6"}}, "w", false);
  composer.show();
  double p = 0.0;
  for (auto _ : state) {
    p += 0.037;
    if (p > 1.0) p -= 1.0;
    if (relayout) composer.sheet()->layout()->invalidate();
    composer._apply_progress(p);
    benchmark::DoNotOptimize(composer.height());
  }
}
BENCHMARK(BM_ComposerMorphStep)
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
