// The command frame's own cost, and opening a library that has a week of snapshots beside it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/binding/library_core.hpp"

namespace fs = std::filesystem;

namespace {

// The random number in the name gives each benchmark call a folder of its own, so a library left
// by an earlier run is not picked up.
fs::path make_temp_dir() {
  std::random_device rd;
  auto p = fs::temp_directory_path() / ("orvane-bench-" + std::to_string(rd()));
  fs::create_directories(p);
  return p;
}

void BM_SchemaVersion(benchmark::State& state) {
  auto dir = make_temp_dir();
  orvane_core::LibraryCore core((dir / "x.db").string(), "1.7.6");
  for (auto _ : state) benchmark::DoNotOptimize(core.call("schema_version", "{}"));
  fs::remove_all(dir);
}
BENCHMARK(BM_SchemaVersion);

void BM_GetMeta(benchmark::State& state) {
  auto dir = make_temp_dir();
  orvane_core::LibraryCore core((dir / "x.db").string(), "1.7.6");
  // Stored before the loop so that every read finds a value. The value is itself JSON text, which
  // is why its quotes are escaped.
  core.call("set_meta", R"({"key": "main_window", "value": "{\"x\": 10, \"y\": 20}"})");
  for (auto _ : state) benchmark::DoNotOptimize(core.call("get_meta", R"({"key": "main_window"})"));
  fs::remove_all(dir);
}
BENCHMARK(BM_GetMeta);

void BM_SetMeta(benchmark::State& state) {
  auto dir = make_temp_dir();
  orvane_core::LibraryCore core((dir / "x.db").string(), "1.7.6");
  // Counts up so that each write changes the stored value, while the single key "k" keeps the
  // table from growing with the iterations.
  int i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(core.call("set_meta", R"({"key": "k", "value": ")" + std::to_string(i++) + "\"}"));
  fs::remove_all(dir);
}
BENCHMARK(BM_SetMeta);

// Seven clean daily snapshots beside the library, as after a week of use.
void BM_OpenBesideSnapshots(benchmark::State& state) {
  auto dir = make_temp_dir();
  // The library is created and closed again in a scope of its own before its file is copied, so
  // the snapshots are not taken from an open database.
  const std::string path = (dir / "velora.db").string();
  { orvane_core::LibraryCore core(path, "1.7.6"); }
  fs::create_directories(dir / "backups");
  for (int d = 1; d <= 7; ++d) {
    char name[32];
    // Yields velora-2026-12-01.db to velora-2026-12-07.db, 20 characters each, which fits the
    // buffer with its terminator.
    std::snprintf(name, sizeof name, "velora-2026-12-%02d.db", d);
    fs::copy_file(path, dir / "backups" / name);
  }
  { orvane_core::LibraryCore warm(path, "1.7.6"); }  // the first open cleans the fresh copies
  for (auto _ : state) {
    // The object is destroyed at the end of each pass, so the measured time covers closing the
    // library as well as opening it.
    orvane_core::LibraryCore core(path, "1.7.6");
    benchmark::DoNotOptimize(core);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_OpenBesideSnapshots)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
