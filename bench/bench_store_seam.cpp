// One command through the Store, with the full hand-over of the library file around it, on a
// library of 10,000 tasks. Each benchmark also reports how many fsyncs a command costs,
// counted by a SQLite file-system layer that wraps the default one (the core and the
// application share the system SQLite, so both sides are counted).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "seam/store.h"
#include "shell/prefs.h"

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

// A library of 10,000 tasks, written through the application's own connection.
struct Library {
  fs::path dir = make_temp_dir();
  store::DatabasePathFn previous;
  std::unique_ptr<store::Store> store;

  Library() {
    previous = store::set_database_path([this] { return dir / "velora.db"; });
    store = std::make_unique<store::Store>();
    store::set_database_path(previous);
    auto conn = store->_conn();
    auto genre = std::get<std::string>(conn->query("SELECT id FROM genres ORDER BY sort_order LIMIT 1")[0][0]);
    for (int i = 0; i < 10000; ++i) {
      conn->execute(
          "INSERT INTO tasks (id, genre_id, title, description, minutes, due_at, created_at, sort_order) "
          "VALUES (?, ?, ?, '', 30, ?, '2026-12-01T09:00:00+01:00', ?)",
          {std::string("task-") + std::to_string(i), genre, std::string("Task number ") + std::to_string(i),
           std::string("2027-01-") + std::to_string(10 + i % 20) + "T09:00:00+01:00", std::int64_t{i}});
    }
    store->set_meta("main_window", "{\"geometry\": [10, 20, 1200, 800]}");  // commits the rows first
  }
  ~Library() {
    store.reset();
    fs::remove_all(dir);
  }
};

void report_syncs(benchmark::State& state, long before) {
  state.counters["fsyncs_per_op"] = benchmark::Counter(static_cast<double>(g_syncs.load() - before),
                                                       benchmark::Counter::kAvgIterations);
}

void BM_StoreGetMeta(benchmark::State& state) {
  Library lib;
  long before = g_syncs.load();
  for (auto _ : state) benchmark::DoNotOptimize(lib.store->get_meta("main_window"));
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
  for (auto _ : state) benchmark::DoNotOptimize(prefs::current_due_time());
  prefs::set_reader(std::move(previous));
}
BENCHMARK(BM_PrefsCurrentDueTime)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("ORVANE_CORE_LIBRARY")) qputenv("ORVANE_CORE_LIBRARY", ORVANE_CORE_LIBRARY_PATH);
  install_counting_vfs();
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
