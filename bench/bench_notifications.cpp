// One reminder pass over 5,000 tasks: the decisions alone (tasks held in memory) and the whole
// pass on a library through the Store.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "shell/notifications.h"
#include "seam/sqlite_conn.h"
#include "seam/store.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kTasks = 5000;

timefmt::AwareDateTime at(const char* iso) { return *timefmt::parse_iso(std::string_view(iso)); }

// The pass's clock: 14:00 on a weekday, so every kind of reminder is in play.
const timefmt::AwareDateTime kNow = at("2026-03-11T14:00:00+01:00");

// Tasks spread over a month either side of now: a third undated, a tenth completed, one in
// twenty a work session, a quarter due at a date-only 00:00 or 09:00.
std::vector<models::Task> spread() {
  std::vector<models::Task> out(kTasks);
  std::mt19937 rng(7);
  for (int i = 0; i < kTasks; ++i) {
    models::Task& t = out[static_cast<std::size_t>(i)];
    t.id = "task-" + std::to_string(i);
    t.title = "Task number " + std::to_string(i);
    t.created_at = kNow;
    t.created_at.wall -= std::chrono::hours(24 * 40);
    t.completed = i % 10 == 0;
    if (i % 20 == 1) t.parent_id = "task-" + std::to_string(i - 1);
    if (i % 3 == 0) continue;
    timefmt::AwareDateTime due = kNow;
    due.wall = date::floor<date::days>(due.wall) + date::days(static_cast<int>(rng() % 61) - 30);
    due.wall += i % 4 == 0 ? std::chrono::minutes(9 * 60 * static_cast<int>(rng() % 2))
                           : std::chrono::minutes(static_cast<int>(rng() % (24 * 60)));
    t.due_at = due;
  }
  return out;
}

// Hands the same tasks to every pass and keeps no flag, so each pass decides the same.
class FixedTasks : public notifications::ReminderStore {
 public:
  std::optional<std::string> get_meta(const std::string&) override { return "1"; }
  std::vector<models::Task> tasks() override { return items; }
  void mark_notified(const std::string&, const std::string&) override { ++marks; }
  std::vector<models::Task> items = spread();
  long marks = 0;
};

void BM_ReminderPassDecisions(benchmark::State& state) {
  FixedTasks source;
  notifications::NotificationService service(source, std::make_unique<platform::RecordingNotifier>(),
                                             [] { return kNow; });
  for (auto _ : state) service._pass();
  state.counters["tasks"] = kTasks;
}
BENCHMARK(BM_ReminderPassDecisions)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The pass as the application runs it: the tasks read through the Store from a library file.
// After the first pass every flag it can set is set, as between two ticks of a running day.
void BM_ReminderPassOnStore(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("orvane-bench-notify-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto previous = store::set_database_path([&] { return dir / "velora.db"; });
  {
    store::Store store;
    store::set_database_path(previous);
    auto conn = store._conn();
    const auto genre = std::get<std::string>(conn->query("SELECT id FROM genres ORDER BY sort_order LIMIT 1")[0][0]);
    for (const auto& t : spread())
      conn->execute(
          "INSERT INTO tasks (id, genre_id, title, description, minutes, due_at, completed, created_at, sort_order, "
          "parent_id) VALUES (?, ?, ?, '', 30, ?, ?, ?, 0, ?)",
          {t.id, genre, t.title,
           t.due_at ? sqlite_conn::Value(timefmt::to_iso(*t.due_at)) : sqlite_conn::Value(sqlite_conn::Null{}),
           std::int64_t{t.completed}, timefmt::to_iso(t.created_at),
           t.parent_id ? sqlite_conn::Value(*t.parent_id) : sqlite_conn::Value(sqlite_conn::Null{})});
    store.set_meta("desktop_notifications", "1");  // commits the rows first
    notifications::NotificationService service(store, std::make_unique<platform::RecordingNotifier>(),
                                               [] { return kNow; });
    service._pass();
    if (state.range(0)) {
      for (auto _ : state) service._pass();
    } else {
      for (auto _ : state) benchmark::DoNotOptimize(store.tasks());
    }
  }
  fs::remove_all(dir);
}
// Arg 1: the pass; arg 0: the Store's read of the tasks alone, for comparison.
BENCHMARK(BM_ReminderPassOnStore)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("ORVANE_CORE_LIBRARY")) qputenv("ORVANE_CORE_LIBRARY", ORVANE_CORE_LIBRARY_PATH);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
