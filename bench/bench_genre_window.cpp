// The list window's refresh with its cards unchanged: one list of 250 tasks in libraries of
// 1,000, 5,000 and 20,000, beside its floor in the same run (the two task reads, the meta read,
// the overview and both insights records called bare, each list's tasks written once for the
// statistics as the window writes them) and the same rules through their plain entry points.
// Then one store change with three list windows open at 10,000 tasks, beside the main window's
// own refresh of that library.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/text_floor.h"
#include "rules/insights.h"
#include "rules/stats.h"
#include "seam/store.h"
#include "system/prefs.h"
#include "tests/support/library_fixture.h"
#include "windows/genre_window.h"
#include "windows/id_sets.h"
#include "windows/main_window.h"

namespace fs = std::filesystem;

namespace {

constexpr int LIST_SIZE = 250;

// A library of its own in a temporary folder, every list LIST_SIZE tasks long.
struct Library {
  fs::path dir;
  store::DatabasePathFn previous;
  std::unique_ptr<store::Store> store;
  std::vector<std::string> lists;

  explicit Library(int tasks) {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("orvane-bench-list-window-" + std::to_string(rd()));
    fs::create_directories(dir);
    previous = store::set_database_path([this] { return dir / "velora.db"; });
    store = std::make_unique<store::Store>();
    prefs::set_reader([this](const std::string& key) { return store->get_meta(key); });
    lists = library_fixture::fill(*store, {tasks / LIST_SIZE, tasks}).genre_ids;
    // The fixture deals tasks out nearly evenly: the first list is topped up to its full length.
    for (auto n = store->tasks(lists.front()).size(); n < LIST_SIZE; ++n) {
      store::NewTask t;
      t.genre_id = lists.front();
      t.title = "Extra " + std::to_string(n);
      store->add_task(t);
    }
  }
  ~Library() {
    prefs::set_reader(nullptr);
    store.reset();
    store::set_database_path(previous);
    fs::remove_all(dir);
  }
  // A list window, shown and settled, deleted with the benchmark.
  std::unique_ptr<genre_window::GenreWindow> window(std::size_t list) {
    auto w = std::make_unique<genre_window::GenreWindow>(*store, lists.at(list));
    w->show();
    QApplication::processEvents();
    w->refresh(false);  // the first screen of cards built
    QApplication::processEvents();
    return w;
  }
};

// What a refresh reads and works out, called bare: the list's and the library's tasks, the
// excluded lists, the overview and two insights records, each task list written once.
void floor_lean(store::Store& store, const std::string& id, const std::vector<models::Genre>& genres) {
  const auto list = store.tasks(id);
  const auto all = store.tasks();
  const id_sets::IdSet excluded = id_sets::read(store, id_sets::WEEK_EXCLUDED_KEY);
  const stats::StatsTasks lean = stats::stats_tasks(list);
  benchmark::DoNotOptimize(stats::compute_overview_from(lean, std::nullopt, excluded));
  benchmark::DoNotOptimize(insights::compute_insights_from(lean, list, genres, std::nullopt, excluded));
  benchmark::DoNotOptimize(
      insights::compute_insights_from(stats::stats_tasks(all, lean.week_start), all, genres, std::nullopt, excluded));
}

// The same through the rules' plain entry points, each writing its own tasks.
void floor_plain(store::Store& store, const std::string& id, const std::vector<models::Genre>& genres) {
  const auto list = store.tasks(id);
  const auto all = store.tasks();
  const id_sets::IdSet excluded = id_sets::read(store, id_sets::WEEK_EXCLUDED_KEY);
  benchmark::DoNotOptimize(stats::compute_overview(list, std::nullopt, excluded));
  benchmark::DoNotOptimize(insights::compute_insights(list, genres, std::nullopt, excluded));
  benchmark::DoNotOptimize(insights::compute_insights(all, genres, std::nullopt, excluded));
}

void BM_ListWindowRefresh(benchmark::State& state) {
  Library lib(static_cast<int>(state.range(0)));
  auto w = lib.window(0);
  const std::string id = lib.lists.front();
  const std::vector<models::Genre> genres = lib.store->genres();
  const std::vector<models::Task> list = lib.store->tasks(id);
  const views::GenreMap shown{{id, *lib.store->genre(id)}};
  double refresh_ms = 0, lean_ms = 0, plain_ms = 0, cards_ms = 0;
  for (auto _ : state) {
    bench_floor::Clock::time_point start = bench_floor::Clock::now();
    w->refresh(false);
    const double refresh = bench_floor::ms_since(start);
    start = bench_floor::Clock::now();
    floor_lean(*lib.store, id, genres);
    const double lean = bench_floor::ms_since(start);
    start = bench_floor::Clock::now();
    floor_plain(*lib.store, id, genres);
    plain_ms += bench_floor::ms_since(start);
    // The card list finding its cards unchanged, a part of the refresh outside the floor.
    start = bench_floor::Clock::now();
    w->tasks()->set_tasks(list, shown, views::TaskListOptions{});
    cards_ms += bench_floor::ms_since(start);
    refresh_ms += refresh;
    lean_ms += lean;
    state.SetIterationTime(refresh / 1e3);
  }
  const double n = std::max<double>(1, state.iterations());
  state.counters["list_tasks"] = static_cast<double>(lib.store->tasks(id).size());
  state.counters["library_tasks"] = static_cast<double>(lib.store->tasks().size());
  state.counters["refresh_ms"] = refresh_ms / n;
  state.counters["floor_ms"] = lean_ms / n;
  state.counters["plain_floor_ms"] = plain_ms / n;
  state.counters["unchanged_cards_ms"] = cards_ms / n;
  // At most 1.2 meets the goal.
  state.counters["of_floor"] = lean_ms > 0 ? refresh_ms / lean_ms : 0.0;
}
BENCHMARK(BM_ListWindowRefresh)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One `changed` with three list windows open: what it costs them together, beside the main
// window's own refresh of the same library (its real views).
void BM_ThreeListWindowsOnOneChange(benchmark::State& state) {
  Library lib(static_cast<int>(state.range(0)));
  std::vector<std::unique_ptr<genre_window::GenreWindow>> windows;
  for (std::size_t i = 0; i < 3; ++i) windows.push_back(lib.window(i));
  auto main = std::make_unique<main_window::MainWindow>(*lib.store);
  main->resize(1280, 820);
  main->show();
  QApplication::processEvents();
  // Only the list windows hear the change; the main window is measured on its own.
  QObject::disconnect(lib.store.get(), &store::Store::changed, main.get(), nullptr);
  double lists_ms = 0, main_ms = 0;
  for (auto _ : state) {
    bench_floor::Clock::time_point start = bench_floor::Clock::now();
    emit lib.store->changed();
    const double lists = bench_floor::ms_since(start);
    start = bench_floor::Clock::now();
    main->refresh(false);
    main_ms += bench_floor::ms_since(start);
    lists_ms += lists;
    state.SetIterationTime(lists / 1e3);
  }
  const double n = std::max<double>(1, state.iterations());
  state.counters["three_windows_ms"] = lists_ms / n;
  state.counters["main_refresh_ms"] = main_ms / n;
  state.counters["of_main"] = main_ms > 0 ? lists_ms / main_ms : 0.0;
  main.reset();
  windows.clear();
}
BENCHMARK(BM_ThreeListWindowsOnOneChange)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
