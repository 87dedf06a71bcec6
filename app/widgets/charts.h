// What the painted charts share, and the smallest of them: the label font, the eased 0..1
// progress that a chart's data grows in with, and one progress ring with a label in its middle.
// Charts paint all of themselves and read the theme at every paint, so a theme change needs only
// a repaint.
#pragma once

#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <optional>

namespace charts {

// A copy of `base` at `px` pixels and `weight`; `base` is left alone.
QFont _font(const QFont& base, int px, QFont::Weight weight = QFont::Medium);

// Fractions kept in 0..1; not-a-number reads as full.
inline double clamp01(double v) { return std::max(0.0, std::min(1.0, v)); }

// The charts' one ease: 0 to 1 over anim::RING with the default curve, `owner` its parent,
// `running` (stopped first) replaced by the new animation.
void _ease(QObject* owner, QPointer<QVariantAnimation>& running, std::function<void(double)> on_tick);
// Stops the ease in `running` if it still runs and disconnects its ticks.
void _stop(const QPointer<QVariantAnimation>& running);

// ---- The ring gauge's geometry ------------------------------------------------------------

// The ring's path: the widget's rectangle moved in by half the stroke and one pixel.
QRectF gauge_box(const QRectF& rect, double stroke);
// The label's pixel size at a widget width: a quarter of it, never below 12.
int gauge_label_px(int width);
// The clockwise span from twelve o'clock of a fraction shown, or none when nothing is filled.
std::optional<int> gauge_span(double shown);

}  // namespace charts

// The base of charts whose data eases in: a progress from 0 to 1 over the ring's duration,
// restarted at every new data set; subclasses draw that fraction of their data.
class Animated : public QWidget {
  Q_OBJECT

 public:
  explicit Animated(QWidget* parent = nullptr);

  double progress() const { return progress_; }
  QPointer<QVariantAnimation> animation() const { return anim_; }
  // From 0 up to 1 again, or everything at once (stopping an ease still running).
  void _play(bool animate);

 private:
  double progress_ = 1.0;
  QPointer<QVariantAnimation> anim_;
};

// One progress ring over its faint track, with a bold label in the middle.
class RingGauge : public QWidget {
  Q_OBJECT

 public:
  explicit RingGauge(int size = 60, double stroke = 7.0, QWidget* parent = nullptr);

  // `value` clamped to 0..1; `color` empty means the theme's accent. Text and colour show at
  // once; the ring eases from the fraction on screen unless `animate` is false or the change is
  // under 0.002.
  void set_state(double value, const QString& text, const QString& color, bool animate = true);

  double shown() const { return shown_; }
  const QString& text() const { return text_; }
  const QString& color() const { return color_; }
  double stroke() const { return stroke_; }
  QPointer<QVariantAnimation> animation() const { return anim_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double stroke_;
  double shown_ = 0.0;
  QString text_;
  QString color_;
  QPointer<QVariantAnimation> anim_;
};
