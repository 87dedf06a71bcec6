// One Calendar page refresh: the whole task list sent once for a month, with and without work
// sessions to name in the answer.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "seam/corebridge.h"
#include "rules/week_calendar.h"

namespace {

timefmt::AwareDateTime at(const char* iso) { return *timefmt::parse_iso(std::string_view(iso)); }

// range(0) tasks due over three months; with range(1) every fourth is a work session of one of
// forty projects.
std::vector<models::Task> library(std::size_t count, bool sessions) {
  std::vector<models::Task> tasks(count);
  const auto base = at("2026-02-01T09:00:00+01:00");
  for (std::size_t i = 0; i < count; ++i) {
    auto& t = tasks[i];
    t.id = "t" + std::to_string(i);
    t.genre_id = "g";
    t.title = "Task " + std::to_string(i);
    t.sort_order = static_cast<std::int64_t>(i % 17);
    if (i % 5) {
      t.due_at = base;
      t.due_at->wall += std::chrono::minutes(97 * static_cast<std::int64_t>(i % 1300));
    }
    t.completed = i % 9 == 0;
    if (sessions && i % 4 == 0 && i >= 40) t.parent_id = "t" + std::to_string(i % 40);
    if (sessions && i < 40) t.is_project = true;
  }
  return tasks;
}

void BM_CalendarMonth(benchmark::State& state) {
  const auto tasks = library(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  const week_calendar::CalendarOptions options{date::year{2026} / 3 / 1, false, at("2026-03-11T12:00:00+01:00")};
  for (auto _ : state) benchmark::DoNotOptimize(week_calendar::calendar_month(tasks, options));
}
BENCHMARK(BM_CalendarMonth)
    ->Args({500, 0})
    ->Args({500, 1})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("ORVANE_CORE_LIBRARY")) qputenv("ORVANE_CORE_LIBRARY", ORVANE_CORE_LIBRARY_PATH);
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
