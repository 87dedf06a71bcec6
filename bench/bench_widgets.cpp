// The painted controls: a hundred chips painted into one image, as a composer and a screen of
// cards show them, beside a floor of bare widgets drawing the same texts; the flow layout's
// height query over a row of thirty chips; a dropdown of a hundred items opening (placement,
// the fade's start and the list's first paint); and a date popup built and laid out (calendar,
// Time box, quick times, "Done" and the popup chrome); the activity rings painted beside one
// antialiased ellipse of their size, the two-line label fitting a long sentence, and a list's
// overview card rendered with its headline.
// Medians of repeated runs.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "look/theme.h"
#include "widgets/controls.h"
#include "widgets/forms/date_field.h"
#include "widgets/overview.h"
#include "widgets/rings.h"
#include "widgets/forms/round_combo.h"
#include "text_floor.h"

namespace {

const char* const LABELS[] = {"Today", "Tomorrow", "30 min", "Work", "Reading list", "Next week", "Project", "2 h"};

// Beside the chips, in each iteration, the floor: as many bare translucent widgets of the same
// sizes drawing the same texts into the same image; "x_floor" is the ratio.
void BM_PaintChips(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  std::vector<std::unique_ptr<ChipButton>> chips;
  std::vector<std::unique_ptr<bench_floor::TextFloor>> floor;
  for (int i = 0; i < 100; ++i) {
    auto chip = std::make_unique<ChipButton>(QString::fromLatin1(LABELS[i % 8]));
    chip->resize(chip->sizeHint());
    chip->setChecked(i % 5 == 0);
    floor.push_back(std::make_unique<bench_floor::TextFloor>(chip->text(), chip->size(), Qt::AlignCenter));
    chips.push_back(std::move(chip));
  }
  QImage image(120, 32 * 100, QImage::Format_ARGB32_Premultiplied);
  double chips_ms = 0, floor_ms = 0;
  for (auto _ : state) {
    const double ms = bench_floor::render_stacked(image, chips, 32);
    state.SetIterationTime(ms / 1e3);
    chips_ms += ms;
    floor_ms += bench_floor::render_stacked(image, floor, 32);
  }
  bench_floor::report(state, chips_ms, floor_ms);
}
BENCHMARK(BM_PaintChips)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_FlowHeightForWidth(benchmark::State& state) {
  QWidget host;
  auto* flow = new FlowLayout(&host, 6, 6);
  for (int i = 0; i < 30; ++i) flow->addWidget(new ChipButton(QString::fromLatin1(LABELS[i % 8])));
  int width = 300;
  for (auto _ : state) {
    // A different width each time, so nothing a layout might cache answers for it.
    width = width == 300 ? 301 : 300;
    benchmark::DoNotOptimize(flow->heightForWidth(width));
  }
}
BENCHMARK(BM_FlowHeightForWidth)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_RoundComboOpen(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  QWidget window;
  window.resize(320, 80);
  auto* combo = new RoundCombo(&window);
  combo->setGeometry(20, 20, 220, 32);
  for (int i = 0; i < 100; ++i) combo->addItem(QStringLiteral("List %1 · %2").arg(i).arg(LABELS[i % 8]), i);
  combo->setCurrentIndex(42);
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    combo->showPopup();
    // The list's first paint, as the screen would show it.
    benchmark::DoNotOptimize(combo->view()->window()->grab());
    state.PauseTiming();
    combo->hidePopup();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RoundComboOpen)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Everything an opening builds before it shows: the widgets, their style sheets and the layout.
void BM_DatePopupBuild(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  DateField field(QDateTime(QDate(2026, 3, 3), QTime(21, 5)), {.with_time = true});
  for (auto _ : state) {
    QMenu* menu = field._popup();
    menu->adjustSize();
    benchmark::DoNotOptimize(menu->size());
    delete menu;
  }
}
BENCHMARK(BM_DatePopupBuild)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Milliseconds of this thread's processor time.
double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Three rings with their dots at 156 px into an image, beside the anchor: one antialiased
// ellipse of the same size into the same image, in the same iteration. Wall and processor time
// of both; "x_anchor" is the rings' wall time over the anchor's. `step` readies each paint.
void paint_rings(benchmark::State& state, ActivityRings& rings, const std::function<void(int)>& step) {
  QImage image(156, 156, QImage::Format_ARGB32_Premultiplied);
  double wall = 0, cpu = 0, anchor_wall = 0, anchor_cpu = 0;
  int i = 0;
  for (auto _ : state) {
    step(i++);
    image.fill(Qt::transparent);
    bench_floor::Clock::time_point start = bench_floor::Clock::now();
    double cpu_start = cpu_ms();
    rings.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const double ms = bench_floor::ms_since(start);
    state.SetIterationTime(ms / 1e3);
    wall += ms;
    cpu += cpu_ms() - cpu_start;
    start = bench_floor::Clock::now();
    cpu_start = cpu_ms();
    {
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(QColor(74, 159, 255), 10.0));
      p.drawEllipse(QRectF(5, 5, 146, 146));
    }
    anchor_wall += bench_floor::ms_since(start);
    anchor_cpu += cpu_ms() - cpu_start;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = cpu / n;
  state.counters["anchor_ms"] = anchor_wall / n;
  state.counters["anchor_cpu_ms"] = anchor_cpu / n;
  state.counters["x_anchor"] = anchor_wall > 0 ? wall / anchor_wall : 0.0;
}

// At rest: the same face painted again, as any repaint of the header over it asks.
void BM_PaintActivityRings(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  ActivityRings rings(nullptr, 156);
  rings.set_values(0.62, 0.35, 0.8, false);
  paint_rings(state, rings, [](int) {});
}
BENCHMARK(BM_PaintActivityRings)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Mid-ease: a new fraction at every paint.
void BM_PaintActivityRingsEasing(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  ActivityRings rings(nullptr, 156);
  rings.set_values(0.95, 0.7, 0.85);
  QPointer<QVariantAnimation> easing = rings.animation();
  paint_rings(state, rings, [&](int i) {
    if (easing) easing->setCurrentTime(1 + i % 470);
  });
}
BENCHMARK(BM_PaintActivityRingsEasing)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// One fit of a 2,000-character sentence, at a new width each time (100 widths in turn).
void BM_ClampedLabelFit(benchmark::State& state) {
  QString sentence;
  while (sentence.size() < 2000) sentence += QStringLiteral("Finish one more task today to keep the streak going. ");
  sentence.truncate(2000);
  ClampedLabel label(sentence);
  label.resize(300, 40);
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    label.resize(200 + i++ % 100 * 3, 40);  // a hidden label hears of no resize: the fit is timed alone
    state.ResumeTiming();
    label._fit();
  }
}
BENCHMARK(BM_ClampedLabelFit)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// A list's card rendered as its window renders it, the core's headline included.
void BM_OverviewCardRender(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  OverviewCard card(nullptr, {true});
  models::OverviewStats stats;
  stats.today.total_count = 4;
  stats.today.completed_minutes = 45;
  stats.today.total_minutes = 150;
  stats.remaining_today_minutes = 105;
  stats.due_today_count = 3;
  stats.overdue_count = 1;
  stats.open_count = 12;
  insights::Insights ins;
  ins.streak = 6;
  int i = 0;
  for (auto _ : state) {
    stats.remaining_today_minutes = 100 + i++ % 10;  // a change each time, as a refresh brings
    card.render(stats, {}, false, 0, ins);
  }
}
BENCHMARK(BM_OverviewCardRender)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
