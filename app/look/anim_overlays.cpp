/*
 * Plays short effects on child widgets laid over a host. ghost_away, fly_dot and celebrate follow
 * one path: map global points into the host, create, show and raise an overlay, then hand
 * animate_variant a tick that moves, fades or repaints it. The overlay is the animation's parent,
 * so if the host is destroyed early both go together, and the callbacks check guarded pointers
 * before touching anything. Positions and opacities come from plain functions of the eased
 * progress, 0 to 1. A snapshot for ghost_away has to be taken while the leaving widget still
 * exists.
 */
#include "look/anim_overlays.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "look/anim.h"
#include "look/glass_paint.h"
#include "look/theme.h"

namespace anim {

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int round_even(double x) { return static_cast<int>(std::nearbyint(x)); }

// Half the side, floored (the sides here are never negative, but the rule is floor division).
int floor_half(int n) { return n >= 0 ? n / 2 : -((-n + 1) / 2); }

}  // namespace

// The place is stored in global coordinates so that ghost_away can map it into whichever host it
// is given, even after the widget has gone.
Shot snapshot(QWidget* widget, const std::optional<QRect>& rect) {
  const QRect area = rect.value_or(widget->rect());
  return Shot{widget->grab(area), QRect(widget->mapToGlobal(area.topLeft()), area.size())};
}

// Every style is computed from the untouched start rectangle, not from the last frame, so rounding
// does not add up. For a 200 px wide start, slide ends 90 px to the right with its size unchanged.
QRect _leave_geometry(const QRect& start, LeaveStyle style, double v) {
  switch (style) {
    case LeaveStyle::slide:
      return QRect(start.x() + round_even(start.width() * 0.45 * v), start.y(), start.width(), start.height());
    case LeaveStyle::fold:
      // At least one pixel of height remains, so the rectangle never becomes empty at v = 1.
      return QRect(start.x(), start.y(), start.width(), std::max(1, round_even(start.height() * (1.0 - v))));
    case LeaveStyle::shrink: break;
  }
  // The scale falls from 1 to 0.88 about the centre: a 100 × 50 rectangle at the origin ends as 88
  // × 44 at (5, 2).
  const double s = 1.0 - 0.12 * v;
  const int w = round_even(start.width() * s);
  const int h = round_even(start.height() * s);
  const QPoint c = start.center();
  return QRect(c.x() - floor_half(w), c.y() - floor_half(h), w, h);
}

QPointer<QVariantAnimation> ghost_away(QWidget* host, const std::optional<Shot>& shot, LeaveOptions options) {
  if (!shot || host == nullptr || !host->isVisible()) return {};
  auto* overlay = new QLabel(host);
  overlay->setPixmap(shot->image);
  // The picture stretches with the label, so fold and shrink squeeze the whole image instead of
  // cropping it.
  overlay->setScaledContents(true);
  overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
  const QRect start(host->mapFromGlobal(shot->rect.topLeft()), shot->rect.size());
  overlay->setGeometry(start);
  auto* effect = new QGraphicsOpacityEffect(overlay);
  overlay->setGraphicsEffect(effect);
  overlay->show();
  overlay->raise();
  const LeaveStyle style = options.slide ? LeaveStyle::slide : options.fold ? LeaveStyle::fold : LeaveStyle::shrink;
  QPointer<QLabel> label(overlay);
  QPointer<QGraphicsOpacityEffect> fader(effect);
  VariantOptions run;
  run.parent = overlay;
  run.easing = options.slide ? QEasingCurve::InCubic : EASE_IN_OUT;
  run.on_finished = [label] {
    // Deletion is deferred because this runs from the animation, a child of the label; deleting at
    // once would destroy it in the middle of its own signal.
    if (label) label->deleteLater();
  };
  return animate_variant(
      0.0, 1.0, options.duration,
      [label, fader, start, style](double v) {
        if (!label || !fader) return;
        fader->setOpacity(1.0 - v);
        label->setGeometry(_leave_geometry(start, style, v));
      },
      std::move(run));
}

// Level points get an arc of 40, points 200 px apart in height 110, and from about 286 px the cap
// of 140 holds.
double _dot_lift(QPoint a, QPoint b) { return std::min(140.0, std::abs(a.y() - b.y()) * 0.35 + 40.0); }

// 4t(1 − t) is 0 at both ends and 1 halfway, so the full lift applies at t = 0.5; it is subtracted
// because y grows downwards. From (0, 100) to (200, 100) with lift 40 and box 28, the halfway
// centre is (100, 60) and the top-left (86, 46).
QPoint _dot_top_left(QPoint a, QPoint b, double lift, int box, double t) {
  const double x = a.x() + (b.x() - a.x()) * t;
  const double y = a.y() + (b.y() - a.y()) * t - lift * 4.0 * t * (1.0 - t);
  return QPoint(round_even(x - box / 2.0), round_even(y - box / 2.0));
}

// Fully opaque up to t = 0.8, then falling evenly: 0.5 at t = 0.9 and 0 on landing.
double _dot_opacity(double t) { return t < 0.8 ? 1.0 : std::max(0.0, (1.0 - t) / 0.2); }

// The solid centre keeps the colour's own alpha.
Dot::Dot(QWidget* parent, const QString& color) : QWidget(parent), color_(glass_paint::_parse_color(color)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
}

void Dot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QRadialGradient glow(QPointF(width() / 2.0, height() / 2.0), width() / 2.0);
  QColor clear = color_;
  clear.setAlphaF(0.0);
  glow.setColorAt(0.0, color_);
  // The colour stays solid to 45% of the radius, then thins out to the edge. A 28 px box has a
  // solid core 6.3 px in radius.
  glow.setColorAt(0.45, color_);
  glow.setColorAt(1.0, clear);
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  painter.drawEllipse(rect());
}

QPointer<QVariantAnimation> fly_dot(QWidget* host, QPoint start, QPoint end, const QString& color, DotOptions options) {
  if (host == nullptr || !host->isVisible()) return {};
  auto* dot = new Dot(host, color);
  const int box = options.size * 2;
  dot->resize(box, box);
  const QPoint a = host->mapFromGlobal(start);
  const QPoint b = host->mapFromGlobal(end);
  const double lift = _dot_lift(a, b);
  auto* effect = new QGraphicsOpacityEffect(dot);
  dot->setGraphicsEffect(effect);
  dot->show();
  dot->raise();
  QPointer<Dot> guard(dot);
  QPointer<QGraphicsOpacityEffect> fader(effect);
  auto step = [guard, fader, a, b, lift, box](double t) {
    if (!guard || !fader) return;
    guard->move(_dot_top_left(a, b, lift, box, t));
    fader->setOpacity(_dot_opacity(t));
  };
  // Puts the dot on its starting point now, so its first position does not depend on when the
  // animation ticks.
  step(0.0);
  VariantOptions run;
  run.parent = dot;
  run.easing = EASE_IN_OUT;
  run.on_finished = [guard] {
    if (guard) guard->deleteLater();
  };
  return animate_variant(0.0, 1.0, options.duration, step, std::move(run));
}

Burst::Burst(QWidget* parent, const QColor& base) : QWidget(parent), base_(base) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
}

// Only stores the value and schedules a repaint; paintEvent derives the whole picture from it.
void Burst::set_progress(double p) {
  p_ = p;
  update();
}

void Burst::paintEvent(QPaintEvent*) {
  const double p = p_;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF c(SIDE / 2.0, SIDE / 2.0);

  QColor ring = base_;
  ring.setAlphaF(static_cast<float>(std::max(0.0, 0.85 * (1.0 - p))));
  painter.setPen(QPen(ring, 2.6 * (1.0 - p) + 0.6));
  painter.setBrush(Qt::NoBrush);
  // The ring grows from radius 9 to 39 while its line thins from 3.2 to 0.6.
  const double r = 9.0 + 30.0 * p;
  painter.drawEllipse(c, r, r);

  painter.setPen(Qt::NoPen);
  // Odd sparks follow the theme as it is now, so a theme change reaches them at the next frame.
  const QColor accent = glass_paint::_parse_color(theme::current_tokens().accent);
  // Sparks travel from 10 to 44 px out and end 0.6 px in radius, reaching 44.6 of the 48 px
  // available. Larger factors need a larger SIDE, or the burst is cut off.
  const double d = 10.0 + 34.0 * p;
  const double s = std::max(0.6, 3.2 * (1.0 - p));
  // The sparks are gone by p ≈ 0.91, a little before the ring.
  const float alpha = static_cast<float>(std::max(0.0, 1.0 - 1.1 * p));
  for (int i = 0; i < 10; ++i) {
    // Ten sparks stand 36° apart, all turned by 0.3 radians.
    const double a = 2.0 * std::numbers::pi * i / 10.0 + 0.3;
    QColor spark = i % 2 == 0 ? base_ : accent;
    spark.setAlphaF(alpha);
    painter.setBrush(spark);
    painter.drawEllipse(QPointF(c.x() + std::cos(a) * d, c.y() + std::sin(a) * d), s, s);
  }
}

QPointer<QVariantAnimation> celebrate(QWidget* widget, const QString& color, int duration) {
  if (widget == nullptr) return {};
  // The top-level window hosts the burst, so the widget's own bounds and those of its inner
  // parents do not clip it.
  QWidget* host = widget->window();
  if (host == nullptr || !host->isVisible() || !widget->isVisible()) return {};
  const QColor base = glass_paint::_parse_color(color.isEmpty() ? theme::current_tokens().success : color);
  const QPoint centre = host->mapFromGlobal(widget->mapToGlobal(widget->rect().center()));
  auto* burst = new Burst(host, base);
  burst->setGeometry(centre.x() - Burst::SIDE / 2, centre.y() - Burst::SIDE / 2, Burst::SIDE, Burst::SIDE);
  burst->show();
  burst->raise();
  QPointer<Burst> guard(burst);
  VariantOptions run;
  run.parent = burst;
  run.easing = EASE;
  run.on_finished = [guard] {
    if (guard) guard->deleteLater();
  };
  return animate_variant(
      0.0, 1.0, duration,
      [guard](double v) {
        if (guard) guard->set_progress(v);
      },
      std::move(run));
}

}  // namespace anim
