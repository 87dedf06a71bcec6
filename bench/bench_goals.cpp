// The core's speed goals at 100,000 tasks, each measured beside its anchor in the same run:
// libical for the feed reader, a bare one-row commit for a durable edit, a plain SQLite backup
// copy for the daily snapshot, and the 10,000-task figure where the goal is growth. Each
// iteration runs the measure and its anchor once, alternating, so both see the same machine;
// the table after the runs gives medians and their ratios.
//
// The libraries are built once and kept in the bench cache folder; each run works on copies.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/json_io.h"
#include "core/binding/library_core.hpp"
#include "core/ical/ical.h"
#include "core/ical/ical_time.h"
#include "core/ical/ical_zones.h"
#include "core/rules/timeutil.h"
#include "core/store/library.h"
#include "feed_text_parts.h"
#include "goal_feed_text.h"
#include "libical_expand.h"

namespace fs = std::filesystem;

namespace {

// One fixed clock reading goes into the commands, so the work per call does not depend on the day
// of the run. It falls inside the fixture's due dates, which spread over 2026, and after its
// completions (2026-02-01) and strikes (2026-02-20).
constexpr const char* kNow = "2026-03-02T10:00:00+01:00";
constexpr const char* kLibraryVersion = "1.7.6";

// ---- timing -------------------------------------------------------------------------------

struct Sample {
  double wall_ms = 0, cpu_ms = 0;
};

// Counts the calling thread only: time spent waiting for the disk, or work done on another thread,
// shows in the wall figure but not here. 2 s and 500,000,000 ns come out as 2500 ms.
double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Samples by name; the names built in the benchmarks must match the strings looked up in
// print_goals. The benchmark library may call a function several times while it settles the
// iteration count, and the samples of all those calls gather under one name.
std::map<std::string, std::vector<Sample>> g_samples;

template <class F>
void timed(const std::string& name, F&& run) {
  // The processor clock is read inside the wall clock readings, and the map is touched only after
  // both have stopped, so the bookkeeping stays out of the sample.
  const auto w0 = std::chrono::steady_clock::now();
  const double c0 = thread_cpu_ms();
  run();
  const double c1 = thread_cpu_ms();
  const auto w1 = std::chrono::steady_clock::now();
  g_samples[name].push_back({std::chrono::duration<double, std::milli>(w1 - w0).count(), c1 - c0});
}

// Takes its own copy because it sorts. {3, 1, 2} gives 2, {4, 1, 2, 3} gives 2.5, and an empty
// list gives 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double median_wall(const std::string& name) {
  std::vector<double> v;
  for (const auto& s : g_samples[name]) v.push_back(s.wall_ms);
  return median(v);
}

double median_cpu(const std::string& name) {
  std::vector<double> v;
  for (const auto& s : g_samples[name]) v.push_back(s.cpu_ms);
  return median(v);
}

// ---- the cached libraries -----------------------------------------------------------------

fs::path cache_dir() {
#ifdef ORVANE_BENCH_CACHE_DIR
  return ORVANE_BENCH_CACHE_DIR;
#else
  return fs::temp_directory_path() / "orvane-bench-cache";
#endif
}

// Aborting here happens before the rename in LibraryCopy, so a library that failed half-way never
// lands under the cached name.
void must(orvane::Status s, const char* what) {
  if (s.ok()) return;
  std::fprintf(stderr, "fixture: %s: %s\n", what, s.error().display().c_str());
  std::abort();
}

// `tasks` tasks in one list, as a person with years of use would have them: about a third
// open, the rest done, half with a strike, notes of a few lines, due dates over a year.
void build_library(const fs::path& path, int tasks) {
  auto opened = orvane::library_open(path, kLibraryVersion);
  if (!opened.ok()) {
    std::fprintf(stderr, "fixture: open failed: %s\n", opened.error().display().c_str());
    std::abort();
  }
  auto lib = std::move(opened).value();
  const std::string n = std::to_string(tasks);
  // Both inserts share one transaction: the strikes are selected from the tasks just written, and
  // the whole fixture costs a single commit.
  must(lib->conn.exec("BEGIN"), "begin");
  // The recursive query counts i from 0 to tasks - 1, and each column is worked out from i, so
  // every build gives the same rows. Task 7 gets the id task-00000007, 22 minutes and a due date
  // of 2026-08-08T15:00; it is done, as 7 % 3 is 1. Where i % 3 is 0 the task is open, and the
  // CASE without ELSE leaves completed_at null.
  must(lib->conn.exec(
           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + n +
           " - 1) INSERT INTO tasks (id, genre_id, title, description, minutes, due_at, completed, completed_at, "
           "created_at, sort_order) SELECT printf('task-%08d', i), (SELECT id FROM genres WHERE deleted_at IS NULL "
           "ORDER BY sort_order LIMIT 1), 'Task number ' || i || ' of the reading list', "
           "'Notes for this task: chapters to read, the lab sheet and a reminder to hand it in on time. ' || i, "
           "15 + i % 120, printf('2026-%02d-%02dT%02d:00:00+01:00', 1 + i % 12, 1 + i % 28, 8 + i % 10), "
           "i % 3 != 0, CASE WHEN i % 3 != 0 THEN '2026-02-01T12:00:00+01:00' END, "
           "printf('2025-%02d-%02dT09:00:00+01:00', 1 + i % 12, 1 + i % 28), i FROM n"),
       "tasks");
  // substr counts from 1, so position 6 skips "task-": task-00000012 reads as 12, is even and gets
  // strike-task-00000012.
  must(lib->conn.exec("INSERT INTO strikes (id, task_id, created_at) SELECT 'strike-' || id, id, "
                      "'2026-02-20T09:00:00+01:00' FROM tasks WHERE CAST(substr(id, 6) AS INTEGER) % 2 = 0"),
       "strikes");
  must(lib->conn.exec("COMMIT"), "commit");
  // Only lib.db itself is moved into the cache, so the rows must be in that file and not in the
  // write-ahead log beside it. The checkpoint has to come after the COMMIT, since it cannot run
  // inside the open transaction.
  must(lib->conn.exec("PRAGMA wal_checkpoint(TRUNCATE)"), "checkpoint");
}

// A fresh copy of the cached library of `tasks` tasks, built on first use.
struct LibraryCopy {
  fs::path dir;
  fs::path path;

  explicit LibraryCopy(int tasks) {
    // An existing cached file is reused as it is. After a change to the rows build_library writes,
    // the version in this name has to change too, or the old library goes on being measured.
    const fs::path cached = cache_dir() / ("tasks-" + std::to_string(tasks) + "-v1.db");
    if (!fs::exists(cached)) {
      fs::create_directories(cache_dir());
      // The build goes into a folder of this process beside the final name and is renamed at the
      // end. An interrupted build therefore leaves nothing that passes for a finished library, and
      // two processes building at once do not write into the same file.
      const fs::path building = cached.string() + ".building-" + std::to_string(::getpid());
      fs::create_directories(building);
      build_library(building / "lib.db", tasks);
      fs::rename(building / "lib.db", cached);
      fs::remove_all(building);
    }
    // The process id keeps parallel runs apart, and the counter keeps copies within one run apart,
    // even two of the same size.
    dir = fs::temp_directory_path() / ("orvane-bench-goals-" + std::to_string(::getpid()) + "-" +
                                       std::to_string(tasks) + "-" + std::to_string(counter()++));
    fs::create_directories(dir);
    path = dir / "lib.db";
    fs::copy_file(cached, path);
    // The first open after a copy settles what an open settles; the measured opens are steady.
    orvane_core::LibraryCore settle(path.string(), kLibraryVersion);
  }
  ~LibraryCopy() {
    // The error code form keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static int& counter() {
    static int c = 0;
    return c;
  }
};

std::string personal_list(orvane_core::LibraryCore& core) {
  const std::string lists = core.call("genres", "{}").result;
  // Takes the first id in the answer without parsing the JSON: 6 is the length of the searched
  // text, up to and including the opening quote, and 36 is the length of a UUID in text form. This
  // holds only while the answer is written with no space after the colon.
  return lists.substr(lists.find("\"id\":\"") + 6, 36);
}

// A second connection to the same file, set up as the core sets up its own, for the anchors.
struct BareConnection {
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* update = nullptr;
  sqlite3_stmt* commit = nullptr;

  explicit BareConnection(const fs::path& path) {
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The core has the same file open, so a lock it holds is waited for, up to 5 seconds, instead
    // of failing the step at once.
    sqlite3_busy_timeout(db, 5000);
    // The anchor table goes into the run's copy, not the cached library. It must exist before the
    // UPDATE below is prepared, because preparing a statement checks its table names.
    sqlite3_exec(db,
                 "PRAGMA foreign_keys=ON; PRAGMA recursive_triggers=OFF; PRAGMA secure_delete=OFF; "
                 "PRAGMA wal_autocheckpoint=100; PRAGMA journal_size_limit=262144; PRAGMA cache_size=-65536; "
                 "CREATE TABLE IF NOT EXISTS bench_anchor (id INTEGER PRIMARY KEY, n INTEGER NOT NULL); "
                 "INSERT OR IGNORE INTO bench_anchor VALUES (1, 0)",
                 nullptr, nullptr, nullptr);
    // The three statements are prepared once and reused, so the anchor pays for running them and
    // not for parsing SQL. BEGIN IMMEDIATE takes the write lock at the start, so the wait for it
    // falls there and not at the update.
    sqlite3_prepare_v3(db, "BEGIN IMMEDIATE", -1, SQLITE_PREPARE_PERSISTENT, &begin, nullptr);
    sqlite3_prepare_v3(db, "UPDATE bench_anchor SET n = n + 1 WHERE id = 1", -1, SQLITE_PREPARE_PERSISTENT, &update,
                       nullptr);
    sqlite3_prepare_v3(db, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &commit, nullptr);
  }
  ~BareConnection() {
    // Statements are finalized before the close; with any left over, sqlite3_close_v2 would keep
    // the connection alive behind the scenes.
    sqlite3_finalize(begin);
    sqlite3_finalize(update);
    sqlite3_finalize(commit);
    sqlite3_close_v2(db);
  }
  // The cheapest durable edit: one row updated and committed.
  void one_row_commit() {
    // The order is the transaction itself. None of the three returns rows, so one step each
    // reaches SQLITE_DONE, and the reset makes the statement ready for the next iteration. A
    // failed step is printed and the run goes on.
    for (sqlite3_stmt* st : {begin, update, commit}) {
      if (sqlite3_step(st) != SQLITE_DONE) std::fprintf(stderr, "bare commit: %s\n", sqlite3_errmsg(db));
      sqlite3_reset(st);
    }
  }
};

// ---- feeds.parse against libical ----------------------------------------------------------

const std::string& feed_text() { return bench_goal_feed(); }

// The bounds given to libical, in seconds since the epoch: 14 days before kNow to 180 days after,
// with kNow cut to the whole minute. For 2026-03-02T09:00Z that is 2026-02-16T09:00Z to
// 2026-08-29T09:00Z.
BenchWindow feed_window() {
  orvane::AwareTime now = *orvane::timeutil_parse_iso(kNow, 0);
  std::int64_t s = std::chrono::floor<std::chrono::seconds>(now.instant.time_since_epoch()).count();
  s -= s % 60;
  return {s - 1209600, s + 15552000};
}

void BM_FeedsParse(benchmark::State& state) {
  const std::string& ics = feed_text();
  // The argument text, with the feed escaped as a JSON string, is built once before the loop, so
  // the cost of writing it is in neither figure.
  std::string args = "{\"now\":\"" + std::string(kNow) + "\",\"tz\":\"Europe/Berlin\",\"ics\":";
  orvane::json_write_string(args, ics);
  args += "}";
  const BenchWindow w = feed_window();
  std::size_t theirs = 0;
  for (auto _ : state) {
    timed("feeds.parse", [&] { benchmark::DoNotOptimize(orvane_core::call_pure_text("feeds.parse", args)); });
    timed("libical", [&] { theirs = libical_read_and_expand(ics, w); });
  }
  // One more call outside timed, just to learn the size of the answer for the counter.
  const std::size_t ours_bytes = orvane_core::call_pure_text("feeds.parse", args).view().size();
  state.counters["feed_MB"] = static_cast<double>(ics.size()) / 1e6;
  state.counters["result_MB"] = static_cast<double>(ours_bytes) / 1e6;
  state.counters["libical_items"] = static_cast<double>(theirs);
}
BENCHMARK(BM_FeedsParse)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Where the parse command's time goes: reading the argument text, reading the calendar, the
// whole answer written out (the reading included), and the command with no libical run between
// calls (whose freed heap the alternating figure pays for).
void BM_FeedsParseParts(benchmark::State& state) {
  const std::string& ics = feed_text();
  std::string args = "{\"now\":\"" + std::string(kNow) + "\",\"tz\":\"Europe/Berlin\",\"ics\":";
  orvane::json_write_string(args, ics);
  args += "}";
  const orvane::AwareTime now = *orvane::timeutil_parse_iso(kNow, 0);
  // The zone is looked up before the loop, so the lookup is not part of the "part ical_parse"
  // figure.
  const auto zone = orvane::ical_resolve_tzid("Europe/Berlin");
  const orvane::CalendarZone calendar_zone{zone->tz, 0, zone->name};
  const std::optional<std::string> tz = "Europe/Berlin";
  for (auto _ : state) {
    // The four parts overlap and must not be added up: writing the answer is roughly "part
    // parse_text" less "part ical_parse", and "part call_pure" covers the command from argument
    // text to answer.
    timed("part read_args", [&] { benchmark::DoNotOptimize(orvane::json_read_args(args)); });
    timed("part ical_parse", [&] { benchmark::DoNotOptimize(orvane::ical_parse(ics, now, calendar_zone)); });
    timed("part parse_text", [&] { benchmark::DoNotOptimize(orvane::feeds_parse_text(ics, now, tz)); });
    timed("part call_pure", [&] { benchmark::DoNotOptimize(orvane_core::call_pure_text("feeds.parse", args)); });
  }
}
BENCHMARK(BM_FeedsParseParts)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- durable edits against a bare commit --------------------------------------------------

struct OpenLibrary {
  // The order of the members matters. The copy is made first, then the core opens it, then the
  // bare connection adds its table. Destruction runs the other way, so both connections are closed
  // before the copy deletes its folder.
  LibraryCopy copy;
  orvane_core::LibraryCore core;
  BareConnection bare;
  explicit OpenLibrary(int tasks) : copy(tasks), core(copy.path.string(), kLibraryVersion), bare(copy.path) {}
};

void BM_ToggleComplete(benchmark::State& state) {
  OpenLibrary lib(static_cast<int>(state.range(0)));
  // The same task is sent in every iteration. By the fixture's rules task 1 starts out done (1 % 3
  // is not 0) and without a strike (1 % 2 is not 0).
  const std::string args = R"({"task_id": "task-00000001", "now": ")" + std::string(kNow) + "\"}";
  // print_goals looks up exactly this text, "toggle_complete 10000", and the same with " bare"
  // added for the anchor. Another size registered below would be sampled but would get no row in
  // the table.
  const std::string key = "toggle_complete " + std::to_string(state.range(0));
  for (auto _ : state) {
    timed(key, [&] { benchmark::DoNotOptimize(lib.core.call("toggle_complete", args)); });
    timed(key + " bare", [&] { lib.bare.one_row_commit(); });
  }
}
BENCHMARK(BM_ToggleComplete)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AddTask(benchmark::State& state) {
  OpenLibrary lib(static_cast<int>(state.range(0)));
  // The list id is fetched once, before the loop. Nothing takes tasks out between iterations, so
  // whatever the calls add stays in this copy until it is deleted.
  const std::string args = R"({"genre_id": ")" + personal_list(lib.core) +
                           R"(", "title": "One more task", "minutes": 45, "now": ")" + std::string(kNow) + "\"}";
  const std::string key = "add_task " + std::to_string(state.range(0));
  for (auto _ : state) {
    timed(key, [&] { benchmark::DoNotOptimize(lib.core.call("add_task", args)); });
    timed(key + " bare", [&] { lib.bare.one_row_commit(); });
  }
}
BENCHMARK(BM_AddTask)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- reads that grow with the library -----------------------------------------------------

std::string tasks_args() { return std::string("{\"now\":\"") + kNow + "\"}"; }

void BM_Tasks(benchmark::State& state) {
  OpenLibrary lib(static_cast<int>(state.range(0)));
  const std::string key = "tasks " + std::to_string(state.range(0));
  // The argument text is built inside the measured call, but it is only 35 characters. There is no
  // anchor call here: the table sets the 100,000-task run beside the 10,000-task one.
  for (auto _ : state) timed(key, [&] { benchmark::DoNotOptimize(lib.core.call_text("tasks", tasks_args())); });
  const std::size_t bytes = lib.core.call_text("tasks", tasks_args()).result.view().size();
  state.counters["listing_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_Tasks)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ComputeOverview(benchmark::State& state) {
  std::string args;
  {
    // The library is needed only for its listing, which is already JSON and is pasted in unquoted.
    // The inner block closes the connections and deletes the copy before the timing starts, so the
    // loop measures work on text alone.
    OpenLibrary lib(static_cast<int>(state.range(0)));
    args = "{\"now\":\"" + std::string(kNow) +
           "\",\"week_start\":\"sun@09\",\"tasks\":" + lib.core.call_text("tasks", tasks_args()).result.str() + "}";
  }
  const std::string key = "compute_overview " + std::to_string(state.range(0));
  for (auto _ : state)
    timed(key, [&] { benchmark::DoNotOptimize(orvane_core::call_pure_text("compute_overview", args)); });
  state.counters["args_MB"] = static_cast<double>(args.size()) / 1e6;
}
BENCHMARK(BM_ComputeOverview)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Open(benchmark::State& state) {
  LibraryCopy copy(static_cast<int>(state.range(0)));
  const std::string key = "open " + std::to_string(state.range(0));
  for (auto _ : state) {
    timed(key, [&] {
      // The core is destroyed at the end of the lambda, so each sample holds an open and the close
      // that follows it. No other connection to the copy is open meanwhile.
      orvane_core::LibraryCore core(copy.path.string(), kLibraryVersion);
      benchmark::DoNotOptimize(core);
    });
  }
}
BENCHMARK(BM_Open)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- the daily snapshot against a plain backup copy ---------------------------------------

void plain_backup_copy(const fs::path& from, const fs::path& to) {
  sqlite3* src = nullptr;
  sqlite3* dst = nullptr;
  sqlite3_open_v2(from.c_str(), &src, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_open_v2(to.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
  // sqlite3_backup_init returns null on failure, and then nothing is copied. A step of -1 copies
  // all pages in one go, and the backup has to be finished before either connection is closed.
  if (b) {
    sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
  }
  sqlite3_close_v2(dst);
  sqlite3_close_v2(src);
}

void BM_DailySnapshot(benchmark::State& state) {
  OpenLibrary lib(static_cast<int>(state.range(0)));
  const fs::path backups = lib.copy.dir / "backups";
  const fs::path plain = lib.copy.dir / "plain-copy.db";
  const std::string args = std::string("{\"now\":\"") + kNow + "\"}";
  const std::string key = "daily_snapshot " + std::to_string(state.range(0));
  for (auto _ : state) {
    // kNow does not change, so every iteration asks for the snapshot of the same day; clearing
    // both targets first gives each side an empty place to write to. The error code lets the first
    // pass go by when there is nothing to remove yet. The pause keeps the clearing out of the
    // benchmark's own time; the samples from timed begin later anyway.
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(backups, ec);
    fs::remove(plain, ec);
    state.ResumeTiming();
    timed(key, [&] { benchmark::DoNotOptimize(lib.core.call("safety.daily_snapshot", args)); });
    timed(key + " plain", [&] { plain_backup_copy(lib.copy.path, plain); });
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(lib.copy.path)) / 1e6;
}
BENCHMARK(BM_DailySnapshot)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// ---- the table ----------------------------------------------------------------------------

void row(const char* measure, const std::string& figure, const std::string& anchor, const std::string& ratio,
         const char* goal) {
  // The widths are minimums: a longer text is printed whole and pushes the columns after it to the
  // right.
  std::printf("| %-46s | %-22s | %-30s | %-22s | %-24s |\n", measure, figure.c_str(), anchor.c_str(), ratio.c_str(),
              goal);
}

std::string ms(double v) {
  char buf[64];
  // Short times keep three decimals so that goals near a millisecond can be told apart: 0.8412
  // prints as "0.841 ms", 123.456 as "123.5 ms".
  std::snprintf(buf, sizeof buf, v < 10 ? "%.3f ms" : "%.1f ms", v);
  return buf;
}

std::string times(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2fx", v);
  return buf;
}

// False for a benchmark left out by a filter on the command line, which is how print_goals skips
// its row. The lookup adds an empty entry for an unknown name, and an empty entry still counts as
// not there.
bool have(const std::string& name) { return !g_samples[name].empty(); }

void print_goals() {
  std::printf("\nGoals (medians of alternating runs)\n");
  row("measure", "figure", "anchor", "ratio", "goal");
  if (have("feeds.parse") && have("libical")) {
    const double ours = median_wall("feeds.parse"), theirs = median_wall("libical");
    // The anchor is divided by our figure here, so larger is better: 90 ms against 30 ms gives
    // "3.00x faster". The rows with a bare commit or a backup copy divide the other way, and there
    // smaller is better.
    row("feeds.parse (call_pure), 4.5 MB feed", ms(ours), "libical " + ms(theirs), times(theirs / ours) + " faster",
        ">= 3x faster");
  }
  if (have("part ical_parse"))
    std::printf(
        "|   parts: read arguments %s, read calendar %s, answer written %s (reading included); the "
        "command run without libical between calls %s\n",
        ms(median_wall("part read_args")).c_str(), ms(median_wall("part ical_parse")).c_str(),
        ms(median_wall("part parse_text")).c_str(), ms(median_wall("part call_pure")).c_str());
  if (have("toggle_complete 10000")) {
    const std::string k = "toggle_complete 10000";
    // The wall row includes the wait for the disk on both sides; the CPU row below leaves it out
    // and compares the processing alone.
    row("toggle_complete at 10,000 tasks, wall", ms(median_wall(k)), "bare commit " + ms(median_wall(k + " bare")),
        times(median_wall(k) / median_wall(k + " bare")), "<= 1.5x");
    row("toggle_complete at 10,000 tasks, CPU", ms(median_cpu(k)), "bare commit " + ms(median_cpu(k + " bare")),
        times(median_cpu(k) / median_cpu(k + " bare")), "<= 2x");
  }
  // The anchor is the same command on a tenth of the tasks, so a cost that grows in step with the
  // library shows as about 10x: 80 ms against 8 ms prints "10.00x growth".
  if (have("tasks 100000"))
    row("tasks at 100,000 tasks", ms(median_wall("tasks 100000")), "10,000 tasks " + ms(median_wall("tasks 10000")),
        times(median_wall("tasks 100000") / median_wall("tasks 10000")) + " growth", "<= 120 ms, <= 10x");
  if (have("compute_overview 100000"))
    row("compute_overview, 100,000-task listing", ms(median_wall("compute_overview 100000")),
        "10,000 tasks " + ms(median_wall("compute_overview 10000")),
        times(median_wall("compute_overview 100000") / median_wall("compute_overview 10000")) + " growth", "<= 40 ms");
  // Opening should not depend on the number of tasks, so a growth near 1.00x is what "flat" asks
  // for.
  if (have("open 100000"))
    row("open of an up-to-date 100,000-task library", ms(median_wall("open 100000")),
        "10,000 tasks " + ms(median_wall("open 10000")),
        times(median_wall("open 100000") / median_wall("open 10000")) + " growth", "<= 5 ms, flat");
  if (have("add_task 100000"))
    row("add_task into one list of 100,000 tasks", ms(median_wall("add_task 100000")),
        "bare commit " + ms(median_wall("add_task 100000 bare")),
        times(median_wall("add_task 100000") / median_wall("add_task 100000 bare")) + "; 10k " +
            ms(median_wall("add_task 10000")),
        "<= 1.2 ms");
  if (have("daily_snapshot 100000"))
    row("safety.daily_snapshot, 100,000 tasks", ms(median_wall("daily_snapshot 100000")),
        "plain backup copy " + ms(median_wall("daily_snapshot 100000 plain")),
        times(median_wall("daily_snapshot 100000") / median_wall("daily_snapshot 100000 plain")), "<= 1.5x");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the flags it knows, so whatever is left is a mistyped one and ends
  // the run before any library is built.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Has to follow the runs, which fill g_samples. The goals are printed beside the figures but not
  // enforced: the exit code is 0 even when one is missed.
  print_goals();
  return 0;
}
