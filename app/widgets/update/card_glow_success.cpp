// The card glow's success light: one soft pulse spreading from the rings toward the nearest text,
// and seven sparkles twinkling out on a wide oval round them.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "widgets/update/card_glow.h"

namespace update_aura {

// The look must carry a success time. Outside 0.95 s to 2.05 s after the success there is no
// pulse; 1.5 s gives s = 0.5.
std::optional<PulsePlan> plan_pulse(const Look& look, Room room) {
  PulsePlan plan;
  plan.s = (*look.success - PULSE_AT) / PULSE_S;
  if (!(plan.s > 0.0 && plan.s < 1.0)) return std::nullopt;
  plan.f = _ease_out(plan.s);
  const double nearer = std::min(room.across, room.updown) - 4;
  // The ring grows from 46 to 4 px short of the nearer limit: room of 120 across and 90 up or down
  // ends it at 86. Growth is at least 8 px, so a cramped card still gets a ring that spreads to
  // 54.
  plan.r = 46 + std::max(8.0, nearer - 46) * plan.f;
  plan.fade = std::pow(1.0 - plan.s, 1.6);
  plan.wide = tone(look.done, 26 * plan.fade);
  // The wide stroke thins from 10 px to 4 px as f goes from 0 to 1.
  plan.wide_width = 10.0 * (1.0 - 0.6 * plan.f);
  plan.thin = tone(mix(look.done, WHITE, 0.25), 120 * plan.fade);
  return plan;
}

// Needs a success time in the look and n below the table's size, as neither is checked.
std::optional<SparklePlan> plan_sparkle(std::size_t n, QPointF centre, const Look& look, Room room) {
  const SparkleRow& row = SPARKLES[n];
  SparklePlan plan;
  plan.s = (*look.success - SPARKLE_AT - row.delay) / SPARKLE_S;
  if (!(plan.s > 0.0 && plan.s < 1.0)) return std::nullopt;
  // Rises from 0 to 1 and back over the sparkle's life, driving both its size and its alpha.
  plan.life = std::sin(std::numbers::pi * plan.s);
  const double a = row.angle * std::numbers::pi / 180.0;
  plan.d = row.dist + 14 * _ease_out(plan.s);
  plan.arm = (3.0 + 6.0 * row.size) * (0.6 + 0.4 * plan.life);
  // The halo's radius, as _sparkles draws it, plus 2 px. Size 1.0 at full life has arm 9 and reach
  // 16.4, so the centre stays that far inside the room.
  plan.reach = plan.arm * 1.6 + 2;
  // The min first, then the max: a limit below `reach` still places the sparkle (to the right
  // of, or above, the centre).
  plan.dx = std::max(-(room.across - plan.reach), std::min(room.across - plan.reach, std::cos(a) * plan.d * 1.3));
  plan.dy = std::max(-(room.updown - plan.reach), std::min(room.updown - plan.reach, std::sin(a) * plan.d * 0.82));
  // Screen y grows downward, so dy is subtracted to keep the table's angles counter-clockwise.
  plan.point = QPointF(centre.x() + plan.dx, centre.y() - plan.dy);
  const std::array<QColor, 4> palette{look.colours[0], look.colours[1], look.colours[2], look.done};
  plan.colour = mix(palette[static_cast<std::size_t>(row.ci)], WHITE, 0.3);
  return plan;
}

void CardGlow::_pulse(QPainter& painter, QPointF centre, const Look& look) const {
  const auto plan = plan_pulse(look, clear_room(centre));
  if (!plan) return;
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(plan->wide, plan->wide_width));
  painter.drawEllipse(centre, plan->r, plan->r);
  painter.setPen(QPen(plan->thin, 1.4));
  painter.drawEllipse(centre, plan->r, plan->r);
}

void CardGlow::_sparkles(QPainter& painter, QPointF centre, const Look& look) const {
  // Measured once, since the labels cannot move while the row loop runs.
  const Room room = clear_room(centre);
  painter.setPen(Qt::NoPen);
  for (std::size_t n = 0; n < SPARKLES.size(); ++n) {
    const auto sp = plan_sparkle(n, centre, look, room);
    if (!sp) continue;
    const QPointF p = sp->point;
    const double halo = 1.6 * sp->arm;
    fill_disc(painter, {p, halo, stops({{0.0, tone(sp->colour, 90 * sp->life)}, {1.0, tone(sp->colour, 0)}})});
    // The control points sit close to the centre, which bends the sides inward into a four-pointed
    // star.
    const double arm = sp->arm, k = 0.22 * arm;
    QPainterPath star;
    star.moveTo(p.x(), p.y() - arm);
    star.quadTo(p.x() + k, p.y() - k, p.x() + arm, p.y());
    star.quadTo(p.x() + k, p.y() + k, p.x(), p.y() + arm);
    star.quadTo(p.x() - k, p.y() + k, p.x() - arm, p.y());
    star.quadTo(p.x() - k, p.y() - k, p.x(), p.y() - arm);
    // fill_disc left the halo's gradient as the brush, so the star must set its own.
    painter.setBrush(tone(sp->colour, 230 * sp->life));
    painter.drawPath(star);
  }
}

}  // namespace update_aura
