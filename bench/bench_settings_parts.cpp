// The settings' painted parts: twelve theme tiles painted into one image beside twelve chips
// (the anchor: translucent antialiased capsules with a text) in the same iteration, wall and
// CPU time as ratios; and a preview card playing its 960 x 600 clip, CPU seconds per second of
// playback. Medians of repeated runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMovie>
#include <QTimer>
#include <ctime>
#include <memory>
#include <vector>

#include "look/theme.h"
#include "text_floor.h"
#include "widgets/controls.h"
#include "widgets/settings/setting_preview.h"
#include "widgets/settings/theme_tile.h"

namespace {

double cpu_ms(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void BM_PaintThemeTiles(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  std::vector<std::unique_ptr<ThemeTile>> tiles;
  std::vector<std::unique_ptr<ChipButton>> chips;
  for (const theme::ThemeTokens& t : theme::THEMES()) {
    auto tile = std::make_unique<ThemeTile>(t);
    tile->resize(150, ThemeTile::HEIGHT);
    tile->setChecked(t.id == QLatin1String("moonlight"));
    tiles.push_back(std::move(tile));
    auto chip = std::make_unique<ChipButton>(t.name);
    chip->resize(150, ChipButton::HEIGHT);
    chip->setChecked(t.id == QLatin1String("moonlight"));
    chips.push_back(std::move(chip));
  }
  QImage image(150, 40 * 12, QImage::Format_ARGB32_Premultiplied);
  double tiles_ms = 0, chips_ms = 0, tiles_cpu = 0, chips_cpu = 0;
  for (auto _ : state) {
    double cpu = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    const double ms = bench_floor::render_stacked(image, tiles, 40);
    tiles_cpu += cpu_ms(CLOCK_THREAD_CPUTIME_ID) - cpu;
    state.SetIterationTime(ms / 1e3);
    tiles_ms += ms;
    cpu = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    chips_ms += bench_floor::render_stacked(image, chips, 40);
    chips_cpu += cpu_ms(CLOCK_THREAD_CPUTIME_ID) - cpu;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["chips_ms"] = chips_ms / n;
  state.counters["x_chips"] = chips_ms > 0 ? tiles_ms / chips_ms : 0;
  state.counters["cpu_ms"] = tiles_cpu / n;
  state.counters["chips_cpu_ms"] = chips_cpu / n;
  state.counters["cpu_x_chips"] = chips_cpu > 0 ? tiles_cpu / chips_cpu : 0;
}
BENCHMARK(BM_PaintThemeTiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

const char* const CLIPS[] = {"cards", "dock", "board", "tahoe"};

// One second of a shown card playing a shipped clip, as the settings open it: the process's CPU
// time over that second (decoding, painting, the event loop), and per frame shown, which says
// what a clip that changes more often would cost.
void BM_PreviewPlayback(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  QWidget window;
  window.resize(700, 200);
  const QString name = QString::fromLatin1(CLIPS[state.range(0)]);
  state.SetLabel(name.toStdString());
  PreviewButton* link = setting_preview::preview_button(name, &window);
  if (!link) {
    state.SkipWithError("no playable clip: the WebP plug-in or the clip is missing");
    return;
  }
  link->move(560, 20);
  window.show();
  QApplication::processEvents();
  PreviewPopover* card = link->open_preview();
  int frames = 0;
  QObject::connect(card->movie, &QMovie::frameChanged, [&frames] { ++frames; });
  double cpu_total = 0;
  for (auto _ : state) {
    const double cpu = cpu_ms(CLOCK_PROCESS_CPUTIME_ID);
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double used = cpu_ms(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    cpu_total += used;
    state.SetIterationTime(used / 1e3);
  }
  state.counters["cpu_s_per_s"] = cpu_total / 1e3 / static_cast<double>(state.iterations());
  state.counters["frames_per_s"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["cpu_ms_per_frame"] = frames > 0 ? cpu_total / frames : 0;
  card->close();
}
BENCHMARK(BM_PreviewPlayback)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
