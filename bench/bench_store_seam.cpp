// Commands through the Store on a library of 10,000 tasks, each goal beside its floor in the
// same run: a read beside the same SELECT on the application's own connection, a write and the
// listing beside the core's own command on a copy of the library opened by a bare LibraryCore.
// Each benchmark also reports how many fsyncs a command costs, counted by a SQLite file-system
// layer that wraps the default one (the core and the application share the system SQLite, so
// both sides are counted).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "goal_table.h"
#include "rules/insights.h"
#include "seam/store.h"
#include "system/prefs.h"

namespace fs = std::filesystem;

namespace {

std::atomic<long> g_syncs{0};
sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_counting{};

sqlite3_io_methods g_methods{};
const sqlite3_io_methods* g_base_methods = nullptr;

sqlite3_file* inner(sqlite3_file* f) {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(sqlite3_file));
}

int counting_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  sqlite3_file* real = inner(file);
  int rc = g_base->xOpen(g_base, name, real, flags, out_flags);
  if (rc != SQLITE_OK || !real->pMethods) {
    file->pMethods = nullptr;
    return rc;
  }
  if (!g_base_methods) {
    g_base_methods = real->pMethods;
    g_methods = *real->pMethods;
    g_methods.xClose = [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); };
    g_methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
      return inner(f)->pMethods->xRead(inner(f), b, n, o);
    };
    g_methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
      return inner(f)->pMethods->xWrite(inner(f), b, n, o);
    };
    g_methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return inner(f)->pMethods->xTruncate(inner(f), s); };
    g_methods.xSync = [](sqlite3_file* f, int flags) {
      ++g_syncs;
      return inner(f)->pMethods->xSync(inner(f), flags);
    };
    g_methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return inner(f)->pMethods->xFileSize(inner(f), s); };
    g_methods.xLock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); };
    g_methods.xUnlock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); };
    g_methods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
      return inner(f)->pMethods->xCheckReservedLock(inner(f), r);
    };
    g_methods.xFileControl = [](sqlite3_file* f, int op, void* a) {
      return inner(f)->pMethods->xFileControl(inner(f), op, a);
    };
    g_methods.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
    g_methods.xDeviceCharacteristics = [](sqlite3_file* f) {
      return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
    };
    g_methods.xShmMap = [](sqlite3_file* f, int p, int s, int e, void volatile** m) {
      return inner(f)->pMethods->xShmMap(inner(f), p, s, e, m);
    };
    g_methods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
      return inner(f)->pMethods->xShmLock(inner(f), o, n, fl);
    };
    g_methods.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
    g_methods.xShmUnmap = [](sqlite3_file* f, int d) { return inner(f)->pMethods->xShmUnmap(inner(f), d); };
    g_methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
      return inner(f)->pMethods->xFetch(inner(f), o, n, p);
    };
    g_methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
      return inner(f)->pMethods->xUnfetch(inner(f), o, p);
    };
  }
  file->pMethods = &g_methods;
  return rc;
}

void install_counting_vfs() {
  if (g_base) return;
  g_base = sqlite3_vfs_find(nullptr);
  g_counting = *g_base;
  g_counting.zName = "orvane-counting";
  g_counting.szOsFile = static_cast<int>(sizeof(sqlite3_file)) + g_base->szOsFile;
  g_counting.xOpen = counting_open;
  g_counting.pNext = nullptr;
  sqlite3_vfs_register(&g_counting, 1);
}

fs::path make_temp_dir() {
  std::random_device rd;
  auto p = fs::temp_directory_path() / ("orvane-bench-seam-" + std::to_string(rd()));
  fs::create_directories(p);
  return p;
}

constexpr int kTasks = 10000;
constexpr const char* kNow = "2026-12-20T10:00:00+01:00";

// 10,000 tasks in the first list, a third of them open, written on an application connection.
void fill(sqlite_conn::Connection& conn) {
  auto genre = std::get<std::string>(conn.query("SELECT id FROM genres ORDER BY sort_order LIMIT 1")[0][0]);
  for (int i = 0; i < kTasks; ++i) {
    const bool done = i % 3 != 0;
    conn.execute(
        "INSERT INTO tasks (id, genre_id, title, description, minutes, due_at, completed, completed_at, created_at, "
        "sort_order) VALUES (?, ?, ?, '', 30, ?, ?, ?, '2026-12-01T09:00:00+01:00', ?)",
        {std::string("task-") + std::to_string(i), genre, std::string("Task number ") + std::to_string(i),
         std::string("2027-01-") + std::to_string(10 + i % 20) + "T09:00:00+01:00", std::int64_t{done},
         done ? sqlite_conn::Value(std::string("2026-12-0") + std::to_string(1 + i % 9) + "T18:30:00+01:00")
              : sqlite_conn::Value(sqlite_conn::Null{}),
         std::int64_t{i}});
  }
  conn.commit();
}

// A library of 10,000 tasks under a Store, and the same rows in a second file that a bare
// LibraryCore holds: the core's own figure for the same command.
struct Library {
  fs::path dir = make_temp_dir();
  store::DatabasePathFn previous;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<orvane_core::LibraryCore> anchor;

  Library() {
    previous = store::set_database_path([this] { return dir / "velora.db"; });
    store = std::make_unique<store::Store>();
    store::set_database_path(previous);
    fill(*store->_conn());
    store->set_meta("main_window", "{\"geometry\": [10, 20, 1200, 800]}");
    const std::string anchor_path = (dir / "anchor.db").string();
    anchor = std::make_unique<orvane_core::LibraryCore>(anchor_path, ORVANE_APP_VERSION, corebridge::module());
    fill(*sqlite_conn::Connection::open(anchor_path));
  }
  ~Library() {
    anchor.reset();
    store.reset();
    fs::remove_all(dir);
  }
};

void report_syncs(benchmark::State& state, long before) {
  state.counters["fsyncs_per_op"] = benchmark::Counter(static_cast<double>(g_syncs.load() - before),
                                                       benchmark::Counter::kAvgIterations);
}

// The floor: the same SELECT the core runs, on the connection the application holds.
std::optional<std::string> meta_on_app_connection(store::Store& s, const std::string& key) {
  auto rows = s._conn()->query("SELECT value FROM meta WHERE key = ?", {key});
  if (rows.empty()) return std::nullopt;
  return std::get<std::string>(rows[0][0]);
}

void BM_StoreGetMeta(benchmark::State& state) {
  Library lib;
  long before = g_syncs.load();
  for (auto _ : state) {
    goal_table::timed("get_meta", [&] { benchmark::DoNotOptimize(lib.store->get_meta("main_window")); });
    goal_table::timed("get_meta select",
                      [&] { benchmark::DoNotOptimize(meta_on_app_connection(*lib.store, "main_window")); });
  }
  report_syncs(state, before);
}
BENCHMARK(BM_StoreGetMeta)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StoreSetMeta(benchmark::State& state) {
  Library lib;
  long before = g_syncs.load();
  long n = 0;
  for (auto _ : state) lib.store->set_meta("theme", (++n % 2) ? "dark" : "light");
  report_syncs(state, before);
}
BENCHMARK(BM_StoreSetMeta)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StoreAddTask(benchmark::State& state) {
  Library lib;
  const std::string genre = lib.store->genres().at(0).id;
  long before = g_syncs.load();
  for (auto _ : state) benchmark::DoNotOptimize(lib.store->add_task({.genre_id = genre, .title = "Benchmark task"}));
  report_syncs(state, before);
}
BENCHMARK(BM_StoreAddTask)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A preference read as the time rules make it: one get_meta crossing per call, no cache.
void BM_PrefsCurrentDueTime(benchmark::State& state) {
  Library lib;
  lib.store->set_meta("due_time", "17:00");
  store::Store& s = *lib.store;
  prefs::Reader previous = prefs::set_reader([&s](const std::string& key) { return s.get_meta(key); });
  for (auto _ : state) {
    goal_table::timed("current_due_time", [&] { benchmark::DoNotOptimize(prefs::current_due_time()); });
    goal_table::timed("current_due_time select",
                      [&] { benchmark::DoNotOptimize(meta_on_app_connection(s, "due_time")); });
  }
  prefs::set_reader(std::move(previous));
}
BENCHMARK(BM_PrefsCurrentDueTime)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A tick through the Store beside the core's own command on the same rows.
void BM_StoreToggleComplete(benchmark::State& state) {
  Library lib;
  const std::string args = R"({"task_id": "task-1", "now": ")" + std::string(kNow) + "\"}";
  long before = g_syncs.load();
  for (auto _ : state) {
    goal_table::timed("toggle_complete", [&] { benchmark::DoNotOptimize(lib.store->toggle_complete("task-1")); });
    goal_table::timed("toggle_complete core",
                      [&] { benchmark::DoNotOptimize(lib.anchor->call_text("toggle_complete", args)); });
  }
  report_syncs(state, before);
}
BENCHMARK(BM_StoreToggleComplete)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every task as records beside the core's listing text alone.
void BM_StoreTasks(benchmark::State& state) {
  Library lib;
  for (auto _ : state) {
    goal_table::timed("tasks", [&] { benchmark::DoNotOptimize(lib.store->tasks()); });
    goal_table::timed("tasks core", [&] { benchmark::DoNotOptimize(lib.anchor->call_text("tasks", "{}")); });
  }
  // Where the Store's time goes: the records read from a listing text alone.
  const orvane_core::CallText listing = lib.anchor->call_text("tasks", "{}");
  for (int i = 0; i < 5; ++i)
    goal_table::timed("tasks records",
                      [&] { benchmark::DoNotOptimize(corebridge::task_list_from_text(listing.result.view())); });
}
BENCHMARK(BM_StoreTasks)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The insights of every task as the window asks for them, from the records it holds.
void BM_ComputeInsights(benchmark::State& state) {
  Library lib;
  store::Store& s = *lib.store;
  prefs::Reader previous = prefs::set_reader([&s](const std::string& key) { return s.get_meta(key); });
  const std::vector<models::Task> tasks = s.tasks();
  const std::vector<models::Genre> genres = s.genres();
  for (auto _ : state) {
    goal_table::timed("compute_insights",
                      [&] { benchmark::DoNotOptimize(insights::compute_insights(tasks, genres, std::nullopt, {})); });
    // As the window's render asks: the tasks it holds written once, the overview beside.
    goal_table::timed("render statistics", [&] {
      const stats::StatsTasks lean = stats::stats_tasks(tasks);
      benchmark::DoNotOptimize(stats::compute_overview_from(lean, std::nullopt, {}));
      benchmark::DoNotOptimize(insights::compute_insights_from(lean, tasks, genres, std::nullopt, {}));
    });
  }
  prefs::set_reader(std::move(previous));
}
BENCHMARK(BM_ComputeInsights)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void print_goals() {
  using goal_table::goal;
  goal_table::header("The Store's goals at 10,000 tasks");
  goal("Store::get_meta", "get_meta", "SELECT on the app's connection", "get_meta select", "<= 0.1 ms, <= 3x");
  goal("prefs::current_due_time()", "current_due_time", "SELECT on the app's connection", "current_due_time select",
       "<= 0.2 ms");
  goal("Store::toggle_complete", "toggle_complete", "the core's toggle_complete", "toggle_complete core", "<= 1.3x");
  goal("Store::tasks", "tasks", "the core's tasks text", "tasks core", "<= 1.5x");
  goal("  of which: records from the text", "tasks records", "", "", "");
  goal("insights::compute_insights", "compute_insights", "", "", "<= 20 ms");
  goal("  a render's overview and insights together", "render statistics", "", "", "");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("ORVANE_CORE_LIBRARY")) qputenv("ORVANE_CORE_LIBRARY", ORVANE_CORE_LIBRARY_PATH);
  install_counting_vfs();
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_goals();
  return 0;
}
