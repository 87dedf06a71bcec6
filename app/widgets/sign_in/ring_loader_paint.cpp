// The ring loader's painting: one comet ring, and the frame of glow, rings, check mark and burst.
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <utility>

#include "look/anim.h"
#include "widgets/controls.h"
#include "widgets/sign_in/login_curves.h"
#include "widgets/sign_in/ring_loader.h"

namespace login_parts {

namespace {

constexpr double NOMINAL = 112.0;
constexpr double LEAD = 8.0;  // degrees of full strength ahead of the head
constexpr double OUTER = 38.0;  // the outer ring's radius at the nominal size
constexpr double GLOW = 1.7;    // the glow's radius against the outer ring's

// Degrees as QPainter's sixteenths, truncated toward zero. A loader left loading for about a
// week passes the int range; it then holds at the end of the range instead of overflowing.
int sixteenths(double degrees) {
  const double v = degrees * 16.0;
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

QConicalGradient RingLoader::_comet(QPointF centre, double head, double length, double solid, const QColor& colour,
                                    double alpha) {
  // The gradient runs counter-clockwise from its start, so the head sits LEAD degrees in and the
  // tail follows it; the seam lies LEAD degrees clockwise of the head, ahead of it.
  QConicalGradient gradient(centre, head - LEAD);
  const double mid = 0.55 + 0.45 * solid;
  const std::array<std::pair<double, double>, 5> stops{
      {{0.0, 1.0}, {LEAD, 1.0}, {LEAD + 0.4 * length, mid}, {LEAD + length, solid}, {360.0, solid}}};
  // A later stop on the same position replaces the earlier one.
  for (const auto& [degrees, strength] : stops)
    gradient.setColorAt(_clamp(degrees / 360.0), controls::rgba(colour, 255.0 * alpha * strength));
  return gradient;
}

RingStrokes RingLoader::_ring_strokes(QPointF centre, double radius, double head, double length, double solid,
                                      const QColor& colour, double width, double alpha) {
  RingStrokes s;
  s.square = QRectF(centre.x() - radius, centre.y() - radius, 2.0 * radius, 2.0 * radius);
  s.track = QPen(controls::rgba(colour, 30.0 * alpha * (1.0 - solid)));
  s.track.setWidthF(width);
  s.start = sixteenths(head);
  s.span = sixteenths(std::min(360.0, length));
  // An even ring's gradient has one colour all round: a plain brush paints the same for less.
  auto brush = [&](double a) {
    const QConicalGradient comet = _comet(centre, head, length, solid, colour, a);
    return solid >= 1.0 ? QBrush(comet.stops().front().second) : QBrush(comet);
  };
  s.halo = QPen(brush(alpha * 0.16), 2.6 * width, Qt::SolidLine, Qt::RoundCap);
  s.comet = QPen(brush(alpha), width, Qt::SolidLine, Qt::RoundCap);
  if (solid < 1.0) {
    const double h = head * std::numbers::pi / 180.0;
    // Screen y grows downward while the angles run counter-clockwise.
    const QPointF point(centre.x() + radius * std::cos(h), centre.y() - radius * std::sin(h));
    QRadialGradient spot(point, 1.6 * width);
    spot.setColorAt(0.0, controls::rgba(colour.lighter(125), 150.0 * alpha * (1.0 - solid)));
    spot.setColorAt(1.0, controls::rgba(colour, 0));
    s.spot = RingStrokes::Spot{.centre = point, .radius = 1.6 * width, .gradient = spot};
  }
  return s;
}

void RingLoader::_paint_ring(QPainter& painter, QPointF centre, double radius, double head, double length,
                             double solid, const QColor& colour, double width, double alpha) const {
  const RingStrokes s = _ring_strokes(centre, radius, head, length, solid, colour, width, alpha);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(s.track);
  painter.drawEllipse(centre, radius, radius);
  painter.setPen(s.halo);
  painter.drawArc(s.square, s.start, s.span);
  painter.setPen(s.comet);
  painter.drawArc(s.square, s.start, s.span);
  if (s.spot) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(s.spot->gradient);
    painter.drawEllipse(s.spot->centre, s.spot->radius, s.spot->radius);
  }
}

QPainterPath RingLoader::_check_path(QPointF centre, double check_r, double ease) {
  const double side = 2.0 * check_r;
  const double left = centre.x() - check_r, top = centre.y() - check_r;
  const QPointF a(left + 0.29 * side, top + 0.52 * side);
  const QPointF b(left + 0.45 * side, top + 0.67 * side);
  const QPointF c(left + 0.72 * side, top + 0.36 * side);
  // A short stroke down to b, then the long one up to c.
  QPainterPath path(a);
  path.lineTo(a + (b - a) * std::min(1.0, ease / 0.4));
  if (ease > 0.4) path.lineTo(b + (c - b) * std::min(1.0, (ease - 0.4) / 0.6));
  return path;
}

QRectF RingLoader::frame_reach(const QRectF& rect) {
  const double size = std::min(rect.width(), rect.height());
  // The glow reaches past the shorter side; the burst, the rings and the check stay inside it.
  // Two pixels more for antialiased edges.
  const double half = std::max(GLOW * OUTER * size / NOMINAL, size / 2.0) + 2.0;
  return {rect.center() - QPointF(half, half), QSizeF(2.0 * half, 2.0 * half)};
}

FramePlan RingLoader::plan_frame(const QRectF& rect, std::optional<double> fill) const {
  FramePlan p;
  p.centre = rect.center();
  p.size = std::min(rect.width(), rect.height());
  p.k = p.size / NOMINAL;
  p.stroke = 5.6 * p.k;
  const double gap = 2.8 * p.k;
  p.outer = OUTER * p.k;
  p.check_r = 0.33 * p.size;

  const std::optional<double> elapsed = _success_elapsed();
  if (elapsed) {
    p.fold = anim::ease_in_out((*elapsed - FOLD_AT) / FOLD);
    p.tick = _clamp((*elapsed - TICK_AT) / TICK);
    p.burst = _clamp((*elapsed - BURST_AT) / BURST);
  }
  p.breath = _reduce ? 0.5 : 0.5 + 0.5 * std::sin(1.4 * _t);

  p.tint = _mix(colours[0], done_colour, p.fold);
  p.flare = p.burst > 0.0 ? std::sin(std::numbers::pi * p.burst) : 0.0;
  p.glow_radius = GLOW * p.outer;
  p.glow = {controls::rgba(p.tint, 26.0 + 14.0 * p.breath + 40.0 * p.flare),
            controls::rgba(p.tint, 8.0 + 6.0 * p.breath + 14.0 * p.flare), controls::rgba(p.tint, 0)};
  if (p.fold > 0.0) p.disc = controls::rgba(done_colour, 34.0 * p.fold);

  // Innermost first, as painted; every ring's state is asked, also for a ring left out.
  const bool swell = _reduce && !fill && !elapsed;
  for (int i = 2; i >= 0; --i) {
    RingPlan& ring = p.rings[static_cast<std::size_t>(i)];
    ring.state = _state(i, fill);
    ring.alpha = i == 0 ? 1.0 : 1.0 - p.fold;
    ring.painted = ring.alpha > 0.01;
    const double radius0 = p.outer - i * (p.stroke + gap);
    ring.radius = radius0 + (p.check_r - radius0) * p.fold;
    ring.width = p.stroke + (3.4 * p.k - p.stroke) * p.fold;
    ring.colour = i == 0 ? p.tint : colours[static_cast<std::size_t>(i)];
    if (swell) ring.alpha *= 0.65 + 0.35 * (0.5 + 0.5 * std::sin(2.2 * _t - 0.9 * i));
  }

  QColor done = done_colour;
  done.setAlpha(255);  // the check mark never fades
  p.check_pen = QPen(QBrush(done), 4.2 * p.k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  if (p.tick > 0.0) p.check = _check_path(p.centre, p.check_r, anim::ease_in_out(p.tick));

  if (p.burst > 0.0 && p.burst < 1.0) {
    const double f = anim::ease_out(p.burst);
    const double reach = p.size * 0.5 - 2.0;
    BurstPlan burst{.radius = p.check_r + (reach - p.check_r) * f,
                    .pen = QPen(QBrush(controls::rgba(done_colour, 140.0 * (1.0 - p.burst))), 2.0 * p.k),
                    .dots = {}};
    const double dist = p.check_r + 4.0 * p.k + (reach - p.check_r - 2.0 * p.k) * f;
    const double radius = std::max(0.6, 2.4 * p.k * (1.0 - 0.7 * p.burst));
    const double alpha = 230.0 * std::pow(1.0 - p.burst, 1.5);
    for (std::size_t n = 0; n < burst.dots.size(); ++n) {
      const double angle = static_cast<double>(n) * 2.0 * std::numbers::pi / 9.0 + 0.35;
      burst.dots[n] = {.centre = QPointF(p.centre.x() + std::cos(angle) * dist, p.centre.y() - std::sin(angle) * dist),
                       .radius = radius,
                       .colour = controls::rgba(colours[n % 3], alpha)};
    }
    p.burst_plan = burst;
  }
  return p;
}

void RingLoader::paint_frame(QPainter& painter, const QRectF& rect, std::optional<double> fill) const {
  const FramePlan p = plan_frame(rect, fill);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);

  QRadialGradient glow(p.centre, p.glow_radius);
  glow.setColorAt(0.0, p.glow[0]);
  glow.setColorAt(0.55, p.glow[1]);
  glow.setColorAt(1.0, p.glow[2]);
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  painter.drawEllipse(p.centre, p.glow_radius, p.glow_radius);
  if (p.disc) {
    painter.setBrush(*p.disc);
    painter.drawEllipse(p.centre, p.check_r, p.check_r);
  }

  for (int i = 2; i >= 0; --i) {
    const RingPlan& ring = p.rings[static_cast<std::size_t>(i)];
    if (!ring.painted) continue;
    _paint_ring(painter, p.centre, ring.radius, ring.state.head, ring.state.length, ring.state.solid, ring.colour,
                ring.width, ring.alpha);
  }

  if (p.check) {
    painter.setPen(p.check_pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(*p.check);
  }

  if (p.burst_plan) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(p.burst_plan->pen);
    painter.drawEllipse(p.centre, p.burst_plan->radius, p.burst_plan->radius);
    painter.setPen(Qt::NoPen);
    for (const BurstDot& dot : p.burst_plan->dots) {
      painter.setBrush(dot.colour);
      painter.drawEllipse(dot.centre, dot.radius, dot.radius);
    }
  }
  painter.restore();
}

}  // namespace login_parts
