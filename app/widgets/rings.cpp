/*
 * Computes where three concentric rings lie and paints them. Arcs, fill ends and dots are all
 * derived from one geometry, so they stay in line at any size. New values are clamped and then
 * either taken at once or eased in, with the fractions on screen as the shared state that the ease
 * writes and painting reads. Painting goes through the layer cache where it can and draws directly
 * otherwise.
 */
#include "widgets/rings.h"

#include <QPainter>
#include <QPen>
#include <QRadialGradient>
#include <cmath>

#include "look/anim.h"
#include "look/layer_cache.h"
#include "look/theme.h"
#include "widgets/charts.h"

namespace rings {

// The pen is centred on this path, so half the stroke lies outside it. The ring index must be 0 to
// 2; it is not checked.
QRectF Geometry::box(int ring) const {
  const double r = radii[static_cast<std::size_t>(ring)];
  return QRectF(cx - r, cy - r, 2 * r, 2 * r);
}

// Side 104 in a 104 by 104 widget gives scale 1 and radii 45, 30 and 15; side 52 halves them all;
// side 132 keeps the stroke at 10 and gives 59, 44 and 29.
Geometry geometry(int size, double width, double height) {
  Geometry g;
  g.scale = std::min(1.0, size / 104.0);
  g.cx = width / 2;
  g.cy = height / 2;
  // The margin is half the dot's box: the outer dot reaches the edge and no further.
  const double outer = std::min(width, height) / 2 - 7 * g.scale;
  g.gap = 5.0 * g.scale;
  g.stroke = 10.0 * g.scale;
  for (int i = 0; i < 3; ++i) g.radii[static_cast<std::size_t>(i)] = outer - i * (g.stroke + g.gap);
  return g;
}

std::optional<int> span(double value) {
  if (!(value > 0.001)) return std::nullopt;
  return -static_cast<int>(5760 * value);
}

// The angle runs clockwise from twelve o'clock and y grows downwards, hence sine for x and minus
// cosine for y: 0.25 lands at (cx + r, cy), three o'clock.
QPointF end_point(const Geometry& g, int ring, double value) {
  const double a = 2 * M_PI * value;
  const double r = g.radii[static_cast<std::size_t>(ring)];
  return {g.cx + r * std::sin(a), g.cy - r * std::cos(a)};
}

QRect dot_box(const Geometry& g, int ring, double value) {
  const QPointF e = end_point(g, ring, value);
  const double half = 0.7 * g.stroke;
  return QRect(static_cast<int>(e.x() - half), static_cast<int>(e.y() - half), static_cast<int>(2 * half),
               static_cast<int>(2 * half));
}

}  // namespace rings

ActivityRings::ActivityRings(QWidget* parent, int size) : QWidget(parent) { set_size(size); }

void ActivityRings::set_size(int size) {
  size_ = size;
  setFixedSize(size, size);
  update();
}

void ActivityRings::set_values(double today, double week, double all_time, bool animate) {
  const std::array<double, 3> targets = {charts::clamp01(today), charts::clamp01(week), charts::clamp01(all_time)};
  bool unchanged = true;
  // Compared with what is on screen, not with the goal of a running ease.
  for (std::size_t i = 0; i < 3; ++i) unchanged = unchanged && std::abs(targets[i] - shown_[i]) < 0.001;
  if (unchanged) {
    // An ease still running would carry the rings away from these values, so it is stopped; the
    // exact targets are stored without a repaint.
    charts::_stop(anim_);
    shown_ = targets;
    return;
  }
  start_ = shown_;
  if (!animate) {
    charts::_stop(anim_);
    shown_ = targets;
    update();
    return;
  }
  // The targets are captured by value because the steps run after this call has returned. From 0.2
  // to 0.6, the step at t = 0.5 shows 0.4.
  charts::_ease(this, anim_, [this, targets](double t) {
    for (std::size_t i = 0; i < 3; ++i) shown_[i] = start_[i] + (targets[i] - start_[i]) * t;
    update();
  });
}

namespace {

using Colors = std::array<QColor, 3>;

void paint_tracks(QPainter& p, const rings::Geometry& g, const Colors& colors) {
  for (int i = 0; i < 3; ++i) {
    QColor track(colors[static_cast<std::size_t>(i)]);
    track.setAlpha(36);
    p.setPen(QPen(track, g.stroke, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(g.box(i), 0, 5760);
  }
}

void paint_fills(QPainter& p, const rings::Geometry& g, const Colors& colors, const std::array<double, 3>& shown) {
  for (int i = 0; i < 3; ++i) {
    const QColor& c = colors[static_cast<std::size_t>(i)];
    const double v = shown[static_cast<std::size_t>(i)];
    const auto sweep = rings::span(v);
    if (!sweep) continue;
    p.setPen(QPen(c, g.stroke, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt's zero angle is three o'clock, so 1440, a quarter turn, starts the fill at twelve.
    p.drawArc(g.box(i), 1440, *sweep);
    const QPointF end = rings::end_point(g, i, v);
    // The glow's radius, 0.85 of the stroke, is larger than the dot's half side of 0.7, so the
    // dot's edge cuts it off before it has faded out fully.
    QRadialGradient glow(end, 0.85 * g.stroke);
    QColor core(c);
    core.setAlpha(200);
    glow.setColorAt(0.0, core.lighter(130));
    glow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(rings::dot_box(g, i, v));
  }
}

}  // namespace

// Wide antialiased arcs are costly to rasterise: the tracks, which no ease changes, are a kept
// picture, and so is the whole face at rest; only the fills of a running ease are drawn anew.
void ActivityRings::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const theme::ColorVars& vars = theme::colors();
  const Colors colors = {QColor(vars.TODAY), QColor(vars.WEEK), QColor(vars.ALL_TIME)};
  const rings::Geometry g = rings::geometry(size_, width(), height());
  const QRectF bounds(rect());
  // Whatever changes the tracks' look has to be in this key, or an old picture would be shown; the
  // face's key adds the three fractions for the same reason.
  layer_cache::Key tracks("activity-rings-tracks");
  tracks.add(size_).add(vars.TODAY).add(vars.WEEK).add(vars.ALL_TIME);
  // A running ease changes the fractions from step to step, so keeping whole faces then would
  // store pictures hardly used again.
  const bool at_rest = !anim::running(anim_);
  if (at_rest) {
    layer_cache::Key face(tracks);
    face.add(QStringLiteral("face")).add(shown_[0]).add(shown_[1]).add(shown_[2]);
    if (layer_cache::paint(p, bounds, face, [&](QPainter& q) {
          paint_tracks(q, g, colors);
          paint_fills(q, g, colors, shown_);
        }))
      return;
  } else if (layer_cache::paint(p, bounds, tracks, [&](QPainter& q) { paint_tracks(q, g, colors); })) {
    paint_fills(p, g, colors, shown_);
    return;
  }
  // Reached when the cache reported that it painted nothing, at rest or during an ease.
  paint_tracks(p, g, colors);
  paint_fills(p, g, colors, shown_);
}
