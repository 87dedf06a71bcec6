// Backup export and import of a 10,000-task library, JSON in and out included; the daily
// snapshot and the health check of a library of about 20 MB; the resident peak of importing a
// 50 MB backup through the window, beside the window's own.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

#ifdef ORVANE_BACKUP_IMPORT_PEAK_PATH
extern "C" char** environ;

// The child's exit code and resident peak in MiB.
struct ChildRun {
  int code = -1;
  double peak_mb = 0;
};

ChildRun run_child(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  ChildRun out;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return out;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return out;
  out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  out.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  return out;
}

// A replace-import of a backup of 10,000 tasks with 5,000-byte notes (about 50 MB) through the
// window's own Import Backup path, in a process of its own; beside it the same window over the
// same library, shown, and shown and then redrawn as a replace import redraws it (without the
// import). "x_file" is the import's peak above the redrawn window's over the file's size, against
// its goal of 3; "shown_x_file" the same above the window only shown.
void BM_WindowBackupImportPeakMemory50MB(benchmark::State& state) {
  BenchLibrary b("peak");
  b.fill(10000, 5000);
  const fs::path file = b.dir / "big.orvane.json";
  {
    const Json text = Json::parse(b.call("backup.export_json_text", export_args()));
    std::ofstream(file, std::ios::binary) << text.get_ref<const std::string&>();
  }
  b.lib.reset();
  const double file_mb = static_cast<double>(fs::file_size(file)) / (1 << 20);
  auto fresh_copy = [&](const char* name) {
    const fs::path copy = b.dir / name;
    fs::copy_file(b.dir / "lib.db", copy, fs::copy_options::overwrite_existing);
    return copy.string();
  };
  ChildRun shown, redrawn, imported;
  for (auto _ : state) {
    shown = run_child({ORVANE_BACKUP_IMPORT_PEAK_PATH, "shown", fresh_copy("shown.db")});
    redrawn = run_child({ORVANE_BACKUP_IMPORT_PEAK_PATH, "redrawn", fresh_copy("redrawn.db")});
    imported = run_child({ORVANE_BACKUP_IMPORT_PEAK_PATH, "import", fresh_copy("import.db"), file.string()});
    if (shown.code != 0 || redrawn.code != 0 || imported.code != 0) state.SkipWithError("the window's process failed");
  }
  state.counters["file_mb"] = file_mb;
  state.counters["shown_peak_mb"] = shown.peak_mb;
  state.counters["redrawn_peak_mb"] = redrawn.peak_mb;
  state.counters["import_peak_mb"] = imported.peak_mb;
  state.counters["x_file"] = (imported.peak_mb - redrawn.peak_mb) / file_mb;
  state.counters["shown_x_file"] = (imported.peak_mb - shown.peak_mb) / file_mb;
}
BENCHMARK(BM_WindowBackupImportPeakMemory50MB)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace

BENCHMARK_MAIN();
