// The analytics commands on task lists of realistic shape, JSON in and out included.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "core/binding/library_core.hpp"

namespace {

// The same day and UTC offset that stamp counts from, so day offset 0 is today for the commands.
constexpr const char* kNow = "2026-05-06T15:00:00+02:00";

// Carries the day over month ends: offset 60 starts as 66 May, becomes 35 June, then 5 July;
// offset -90 ends at 5 February.
std::string stamp(int day_offset, int minute_of_day) {
  // Days around 6 May 2026; days-from-civil is enough for the spread wanted here.
  int y = 2026, m = 5, d = 6 + day_offset;
  // February always has 28 days, which is enough because the offsets used here stay within 2026.
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Going back, the month changes first and then lends its days; going forward, the current
  // month's days come off before it changes.
  while (d < 1) {
    if (--m < 1) m = 12, --y;
    d += kDays[m - 1];
  }
  while (d > kDays[m - 1]) {
    d -= kDays[m - 1];
    if (++m > 12) m = 1, ++y;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:00+02:00", y, m, d, minute_of_day / 60, minute_of_day % 60);
  return buf;
}

// Open and completed tasks over five months, a few split projects, eight lists.
std::string tasks_json(int n) {
  // The fixed seed gives the same tasks on every run of one build, so timings can be compared.
  // Adding, removing or reordering a draw changes all the tasks after it.
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> day(-90, 60), pct(0, 99), minute(0, 1439), minutes(5, 240), list(0, 7);
  std::string out = "[";
  for (int i = 0; i < n; ++i) {
    if (i) out += ',';
    const bool completed = pct(rng) < 55;
    const bool session = pct(rng) < 5;
    std::string t = "{\"id\":\"task-" + std::to_string(i) + "\",\"genre_id\":\"list-" + std::to_string(list(rng)) +
                    "\",\"title\":\"Task number " + std::to_string(i) +
                    "\",\"minutes\":" + std::to_string(minutes(rng)) + ",\"sort_order\":" + std::to_string(i % 50) +
                    ",\"created_at\":\"" + stamp(day(rng) - 30, minute(rng)) + "\"";
    // About four in five tasks have a due time, and half of those fall at minute 540, which is
    // 09:00, so many share a time of day.
    if (pct(rng) < 80) t += ",\"due_at\":\"" + stamp(day(rng), pct(rng) < 50 ? 540 : minute(rng)) + "\"";
    if (completed) t += ",\"completed\":true,\"completed_at\":\"" + stamp(-day(rng) % 90 - 1, minute(rng)) + "\"";
    if (session) t += ",\"parent_id\":\"task-" + std::to_string(i / 10 * 10) + "\"";
    // Every tenth task is a project, matching the parent ids above, which integer division rounds
    // down: task 37 names task-30.
    if (i % 10 == 0) t += ",\"is_project\":true";
    out += t + "}";
  }
  return out + "]";
}

// The ids list-0 to list-7 are the ones tasks_json draws from; the two ranges must change
// together.
std::string genres_json() {
  std::string out = "[";
  for (int k = 0; k < 8; ++k) {
    if (k) out += ',';
    out += "{\"id\":\"list-" + std::to_string(k) + "\",\"name\":\"List " + std::to_string(k) +
           "\",\"color\":\"#4A9FFF\"}";
  }
  return out + "]";
}

// The text of extra goes in right after the tasks array, so it must be empty or start with a
// comma. The arguments are built once before the loop, which keeps their cost out of the timing.
void run(benchmark::State& state, const char* method, const std::string& extra) {
  const std::string args = std::string("{\"now\":\"") + kNow +
                           "\",\"tasks\":" + tasks_json(static_cast<int>(state.range(0))) + extra + "}";
  // Read in place, as the application reads it.
  for (auto _ : state) benchmark::DoNotOptimize(orvane_core::call_pure_text(method, args));
  // Counts tasks rather than calls, so the reported items per second can be compared between the
  // two list sizes.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ComputeOverview(benchmark::State& state) {
  // Leaves out one of the eight lists, so the exclusion has tasks to act on.
  run(state, "compute_overview", ",\"exclude_week_genre_ids\":[\"list-3\"],\"week_start\":\"sun@09\"");
}
void BM_ComputeInsights(benchmark::State& state) {
  run(state, "compute_insights", ",\"genres\":" + genres_json() + ",\"exclude_week_genre_ids\":[\"list-3\"]");
}
void BM_CalendarWeek(benchmark::State& state) { run(state, "calendar_week", ""); }
void BM_CalendarMonth(benchmark::State& state) { run(state, "calendar_month", ""); }

BENCHMARK(BM_ComputeOverview)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeInsights)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarWeek)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarMonth)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// For comparison: the same arguments read and dropped by a command that ignores the tasks, and
// read into task records only.
void BM_ArgumentsOnly(benchmark::State& state) { run(state, "format_hours", ""); }
void BM_TasksForStats(benchmark::State& state) { run(state, "tasks_for_stats", ""); }
BENCHMARK(BM_ArgumentsOnly)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TasksForStats)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
