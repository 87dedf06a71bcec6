/*
 * Computes the breath, the ring colours and the strength that the light's layers share, and fills
 * their gradient discs.
 */
#include "widgets/update/update_aura.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "rules/floor_division.h"

namespace update_aura {

double breath(double t, bool still) {
  if (still) return 0.5;
  return 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * t / BREATH_S);
}

bool sweeping(double t) { return floor_division::floor_mod(t, SWEEP_EVERY) < SWEEP_S; }

void fill_disc(QPainter& painter, const Disc& disc) {
  QRadialGradient gradient(disc.centre, disc.r);
  gradient.setStops(disc.stops);
  painter.setBrush(gradient);
  painter.drawEllipse(disc.centre, disc.r, disc.r);
}

QGradientStops stops(std::initializer_list<std::pair<double, QColor>> list) {
  QGradientStops out;
  for (const auto& [at, colour] : list) out.append({at, colour});
  return out;
}

double Look::mote_level() const {
  if (motes) return *motes;
  return ambient ? 1.0 : 0.0;
}

QColor Look::ring(int i) const {
  const QColor warm = mix(muted, colours[static_cast<std::size_t>(i)], warmth);
  if (!success) return warm;
  const double k = i == 0 ? 0.7 : 0.35;
  // The turn toward `done` runs from 0.5 s to 1.0 s after the success; ring 0 goes 70% of the way,
  // the others 35%.
  return mix(warm, done, _clamp((*success - 0.5) / 0.5) * k);
}

double Look::strength() const {
  const double p = success ? 1.0 : progress;
  // With full warmth this runs from 0.55 to 1.0; cooled at zero progress it is about 0.25, so the
  // light never goes out here.
  return (0.55 + 0.45 * p) * (0.45 + 0.55 * warmth);
}

}  // namespace update_aura
