// The log writer under load: 8 threads (kThreads) each logging 10,000 records through the package
// logger, with rolling over on. Afterwards every line left in the files must be whole.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "system/diagnostics.h"

namespace fs = std::filesystem;

namespace {

constexpr int kThreads = 8;
constexpr int kRecords = 10000;

// Threads × 10,000 records; one thread shows what the writer costs without contention.
void BM_LogThreads(benchmark::State& state) {
  const diagnostics::Logger log = diagnostics::logger("velora.bench");
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t)
      threads.emplace_back([&log, t] {
        for (int i = 0; i < kRecords; ++i)
          log.info("thread " + std::to_string(t) + " record " + std::to_string(i) + " sync pass done in 12 ms end");
      });
    for (std::thread& thread : threads) thread.join();
  }
  state.counters["records_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * count * kRecords,
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LogThreads)
    ->Arg(kThreads)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(9)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Every line of the log files is one whole record of the benchmark (or the start line).
int check_lines(const fs::path& log) {
  const std::regex record(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} INFO    velora(\.bench: thread [0-7] record \d{1,5} sync pass done in 12 ms end|: Orvane .* starting \(.*\)))");
  long lines = 0, broken = 0;
  for (const fs::path& file : {log, fs::path(log.string() + ".1"), fs::path(log.string() + ".2")}) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      ++lines;
      if (!std::regex_match(line, record)) ++broken;
    }
  }
  std::printf("lines checked: %ld, broken: %ld\n", lines, broken);
  return broken == 0 && lines > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/orvane-bench-log-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  setenv("XDG_DATA_HOME", pattern, 1);
  const auto log = diagnostics::setup_logging();
  if (!log) return 1;
  diagnostics::allow_rollover();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const int rc = check_lines(*log);
  std::error_code ec;
  fs::remove_all(pattern, ec);
  return rc;
}
