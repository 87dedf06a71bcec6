// The look: painting a column of glass panels beside a floor of bare widgets, and applying a
// theme over a widget tree the size of a main window. Medians of repeated runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <chrono>
#include <memory>
#include <vector>

#include "look/glass_paint.h"
#include "look/theme.h"
#include "text_floor.h"

namespace {

constexpr int PANELS = 200;
constexpr int PANEL_W = 320;
constexpr int PANEL_H = 72;

using bench_floor::Clock;
using bench_floor::ms_since;
using bench_floor::TextFloor;

// Arg 1: the Tahoe look; arg 0: its quiet variant; arg 2: the minimal look. 200 task-card panels with a list stripe,
// stacked in one image as in a long list. Beside them, in each iteration, the floor: as many bare
// translucent widgets drawing a title each into the same image; "x_floor" is the ratio.
void BM_PaintPanels(benchmark::State& state) {
  const bool full = state.range(0) == 1;
  theme::set_tahoe(state.range(0) != 2);
  QImage image(PANEL_W, PANEL_H * PANELS, QImage::Format_ARGB32_Premultiplied);
  glass_paint::PanelOptions o;
  o.radius = 18;
  o.accent = QStringLiteral("#4A9FFF");
  o.quiet = !full;
  std::vector<std::unique_ptr<TextFloor>> floor;
  for (int i = 0; i < PANELS; ++i)
    floor.push_back(std::make_unique<TextFloor>(QStringLiteral("Task %1").arg(i), QSize(PANEL_W, PANEL_H)));
  double panels_ms = 0, floor_ms = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    image.fill(Qt::transparent);
    QPainter p(&image);
    for (int i = 0; i < PANELS; ++i) {
      o.hover = (i % 5) * 0.25;
      glass_paint::paint_glass_panel(p, QRectF(0.5, i * PANEL_H + 0.5, PANEL_W - 1, PANEL_H - 1), o);
    }
    p.end();
    benchmark::DoNotOptimize(image.constBits());
    const double ms = ms_since(start);
    state.SetIterationTime(ms / 1e3);
    panels_ms += ms;

    floor_ms += bench_floor::render_stacked(image, floor, PANEL_H);
  }
  bench_floor::report(state, panels_ms, floor_ms);
  state.SetLabel(state.range(0) == 2 ? "minimal" : full ? "tahoe" : "quiet");
  theme::set_tahoe(true);
}
BENCHMARK(BM_PaintPanels)
    ->Arg(1)
    ->Arg(0)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// About 1,500 widgets (a combo box brings its popup list): 100 rows of a frame, two labels, a line edit, a combo box, a
// check box and two buttons, in a shown window.
std::unique_ptr<QWidget> main_window_sized_tree() {
  auto window = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(window.get());
  for (int r = 0; r < 100; ++r) {
    auto* row = new QFrame;
    row->setObjectName(r % 2 ? "TaskCard" : "GlassCard");
    auto* line = new QHBoxLayout(row);
    line->addWidget(new QLabel(QStringLiteral("Task %1").arg(r)));
    auto* muted = new QLabel(QStringLiteral("due today"));
    muted->setObjectName("muted");
    line->addWidget(muted);
    line->addWidget(new QLineEdit);
    auto* combo = new QComboBox;
    combo->addItems({"Inbox", "Work"});
    line->addWidget(combo);
    line->addWidget(new QCheckBox);
    line->addWidget(new QPushButton(QStringLiteral("Open")));
    auto* primary = new QPushButton(QStringLiteral("Done"));
    primary->setObjectName("primary");
    line->addWidget(primary);
    column->addWidget(row);
  }
  window->resize(1200, 800);
  window->show();
  QApplication::processEvents();
  return window;
}

void BM_ApplyTheme(benchmark::State& state) {
  QTemporaryDir glyphs;
  qputenv("XDG_RUNTIME_DIR", glyphs.path().toUtf8());
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  auto window = main_window_sized_tree();
  state.counters["widgets"] = static_cast<double>(window->findChildren<QWidget*>().size() + 1);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    benchmark::DoNotOptimize(theme::apply_theme(qApp, flip ? QStringLiteral("azure") : QStringLiteral("moonlight")));
    QApplication::processEvents();
  }
}
BENCHMARK(BM_ApplyTheme)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
