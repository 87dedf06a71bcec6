// The onboarding sheet's painted pieces, one frame each: the welcome mark at two points of its
// intro and the finale at two points of its sequence, each beside one ring stroked at alpha 40
// with the picture's own pen width and outer radius into the same image; and a label mid-roll
// beside the same label painting itself. Medians of repeated runs, wall and processor time;
// "x_floor" is the frame over its floor, "x_allowed" the most it may be.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

#include "look/theme.h"
#include "text_floor.h"
#include "widgets/finale.h"
#include "widgets/roll_text.h"
#include "widgets/welcome_mark.h"

namespace {

namespace ob = widgets::onboarding;

// One antialiased circle of `radius` in the accent at alpha 40, `width` wide, about the image's centre.
void ring(QImage& image, double radius, double width) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QColor c(theme::current_tokens().accent);
  c.setAlpha(40);
  p.setPen(QPen(c, width));
  p.drawEllipse(QPointF(image.width() / 2.0, image.height() / 2.0), radius, radius);
}

void render(QWidget& widget, QImage& image) {
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  benchmark::DoNotOptimize(image.constBits());
}

// A fresh progress at every frame (a hair apart), as the running animation hands out.
template <class Picture>
void picture_beside_ring(benchmark::State& state, double radius, double width, double allowed) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  Picture picture;
  QImage image(picture.size(), QImage::Format_ARGB32_Premultiplied), floor_image = image;
  const double p = state.range(0) / 100.0;
  int i = 0;
  bench_floor::paint_beside(
      state,
      [&] {
        picture.set_progress(p - (i++ % 2) * 1e-4);
        render(picture, image);
      },
      [&] {
        floor_image.fill(Qt::transparent);
        ring(floor_image, radius, width);
        benchmark::DoNotOptimize(floor_image.constBits());
      });
  state.counters["x_allowed"] = allowed;
}

void BM_WelcomeMarkFrame(benchmark::State& state) {
  picture_beside_ring<ob::WelcomeMark>(state, ob::WelcomeMark::radius(0), ob::WelcomeMark::STROKE, 5.0);
}
BENCHMARK(BM_WelcomeMarkFrame)->Arg(70)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_FinaleFrame(benchmark::State& state) {
  picture_beside_ring<ob::Finale>(state, ob::Finale::rest_radius(0), ob::Finale::STROKE, 4.0);
}
BENCHMARK(BM_FinaleFrame)->Arg(30)->Arg(75)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

QLabel* due_label(QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("Due Friday, 9:30 AM"), parent);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(0, 0, 200, 22);
  return label;
}

// A label 90 ms into its roll, both texts drawn, the step moving a little at every frame; the
// floor is the same label without a roll painting itself.
void BM_RollFrame(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  QWidget window;
  window.resize(200, 44);
  QLabel* rolling = due_label(&window);
  QLabel* plain = due_label(&window);
  plain->move(0, 22);
  window.show();
  ob::roll_text(rolling, QStringLiteral("Due Friday, 5:00 PM"));
  ob::Roll* roll = ob::Roll::of(rolling);
  if (!roll) {
    state.SkipWithError("no roll started");
    return;
  }
  roll->animation()->pause();
  QImage image(rolling->size(), QImage::Format_ARGB32_Premultiplied), floor_image = image;
  int i = 0;
  bench_floor::paint_beside(
      state,
      [&] {
        roll->animation()->setCurrentTime(90 + i++ % 2);
        render(*rolling, image);
      },
      [&] { render(*plain, floor_image); });
  state.counters["x_allowed"] = 3.0;
}
BENCHMARK(BM_RollFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
