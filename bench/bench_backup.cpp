// Backup export and import of a 10,000-task library, JSON in and out included; the daily
// snapshot and the health check of a library of about 20 MB.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/commands/command_frame.h"
#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/safety/safety_recover.h"
#include "core/store/store_genres.h"

namespace fs = std::filesystem;
using namespace orvane;

namespace {

constexpr const char* kNow = "2026-05-06T15:00:00+02:00";

struct BenchLibrary {
  fs::path dir;
  std::unique_ptr<Library> lib;

  explicit BenchLibrary(const std::string& name) {
    dir = fs::temp_directory_path() / ("orvane-bench-backup-" + name + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto opened = library_open(dir / "lib.db", "1.0.0");
    if (opened.ok()) lib = std::move(opened).value();
  }
  ~BenchLibrary() {
    lib.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void exec(const std::string& sql) {
    auto done = lib->conn.exec(sql);
    if (!done.ok()) std::fprintf(stderr, "failed: %s: %s\n", sql.substr(0, 60).c_str(), done.error().display().c_str());
  }
  std::string call(const char* method, const std::string& args) {
    auto out = lib_call(*lib, method, args);
    if (!out.ok()) {
      std::fprintf(stderr, "%s failed: %s\n", method, out.error().display().c_str());
      return {};
    }
    return std::move(out->result);
  }
  // Tasks of one list, each with a strike; notes make the rows realistic.
  void fill(int tasks, int description_bytes) {
    exec("BEGIN");
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(tasks) +
         ") INSERT INTO tasks (id, genre_id, title, description, minutes, due_at, created_at, sort_order) "
         "SELECT 'task-' || i, (SELECT id FROM genres WHERE deleted_at IS NULL ORDER BY sort_order LIMIT 1), "
         "'Task number ' || i, substr(replace(hex(zeroblob(" +
         std::to_string(description_bytes) + ")), '0', 'notes '), 1, " + std::to_string(description_bytes) +
         "), 30 + i % 60, '2026-05-' || printf('%02d', 1 + i % 28) || 'T17:00:00+02:00', "
         "'2026-04-01T09:00:00+02:00', i FROM n");
    exec(
        "INSERT INTO strikes (id, task_id, created_at) SELECT 'strike-' || id, id, '2026-04-02T09:00:00+02:00' "
        "FROM tasks WHERE deleted_at IS NULL");
    exec("COMMIT");
  }
};

std::string export_args() { return std::string("{\"now\":\"") + kNow + "\",\"app_version\":\"1.0.0\"}"; }

void BM_BackupExportJsonText10k(benchmark::State& state) {
  BenchLibrary b("export");
  b.fill(10000, 40);
  for (auto _ : state) benchmark::DoNotOptimize(b.call("backup.export_json_text", export_args()));
}
BENCHMARK(BM_BackupExportJsonText10k)->Unit(benchmark::kMillisecond);

void BM_BackupImportReplace10k(benchmark::State& state) {
  BenchLibrary b("import");
  b.fill(10000, 40);
  const std::string backup = b.call("backup.export_dict", export_args());
  const std::string args = "{\"mode\":\"replace\",\"now\":\"" + std::string(kNow) + "\",\"data\":" + backup + "}";
  for (auto _ : state) benchmark::DoNotOptimize(b.call("backup.import", args));
}
BENCHMARK(BM_BackupImportReplace10k)->Unit(benchmark::kMillisecond);

struct LargeLibrary {
  BenchLibrary b{"large"};
  LargeLibrary() {
    b.fill(20000, 900);  // about 20 MB of pages
    b.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
};

void BM_DailySnapshot20MB(benchmark::State& state) {
  LargeLibrary large;
  const fs::path backups = large.b.dir / "backups";
  state.counters["file_MB"] = static_cast<double>(fs::file_size(large.b.dir / "lib.db")) / 1e6;
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(backups, ec);
    state.ResumeTiming();
    benchmark::DoNotOptimize(large.b.call("safety.daily_snapshot", std::string("{\"now\":\"") + kNow + "\"}"));
  }
}
BENCHMARK(BM_DailySnapshot20MB)->Unit(benchmark::kMillisecond);

void BM_HealthCheck20MB(benchmark::State& state) {
  LargeLibrary large;
  const fs::path path = large.b.dir / "lib.db";
  for (auto _ : state) benchmark::DoNotOptimize(safety_is_healthy(path));
}
BENCHMARK(BM_HealthCheck20MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
