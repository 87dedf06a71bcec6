// The task list view over 500 tasks of mixed kinds (plain, dated, projects with sessions,
// completed): the first rendering of a shown list until painted (every card measured, those near
// the screen built), beside its floor of 500 bare widgets painting the cards' texts; an unchanged
// set_tasks, which builds nothing, and drop_cards of 150 cards. Medians of repeated runs, on the
// core's path.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <memory>

#include "bench/moonlight_theme.h"
#include "bench/text_floor.h"
#include "look/theme.h"
#include "rules/timefmt.h"
#include "views/tasks/task_card_face.h"
#include "views/tasks/task_list_view.h"

namespace {

// Every tenth task a project with four sessions after it; a fifth of the rest completed.
std::vector<models::Task> tasks(int n) {
  const auto now = timefmt::now_local();
  std::vector<models::Task> out;
  std::string project;
  for (int i = 0; i < n; ++i) {
    models::Task t;
    t.id = "t" + std::to_string(i);
    t.genre_id = i % 2 ? "g1" : "g2";
    t.title = "Task number " + std::to_string(i) + " with a title of ordinary length";
    t.minutes = 15 + i % 90;
    if (i % 3) t.due_at = timefmt::AwareDateTime{now.wall + std::chrono::hours(i % 200 - 40), now.offset_s, {}};
    if (i % 10 == 0) {
      t.is_project = true;
      project = t.id;
    } else if (i % 10 <= 4 && !project.empty()) {
      t.parent_id = project;
    } else if (i % 5 == 0) {
      t.completed = true;
      t.completed_at = now;
    }
    out.push_back(std::move(t));
  }
  return out;
}

views::GenreMap genres() {
  views::GenreMap g;
  g["g1"] = models::Genre{.id = "g1", .name = "Work", .color = "#81C784"};
  g["g2"] = models::Genre{.id = "g2", .name = "Home", .color = "#F06292"};
  return g;
}

void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// What a card of the task shows, as one text: its name and its chips.
QString card_texts(const models::Task& task, const views::GenreMap& lists) {
  const auto genre = lists.find(task.genre_id);
  const task_card::Face face = task_card::make_face(
      task, genre == lists.end() ? std::nullopt : std::optional(genre->second), {}, [] { return 7; });
  QStringList chips;
  for (const task_card::Chip& chip : face.chips) chips << chip.text.text();
  return face.name + QLatin1Char('\n') + chips.join(QStringLiteral("  "));
}

// The list shown in its window before the tasks come, as a page shows it, and rendered until
// painted: the whole first rendering a person waits for.
void BM_TaskList_FirstBuild(benchmark::State& state) {
  use_moonlight();
  const auto all = tasks(static_cast<int>(state.range(0)));
  const auto lists = genres();
  QStringList texts;
  for (const auto& t : all) texts << card_texts(t, lists);
  double list_ms = 0, floor_ms = 0;
  std::size_t built = 0;
  QImage image(420, 60 * 16, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    state.PauseTiming();
    auto view = std::make_unique<task_list::TaskListView>();
    view->resize(420, 800);
    view->show();
    QApplication::processEvents();
    state.ResumeTiming();
    const bench_floor::Clock::time_point start = bench_floor::Clock::now();
    view->set_tasks(all, lists, false, false);
    view->repaint();
    list_ms += bench_floor::ms_since(start);
    state.PauseTiming();
    built = view->shown_widgets().size();
    view.reset();
    settle();
    // The floor: a bare widget per task painting its card's texts, built, sized and painted.
    const bench_floor::Clock::time_point floor_start = bench_floor::Clock::now();
    {
      std::vector<std::unique_ptr<bench_floor::TextFloor>> floor;
      floor.reserve(all.size());
      for (const QString& text : texts)
        floor.push_back(std::make_unique<bench_floor::TextFloor>(text, QSize(420, 60), Qt::AlignTop | Qt::AlignLeft));
      QPainter painter(&image);
      for (std::size_t i = 0; i < floor.size(); ++i)
        floor[i]->render(&painter, QPoint(0, 60 * static_cast<int>(i % 16)), QRegion(), QWidget::DrawChildren);
      painter.end();
      benchmark::DoNotOptimize(image.constBits());
      floor_ms += bench_floor::ms_since(floor_start);
    }
    settle();
    state.ResumeTiming();
  }
  bench_floor::report(state, list_ms, floor_ms);
  state.counters["widgets_built"] = static_cast<double>(built);
}
BENCHMARK(BM_TaskList_FirstBuild)->Arg(500)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_TaskList_UnchangedSetTasks(benchmark::State& state) {
  use_moonlight();
  const auto all = tasks(static_cast<int>(state.range(0)));
  const auto lists = genres();
  task_list::TaskListView view;
  view.resize(420, 800);
  view.set_tasks(all, lists, false, false);
  for (auto _ : state) view.set_tasks(all, lists, false, false);
}
BENCHMARK(BM_TaskList_UnchangedSetTasks)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_TaskList_DropCards(benchmark::State& state) {
  use_moonlight();
  const auto all = tasks(static_cast<int>(state.range(0)));
  const auto lists = genres();
  task_list::TaskListView view;
  view.resize(420, 800);
  for (auto _ : state) {
    state.PauseTiming();
    view.set_tasks(all, lists, false, false);
    settle();
    state.ResumeTiming();
    view.drop_cards();
  }
  state.counters["cards"] = static_cast<double>(all.size());
}
BENCHMARK(BM_TaskList_DropCards)->Arg(150)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
