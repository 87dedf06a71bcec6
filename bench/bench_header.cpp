// The summary header: an unchanged list handed to the stat ticker; one ticker paint half-way
// through a slide beside one chip button's paint; a render with unchanged numbers, beside the
// core's headline alone; and a 1200 × 230 header painted with its wash at 0.5 beside the bare
// glass card, in both looks. Medians of repeated runs, wall and processor time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVariantAnimation>

#include "look/glass_card.h"
#include "look/theme.h"
#include "rules/insights.h"
#include "text_floor.h"
#include "views/header/stat_ticker.h"
#include "views/header/summary_header.h"
#include "widgets/controls.h"

namespace {

models::OverviewStats day_numbers() {
  models::OverviewStats s;
  s.today = {2, 5, 95, 190, 95};
  s.week = {9, 20, 420, 1200, 780};
  s.month = {30, 80, 1400, 4000, 2600};
  s.remaining_today_minutes = 95;
  s.due_today_count = 3;
  s.overdue_count = 2;
  return s;
}

using bench_floor::paint_beside;

void BM_TickerSetItemsUnchanged(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  StatTicker ticker;
  const std::vector<TickerItem> items = ticker_items(day_numbers(), 4);
  ticker.set_items(items);
  const std::vector<TickerItem> again = items;
  for (auto _ : state) ticker.set_items(again);
}
BENCHMARK(BM_TickerSetItemsUnchanged)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Half-way through a slide, both items painted; the floor is one chip button of the same kind
// of translucent capsule.
void BM_PaintTickerMidSlide(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  StatTicker ticker;
  ticker.set_items(ticker_items(day_numbers(), 4));
  ticker.resize(ticker.width(), StatTicker::HEIGHT);
  ticker.advance();
  QVariantAnimation* slide = ticker.slide();
  slide->pause();
  slide->setEasingCurve(QEasingCurve::Linear);
  slide->setCurrentTime(slide->duration() / 2);
  ChipButton chip(QStringLiteral("Insights  \u203A"));
  chip.resize(chip.sizeHint());
  QImage image(ticker.width(), 40, QImage::Format_ARGB32_Premultiplied);
  paint_beside(
      state,
      [&] {
        image.fill(Qt::transparent);
        ticker.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
      },
      [&] {
        image.fill(Qt::transparent);
        chip.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
      });
}
BENCHMARK(BM_PaintTickerMidSlide)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The window's render of unchanged numbers; beside it, the headline alone on the same numbers.
void BM_HeaderRenderUnchanged(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  SummaryHeader header;
  header.resize(1200, 230);
  const models::OverviewStats stats = day_numbers();
  insights::Insights ins;
  ins.streak = 4;
  const std::vector<models::Genre> genres;
  header.render(stats, genres, false, 0, ins);
  double render_ms = 0, headline_ms = 0;
  for (auto _ : state) {
    auto start = bench_floor::Clock::now();
    header.render(stats, genres, false, 0, ins);
    const double ms = bench_floor::ms_since(start);
    state.SetIterationTime(ms / 1e3);
    render_ms += ms;
    start = bench_floor::Clock::now();
    benchmark::DoNotOptimize(insights::headline(stats, ins));
    headline_ms += bench_floor::ms_since(start);
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["headline_ms"] = headline_ms / n;
  state.counters["without_headline_ms"] = (render_ms - headline_ms) / n;
}
BENCHMARK(BM_HeaderRenderUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The header's own painting (its glass and the wash, not its children) beside a bare glass card
// of the same size; argument 1 the glass look, 0 the minimal one.
void BM_PaintHeaderWash(benchmark::State& state) {
  const bool tahoe = state.range(0) != 0;
  theme::set_tahoe(tahoe);
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  SummaryHeader header;
  header.resize(1200, 230);
  header.set_wash(0.5);
  GlassCard bare;
  bare.resize(1200, 230);
  QImage image(1200, 230, QImage::Format_ARGB32_Premultiplied);
  paint_beside(
      state,
      [&] {
        image.fill(Qt::transparent);
        static_cast<QWidget&>(header).render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
      },
      [&] {
        image.fill(Qt::transparent);
        bare.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
      });
  theme::set_tahoe(true);
}
BENCHMARK(BM_PaintHeaderWash)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
