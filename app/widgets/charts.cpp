/*
 * Runs the one ease that Animated and RingGauge share, and paints the ring from it. Both widgets
 * keep a QPointer to their animation beside the number it drives; a new ease first cuts off the
 * old one, so two never write the same number. A tick stores the number and asks for a repaint,
 * and RingGauge's paintEvent turns it into an arc in the current theme's colours.
 */
#include "widgets/charts.h"

#include <QPainter>
#include <QPen>
#include <cmath>

#include "look/anim.h"
#include "look/theme.h"
#include "widgets/controls.h"

namespace charts {

QFont _font(const QFont& base, int px, QFont::Weight weight) {
  QFont f(base);
  f.setPixelSize(px);
  f.setWeight(weight);
  return f;
}

void _ease(QObject* owner, QPointer<QVariantAnimation>& running, std::function<void(double)> on_tick) {
  _stop(running);
  anim::VariantOptions options;
  options.parent = owner;
  options.previous = running.data();
  running = anim::animate_variant(0.0, 1.0, anim::RING, std::move(on_tick), std::move(options));
}

void _stop(const QPointer<QVariantAnimation>& running) {
  if (!running) return;
  // A stopped animation is only deleted later and can still be driven meanwhile: cut its ticks
  // off, so nothing it does reaches the values shown.
  QObject::disconnect(running.data(), &QVariantAnimation::valueChanged, nullptr, nullptr);
  anim::_stop(QPointer<QAbstractAnimation>(running.data()));
}

// The pen is centred on the path, so half the stroke falls outside it: a stroke of 7 moves the box
// in by 4.5 and leaves one clear pixel at the widget's edge.
QRectF gauge_box(const QRectF& rect, double stroke) {
  const double in = stroke / 2 + 1;
  return rect.adjusted(in, in, -in, -in);
}

// A width of 60 gives 15 (15.6 cut down); a width of 40 would give 10 and is raised to 12.
int gauge_label_px(int width) { return std::max(12, static_cast<int>(width * 0.26)); }

std::optional<int> gauge_span(double shown) {
  if (!(shown > 0.003)) return std::nullopt;
  return -static_cast<int>(5760 * shown);
}

}  // namespace charts

Animated::Animated(QWidget* parent) : QWidget(parent) {}

void Animated::_play(bool animate) {
  if (!animate) {
    charts::_stop(anim_);
    progress_ = 1.0;
    update();
    return;
  }
  progress_ = 0.0;
  charts::_ease(this, anim_, [this](double v) {
    progress_ = v;
    update();
  });
}

RingGauge::RingGauge(int size, double stroke, QWidget* parent) : QWidget(parent), stroke_(stroke) {
  setFixedSize(size, size);
}

void RingGauge::set_state(double value, const QString& text, const QString& color, bool animate) {
  const double target = charts::clamp01(value);
  text_ = text;
  color_ = color;
  // Measured against the fraction on screen, not the last target. The stop matters here too: an
  // ease still running would overwrite the jump at its next tick.
  if (!animate || std::abs(target - shown_) < 0.002) {
    charts::_stop(anim_);
    shown_ = target;
    update();
    return;
  }
  const double start = shown_;
  charts::_ease(this, anim_, [this, start, target](double v) {
    shown_ = start + (target - start) * v;
    update();
  });
}

void RingGauge::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c(color_.isEmpty() ? t.accent : color_);
  const QRectF box = charts::gauge_box(QRectF(rect()), stroke_);
  QColor track(c);
  track.setAlpha(40);
  p.setPen(QPen(track, stroke_, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(box, 0, 5760);
  if (const auto span = charts::gauge_span(shown_)) {
    p.setPen(QPen(c, stroke_, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(box, 1440, *span);
  }
  p.setPen(controls::_color(t.text));
  p.setFont(charts::_font(font(), charts::gauge_label_px(width()), QFont::Bold));
  p.drawText(QRectF(rect()), Qt::AlignCenter, text_);
}
