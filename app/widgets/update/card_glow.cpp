/*
 * Plans and paints the glow behind the rings and the light lapping the card's edge, on a child
 * widget stacked beneath the card's other children. A paint fetches one Look from the panel and
 * passes it to each layer, where a plan function turns it into numbers and colours for the
 * matching method to draw. Text and ring positions are read from the live widgets, so a moved
 * label changes the success light's room at the next paint.
 */
#include "widgets/update/card_glow.h"

#include <QConicalGradient>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "rules/floor_division.h"
#include "widgets/sheet_paint.h"

namespace update_aura {

namespace {
constexpr double PI = std::numbers::pi;
}  // namespace

RingGlowPlan plan_ring_glow(QPointF centre, const Look& look) {
  RingGlowPlan plan;
  const double b = breath(look.t, look.still);
  const double s = look.strength() * look.arrive;
  // A half sine that starts 0.15 s before the pulse and lasts 0.9 s: zero at 0.80 s into the
  // success, full at 1.25 s, zero again from 1.70 s.
  if (look.success && !look.still) plan.flash = std::sin(PI * _clamp((*look.success - PULSE_AT + 0.15) / 0.9));
  const double flash = plan.flash;
  const QColor c0 = look.ring(0);
  // The radius breathes between 150 and 160 and has to stay under RING_GLOW, or ring_rect would
  // miss the rim on a partial repaint.
  plan.outer = {centre, 150 + 10 * b,
                stops({{0.0, tone(c0, (34 + 14 * b + 30 * flash) * s)},
                       {0.5, tone(mix(c0, look.ring(1), 0.5), (12 + 6 * b + 10 * flash) * s)},
                       {1.0, tone(c0, 0)}})};
  plan.core = {centre, 84 + 6 * b,
               stops({{0.0, tone(mix(c0, WHITE, 0.15), (30 + 16 * b + 36 * flash) * s)}, {1.0, tone(c0, 0)}})};
  return plan;
}

std::optional<EdgeLightPlan> plan_edge_light(const Look& look, const QRectF& glow, double radius) {
  if (!look.ambient) return std::nullopt;
  EdgeLightPlan plan;
  // A clock of 8.7 s leaves 1.2 s of its period, so phase 0.5; from 2.4 s to 7.5 s the phase is 1
  // or more and the edge stays dark.
  plan.phase = floor_division::floor_mod(look.t, SWEEP_EVERY) / SWEEP_S;
  if (plan.phase >= 1.0) return std::nullopt;
  // The phase is below 1 here, so the sine is not negative and the fractional power stays defined.
  plan.envelope = std::pow(std::sin(PI * plan.phase), 1.5) * look.arrive * look.warmth;
  if (plan.envelope < 0.01) return std::nullopt;
  plan.rect = glow.adjusted(0.75, 0.75, -0.75, -0.75);
  plan.radius = radius;
  const double p = plan.phase;
  // Smoothstep eases the lap: 90° (top) at phase 0, -90° (bottom) at 0.5, -270° (top again) at 1.
  // Qt's angles grow counter-clockwise, so the light runs clockwise.
  plan.angle = 90 - 360 * p * p * (3 - 2 * p);
  const QColor light = mix(look.ring(0), WHITE, 0.45);
  const QColor tint = look.ring(1);
  const double e = plan.envelope;
  // Positions run counter-clockwise from the head: the tail fades out over the first 9% (about
  // 32°), and a faint tint leads just before 1. The first and last stops match, so the head shows
  // no seam.
  plan.stops = stops({{0.0, tone(light, 190 * e)},
                      {0.035, tone(light, 70 * e)},
                      {0.09, tone(light, 0)},
                      {0.93, tone(tint, 0)},
                      {0.985, tone(tint, 60 * e)},
                      {1.0, tone(light, 190 * e)}});
  return plan;
}

QPointF CardGlow::ring_centre() const {
  const QWidget* rings = _panel->rings();
  return QPointF(rings->mapTo(parentWidget(), rings->rect().center()));
}

QRect CardGlow::ring_rect() const {
  const QPointF c = ring_centre();
  return QRectF(c.x() - RING_GLOW, c.y() - RING_GLOW, 2 * RING_GLOW, 2 * RING_GLOW).toAlignedRect();
}

Room CardGlow::clear_room(QPointF centre) const {
  double above = 0.0;
  for (const QLabel* label : _panel->labels()) {
    if (!label->isVisibleTo(parentWidget()) || label->text().isEmpty()) continue;
    // The label's gap below its text is not text: a bottom of 119 with a gap of 8 counts as 111.
    above = std::max(above, static_cast<double>(label->geometry().bottom() - label->contentsMargins().bottom()));
  }
  double below = height();
  const QWidget* status = _panel->status();
  if (status->isVisibleTo(parentWidget())) below = status->geometry().top();
  const double across = std::min(centre.x(), width() - centre.x()) - 14;
  const double updown = std::min(centre.y() - above, below - centre.y()) - 6;
  return {std::max(0.0, across), std::max(0.0, updown)};
}

QRegion CardGlow::edge_region() const { return QRegion(rect()).subtracted(QRegion(rect().adjusted(5, 5, -5, -5))); }

CardGlow::CardGlow(QWidget* card, const GlowHost* panel) : QWidget(card), _panel(panel) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // The panel creates the glow after the card's other children, so it must be sent to the bottom
  // of the stack.
  lower();
}

void CardGlow::_ring_glow(QPainter& painter, QPointF centre, const Look& look) const {
  const RingGlowPlan plan = plan_ring_glow(centre, look);
  painter.setPen(Qt::NoPen);
  fill_disc(painter, plan.outer);
  fill_disc(painter, plan.core);
}

void CardGlow::_edge_light(QPainter& painter, const Look& look) const {
  const auto plan = plan_edge_light(look, QRectF(rect()), sheet::sheet_radius(parentWidget()));
  if (!plan) return;
  QPainterPath path;
  path.addRoundedRect(plan->rect, plan->radius, plan->radius);
  QConicalGradient gradient(plan->rect.center(), plan->angle);
  gradient.setStops(plan->stops);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QBrush(gradient), 1.6));
  painter.drawPath(path);
}

void CardGlow::paintEvent(QPaintEvent*) {
  const std::optional<Look> look = _panel->look();
  if (!look) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = ring_centre();
  _ring_glow(painter, centre, *look);
  if (!look->still) {
    _edge_light(painter, *look);
    // plan_pulse and plan_sparkle read the success time unchecked, so this test is their
    // precondition.
    if (look->success) {
      _pulse(painter, centre, *look);
      _sparkles(painter, centre, *look);
    }
  }
}

}  // namespace update_aura
