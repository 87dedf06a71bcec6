// Opening an up-to-date library at 10,000 and 100,000 tasks, and the daily snapshot of the
// large one against a plain SQLite backup copy of the same file, taken in turn.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/binding/library_core.hpp"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Runs SQL that returns no rows of interest and throws on failure. SQLite's message is copied into
// a std::string before sqlite3_free releases its buffer, so the exception owns its text.
void exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string text = err ? err : "?";
    sqlite3_free(err);
    throw std::runtime_error(text);
  }
}

// Tasks spread over 20 lists, a tenth of them deleted and blanked, strikes on every third, and
// a calendar feed with its address: what a long-used library holds. Built once per size.
fs::path cached_library(int tasks) {
  const fs::path dir = fs::path(ORVANE_BENCH_CACHE_DIR);
  // The name carries only the task count, so after a change to the rows below an existing file is
  // still returned until it is deleted.
  const fs::path path = dir / ("open-snapshot-" + std::to_string(tasks) + ".db");
  if (fs::exists(path)) return path;
  fs::create_directories(dir);
  // Built under a second name and renamed last, so an interrupted build leaves only the
  // ".building" file, which the next run removes, and never a half-filled library at the final
  // path.
  const fs::path building = dir / ("open-snapshot-" + std::to_string(tasks) + ".building");
  fs::remove(building);
  { orvane_core::LibraryCore core(building.string(), "1.7.6"); }
  sqlite3* db = nullptr;
  sqlite3_open(building.c_str(), &db);
  exec(db, "BEGIN");
  exec(db,
       "INSERT INTO genres(id, name, color, sort_order, updated_at) "
       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19) "
       "SELECT 'g' || i, 'List ' || i, '#336699', i + 10, '2026-01-01T00:00:00.000Z' FROM n");
  // Row i = 39 gets list g19, an empty title and description, a deletion time (39 % 10 is 9) and a
  // due day of 10 + 39 % 18 = 13 March. The CASE without ELSE leaves deleted_at NULL on the other
  // rows.
  exec(db,
       "INSERT INTO tasks(id, genre_id, title, description, minutes, due_at, created_at, sort_order, updated_at, "
       "deleted_at) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(tasks - 1) +
           ") SELECT printf('%08d-task-0000-0000-%012d', i, i), 'g' || (i % 20), "
           "CASE WHEN i % 10 = 9 THEN '' ELSE 'Task number ' || i END, "
           "CASE WHEN i % 10 = 9 THEN '' ELSE 'Some notes about the work to do' END, 45, "
           "'2026-03-' || printf('%02d', 10 + i % 18) || 'T09:00:00+01:00', '2026-02-01T10:00:00+01:00', i, "
           "'2026-02-01T10:00:00.000Z', CASE WHEN i % 10 = 9 THEN '2026-02-02T10:00:00.000Z' END FROM n");
  // sort_order holds i, so 10,000 tasks give 3,334 strikes, deleted tasks included.
  exec(db,
       "INSERT INTO strikes(id, task_id, created_at, updated_at) SELECT 's' || id, id, created_at, updated_at "
       "FROM tasks WHERE sort_order % 3 = 0");
  exec(db,
       "INSERT INTO feeds(id, name, url, source, updated_at) VALUES ('f1', 'Work', "
       "'https://calendar.example/private/secret-token/basic.ics', 'ics', '2026-01-01T00:00:00.000Z')");
  exec(db, "COMMIT");
  // The rename and the later copy_file take the main file alone, so rows held in a write-ahead log
  // must be moved into it first.
  exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
  // One open brings it up to date, so every timed open finds it so.
  { orvane_core::LibraryCore core(building.string(), "1.7.6"); }
  fs::rename(building, path);
  return path;
}

// A private copy for one benchmark run, so nothing written there reaches the cached library.
// Declare it before any core opened on it: the core is then destroyed first, and the directory
// removed after.
struct WorkCopy {
  fs::path dir;
  fs::path library;
  explicit WorkCopy(int tasks) {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("orvane-bench-open-" + std::to_string(rd()));
    fs::create_directories(dir);
    library = dir / "velora.db";
    fs::copy_file(cached_library(tasks), library);
  }
  ~WorkCopy() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing out of the destructor.
    fs::remove_all(dir, ec);
  }
};

// Takes its own copy to sort. An even count yields the upper middle value, so 1, 2, 3, 4 gives 3;
// no samples give 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_OpenUpToDate(benchmark::State& state) {
  WorkCopy work(static_cast<int>(state.range(0)));
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    orvane_core::LibraryCore core(work.library.string(), "1.7.6");
    // Read before the core goes out of scope, so closing the library is not timed and the next
    // iteration opens it afresh.
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(s);
    samples.push_back(s * 1e3);
  }
  state.counters["open_median_ms"] = median(samples);
}
BENCHMARK(BM_OpenUpToDate)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// The plain copy: SQLite's online backup of the same open library into a new file.
double plain_backup_ms(orvane_core::LibraryCore& core, const fs::path& dest) {
  const auto start = Clock::now();
  sqlite3* src = nullptr;
  sqlite3* dst = nullptr;
  // Reads through a connection of its own while the core stays open; opening and closing both
  // files count towards the time.
  sqlite3_open_v2(core.path().c_str(), &src, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_open(dest.c_str(), &dst);
  sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
  // A page count of -1 copies all remaining pages in one step.
  sqlite3_backup_step(b, -1);
  sqlite3_backup_finish(b);
  sqlite3_close(dst);
  sqlite3_close(src);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_DailySnapshotAgainstPlainCopy(benchmark::State& state) {
  WorkCopy work(static_cast<int>(state.range(0)));
  orvane_core::LibraryCore core(work.library.string(), "1.7.6");
  const fs::path snapshot = work.dir / "backups" / "velora-2026-03-05.db";
  const fs::path plain = work.dir / "plain-copy.db";
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    const auto start = Clock::now();
    // The fixed "now" determines the file name checked below and removed after each turn.
    auto out = core.call("safety.daily_snapshot", R"({"now": "2026-03-05T10:00:00+01:00"})");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (out.result.find("velora-2026-03-05.db") == std::string::npos) state.SkipWithError("no snapshot written");
    state.SetIterationTime(ms / 1e3);
    ours.push_back(ms);
    theirs.push_back(plain_backup_ms(core, plain));
    // Both copies go, untimed, so each iteration starts without the files of the last.
    fs::remove(snapshot);
    fs::remove(plain);
  }
  const double a = median(ours), b = median(theirs);
  state.counters["snapshot_ms"] = a;
  state.counters["plain_copy_ms"] = b;
  // Above 1 the snapshot is slower: medians of 30 ms and 20 ms give 1.5.
  state.counters["ratio"] = b > 0 ? a / b : 0;
}
BENCHMARK(BM_DailySnapshotAgainstPlainCopy)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
