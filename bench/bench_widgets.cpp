// The painted controls: a hundred chips painted into one image, as a composer and a screen of
// cards show them, beside a floor of bare widgets drawing the same texts; the flow layout's
// height query over a row of thirty chips; a dropdown of a hundred items opening (placement,
// the fade's start and the list's first paint); and a date popup built and laid out (calendar,
// Time box, quick times, "Done" and the popup chrome).
// Medians of repeated runs.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <memory>
#include <vector>

#include "look/theme.h"
#include "widgets/controls.h"
#include "widgets/date_field.h"
#include "widgets/round_combo.h"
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

}  // namespace
