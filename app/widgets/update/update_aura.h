// The update screen's light: its timing, the colour and timing rules every layer of it shares, and
// the per-frame record the update panel hands its layers. Everything is a function of the panel's
// one clock and its state; nothing here keeps state.
#pragma once

#include <QColor>
#include <QGradientStops>
#include <QPointF>
#include <array>
#include <initializer_list>
#include <utility>
#include <optional>

#include "look/anim.h"
#include "widgets/controls.h"
#include "widgets/sign_in/login_curves.h"

class QPainter;

namespace update_aura {

// Seconds.
inline constexpr double BREATH_S = 5.6;     // one breath of the glow
inline constexpr double SWEEP_EVERY = 7.5;  // the edge light starts a lap this often
inline constexpr double SWEEP_S = 2.4;      // one lap, at the start of each period
inline constexpr double PULSE_AT = 0.95;    // after the success began
inline constexpr double PULSE_S = 1.1;
inline constexpr double SPARKLE_AT = 1.0;   // each sparkle later by its own delay
inline constexpr double SPARKLE_S = 0.9;
// Past the pulse's end (2.05) and the latest sparkle's (2.18): every success effect is over.
inline constexpr double SUCCESS_END = SPARKLE_AT + 0.45 + SPARKLE_S;

// The shared curves and colour rules, under the names the light's layers use.
inline double _clamp(double x) { return login_parts::_clamp(x); }
inline double _ease_out(double x) { return anim::ease_out(x); }
// Opaque, f clamped; the alphas of a and b play no part.
inline QColor mix(const QColor& a, const QColor& b, double f) { return login_parts::_mix(a, b, f); }
// A copy with its alpha replaced by `alpha` on 0..255, truncated, then clamped.
inline QColor tone(const QColor& colour, double alpha) { return controls::rgba(colour, alpha); }

// One slow breath every BREATH_S, 0..1; a steady 0.5 when still.
double breath(double t, bool still);
// The light travels the card's edge: the first SWEEP_S of every SWEEP_EVERY, on a floored
// remainder, so a clock before zero keeps the same rhythm.
bool sweeping(double t);

// A disc filled with a radial gradient about its centre: the light's one soft shape, planned by
// its layer and drawn here. The caller decides the pen.
struct Disc {
  QPointF centre;
  double r = 0.0;
  QGradientStops stops;
};
void fill_disc(QPainter& painter, const Disc& disc);
// Gradient stops from (position, colour) pairs.
QGradientStops stops(std::initializer_list<std::pair<double, QColor>> list);

// The light's layers lift their colours toward it.
inline const QColor WHITE{0xFF, 0xFF, 0xFF};

// One frame's state of the light, built fresh by the update panel and only read afterwards.
struct Look {
  double t = 0.0;                  // the panel's clock, seconds
  bool still = false;              // reduced motion
  std::array<QColor, 3> colours;   // the rings' own colours: Today, Week, This month
  QColor muted;                    // the cool tone the light turns to as warmth falls
  QColor done;                     // the check mark's colour
  double warmth = 1.0;             // 1 the rings' colours, 0 the muted tone
  double progress = 0.0;           // 0..1
  double arrive = 0.0;             // the panel's arrival, eased, 0..1
  std::optional<double> success;   // seconds since the rings' success began
  bool ambient = false;            // an update runs, or the check has just drawn
  std::optional<double> motes;     // the motes' visibility; unset follows ambient

  // The given motes, else 1 with ambient and 0 without.
  double mote_level() const;
  // Ring i's colour, cooled by a failure and turning toward `done` on success.
  QColor ring(int i) const;
  // How bright the light is: brighter as the download goes, quieter when cooled.
  double strength() const;
};

}  // namespace update_aura
