// Sync bookkeeping on a library of 10,000 tasks: collecting them all as dirty rows, and
// applying a pulled inbox of 10,000 new rows, JSON in and out included. And the sync of one
// edit on a library of 100,000 tasks: its collect and a one-row pull.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/commands/command_frame.h"
#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/store/store_genres.h"

namespace fs = std::filesystem;
using namespace orvane;

namespace {

// Each benchmark builds a BenchLibrary, a real library file in a temporary directory, fills it by
// SQL, then times one core command sent as JSON text. Collecting is measured on 10,000 unsent rows
// and on a single edit among 100,000, applying on a full inbox and on a single row. Filling
// happens before the loop or with the timer paused, so the figures cover the command itself. A
// failed command marks its benchmark as failed instead of passing as a fast one.
constexpr int kRows = 10000;

// The directory is named by process id alone, so only one BenchLibrary may live at a time: a
// second would open the same lib.db. The benchmarks keep to this by holding it as a local, removed
// before the next one starts.
struct BenchLibrary {
  fs::path dir;
  std::unique_ptr<Library> lib;

  BenchLibrary() {
    dir = fs::temp_directory_path() / ("orvane-bench-sync-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto opened = library_open(dir / "lib.db", "1.0.0");
    if (opened.ok()) lib = std::move(opened).value();
  }
  ~BenchLibrary() {
    // The library is closed before its directory goes, so no open file is deleted beneath it. The
    // error code keeps a failed removal from throwing out of the destructor.
    lib.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void exec(const std::string& sql) {
    if (!lib->conn.exec(sql).ok()) std::fprintf(stderr, "failed: %s\n", sql.c_str());
  }
  bool call(const char* method, const std::string& args) {
    auto out = lib_call(*lib, method, args);
    if (!out.ok()) std::fprintf(stderr, "%s failed: %s\n", method, out.error().display().c_str());
    return out.ok();
  }
};

// The recursive query counts from 1 to count inclusive, so task-7 and task-500, used further down,
// exist. Days are 1 + i % 28, valid in any month: i = 28 gives 01, i = 27 gives 28.
void insert_dirty_tasks(BenchLibrary& b, int count = kRows) {
  const std::string list = db_starter_list_id("Personal");
  b.exec("BEGIN");
  b.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
         ") INSERT INTO tasks (id, genre_id, title, description, minutes, due_at, created_at, sort_order) "
         "SELECT 'task-' || i, '" +
         list +
         "', 'Task number ' || i, 'Some notes about task ' || i, 30 + i % 60, "
         "'2026-05-' || printf('%02d', 1 + i % 28) || 'T17:00:00+02:00', '2026-04-01T09:00:00+02:00', i FROM n");
  b.exec("COMMIT");
}

std::string inbox_args() {
  const std::string list = db_starter_list_id("Personal");
  std::string rows;
  for (int i = 0; i < kRows; ++i) {
    char buf[512];
    // The latest updated_at equals the cursor sent below: row 2999 has 2999 % 60 = 59 and 2999 %
    // 1000 = 999, giving 10:00:59.999.
    std::snprintf(buf, sizeof buf,
                  "%s{\"id\":\"pulled-%d\",\"genre_id\":\"%s\",\"title\":\"Pulled task %d\",\"description\":\"notes\","
                  "\"minutes\":%d,\"due_at\":\"2026-05-%02dT15:00:00.000Z\",\"completed\":false,\"completed_at\":null,"
                  "\"created_at\":\"2026-04-01T07:00:00.000Z\",\"sort_order\":%d,\"is_project\":false,"
                  "\"parent_id\":null,\"updated_at\":\"2026-05-01T10:00:%02d.%03dZ\",\"deleted_at\":null,"
                  "\"user_id\":\"u1\"}",
                  i ? "," : "", i, list.c_str(), i, 30 + i % 60, 1 + i % 28, i, i % 60, i % 1000);
    rows += buf;
  }
  return "{\"user_id\":\"u1\",\"now\":\"2026-05-06T15:00:00+02:00\",\"inbox\":{\"rows\":{\"tasks\":[" + rows +
         "]},\"cursors\":{\"tasks\":\"2026-05-01T10:00:59.999Z\"}}}";
}

void BM_SyncCollect10k(benchmark::State& state) {
  BenchLibrary b;
  insert_dirty_tasks(b);
  for (auto _ : state) {
    if (!b.call("sync.collect", "{\"user_id\":\"u1\"}")) state.SkipWithError("collect failed");
  }
}
BENCHMARK(BM_SyncCollect10k)->Unit(benchmark::kMillisecond);

void BM_SyncApply10k(benchmark::State& state) {
  BenchLibrary b;
  const std::string args = inbox_args();
  for (auto _ : state) {
    state.PauseTiming();
    // Rows and cursors from the last pass are removed untimed, so each pass inserts new tasks
    // instead of meeting ones it already holds.
    b.exec("DELETE FROM tasks");
    b.exec("DELETE FROM meta WHERE key IN ('sync_cursors', 'sync_user_id')");
    state.ResumeTiming();
    if (!b.call("sync.apply", args)) state.SkipWithError("apply failed");
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_SyncApply10k)->Unit(benchmark::kMillisecond);

constexpr int kLargeRows = 100000;

// 100,000 tasks all sent but one.
void make_large_synced(BenchLibrary& b) {
  insert_dirty_tasks(b, kLargeRows);
  // Marks are cleared everywhere first, then one is set by hand; in the other order the edit would
  // be cleared too.
  b.exec("UPDATE tasks SET dirty = 0; UPDATE genres SET dirty = 0; UPDATE meta SET dirty = 0");
  b.exec("UPDATE tasks SET title = 'edited', dirty = 1 WHERE id = 'task-500'");
}

void BM_SyncCollectOneEdit100k(benchmark::State& state) {
  BenchLibrary b;
  make_large_synced(b);
  const std::string args = R"({"user_id":"u1","tables":["genres","tasks","strikes","feeds","feed_links"]})";
  for (auto _ : state) {
    if (!b.call("sync.collect", args)) state.SkipWithError("collect failed");
  }
}
BENCHMARK(BM_SyncCollectOneEdit100k)->Unit(benchmark::kMillisecond);

// A pull of one task's new title, each newer than the last.
void BM_SyncApplyOneRow100k(benchmark::State& state) {
  BenchLibrary b;
  make_large_synced(b);
  const std::string list = db_starter_list_id("Personal");
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    char buf[1024];
    // The counter n becomes a time of day, so n = 3725 gives 01:02:05. It grows by a second a pass
    // through n = 86399, which is 23:59:59.
    std::snprintf(buf, sizeof buf,
                  "{\"user_id\":\"u1\",\"now\":\"2026-05-06T15:00:00+02:00\",\"inbox\":{\"rows\":{\"tasks\":[{"
                  "\"id\":\"task-7\",\"genre_id\":\"%s\",\"title\":\"Pulled %d\",\"description\":\"\","
                  "\"minutes\":30,\"due_at\":null,\"completed\":false,\"completed_at\":null,"
                  "\"created_at\":\"2026-04-01T07:00:00.000Z\",\"sort_order\":7,\"is_project\":false,"
                  "\"parent_id\":null,\"updated_at\":\"2030-01-01T%02d:%02d:%02d.000Z\",\"deleted_at\":null}]}}}",
                  list.c_str(), n, n / 3600 % 24, n / 60 % 60, n % 60);
    ++n;
    state.ResumeTiming();
    if (!b.call("sync.apply", buf)) state.SkipWithError("apply failed");
  }
}
BENCHMARK(BM_SyncApplyOneRow100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
