// The floor the painted widgets are measured beside: a bare widget that draws its text with
// QPainter::drawText on no background (translucent, as the painted layers are), with no sheet.
// A benchmark renders as many of them as it paints items, into the same image, in the same
// iteration, and reports the ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace bench_floor {

class TextFloor : public QWidget {
 public:
  TextFloor(const QString& text, QSize size, Qt::Alignment alignment = Qt::AlignVCenter)
      : text_(text), size_(size), alignment_(alignment) {
    setAttribute(Qt::WA_TranslucentBackground, true);
    resize(size);
  }
  // In a layout it takes the size it was given: without a hint it would be laid out empty and
  // never painted.
  QSize sizeHint() const override { return size_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QColor(245, 245, 247));
    p.drawText(QRectF(rect()).adjusted(13, 0, -13, 0), alignment_, text_);
  }

 private:
  QString text_;
  QSize size_;
  Qt::Alignment alignment_;
};

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds of this thread's processor time.
inline double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Wall and processor time of `paint` and of `floor`, each run once per iteration; the
// iteration's time is the paint's.
template <typename Paint, typename Floor>
void paint_beside(benchmark::State& state, Paint&& paint, Floor&& floor) {
  double wall = 0, cpu = 0, floor_wall = 0, floor_cpu = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    double cpu_start = cpu_ms();
    paint();
    const double ms = ms_since(start);
    state.SetIterationTime(ms / 1e3);
    wall += ms;
    cpu += cpu_ms() - cpu_start;
    start = Clock::now();
    cpu_start = cpu_ms();
    floor();
    floor_wall += ms_since(start);
    floor_cpu += cpu_ms() - cpu_start;
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["cpu_ms"] = cpu / n;
  state.counters["floor_ms"] = floor_wall / n;
  state.counters["floor_cpu_ms"] = floor_cpu / n;
  state.counters["x_floor"] = floor_wall > 0 ? wall / floor_wall : 0.0;
  state.counters["x_floor_cpu"] = floor_cpu > 0 ? cpu / floor_cpu : 0.0;
  state.counters["added_ms"] = (wall - floor_wall) / n;
}

// Clears `image` and renders the widgets into it one below another, `pitch` apart; answers the
// milliseconds it took.
template <class W>
double render_stacked(QImage& image, const std::vector<std::unique_ptr<W>>& widgets, int pitch) {
  const Clock::time_point start = Clock::now();
  image.fill(Qt::transparent);
  QPainter painter(&image);
  for (size_t i = 0; i < widgets.size(); ++i)
    widgets[i]->render(&painter, QPoint(0, pitch * static_cast<int>(i)), QRegion(), QWidget::DrawChildren);
  painter.end();
  benchmark::DoNotOptimize(image.constBits());
  return ms_since(start);
}

// Sets the counters beside the measure: the floor's milliseconds per iteration and the ratio.
inline void report(benchmark::State& state, double measure_ms, double floor_ms) {
  state.counters["floor_ms"] = floor_ms / static_cast<double>(state.iterations());
  state.counters["x_floor"] = floor_ms > 0 ? measure_ms / floor_ms : 0;
}

}  // namespace bench_floor
