// The sidebar: its list of 50 lists painted into an image, at rest with one row selected (the
// delegate's work for every row the view shows); and set_genres with 50 lists, once with the
// data it already shows (every refresh of the window) and once with a list renamed each time
// (a rebuild). Medians of repeated runs; wall time beside CPU time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include "bench/moonlight_theme.h"
#include "seam/models.h"
#include "views/sidebar/genre_rail.h"

namespace {

constexpr int LISTS = 50;

std::vector<models::Genre> lists(const std::string& suffix = {}) {
  static const char* colours[] = {"#81C784", "#F06292", "#64B5F6", "#FFB74D", "#BA68C8", "#4DD0E1"};
  std::vector<models::Genre> out;
  for (int i = 0; i < LISTS; ++i) {
    models::Genre g;
    g.id = "g" + std::to_string(i);
    g.name = "List number " + std::to_string(i) + (i == 7 ? suffix : "");
    g.color = colours[i % 6];
    out.push_back(g);
  }
  return out;
}

views::OpenCounts counts() {
  views::OpenCounts c{{std::nullopt, 500}};
  for (int i = 0; i < LISTS; ++i) c[std::string("g") + std::to_string(i)] = i % 9;
  return c;
}

void BM_SidebarRowsPaint(benchmark::State& state) {
  use_moonlight();
  genre_rail::GenreRail rail;
  rail.resize(genre_rail::GenreRail::WIDTH, LISTS * 35 + 400);
  rail.set_genres(lists(), std::string("g3"), counts());
  rail.show();
  QApplication::processEvents();
  while (rail.list()->glide()->isActive()) rail.list()->_step();
  QWidget* viewport = rail.list()->viewport();
  QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    viewport->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    benchmark::DoNotOptimize(image.bits());
  }
  state.counters["rows"] = rail.list()->count();
}
BENCHMARK(BM_SidebarRowsPaint)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_SidebarSetGenresUnchanged(benchmark::State& state) {
  use_moonlight();
  genre_rail::GenreRail rail;
  const auto genres = lists();
  const auto c = counts();
  rail.set_genres(genres, std::string("g3"), c);
  for (auto _ : state) rail.set_genres(genres, std::string("g3"), c);
}
BENCHMARK(BM_SidebarSetGenresUnchanged)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_SidebarSetGenresRebuild(benchmark::State& state) {
  use_moonlight();
  genre_rail::GenreRail rail;
  const auto a = lists(" A");
  const auto b = lists(" B");
  const auto c = counts();
  bool flip = false;
  for (auto _ : state) {
    rail.set_genres(flip ? a : b, std::string("g3"), c);
    flip = !flip;
  }
}
BENCHMARK(BM_SidebarSetGenresRebuild)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
