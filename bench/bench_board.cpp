// The list board with real card lists: an unchanged set_board of 10 lists × 50 tasks, the
// adaptive layout's arrangement on a height change that keeps the plan and on one that rebuilds
// the grid (20 lists), and the drag picture of a full column. Medians of repeated runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include "bench/moonlight_theme.h"
#include "look/theme.h"
#include "views/tasks/genre_drag.h"
#include "views/tasks/task_board.h"
#include "windows/main_window_parts.h"

namespace {

board::ColumnParts parts() { return {&main_window::column_task_list, &main_window::column_composer}; }

std::vector<models::Genre> lists(int n) {
  std::vector<models::Genre> out;
  for (int i = 0; i < n; ++i)
    out.push_back(
        models::Genre{.id = "g" + std::to_string(i), .name = "List " + std::to_string(i), .color = "#81C784"});
  return out;
}

std::vector<models::Task> tasks(int lists, int per_list) {
  std::vector<models::Task> out;
  for (int g = 0; g < lists; ++g)
    for (int i = 0; i < per_list; ++i) {
      models::Task t;
      t.id = "t" + std::to_string(g) + "-" + std::to_string(i);
      t.genre_id = "g" + std::to_string(g);
      t.title = "Task number " + std::to_string(i) + " with a title of ordinary length";
      t.minutes = 15 + i % 90;
      t.completed = i % 7 == 0;
      out.push_back(std::move(t));
    }
  return out;
}

void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_Board_UnchangedSetBoard(benchmark::State& state) {
  use_moonlight();
  const auto genres = lists(10);
  const auto all = tasks(10, 50);
  board::TaskBoard view(parts());
  view.resize(1400, 800);
  view.set_board(genres, all, false, std::nullopt);
  settle();
  for (auto _ : state) view.set_board(genres, all, false, std::nullopt);
}
BENCHMARK(BM_Board_UnchangedSetBoard)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// Three cards a list: at 700 px the lists share stacks, at 300 px every one is tall.
void BM_Board_AdaptiveArrange(benchmark::State& state) {
  use_moonlight();
  const bool rebuild = state.range(0) != 0;
  // A child of a shown window is resized at once, its resize event sent synchronously.
  QWidget window;
  window.resize(1400, 800);
  auto* view = new board::TaskBoard(parts(), &window);
  view->set_layout_mode("adaptive");
  view->setGeometry(0, 0, 1400, 700);
  window.show();
  view->set_board(lists(20), tasks(20, 3), false, std::nullopt);
  settle();
  const int heights[2] = {700, rebuild ? 300 : 701};
  int i = 0;
  for (auto _ : state) {
    view->resize(1400, heights[++i % 2]);
    state.PauseTiming();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Board_AdaptiveArrange)
    ->ArgName("rebuild")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_Board_ColumnDragImage(benchmark::State& state) {
  use_moonlight();
  board::GenreColumn column(lists(1)[0], parts());
  column.resize(320, 900);
  column.set_tasks(tasks(1, 50), false);
  settle();
  for (auto _ : state) benchmark::DoNotOptimize(genre_drag::drag_image(&column));
}
BENCHMARK(BM_Board_ColumnDragImage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
