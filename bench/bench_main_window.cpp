// The main window's render, with the real task list and stand-ins for the other views, on
// fixture libraries of 1,000, 2,000 and 10,000 tasks in 20 lists, with the core calls each render
// makes, their share of its time and the render beside its goal of 10 ms at 1,000 tasks; a theme
// change applied to the whole window, shown, over an empty library and the 2,000-task one; the
// refresh and a theme change with the Projects or Calendar page shown, beside its stand-in; the
// update panel's still window picture over the 2,000-task window beside grab() of its pages
// (goal: <= 1.2x and under 30 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <filesystem>
#include <fstream>
#include <memory>
#include <map>
#include <random>
#include <string>

#include "bench/answering_prompts.h"
#include "bench/text_floor.h"
#include "look/theme.h"
#include "rules/insights.h"
#include "rules/stats.h"
#include "rules/stats_lean.h"
#include "rules/week_calendar.h"
#include "seam/corebridge.h"
#include "seam/store.h"
#include "shell/backup.h"
#include "system/prefs.h"
#include "tests/support/library_fixture.h"
#include "tests/support/stand_in_parts.h"
#include "tests/widgets/update/update_panel_test_access.h"
#include "views/calendar/calendar_labels.h"
#include "views/insights/insights_view.h"
#include "views/spotlight/spotlight.h"
#include "windows/genre_window.h"
#include "windows/main_window.h"
#include "windows/main_window_parts.h"
#include "updates/update_info.h"
#include "widgets/update/update_panel.h"

namespace fs = std::filesystem;

namespace {

// Counts the core's commands and the time spent inside them, by wrapping its function table.
struct CoreMeter {
  long calls = 0;
  std::chrono::nanoseconds inside{0};
  std::map<std::string, std::string>* sent = nullptr;  // when set, each pure command's argument text
  const orvane_core_api* real = nullptr;
  orvane_core_api table{};
};

CoreMeter& meter() {
  static CoreMeter m;
  return m;
}

struct Timed {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  ~Timed() {
    ++meter().calls;
    meter().inside += std::chrono::steady_clock::now() - start;
  }
};

int metered_call(orvane_library* lib, const char* m, size_t ml, const char* a, size_t al, char** r, char** e,
                 orvane_error* err) {
  Timed t;
  return meter().real->library_call(lib, m, ml, a, al, r, e, err);
}

int metered_pure(const char* m, size_t ml, const char* a, size_t al, char** r, orvane_error* err) {
  if (meter().sent) (*meter().sent)[std::string(m, ml)] = std::string(a, al);
  Timed t;
  return meter().real->call_pure(m, ml, a, al, r, err);
}

void install_meter() {
  CoreMeter& m = meter();
  if (m.real) return;
  m.real = &corebridge::module();
  m.table = *m.real;
  m.table.library_call = &metered_call;
  m.table.call_pure = &metered_pure;
  corebridge::_use_module_for_tests(&m.table);
}

// A library of its own in a temporary folder, filled by the fixture tool, with its window.
struct Library {
  fs::path dir;
  store::DatabasePathFn previous;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<main_window::MainWindow> window;

  explicit Library(int tasks, main_window::MainWindowParts* parts = nullptr) {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("orvane-bench-window-" + std::to_string(rd()));
    fs::create_directories(dir);
    previous = store::set_database_path([this] { return dir / "velora.db"; });
    store = std::make_unique<store::Store>();
    prefs::set_reader([this](const std::string& key) { return store->get_meta(key); });
    library_fixture::fill(*store, {20, tasks});
    main_window::MainWindowOptions options;
    options.parts = parts;
    window = std::make_unique<main_window::MainWindow>(*store, nullptr, options);
  }
  ~Library() {
    window.reset();
    prefs::set_reader(nullptr);
    store.reset();
    store::set_database_path(previous);
    fs::remove_all(dir);
  }
};

void BM_Refresh(benchmark::State& state) {
  install_meter();
  Library lib(static_cast<int>(state.range(0)));
  QApplication::processEvents();
  long calls = 0;
  std::chrono::nanoseconds inside{0}, total{0};
  for (auto _ : state) {
    const long c0 = meter().calls;
    const auto i0 = meter().inside;
    const auto t0 = std::chrono::steady_clock::now();
    lib.window->refresh(false);
    total += std::chrono::steady_clock::now() - t0;
    calls += meter().calls - c0;
    inside += meter().inside - i0;
  }
  state.counters["core_calls"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
  state.counters["core_share"] = total.count() ? static_cast<double>(inside.count()) / total.count() : 0.0;
  // The render of an unchanged window against its goal (10 ms at 1,000 tasks): under 1 meets it.
  const double mean_ms = std::chrono::duration<double, std::milli>(total).count() / std::max<double>(1, state.iterations());
  if (state.range(0) == 1000) state.counters["of_10ms_goal"] = mean_ms / 10.0;
}
BENCHMARK(BM_Refresh)->Arg(1000)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The search overlay opened by the window over a 10,000-task library: the opening's own share
// (the time spent outside the window's readers) beside Store::tasks on the same library.
void BM_SpotlightOpenOnLibrary(benchmark::State& state) {
  Library lib(static_cast<int>(state.range(0)));
  lib.window->resize(1100, 760);
  lib.window->show();
  QApplication::processEvents();
  lib.window->toggle_search();
  auto* overlay = dynamic_cast<spotlight::Spotlight*>(lib.window->spotlight());
  if (!overlay) {
    state.SkipWithError("the window built no real overlay");
    return;
  }
  overlay->close_panel();
  overlay->_finish_close();
  double tasks_ms = 0, open_ms = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    overlay->open();
    const double open = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    t0 = std::chrono::steady_clock::now();
    const auto tasks = lib.store->tasks();
    const auto genres = lib.store->genres();
    benchmark::DoNotOptimize(tasks.data());
    const double readers = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    tasks_ms += readers;
    open_ms += open;
    state.SetIterationTime(std::max(0.0, open - readers) / 1e3);
    overlay->close_panel();
    overlay->_finish_close();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["store_tasks_ms"] = tasks_ms / n;
  state.counters["open_ms"] = open_ms / n;
  state.counters["of_30ms_goal"] = (open_ms - tasks_ms) / n / 30.0;
}
BENCHMARK(BM_SpotlightOpenOnLibrary)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The numbers of one render as the window asks for them (the tasks written once, the overview,
// the insights record and the headline), beside their floor: the same three core commands alone
// on the very argument texts the application sent.
void BM_RenderStatistics(benchmark::State& state) {
  install_meter();
  Library lib(static_cast<int>(state.range(0)));
  const std::vector<models::Task> tasks = lib.store->tasks();
  const std::vector<models::Genre> genres = lib.store->genres();
  auto render = [&] {
    const stats::StatsTasks lean = stats::stats_tasks(tasks);
    const models::OverviewStats overview = stats::compute_overview_from(lean, std::nullopt, {});
    const insights::Insights ins = insights::compute_insights_from(lean, tasks, genres, std::nullopt, {});
    benchmark::DoNotOptimize(insights::headline(overview, ins));
  };
  std::map<std::string, std::string> sent;
  meter().sent = &sent;
  render();
  meter().sent = nullptr;
  double app_ms = 0, floor_ms = 0;
  for (auto _ : state) {
    const bench_floor::Clock::time_point start = bench_floor::Clock::now();
    render();
    app_ms += bench_floor::ms_since(start);
    const bench_floor::Clock::time_point floor_start = bench_floor::Clock::now();
    for (const char* method : {"compute_overview", "compute_insights", "headline"})
      benchmark::DoNotOptimize(orvane_core::call_pure_text(method, sent.at(method), *meter().real));
    floor_ms += bench_floor::ms_since(floor_start);
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["app_ms"] = app_ms / n;
  state.counters["floor_ms"] = floor_ms / n;
  state.counters["app_share"] = app_ms > 0 ? (app_ms - floor_ms) / app_ms : 0.0;
  state.counters["x_floor"] = floor_ms > 0 ? app_ms / floor_ms : 0.0;
}
BENCHMARK(BM_RenderStatistics)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// An earlier week through the core's "week_insights" as the Insights page asks for it (two weeks
// back), beside the core's command alone on the very text sent; "encode_ms" is the writing of the
// tasks (titles and creation times) alone.
void BM_EarlierWeek(benchmark::State& state) {
  install_meter();
  Library lib(static_cast<int>(state.range(0)));
  const std::vector<models::Task> tasks = lib.store->tasks();
  const std::vector<models::Genre> genres = lib.store->genres();
  std::map<std::string, std::string> sent;
  meter().sent = &sent;
  benchmark::DoNotOptimize(insights::week_insights(tasks, genres, 2));
  meter().sent = nullptr;
  double app_ms = 0, floor_ms = 0, encode_ms = 0;
  for (auto _ : state) {
    auto start = bench_floor::Clock::now();
    benchmark::DoNotOptimize(insights::week_insights(tasks, genres, 2));
    const double ms = bench_floor::ms_since(start);
    state.SetIterationTime(ms / 1e3);
    app_ms += ms;
    start = bench_floor::Clock::now();
    benchmark::DoNotOptimize(orvane_core::call_pure_text("week_insights", sent.at("week_insights"), *meter().real));
    floor_ms += bench_floor::ms_since(start);
    start = bench_floor::Clock::now();
    std::string text;
    stats::append_lean_tasks(text, tasks, true, true);
    benchmark::DoNotOptimize(text);
    encode_ms += bench_floor::ms_since(start);
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["core_alone_ms"] = floor_ms / n;
  state.counters["encode_ms"] = encode_ms / n;
  state.counters["encode_share"] = app_ms > 0 ? encode_ms / app_ms : 0.0;
  state.counters["x_core"] = floor_ms > 0 ? app_ms / floor_ms : 0.0;
}
BENCHMARK(BM_EarlierWeek)->Arg(2000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The Insights page over a fixture library of `tasks`, with the window's numbers of this week,
// handed its history and rendered once.
struct InsightsPageOverLibrary {
  Library lib;
  std::vector<models::Task> tasks = lib.store->tasks();
  std::vector<models::Genre> genres = lib.store->genres();
  stats::StatsTasks lean = stats::stats_tasks(tasks);
  models::OverviewStats overview = stats::compute_overview_from(lean, std::nullopt, {});
  insights::Insights ins = insights::compute_insights_from(lean, tasks, genres, std::nullopt, {});
  InsightsView page;

  explicit InsightsPageOverLibrary(int task_count) : lib(task_count) {
    page.resize(1100, 1000);
    page.set_history(tasks, genres, {});
    render();
  }
  void render() { page.render(overview, ins, genres, 1, false); }
};

// The Insights page's render on this week from the window's own numbers; "core_ms" is the time
// inside the core's commands during it (headline, streak note, comparison, the first week), so
// the page's own share is the rest.
void BM_InsightsRender(benchmark::State& state) {
  install_meter();
  InsightsPageOverLibrary shown(static_cast<int>(state.range(0)));
  std::chrono::nanoseconds inside{0};
  for (auto _ : state) {
    const auto i0 = meter().inside;
    shown.render();
    inside += meter().inside - i0;
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["core_ms"] = std::chrono::duration<double, std::milli>(inside).count() / n;
}
BENCHMARK(BM_InsightsRender)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The page's own part of a refresh on it, shown, as the window makes it: the history handed over,
// then the render on this week; "history_ms" is the handing over alone.
void BM_InsightsPageRefresh(benchmark::State& state) {
  install_meter();
  InsightsPageOverLibrary shown(static_cast<int>(state.range(0)));
  shown.page.show();
  QApplication::processEvents();
  double history_ms = 0;
  for (auto _ : state) {
    const auto start = bench_floor::Clock::now();
    shown.page.set_history(shown.tasks, shown.genres, {});
    history_ms += bench_floor::ms_since(start);
    shown.render();
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["history_ms"] = history_ms / n;
}
BENCHMARK(BM_InsightsPageRefresh)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every project card's figures as the task list asks for them, 200 projects among 2,000 tasks,
// the sessions sought in the whole list; beside it, the core's command alone on each card's text.
void BM_ProjectProgressCards(benchmark::State& state) {
  install_meter();
  std::vector<models::Task> tasks;
  tasks.reserve(2000);
  for (int p = 0; p < 200; ++p) {
    models::Task project;
    project.id = "project-" + std::to_string(p);
    project.is_project = true;
    project.minutes = 120;
    tasks.push_back(project);
  }
  for (int i = 0; tasks.size() < 2000; ++i) {
    models::Task t;
    t.id = "task-" + std::to_string(i);
    t.minutes = 15 + i % 90;
    t.completed = i % 3 == 0;
    if (i % 2 == 0) t.parent_id = "project-" + std::to_string(i % 200);
    tasks.push_back(t);
  }
  std::map<std::string, std::string> sent;
  double app_ms = 0, floor_ms = 0;
  std::vector<std::string> texts;
  for (int p = 0; p < 200; ++p) {
    meter().sent = &sent;
    benchmark::DoNotOptimize(stats::project_progress(tasks[static_cast<std::size_t>(p)], &tasks));
    meter().sent = nullptr;
    texts.push_back(sent.at("project_progress"));
  }
  for (auto _ : state) {
    const bench_floor::Clock::time_point start = bench_floor::Clock::now();
    for (int p = 0; p < 200; ++p)
      benchmark::DoNotOptimize(stats::project_progress(tasks[static_cast<std::size_t>(p)], &tasks));
    app_ms += bench_floor::ms_since(start);
    const bench_floor::Clock::time_point floor_start = bench_floor::Clock::now();
    for (const auto& text : texts) benchmark::DoNotOptimize(orvane_core::call_pure_text("project_progress", text, *meter().real));
    floor_ms += bench_floor::ms_since(floor_start);
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["app_ms"] = app_ms / n;
  state.counters["floor_ms"] = floor_ms / n;
  state.counters["x_floor"] = floor_ms > 0 ? app_ms / floor_ms : 0.0;
}
BENCHMARK(BM_ProjectProgressCards)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The window of a library of `tasks` shown and settled.
std::unique_ptr<Library> shown_library(int tasks, main_window::MainWindowParts* parts = nullptr) {
  install_meter();
  auto lib = std::make_unique<Library>(tasks, parts);
  lib->window->show();
  QApplication::processEvents();
  return lib;
}

// Two themes in turn, so every pass really changes the style sheet.
const QString& next_theme(int& pass) {
  static const QString pair[] = {theme::THEMES().front().id, theme::THEMES().back().id};
  return pair[pass++ % 2];
}

void BM_ApplyThemeWholeWindow(benchmark::State& state) {
  const auto lib = shown_library(static_cast<int>(state.range(0)));
  int pass = 0;
  for (auto _ : state) {
    theme::apply_theme(qApp, next_theme(pass));
    QApplication::processEvents();
  }
}
BENCHMARK(BM_ApplyThemeWholeWindow)
    ->Arg(0)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A theme change as the window makes it (apply_theme_id): every card of the list page, of each
// board column and of two open list windows dropped before the new sheet, every page and both
// windows restyled, the cards built once again; until everything has painted. Against its goal
// of 250 ms at 2,000 tasks, with the card rebuild's share: the same drops and rebuilds without a
// new sheet, measured beside it.
void BM_ApplyThemeId(benchmark::State& state) {
  const auto lib = shown_library(static_cast<int>(state.range(0)));
  main_window::MainWindow& window = *lib->window;
  const auto genres = lib->store->genres();
  const genre_window::Factory make = genre_window::default_factory();
  std::vector<std::unique_ptr<genre_window::GenreWindowBase>> lists;
  for (std::size_t i = 0; i < 2 && i < genres.size(); ++i) {
    lists.emplace_back(make(*lib->store, genres[i].id));
    lists.back()->show();
  }
  window.set_genre_windows([&] {
    std::vector<genre_window::GenreWindowBase*> out;
    for (auto& w : lists) out.push_back(w.get());
    return out;
  });
  QApplication::processEvents();
  auto paint_all = [&] {
    window.repaint();
    for (auto& w : lists) w->repaint();
    QApplication::processEvents();
  };
  int pass = 0;
  double change_ms = 0, rebuild_ms = 0;
  for (auto _ : state) {
    const bench_floor::Clock::time_point start = bench_floor::Clock::now();
    window.apply_theme_id(next_theme(pass).toStdString(), false);
    paint_all();
    change_ms += bench_floor::ms_since(start);
    state.PauseTiming();
    const bench_floor::Clock::time_point again = bench_floor::Clock::now();
    window.tasks()->drop_cards();
    for (auto& [id, column] : window.board()->columns()) column->tasks()->drop_cards();
    for (auto& w : lists) w->task_view()->drop_cards();
    window.refresh(true);
    for (auto& w : lists) w->invalidate_day();
    paint_all();
    rebuild_ms += bench_floor::ms_since(again);
    state.ResumeTiming();
  }
  const double runs = std::max<double>(1, state.iterations());
  state.counters["of_250ms_goal"] = change_ms / runs / 250.0;
  state.counters["card_rebuild_share"] = change_ms > 0 ? rebuild_ms / change_ms : 0.0;
  // Widgets that still carry a sheet of their own: Qt restyles each at every change.
  std::map<std::string, int> own;
  for (QWidget* w : QApplication::allWidgets())
    if (!w->styleSheet().isEmpty()) ++own[w->metaObject()->className()];
  int sheets = 0;
  for (const auto& [name, count] : own) sheets += count;
  state.counters["own_sheets"] = sheets;
  static bool listed = false;
  if (!listed) {
    listed = true;
    for (const auto& [name, count] : own) std::fprintf(stderr, "own sheet: %s x%d\n", name.c_str(), count);
  }
}
// The same theme change with every card kept: the cards paint in the colours of the moment, so
// the new sheet and a repaint are all they need. Beside it, its floor: as many bare widgets as the
// window holds, drawing a text each, painted once.
void BM_ThemeChangeKeepingCards(benchmark::State& state) {
  const auto lib = shown_library(static_cast<int>(state.range(0)));
  main_window::MainWindow& window = *lib->window;
  int pass = 0;
  double change_ms = 0, floor_ms = 0;
  const int widgets = static_cast<int>(QApplication::allWidgets().size());
  std::vector<std::unique_ptr<bench_floor::TextFloor>> floor;
  for (int i = 0; i < widgets; ++i)
    floor.push_back(std::make_unique<bench_floor::TextFloor>(QStringLiteral("Task %1").arg(i), QSize(240, 20)));
  QImage image(240, 20 * 64, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    const bench_floor::Clock::time_point start = bench_floor::Clock::now();
    theme::apply_theme(qApp, next_theme(pass));
    window.composer()->apply_theme();
    window.board()->apply_theme();
    window.refresh(false);
    window.repaint();
    QApplication::processEvents();
    change_ms += bench_floor::ms_since(start);
    state.PauseTiming();
    const bench_floor::Clock::time_point floor_start = bench_floor::Clock::now();
    QPainter painter(&image);
    for (std::size_t i = 0; i < floor.size(); ++i)
      floor[i]->render(&painter, QPoint(0, 20 * static_cast<int>(i % 64)), QRegion(), QWidget::DrawChildren);
    painter.end();
    floor_ms += bench_floor::ms_since(floor_start);
    state.ResumeTiming();
  }
  bench_floor::report(state, change_ms, floor_ms);
  state.counters["widgets"] = widgets;
}
BENCHMARK(BM_ThemeChangeKeepingCards)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_ApplyThemeId)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The update panel's still window picture over the 2,000-task window, beside grab() of the
// window's pages beneath it, alternating.
void BM_UpdatePanelWindowPicture(benchmark::State& state) {
  const auto lib = shown_library(static_cast<int>(state.range(0)));
  auto now = std::make_shared<double>(10.0);
  auto* panel = new update_panel::UpdatePanel(lib->window.get(), {.clock = [now] { return *now; }});
  panel->show_offer(updates::UpdateInfo("1.8.0", "", "https://example.com/Orvane.dmg"), true);
  update_panel::UpdatePanelTestAccess::finish_arrival(*panel);
  QWidget* beneath = lib->window->centralWidget();
  double picture_ms = 0, grab_ms = 0;
  int n = 0;
  for (auto _ : state) {
    const auto ours = [&] { update_panel::UpdatePanelTestAccess::take_under(*panel, *now += 1.5); };
    const auto theirs = [&] { benchmark::DoNotOptimize(beneath->grab()); };
    const auto timed = [](const auto& f) {
      const bench_floor::Clock::time_point start = bench_floor::Clock::now();
      f();
      return bench_floor::ms_since(start);
    };
    if (n++ % 2) {
      picture_ms += timed(ours);
      grab_ms += timed(theirs);
    } else {
      grab_ms += timed(theirs);
      picture_ms += timed(ours);
    }
  }
  state.counters["picture_ms"] = picture_ms / std::max(1, n);
  bench_floor::report(state, picture_ms, grab_ms);
}
BENCHMARK(BM_UpdatePanelWindowPicture)->Arg(2000)->Iterations(21)->Unit(benchmark::kMillisecond);

// ---- A page shown: the window's refresh and a theme change with the Projects or Calendar page
// on screen, the real page beside the stand-in it replaced ----

enum class Page { Projects, Calendar, Insights };

// The window's own parts, but for the one page, which is the stand-in when asked.
class PageParts : public main_window::StandInParts {
 public:
  PageParts(Page page, bool real) : page_(page), real_(real) {}
  views::GenreRailBase* rail() override { return real_parts_->rail(); }
  views::SummaryHeaderBase* header() override { return real_parts_->header(); }
  views::TaskComposerBase* composer() override { return real_parts_->composer(); }
  views::TaskBoardBase* board() override { return real_parts_->board(); }
  views::TaskListViewBase* task_list() override { return real_parts_->task_list(); }
  views::InsightsViewBase* insights_view() override {
    return (page_ != Page::Insights || real_ ? real_parts_ : stand_ins_)->insights_view();
  }
  views::ProjectsViewBase* projects_view() override {
    return (page_ != Page::Projects || real_ ? real_parts_ : stand_ins_)->projects_view();
  }
  views::CalendarViewBase* calendar_view() override {
    return (page_ != Page::Calendar || real_ ? real_parts_ : stand_ins_)->calendar_view();
  }
  imports::ImportsController* imports_controller(store::Store& store, QObject* parent) override {
    return real_parts_->imports_controller(store, parent);
  }
  views::ImportsViewBase* imports_view(imports::ImportsController* controller) override {
    return real_parts_->imports_view(controller);
  }
  update_dialog::UpdateControllerBase* update_controller(QWidget* window, store::Store& store) override {
    return real_parts_->update_controller(window, store);
  }

 private:
  Page page_;
  bool real_;
  std::unique_ptr<main_window::MainWindowParts> real_parts_ = main_window::default_parts();
  std::unique_ptr<main_window::MainWindowParts> stand_ins_ = main_window::stand_in_parts();
};

void show_page(main_window::MainWindow& window, Page page) {
  if (page == Page::Projects) window.show_projects();
  else window.show_calendar();
  QApplication::processEvents();
}

// What a turn of the application's event loop does after a handler: the posted events, and the
// deletions the handler scheduled, which processEvents outside any loop keeps for ever (the
// widgets a render replaced would pile up and be restyled at every later theme change).
void event_loop_turn() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Arguments: the page (0 Projects, 1 Calendar), the real page (1) or its stand-in (0), the tasks.
void BM_PageRefresh(benchmark::State& state) {
  const Page page = state.range(0) == 0 ? Page::Projects : Page::Calendar;
  PageParts parts(page, state.range(1) == 1);
  const auto lib = shown_library(static_cast<int>(state.range(2)), &parts);
  show_page(*lib->window, page);
  for (auto _ : state) {
    lib->window->refresh(false);
    state.PauseTiming();
    event_loop_turn();
    state.ResumeTiming();
  }
  state.SetLabel(std::string(page == Page::Projects ? "projects" : "calendar") + (state.range(1) ? "" : ", stand-in"));
}
BENCHMARK(BM_PageRefresh)
    ->ArgsProduct({{0, 1}, {0, 1}, {2000, 10000}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A theme change as the window makes it, with the page on screen, until everything has painted.
void BM_PageThemeChange(benchmark::State& state) {
  const Page page = state.range(0) == 0 ? Page::Projects : Page::Calendar;
  PageParts parts(page, state.range(1) == 1);
  const auto lib = shown_library(static_cast<int>(state.range(2)), &parts);
  show_page(*lib->window, page);
  // The first pass goes to the theme not in force: a run may be a single pass.
  int first = 0;
  int pass = theme::active_theme() == next_theme(first) ? 1 : 0;
  for (auto _ : state) {
    lib->window->apply_theme_id(next_theme(pass).toStdString(), false);
    lib->window->repaint();
    event_loop_turn();
  }
  state.SetLabel(std::string(page == Page::Projects ? "projects" : "calendar") + (state.range(1) ? "" : ", stand-in"));
}
BENCHMARK(BM_PageThemeChange)
    ->ArgsProduct({{0, 1}, {0, 1}, {2000, 10000}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The window's refresh on its Insights page, with the real page (second arg 1) and with the
// stand-in page in the same window (0, the floor), and the first paint of the window after
// showing the page, in the minimal look (third arg 0) or the glass one (1).
void BM_RefreshOnInsights(benchmark::State& state) {
  install_meter();
  const bool was_tahoe = theme::tahoe();
  theme::set_tahoe(state.range(2) != 0);
  theme::apply_theme(qApp, theme::current_tokens().id);
  PageParts parts(Page::Insights, state.range(1) == 1);
  {
    Library lib(static_cast<int>(state.range(0)), &parts);
    lib.window->resize(1280, 860);
    lib.window->show();
    lib.window->show_insights();
    QApplication::processEvents();
    double paint_ms = 0;
    int paints = 0;
    for (auto _ : state) {
      lib.window->refresh(false);
      state.PauseTiming();
      if (paints < 5) {
        const auto start = bench_floor::Clock::now();
        QImage image(lib.window->size(), QImage::Format_ARGB32_Premultiplied);
        lib.window->render(&image);
        paint_ms += bench_floor::ms_since(start);
        ++paints;
      }
      state.ResumeTiming();
    }
    state.counters["paint_ms"] = paints ? paint_ms / paints : 0.0;
  }
  theme::set_tahoe(was_tahoe);
  theme::apply_theme(qApp, theme::current_tokens().id);
}
BENCHMARK(BM_RefreshOnInsights)
    ->ArgsProduct({{2000, 10000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// ---- The Calendar page in the window, week and month: a refresh until the old grid is gone,
// the first paint after show_calendar from the board in each look, and a theme change, each
// beside the stand-in page (the floor) in the same run, with the answer's item count and the
// core call's share ----

// The calendar's mode (0 week, 1 month) and the real page (1) or its stand-in (0).
struct CalendarCase {
  explicit CalendarCase(const benchmark::State& state)
      : mode(state.range(0) == 0 ? calendar_view::WEEK : calendar_view::MONTH), real(state.range(1) == 1) {}
  std::string label() const { return std::string(mode) + (real ? "" : ", stand-in"); }
  const char* mode;
  bool real;
};

// The items of the period the page shows, and the chips a month shows of them (three a day).
void count_items(benchmark::State& state, Library& lib, const char* mode) {
  const week_calendar::CalendarOptions ask{lib.window->calendar_view()->anchor, false, std::nullopt};
  const std::vector<models::Task> tasks = lib.store->tasks();
  const corebridge::Json answer = std::string(mode) == calendar_view::MONTH ? week_calendar::calendar_month(tasks, ask)
                                                                              : week_calendar::calendar_week(tasks, ask);
  std::size_t items = 0, chips = 0;
  for (const auto& day : answer.at("days")) {
    items += day.at("items").size();
    chips += std::string(mode) == calendar_view::MONTH ? std::min<std::size_t>(3, day.at("items").size())
                                                       : day.at("items").size();
  }
  state.counters["items"] = static_cast<double>(items);
  state.counters["chips"] = static_cast<double>(chips);
}

// The window over the benchmark's tasks (its third argument) on the calendar in the case's mode,
// settled, with the period's counts reported.
std::unique_ptr<Library> calendar_library(benchmark::State& state, const CalendarCase& c, PageParts& parts) {
  auto lib = shown_library(static_cast<int>(state.range(2)), &parts);
  lib->window->show_calendar_in(c.mode);
  QApplication::processEvents();
  count_items(state, *lib, c.mode);
  return lib;
}

// Shows the calendar in `mode` until the window has painted: its time in ms, and the core's
// time added to `inside`.
double timed_show(main_window::MainWindow& window, const char* mode, std::chrono::nanoseconds& inside) {
  const auto i0 = meter().inside;
  const bench_floor::Clock::time_point start = bench_floor::Clock::now();
  window.show_calendar_in(mode);
  window.repaint();
  QApplication::processEvents();
  inside += meter().inside - i0;
  return bench_floor::ms_since(start);
}

void report_core(benchmark::State& state, std::chrono::nanoseconds inside, double total_ms) {
  const double runs = std::max<double>(1, state.iterations());
  const double core_ms = std::chrono::duration<double, std::milli>(inside).count();
  state.counters["core_ms"] = core_ms / runs;
  state.counters["core_share"] = total_ms > 0 ? core_ms / total_ms : 0.0;
}

// Arguments: the mode, the real page or the stand-in, the tasks. The old grid's deletion, which
// the next pass of the event loop makes, is inside the time.
void BM_CalendarRefresh(benchmark::State& state) {
  const CalendarCase c(state);
  PageParts parts(Page::Calendar, c.real);
  const auto lib = calendar_library(state, c, parts);
  std::chrono::nanoseconds inside{0};
  double total_ms = 0;
  for (auto _ : state) {
    const auto i0 = meter().inside;
    const bench_floor::Clock::time_point start = bench_floor::Clock::now();
    lib->window->refresh(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    total_ms += bench_floor::ms_since(start);
    inside += meter().inside - i0;
  }
  report_core(state, inside, total_ms);
  state.SetLabel(c.label());
}
BENCHMARK(BM_CalendarRefresh)
    ->ArgsProduct({{0, 1}, {0, 1}, {2000, 10000}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The look for a benchmark's run: glass (1) or minimal (0), the theme applied again in it.
struct BenchLook {
  explicit BenchLook(bool glass) : saved(theme::tahoe()) { set(glass); }
  ~BenchLook() { set(saved); }
  static void set(bool glass) {
    theme::set_tahoe(glass);
    theme::apply_theme(qApp, theme::active_theme());
  }
  bool saved;
};

// Arguments: the mode, the real page or the stand-in, the look (1 glass), the tasks. A window
// made and shown on the board (outside the time), then the calendar shown until the window has
// painted: the page builds its first grid.
void BM_CalendarFirstPaint(benchmark::State& state) {
  const CalendarCase c(state);
  const BenchLook look(state.range(2) != 0);
  PageParts parts(Page::Calendar, c.real);
  const auto lib = shown_library(static_cast<int>(state.range(3)), &parts);
  std::chrono::nanoseconds inside{0};
  double total_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    lib->window.reset();
    main_window::MainWindowOptions options;
    options.parts = &parts;
    lib->window = std::make_unique<main_window::MainWindow>(*lib->store, nullptr, options);
    lib->window->show();
    QApplication::processEvents();
    state.ResumeTiming();
    total_ms += timed_show(*lib->window, c.mode, inside);
  }
  count_items(state, *lib, c.mode);
  report_core(state, inside, total_ms);
  state.SetLabel(c.label() + (state.range(2) ? ", glass" : ", minimal"));
}
BENCHMARK(BM_CalendarFirstPaint)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}, {2000, 10000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Back to the calendar from the board (outside the time) until the window has painted: the page
// kept its grid while hidden and draws the same week or month again. Arguments as the refresh's.
void BM_CalendarShownAgain(benchmark::State& state) {
  const CalendarCase c(state);
  PageParts parts(Page::Calendar, c.real);
  const auto lib = calendar_library(state, c, parts);
  main_window::MainWindow& window = *lib->window;
  std::chrono::nanoseconds inside{0};
  double total_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    window._on_rail_genre(std::nullopt);
    window.repaint();
    QApplication::processEvents();
    state.ResumeTiming();
    total_ms += timed_show(window, c.mode, inside);
  }
  report_core(state, inside, total_ms);
  state.SetLabel(c.label());
}
BENCHMARK(BM_CalendarShownAgain)
    ->ArgsProduct({{0, 1}, {0, 1}, {2000, 10000}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A theme change as the window makes it with the calendar shown, until everything has painted.
// Run it alone (--benchmark_filter): windows of earlier benchmarks stay alive in the process.
void BM_CalendarThemeChange(benchmark::State& state) {
  const CalendarCase c(state);
  PageParts parts(Page::Calendar, c.real);
  const auto lib = calendar_library(state, c, parts);
  int pass = 0;
  for (auto _ : state) {
    lib->window->apply_theme_id(next_theme(pass).toStdString(), false);
    lib->window->repaint();
    QApplication::processEvents();
  }
  state.counters["widgets"] = static_cast<double>(QApplication::allWidgets().size());
  // The page's own: each is restyled once for every ancestor at a change of sheet.
  const QList<QWidget*> page = lib->window->calendar_view()->findChildren<QWidget*>();
  state.counters["page_widgets"] = static_cast<double>(page.size());
  std::map<std::string, int> classes;
  for (QWidget* w : page) ++classes[w->metaObject()->className()];
  for (const auto& [name, count] : classes)
    if (count > 20) std::fprintf(stderr, "%s: %s x%d\n", c.label().c_str(), name.c_str(), count);
  state.SetLabel(c.label());
}
BENCHMARK(BM_CalendarThemeChange)
    ->ArgsProduct({{0, 1}, {0, 1}, {2000}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// ---- Backups through the window's own path: the save and open dialogs answered, the
// question answered Replace and confirmed, the messages dismissed ----

using bench_prompts::AnsweringPrompts;

// The process's resident peak in MiB, and its reset (Linux: clear_refs 5).
double peak_rss_mb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

AnsweringPrompts& answer_with(main_window::MainWindow& window, const fs::path& path) {
  auto prompts = std::make_unique<AnsweringPrompts>(QString::fromStdString(path.string()));
  AnsweringPrompts& out = *prompts;
  window.set_prompts(std::move(prompts));
  return out;
}

// Export of the 10,000-task library as a backup (about 5 MB), as the window makes it.
void BM_WindowBackupExport(benchmark::State& state) {
  const auto lib = shown_library(static_cast<int>(state.range(0)));
  const fs::path file = lib->dir / "bench.orvane.json";
  answer_with(*lib->window, file);
  for (auto _ : state) lib->window->export_backup();
  state.counters["file_mb"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
}
BENCHMARK(BM_WindowBackupExport)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Replace-import of that backup with the refresh (and the theme shown again) after it, against
// its goal of 2 s.
void BM_WindowBackupReplaceImport(benchmark::State& state) {
  const auto lib = shown_library(static_cast<int>(state.range(0)));
  const fs::path file = lib->dir / "bench.orvane.json";
  backup::write_export(*lib->store, file);
  AnsweringPrompts& prompts = answer_with(*lib->window, file);
  double total_ms = 0;
  for (auto _ : state) {
    const bench_floor::Clock::time_point start = bench_floor::Clock::now();
    if (!lib->window->import_backup_file()) state.SkipWithError(prompts.failed.c_str());
    QApplication::processEvents();
    total_ms += bench_floor::ms_since(start);
  }
  state.counters["of_2s_goal"] = total_ms / std::max<double>(1, state.iterations()) / 2000.0;
}
BENCHMARK(BM_WindowBackupReplaceImport)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The resident peak of a replace-import of a 50 MB backup: the 10,000 tasks with long notes.
void BM_WindowBackupImportPeakMemory(benchmark::State& state) {
  const auto lib = shown_library(10000);
  const fs::path file = lib->dir / "big.orvane.json";
  {
    corebridge::Json data = corebridge::json_loads(backup::export_json_text(*lib->store));
    const std::string notes(5000, 'n');
    for (auto& list : data["lists"])
      for (auto& task : list["tasks"]) task["description"] = notes;
    std::ofstream(file, std::ios::binary) << data.dump();
  }
  AnsweringPrompts& prompts = answer_with(*lib->window, file);
  double peak = 0, before = 0;
  for (auto _ : state) {
    reset_peak_rss();
    before = peak_rss_mb();
    if (!lib->window->import_backup_file()) state.SkipWithError(prompts.failed.c_str());
    peak = peak_rss_mb();
  }
  state.counters["file_mb"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
  state.counters["peak_rss_mb"] = peak;
  state.counters["peak_growth_mb"] = peak - before;
}
BENCHMARK(BM_WindowBackupImportPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
