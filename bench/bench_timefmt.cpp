// The application's time rules as the views call them: one due label or chip per card, and one
// ordering of a whole list, each through the core and in process.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>

#include <string>
#include <vector>

#include "seam/corebridge.h"
#include "rules/timefmt.h"
#include "rules/timefmt_order.h"

namespace {

// The first benchmark argument picks the mode: 1 gives "core", 0 gives "twin".
const char* mode_of(const benchmark::State& state) { return state.range(0) ? "core" : "twin"; }

// The parse result is dereferenced unchecked, so pass only literals that parse_iso accepts.
timefmt::AwareDateTime at(const char* iso) { return *timefmt::parse_iso(std::string_view(iso)); }

void BM_FormatDue(benchmark::State& state) {
  // Kept in a named local so that it lives until the timing loop has finished.
  auto forced = corebridge::force(mode_of(state));
  const auto now = at("2026-03-02T15:00:00+01:00");
  // Three calendar days after now, but only 66.5 hours.
  const auto due = at("2026-03-05T09:30:00+01:00");
  for (auto _ : state) benchmark::DoNotOptimize(timefmt::format_due(due, now));
}
BENCHMARK(BM_FormatDue)->Arg(1)->Arg(0);

void BM_MinutesChip(benchmark::State& state) {
  auto forced = corebridge::force(mode_of(state));
  for (auto _ : state) benchmark::DoNotOptimize(timefmt::format_minutes_chip(95));
}
BENCHMARK(BM_MinutesChip)->Arg(1)->Arg(0);

// A list page's ordering: range(1) tasks, a third undated, a tenth completed.
void BM_SortByDue(benchmark::State& state) {
  auto forced = corebridge::force(mode_of(state));
  std::vector<models::Task> tasks(static_cast<std::size_t>(state.range(1)));
  const auto base = at("2026-03-02T09:00:00+01:00");
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    tasks[i].id = std::to_string(i);
    tasks[i].created_at = base;
    // Task 0 is the newest and each later one is a minute older, so no two share a creation time.
    tasks[i].created_at.wall -= std::chrono::minutes(i);
    if (i % 3) {
      tasks[i].due_at = base;
      // 7919 shares no factor with 2000, so the offsets are scattered, repeatable and distinct for
      // up to 2,000 tasks: i = 1 gives 1919 hours, i = 2 gives 1838.
      tasks[i].due_at->wall += std::chrono::hours((i * 7919) % 2000);
    }
    // Overlaps the undated third: task 30 is completed without a due time, task 10 is completed
    // with one.
    if (i % 10 == 0) {
      tasks[i].completed = true;
      tasks[i].completed_at = base;
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(timefmt::sort_by_due(tasks));
  // Counts tasks, not sorts, so the rates for 200 and 2,000 tasks can be compared.
  state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_SortByDue)->Args({1, 200})->Args({0, 200})->Args({1, 2000})->Args({0, 2000});

void BM_ParseTimeOfDay(benchmark::State& state) {
  // Built before the loop to keep its construction out of the timing.
  const QString typed = QStringLiteral(" 3:30 p.m. ");
  for (auto _ : state) benchmark::DoNotOptimize(timefmt::parse_time_of_day(typed));
}
BENCHMARK(BM_ParseTimeOfDay);

}  // namespace

int main(int argc, char** argv) {
  // A non-empty value already in the environment wins over the built-in path.
  if (qEnvironmentVariableIsEmpty("ORVANE_CORE_LIBRARY")) qputenv("ORVANE_CORE_LIBRARY", ORVANE_CORE_LIBRARY_PATH);
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
