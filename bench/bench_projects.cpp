// The Projects page and the quick-search overlay: the task search over 10,000 tasks with notes
// (and with ten huge notes among them), the page's render of 100 projects of 10 sessions beside
// the share its rule calls take, the overlay's painted rows and pill frame beside one chip, and
// the overlay itself: typing a search over 10,000 tasks, opening over them, its shadow and one
// frame of its growth beside the bare glass panel.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "bench/moonlight_theme.h"
#include "bench/text_floor.h"
#include "rules/spotlight_search.h"
#include "rules/stats.h"
#include "rules/timefmt.h"
#include "views/projects/project_card.h"
#include "views/projects/projects_view.h"
#include "views/spotlight/spotlight.h"
#include "widgets/controls.h"
#include "widgets/spotlight/spotlight_parts.h"

namespace {

std::string notes(int i, std::size_t length) {
  static const std::string words = "call the venue about dates and the budget for travel and dinner ";
  std::string out;
  while (out.size() < length) out += words;
  out.resize(length);
  out += " n" + std::to_string(i);
  return out;
}

std::vector<models::Task> search_library(int n, int huge) {
  const auto now = timefmt::now_local();
  std::vector<models::Task> out;
  for (int i = 0; i < n; ++i) {
    models::Task t;
    t.id = "t" + std::to_string(i);
    t.title = "Task number " + std::to_string(i) + (i % 7 ? " buy things" : " buy milk");
    t.description = notes(i, i < huge ? 50'000 : 200);
    if (i % 3) t.due_at = timefmt::AwareDateTime{now.wall + std::chrono::hours(i % 200), now.offset_s, {}};
    t.completed = i % 5 == 0;
    out.push_back(std::move(t));
  }
  return out;
}

// Two words, found in about one task in seven, as a person types "buy milk".
void BM_SpotlightSearch(benchmark::State& state) {
  const auto tasks = search_library(10'000, static_cast<int>(state.range(0)));
  std::size_t found = 0;
  for (auto _ : state) {
    const auto result = spotlight::search_tasks(tasks, "milk buy", true);
    found = result.size();
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["found"] = static_cast<double>(found);
  state.counters["huge_notes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SpotlightSearch)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

std::vector<models::Task> projects_library(int projects, int sessions) {
  const auto now = timefmt::now_local();
  std::vector<models::Task> out;
  for (int p = 0; p < projects; ++p) {
    models::Task project;
    project.id = "p" + std::to_string(p);
    project.title = "Project number " + std::to_string(p) + " with a title of ordinary length";
    project.genre_id = p % 2 ? "g1" : "g2";
    project.is_project = true;
    if (p % 3 == 0) project.due_at = timefmt::AwareDateTime{now.wall + std::chrono::hours(24 * (p % 9)), now.offset_s, {}};
    out.push_back(project);
    for (int s = 0; s < sessions; ++s) {
      models::Task t;
      t.id = project.id + "s" + std::to_string(s);
      t.title = "Project Worktime: " + project.title;
      t.parent_id = project.id;
      t.minutes = 30 + 15 * (s % 4);
      t.completed = s < p % sessions;
      if (s % 4) t.due_at = timefmt::AwareDateTime{now.wall + std::chrono::hours(24 * (s - 3)), now.offset_s, {}};
      t.sort_order = s;
      out.push_back(std::move(t));
    }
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

// The render itself; beside it, in each iteration, the rule calls it makes (progress, due texts,
// overdue, lengths) alone, and the widgets it built.
void BM_ProjectsView_Render(benchmark::State& state) {
  use_moonlight();
  const auto tasks = projects_library(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const auto lists = genres();
  projects_view::ProjectsView view;
  view.resize(640, 900);
  view.show();
  double rules_ms = 0;
  int widgets = 0;
  for (auto _ : state) {
    view.render(tasks, lists, false);
    state.PauseTiming();
    settle();
    widgets = static_cast<int>(view.widget()->findChildren<QWidget*>().size());
    const bench_floor::Clock::time_point start = bench_floor::Clock::now();
    const timefmt::AwareDateTime now = timefmt::now_local();
    for (const auto& e : projects_view::group_projects(tasks).active) {
      benchmark::DoNotOptimize(stats::project_progress(*e.project, nullptr, &e.sessions));
      for (const auto* s : e.sessions) {
        if (s->due_at) {
          benchmark::DoNotOptimize(project_card::due_text(*s->due_at, now));
          if (!s->completed) benchmark::DoNotOptimize(project_card::is_overdue(*s->due_at, now));
        }
        benchmark::DoNotOptimize(project_card::minutes_text(s->minutes));
      }
    }
    rules_ms += bench_floor::ms_since(start);
    state.ResumeTiming();
  }
  state.counters["rules_ms"] = rules_ms / static_cast<double>(state.iterations());
  state.counters["widgets"] = widgets;
}
BENCHMARK(BM_ProjectsView_Render)
    ->Args({100, 10})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// Seven two-line task rows into a 560 px wide image, beside one chip painted in the same run
// (the floor of a translucent antialiased capsule).
void BM_SpotlightRows(benchmark::State& state) {
  use_moonlight();
  spotlight::RowList rows;
  rows.resize(560, 330);
  std::vector<spotlight::Row> seven;
  for (int i = 0; i < 7; ++i)
    seven.push_back({"Task number " + std::to_string(i) + " with a title of ordinary length", "Work · Tomorrow · 45m",
                     "#81C784", i == 3, ""});
  rows.set_rows(seven);
  rows._fade_to(1.0);
  ChipButton chip(QStringLiteral("Tomorrow"));
  chip.resize(chip.sizeHint());
  QImage image(560, 330, QImage::Format_ARGB32_Premultiplied);
  QImage chip_image(chip.size(), QImage::Format_ARGB32_Premultiplied);
  double rows_ms = 0, chip_ms = 0;
  for (auto _ : state) {
    const bench_floor::Clock::time_point start = bench_floor::Clock::now();
    image.fill(Qt::transparent);
    rows.render(&image);
    const double ms = bench_floor::ms_since(start);
    state.SetIterationTime(ms / 1e3);
    rows_ms += ms;
    const bench_floor::Clock::time_point chip_start = bench_floor::Clock::now();
    chip_image.fill(Qt::transparent);
    chip.render(&chip_image);
    chip_ms += bench_floor::ms_since(chip_start);
  }
  state.counters["chip_ms"] = chip_ms / static_cast<double>(state.iterations());
  state.counters["x_chip"] = chip_ms > 0 ? rows_ms / chip_ms : 0;
}
BENCHMARK(BM_SpotlightRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();

// One frame of a pill's roll (both values on screen), beside one chip.
void BM_SpotlightPillFrame(benchmark::State& state) {
  use_moonlight();
  spotlight::ValuePill pill;
  pill.set_value(QStringLiteral("Work"), {.color = QStringLiteral("#81C784")});
  pill.set_value(QStringLiteral("Reading list"), {.color = QStringLiteral("#F06292"), .direction = {1, 0}});
  pill._tick(0.5);
  ChipButton chip(QStringLiteral("Tomorrow"));
  chip.resize(chip.sizeHint());
  QImage image(pill.size(), QImage::Format_ARGB32_Premultiplied);
  QImage chip_image(chip.size(), QImage::Format_ARGB32_Premultiplied);
  double pill_ms = 0, chip_ms = 0;
  for (auto _ : state) {
    const bench_floor::Clock::time_point start = bench_floor::Clock::now();
    image.fill(Qt::transparent);
    pill.render(&image);
    const double ms = bench_floor::ms_since(start);
    state.SetIterationTime(ms / 1e3);
    pill_ms += ms;
    const bench_floor::Clock::time_point chip_start = bench_floor::Clock::now();
    chip_image.fill(Qt::transparent);
    chip.render(&chip_image);
    chip_ms += bench_floor::ms_since(chip_start);
  }
  state.counters["chip_ms"] = chip_ms / static_cast<double>(state.iterations());
  state.counters["x_chip"] = chip_ms > 0 ? pill_ms / chip_ms : 0;
}
BENCHMARK(BM_SpotlightPillFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();

// ---- The overlay over a 900 x 600 page --------------------------------------------------------

struct OverlayScene {
  QWidget page;
  std::vector<models::Task> tasks = search_library(10'000, 0);
  std::vector<models::Genre> genres;
  spotlight::Spotlight* overlay;
  OverlayScene() {
    use_moonlight();
    for (int i = 0; i < 20; ++i) genres.push_back({.id = "g" + std::to_string(i), .name = "List " + std::to_string(i), .color = "#81C784"});
    for (std::size_t i = 0; i < tasks.size(); ++i) tasks[i].genre_id = "g" + std::to_string(i % 20);
    page.resize(900, 600);
    page.show();
    overlay = new spotlight::Spotlight(&page, {[this] { return genres; }, [this] { return tasks; }, [] { return 30; },
                                               [] { return std::nullopt; }});
  }
};

// A keystroke in the search mode: the search, the rows and the panel's new height.
void BM_SpotlightTyping(benchmark::State& state) {
  OverlayScene scene;
  auto& o = *scene.overlay;
  o.open();
  o._finish_open();
  o.choose(spotlight::SEARCH);
  int n = 0;
  for (auto _ : state) {
    o._on_text(++n % 2 ? QStringLiteral("milk buy") : QStringLiteral("number 1"));
    benchmark::DoNotOptimize(o.found.data());
  }
  state.counters["rows"] = static_cast<double>(o.list->rows().size());
}
BENCHMARK(BM_SpotlightTyping)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();

// Opening over 10,000 tasks, the readers' own copies taken out: the overlay's share.
void BM_SpotlightOpen(benchmark::State& state) {
  OverlayScene scene;
  auto& o = *scene.overlay;
  double readers_ms = 0;
  for (auto _ : state) {
    const bench_floor::Clock::time_point start = bench_floor::Clock::now();
    o.open();
    const double ms = bench_floor::ms_since(start);
    const bench_floor::Clock::time_point copy = bench_floor::Clock::now();
    auto a = scene.genres;
    auto b = scene.tasks;
    benchmark::DoNotOptimize(b.data());
    const double copy_ms = bench_floor::ms_since(copy);
    readers_ms += copy_ms;
    state.SetIterationTime((ms - copy_ms) / 1e3);
    o.close_panel();
    o._finish_close();
  }
  state.counters["readers_ms"] = readers_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SpotlightOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();

// The shadow image made again for a new panel size (range 0: on a one-pixel target, so the
// draw is clipped away), and the cached image drawn on the page (range 1).
void BM_SpotlightShadow(benchmark::State& state) {
  OverlayScene scene;
  auto& o = *scene.overlay;
  o.open();
  o._finish_open();
  const bool remake = state.range(0) == 0;
  QImage image(remake ? QSize(1, 1) : scene.page.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    if (remake) o._shadow_cache.reset();
    QPainter p(&image);
    o._paint_shadow(p);
  }
}
BENCHMARK(BM_SpotlightShadow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();

// One frame of the opening (placing and painting the overlay with its panel and rows) beside
// the bare glass panel of the same size painted in the same run; range(0) is the glass look.
void BM_SpotlightFrame(benchmark::State& state) {
  OverlayScene scene;
  const bool was = theme::tahoe();
  theme::set_tahoe(state.range(0) != 0);
  auto& o = *scene.overlay;
  o.open();
  o._finish_open();
  spotlight::GlassPanel bare;
  bare.setAttribute(Qt::WA_TranslucentBackground);
  QImage image(scene.page.size(), QImage::Format_ARGB32_Premultiplied);
  double bare_ms = 0, total_ms = 0;
  int n = 0;
  for (auto _ : state) {
    const bench_floor::Clock::time_point start = bench_floor::Clock::now();
    o._grow(0.5 + 0.5 * ((++n % 10) / 10.0));
    image.fill(Qt::white);
    o.render(&image);
    const double ms = bench_floor::ms_since(start);
    total_ms += ms;
    bare.resize(o.panel->size());
    const bench_floor::Clock::time_point bare_start = bench_floor::Clock::now();
    image.fill(Qt::white);
    bare.render(&image);
    const double b = bench_floor::ms_since(bare_start);
    bare_ms += b;
    state.SetIterationTime((ms - b) / 1e3);
  }
  state.counters["bare_ms"] = bare_ms / static_cast<double>(state.iterations());
  state.counters["frame_ms"] = total_ms / static_cast<double>(state.iterations());
  theme::set_tahoe(was);
}
BENCHMARK(BM_SpotlightFrame)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();

}  // namespace
