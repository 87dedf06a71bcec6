// The Insights charts painted into an image: the week chart at 700 × 190, thirty list rows, six
// deadlines and the heat grid (its week start from a stand-in reader, and once more from a real
// library). Each beside, in the same iteration and image, a plain fillRect of the image and one
// chip (the floor of a translucent antialiased shape). Wall and processor time; the heat grid on
// a library also beside one read of a stored preference.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <random>

#include "look/theme.h"
#include "seam/store.h"
#include "system/prefs.h"
#include "text_floor.h"
#include "wall_cpu.h"
#include "widgets/controls.h"
#include "widgets/insights/bar_chart.h"
#include "widgets/insights/heat_grid.h"
#include "widgets/insights/list_progress.h"
#include "widgets/insights/upcoming_list.h"

namespace {

namespace fs = std::filesystem;

using bench_floor::Timed;

// Paints `widget` into an image of its size per iteration (manual time: the paint alone),
// beside the fill, the chip and `extra` when given ("extra_ms").
void paint_timed(benchmark::State& state, QWidget& widget, const std::function<void()>& extra = {}) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  ChipButton chip(QStringLiteral("Reading list"));
  chip.resize(chip.sizeHint());
  Timed measured, fill, one_chip, more;
  for (auto _ : state) {
    image.fill(Qt::transparent);
    const double before = measured.wall;
    measured.run([&] { widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); });
    state.SetIterationTime((measured.wall - before) / 1e3);
    fill.run([&] {
      QPainter p(&image);
      p.fillRect(image.rect(), QColor(20, 20, 30));
    });
    one_chip.run([&] { chip.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); });
    if (extra) more.run(extra);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = measured.cpu / n;
  state.counters["fill_ms"] = fill.wall / n;
  state.counters["chip_ms"] = one_chip.wall / n;
  state.counters["chip_cpu_ms"] = one_chip.cpu / n;
  if (extra) state.counters["extra_ms"] = more.wall / n;
}

std::vector<insights::DayBar> week() {
  std::vector<insights::DayBar> days;
  const date::sys_days monday = date::sys_days(date::year(2026) / date::December / 21);
  for (int i = 0; i < 7; ++i) {
    insights::DayBar d;
    d.day = date::year_month_day(monday + date::days(i));
    d.label = std::string(insights::WEEKDAYS[static_cast<std::size_t>(i)]);
    d.done_minutes = i < 4 ? 30 + 25 * i : 0;
    d.done_count = i < 4 ? 1 + i : 0;
    d.planned_minutes = i % 2 ? 45 : 0;
    d.is_today = i == 3;
    d.is_future = i > 3;
    days.push_back(d);
  }
  return days;
}

void BM_PaintBarChart(benchmark::State& state) {
  BarChart chart;
  chart.resize(700, 190);
  chart.set_days(week(), false);
  paint_timed(state, chart);
}
BENCHMARK(BM_PaintBarChart)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_PaintListProgress30(benchmark::State& state) {
  std::vector<insights::ListRow> rows;
  for (int i = 0; i < 30; ++i)
    rows.push_back({"g" + std::to_string(i), "List " + std::to_string(i), "#3478F6", 10 * i, 300 - 10 * i, i, i % 3});
  ListProgress widget;
  widget.set_rows(rows, false);
  widget.resize(420, ListProgress::ROW * 30);
  paint_timed(state, widget);
}
BENCHMARK(BM_PaintListProgress30)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_PaintUpcomingList(benchmark::State& state) {
  std::vector<insights::UpcomingItem> items;
  for (int i = 0; i < 6; ++i)
    items.push_back({"t", "A deadline with a title long enough to be cut at its room", "#34C759", "Tomorrow", i == 0, 30});
  UpcomingList widget;
  widget.set_items(items);
  widget.resize(340, UpcomingList::ROW * 6);
  paint_timed(state, widget);
}
BENCHMARK(BM_PaintUpcomingList)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

std::vector<std::optional<std::int64_t>> heat() {
  std::vector<std::optional<std::int64_t>> cells;
  for (int i = 0; i < 31; ++i) cells.emplace_back(i % 6);
  cells.resize(35);
  return cells;
}

void BM_PaintHeatGrid(benchmark::State& state) {
  prefs::Reader previous = prefs::set_reader([](const std::string&) { return std::optional<std::string>("mon@09"); });
  HeatGrid grid;
  grid.set_cells(heat());
  paint_timed(state, grid);
  prefs::set_reader(std::move(previous));
}
BENCHMARK(BM_PaintHeatGrid)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The week start read from a real library at each paint; "extra_ms" is one Store::get_meta.
void BM_PaintHeatGridOnLibrary(benchmark::State& state) {
  std::random_device rd;
  const fs::path dir = fs::temp_directory_path() / ("orvane-bench-heat-" + std::to_string(rd()));
  fs::create_directories(dir);
  const auto previous_path = store::set_database_path([dir] { return dir / "velora.db"; });
  {
    store::Store store;
    store.set_meta("week_start", "mon@09");
    prefs::Reader previous = prefs::set_reader([&store](const std::string& key) { return store.get_meta(key); });
    HeatGrid grid;
    grid.set_cells(heat());
    paint_timed(state, grid, [&] { benchmark::DoNotOptimize(store.get_meta("week_start")); });
    prefs::set_reader(std::move(previous));
  }
  store::set_database_path(previous_path);
  fs::remove_all(dir);
}
BENCHMARK(BM_PaintHeatGridOnLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
