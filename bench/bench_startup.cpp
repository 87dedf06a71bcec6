// Starting Orvane: from nothing to the first painted main window on a 10,000-task library
// (the store opened, onboarding decided, the theme applied, the window built, shown and
// painted), the built program to its first paint at 0 to 100,000 tasks beside a bare list window
// of as many rows, a second launch of the real program handing over to a live copy, the health
// check of a 50 MB library, and the daily snapshot (made on a thread of its own).
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include "rules/timefmt.h"
#include "program/app_runtime.h"
#include "seam/store.h"
#include "shell/safety.h"
#include "shell/single_instance.h"
#include "system/paths.h"
#include "tests/support/library_fixture.h"

namespace fs = std::filesystem;

namespace {

// Shots recorded and never fired: the benchmark measures the construction, not the timers.
class IdleScheduler : public app::Scheduler {
 public:
  void single_shot(int, QObject*, const char*, std::function<void()>) override {}
};

// A library file of its own in a temporary folder, made once per benchmark.
struct Library {
  explicit Library(int tasks, bool pad_to_50mb = false) {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("orvane-bench-startup-" + std::to_string(rd()));
    fs::create_directories(dir);
    previous = store::set_database_path([this] { return dir / "velora.db"; });
    {
      store::Store s;
      library_fixture::fill(s, {20, tasks});
    }
    if (pad_to_50mb) pad();
  }
  ~Library() {
    store::set_database_path(previous);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // About 5,000 characters of notes on every task: 50 MB of pages for the check to read.
  void pad() {
    sqlite3* db = nullptr;
    sqlite3_open((dir / "velora.db").c_str(), &db);
    sqlite3_exec(db, "UPDATE tasks SET description = hex(randomblob(2500))", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  fs::path file() const { return dir / "velora.db"; }
  fs::path dir;
  store::DatabasePathFn previous;
};

void BM_ColdStartToFirstPaint(benchmark::State& state) {
  Library library(static_cast<int>(state.range(0)));
  IdleScheduler scheduler;
  for (auto _ : state) {
    app::RuntimeOptions options;
    options.scheduler = &scheduler;
    options.listen = false;
    options.require_login = false;
    options.make_tray = [](const app::TrayActions&) { return std::unique_ptr<app::Tray>(); };
    auto runtime = std::make_unique<app::AppRuntime>(*qApp, std::move(options));
    runtime->show_at_start({});
    benchmark::DoNotOptimize(runtime->main->grab());
    state.PauseTiming();
    runtime.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColdStartToFirstPaint)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Starts `program` with the first-paint probe in a data folder of its own and answers the time to
// its first painted window, its widget count and peak memory there; nothing when it failed.
struct FirstPaint {
  double ms = 0;
  long widgets = 0;
  long peak_kib = 0;
};

std::optional<FirstPaint> first_paint(const QString& program, const fs::path& data, const QStringList& args = {}) {
  const fs::path probe = data / "first-paint.txt";
  fs::remove(probe);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ORVANE_FIRST_PAINT_PROBE"), QString::fromStdString(probe.string()));
  env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data.string()));
  env.insert(QStringLiteral("ORVANE_SKIP_LOGIN"), QStringLiteral("1"));
  env.insert(QStringLiteral("ORVANE_ALLOW_MULTIPLE"), QStringLiteral("1"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess process;
  process.setProcessEnvironment(env);
  const auto start = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  process.start(program, args);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return std::nullopt;
  QFile out(QString::fromStdString(probe.string()));
  if (!out.open(QIODevice::ReadOnly)) return std::nullopt;
  const QList<QByteArray> parts = out.readAll().trimmed().split(' ');
  if (parts.size() != 3) return std::nullopt;
  return FirstPaint{static_cast<double>(parts[0].toLongLong() - start) / 1000.0, parts[1].toLong(), parts[2].toLong()};
}

// The program to measure: ORVANE_BENCH_PROGRAM names another build of it (an earlier one, measured
// beside this one on the same machine), else the one built here.
QString program_path() {
  const QString other = qEnvironmentVariable("ORVANE_BENCH_PROGRAM");
  return other.isEmpty() ? QStringLiteral(ORVANE_PROGRAM_PATH) : other;
}

// Means of the last run at each size, so a larger library's run tells its growth per task over
// the empty one's.
struct PaintMeans {
  double ms = 0, floor_ms = 0;
  double peak_kib = 0, floor_peak_kib = 0;
};
std::map<long, PaintMeans>& paint_means() {
  static std::map<long, PaintMeans> means;
  return means;
}

// The built program from its start to its first painted window on a library of 20 lists, with a
// bare list window of as many rows started the same way as its floor, each run once per
// iteration; past the empty library, the growth per task of each over its empty run.
void BM_ProgramToFirstPaint(benchmark::State& state) {
  const long tasks = static_cast<long>(state.range(0));
  const fs::path root = fs::temp_directory_path() / ("orvane-bench-first-paint-" + std::to_string(std::random_device()()));
  const fs::path data = root / "data";
  fs::create_directories(data / "Orvane");
  {
    const store::DatabasePathFn previous =
        store::set_database_path([&] { return data / "Orvane" / std::string(paths::LIBRARY_FILE); });
    {
      store::Store s;
      library_fixture::fill(s, {20, static_cast<int>(tasks)});
    }
    store::set_database_path(previous);
  }
  const QString program = program_path();
  const QStringList rows{QString::number(tasks)};
  double program_ms = 0, floor_ms = 0;
  long widgets = 0, peak = 0, floor_peak = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto shown = first_paint(program, data);
    const auto bare = first_paint(QStringLiteral(ORVANE_BARE_WINDOW_PATH), root, rows);
    if (!shown || !bare) {
      state.SkipWithError("a program did not report its first paint");
      break;
    }
    state.SetIterationTime(shown->ms / 1000.0);
    program_ms += shown->ms;
    floor_ms += bare->ms;
    widgets = shown->widgets;
    peak = std::max(peak, shown->peak_kib);
    floor_peak = std::max(floor_peak, bare->peak_kib);
    ++runs;
  }
  if (runs) {
    const PaintMeans means{program_ms / runs, floor_ms / runs, static_cast<double>(peak),
                           static_cast<double>(floor_peak)};
    paint_means()[tasks] = means;
    state.counters["floor_ms"] = means.floor_ms;
    state.counters["ratio"] = program_ms / floor_ms;
    state.counters["widgets"] = static_cast<double>(widgets);
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["floor_peak_MiB"] = static_cast<double>(floor_peak) / 1024.0;
    const auto empty = paint_means().find(0);
    if (tasks > 0 && empty != paint_means().end()) {
      const double n = static_cast<double>(tasks);
      const PaintMeans& e = empty->second;
      state.counters["us_per_task"] = (means.ms - e.ms) * 1000.0 / n;
      state.counters["KiB_per_task"] = (means.peak_kib - e.peak_kib) / n;
      state.counters["floor_us_per_task"] = (means.floor_ms - e.floor_ms) * 1000.0 / n;
      state.counters["floor_KiB_per_task"] = (means.floor_peak_kib - e.floor_peak_kib) / n;
    }
  }
  fs::remove_all(root);
}
BENCHMARK(BM_ProgramToFirstPaint)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The program itself, started beside a copy that listens: from the start to its exit.
void BM_SecondLaunchHandOver(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / ("orvane-bench-handover-" + std::to_string(std::random_device()()));
  fs::create_directories(root / "data");
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace);
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root / "data").string()));
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(root.string()));
  {
    const std::unique_ptr<QLockFile> lock = single_instance::acquire();
    long answered = 0;
    const std::unique_ptr<QLocalServer> server = single_instance::listen([&answered] { ++answered; });
    for (auto _ : state) {
      QProcess second;
      second.start(QStringLiteral(ORVANE_PROGRAM_PATH), {});
      // The live copy answers on this thread: keep its loop turning while the second waits.
      while (!second.waitForFinished(1)) QCoreApplication::processEvents();
      if (second.exitCode() != 0) state.SkipWithError("the second launch did not exit 0");
    }
    QCoreApplication::processEvents();
    state.counters["answered"] = static_cast<double>(answered);
  }
  fs::remove_all(root);
}
BENCHMARK(BM_SecondLaunchHandOver)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_HealthCheck50MB(benchmark::State& state) {
  Library library(10000, true);
  state.counters["MB"] = static_cast<double>(fs::file_size(library.file())) / 1e6;
  for (auto _ : state) benchmark::DoNotOptimize(safety::is_healthy(library.file()));
}
BENCHMARK(BM_HealthCheck50MB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DailySnapshot(benchmark::State& state) {
  Library library(static_cast<int>(state.range(0)));
  store::Store s;
  for (auto _ : state) {
    benchmark::DoNotOptimize(safety::daily_snapshot(s.path(), timefmt::now_local()));
    state.PauseTiming();
    fs::remove_all(safety::snapshot_dir(library.file()));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DailySnapshot)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
