// Reading and expanding a large calendar feed: ours against libical on the same text and
// window. Prints both figures and their ratio after the runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/ical/ical.h"
#include "core/ical/ical_time.h"
#include "feed_text_parts.h"
#include "libical_expand.h"

namespace {

using namespace orvane;

constexpr const char* kNow = "2026-01-15T12:00:00+01:00";

// 5000 weekly events in a calendar-defined zone, each with EXDATEs; most series have ended
// shortly after the window opens, so the items stay under the reader's item limit.
const std::string& feed_text() {
  // Built on the first call and kept, so both sides read the very same text.
  static const std::string text = [] {
    std::string out;
    out.reserve(5'400'000);
    bench_add_calendar_head(out);
    static const char* kDays[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    std::string filler;
    // Eleven times 58 characters, or 638 per event: about 3.2 MB of the feed is description text.
    for (int k = 0; k < 11; ++k) filler += "Reading for this week: chapters, notes and the lab sheet. ";
    const std::int64_t first = ical_days_from_civil(2024, 9, 2);  // a Monday
    const std::int64_t window_open = ical_days_from_civil(2026, 1, 1);
    for (int i = 0; i < 5000; ++i) {
      // 37 and 420 share no factor, so the starts reach all 420 days from 2024-09-02 to 2025-10-26
      // before one repeats. All of them lie before the window opens.
      std::int64_t start = first + (i * 37) % 420;
      int wd = ical_weekday_of_days(start);
      int hour = 8 + i % 10, minute = (i % 4) * 15;
      // The last day falls between 1 and 24 January 2026, so a series has at most a few dates
      // inside the window.
      std::int64_t until = window_open + i % 24;
      bench_add_line(out, "BEGIN:VEVENT");
      bench_add_line(out, "UID:event-assignment-" + std::to_string(i) + "@bench.example");
      bench_add_line(out, "DTSTAMP:20250101T000000Z");
      bench_add_line(out, "SUMMARY:Weekly session " + std::to_string(i) + " [COURSE " + std::to_string(i % 50) + "]");
      bench_add_line(out, "DESCRIPTION:" + filler + std::to_string(i));
      bench_add_line(out, "DTSTART;TZID=Campus Time:" + bench_stamp(start, hour, minute));
      bench_add_line(out, "DTEND;TZID=Campus Time:" + bench_stamp(start, hour + 1, minute));
      // BYDAY names the weekday of the start itself, so DTSTART is the first date of its own rule.
      // UNTIL is in UTC, as iCalendar asks when DTSTART carries a zone.
      bench_add_line(out,
                     std::string("RRULE:FREQ=WEEKLY;BYDAY=") + kDays[wd] + ";UNTIL=" + bench_stamp(until, 23, 0) + "Z");
      // The last weekly date not after the until day. For event 0, 486 days lie between 2024-09-02
      // and 2026-01-01; 486 / 7 is 69 whole weeks, which gives 2025-12-29.
      std::int64_t back = start + 7 * ((until - start) / 7);
      // An EXDATE removes an occurrence only when it matches its start, hence the same zone, hour
      // and minute. Every series runs for at least nine weeks, so the three excluded dates are
      // always different ones.
      bench_add_line(out, "EXDATE;TZID=Campus Time:" + bench_stamp(start + 7, hour, minute) + "," +
                              bench_stamp(back, hour, minute));
      bench_add_line(out, "EXDATE;TZID=Campus Time:" + bench_stamp(back - 7, hour, minute));
      bench_add_line(out, "LOCATION:Building " + std::to_string(i % 30));
      bench_add_line(out, "END:VEVENT");
    }
    bench_add_line(out, "END:VCALENDAR");
    return out;
  }();
  return text;
}

BenchWindow window() {
  AwareTime now = *timeutil_parse_iso(kNow, 0);
  std::int64_t s = std::chrono::floor<std::chrono::seconds>(now.instant.time_since_epoch()).count();
  s -= s % 60;
  return {s - 1209600, s + 15552000};
}

// Assigned and not added up: when the benchmark library calls a function again with more
// iterations, the last call's mean replaces the earlier one.
std::map<std::string, double> g_ms;  // mean milliseconds per run, by side

template <class F>
void timed(benchmark::State& state, const char* side, F&& run) {
  std::size_t items = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    items = run();
    benchmark::DoNotOptimize(items);
  }
  auto t1 = std::chrono::steady_clock::now();
  // The clock runs around the whole loop, so the mean is taken only after it, when the iteration
  // count is complete.
  g_ms[side] = std::chrono::duration<double, std::milli>(t1 - t0).count() / static_cast<double>(state.iterations());
  state.counters["items"] = static_cast<double>(items);
  state.counters["MB"] = static_cast<double>(feed_text().size()) / 1e6;
}

void BM_OursReadAndExpand(benchmark::State& state) {
  const std::string& text = feed_text();
  AwareTime now = *timeutil_parse_iso(kNow, 0);
  timed(state, "ours", [&] {
    auto cal = ical_parse(text, now, CalendarZone{nullptr, 3600, {}});
    // A failed parse counts as 0 items, which shows in the items counter.
    return cal.ok() ? cal->items.size() : 0;
  });
}

void BM_LibicalReadAndExpand(benchmark::State& state) {
  const std::string& text = feed_text();
  BenchWindow w = window();
  timed(state, "libical", [&] { return libical_read_and_expand(text, w); });
}

BENCHMARK(BM_OursReadAndExpand)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LibicalReadAndExpand)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Asking for the size here builds the feed before the first benchmark starts.
  std::printf("feed: %.2f MB, 5000 weekly events, window 14 days back to 180 days ahead\n",
              static_cast<double>(feed_text().size()) / 1e6);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Printed only when a filter has left both sides in; above 1 means libical took longer, so 120
  // ms against 40 ms gives 3.00x.
  if (g_ms.count("ours") && g_ms.count("libical"))
    std::printf("ours: %.1f ms  libical: %.1f ms  ratio (libical / ours): %.2fx\n", g_ms["ours"], g_ms["libical"],
                g_ms["libical"] / g_ms["ours"]);
  return 0;
}
