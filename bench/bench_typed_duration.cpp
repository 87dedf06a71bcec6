// Reading a typed length, as the time field does at every commit: each text of the reading
// table once per iteration, with and without bare hours. The per-text time is the iteration time
// divided by the texts (items per second, inverted).
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "rules/typed_duration.h"

namespace {

const QStringList& texts() {
  static const QStringList all = {
      "90",         "45m",
      "2h",         "1h 30m",
      "1h30",       "1.5h",
      "1:30",       " 90 ",
      "2H",         "1,5h",
      "1.5",        "1,5",
      "3",          "007",
      "24",         "24.5",
      "25",         "0",
      "0.0",        "0.5",
      "0.001",      "1,30",
      "0m",         "0h",
      "0:00",       "1:5",
      "1:05",       "1:75",
      "1:305",      "1 : 30",
      "90 minutes", "45 mins",
      "2 hrs",      "1 hour 30 minutes",
      "1hr30min",   "1 h 30 m",
      "1hour30",    "1h 75m",
      "2h90",       "1.5h30",
      "30h",        "0.1h",
      "1.33h",      "0.375h",
      "0.125h",     ".5h",
      "1.h",        "1.5m",
      "1hs",        "1h30s",
      "30m 1h",     "1 30",
      "-5",         "",
      "   ",        "h",
      "m",          QStringLiteral("１２"),
  };
  return all;
}

void BM_ParseMinutes(benchmark::State& state) {
  const typed_duration::ParseOptions options{.bare_hours = state.range(0) != 0};
  const QStringList& all = texts();
  for (auto _ : state)
    for (const QString& text : all) benchmark::DoNotOptimize(typed_duration::parse_minutes(text, options));
  state.SetItemsProcessed(state.iterations() * all.size());
}
BENCHMARK(BM_ParseMinutes)->ArgName("bare_hours")->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
