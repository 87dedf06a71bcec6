/*
 * Works out where each ring stands for the clock value that set_time last stored. The one other
 * thing that changes over a loader's run is the moment the success began, and its presence is what
 * tells success from loading. _state picks the motion: before success it reads _head and _length
 * directly, and afterwards, or during a fill, it goes through _swept, which starts from those same
 * two functions. paintEvent hands the result to paint_frame.
 */
#include "widgets/sign_in/ring_loader.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "look/anim.h"
#include "look/theme.h"
#include "rules/floor_division.h"
#include "widgets/sign_in/login_brand.h"
#include "widgets/sign_in/login_curves.h"

namespace login_parts {

namespace {

// The settled state lasts from a little past the end, so the last frame is surely painted.
constexpr double SETTLE_MARGIN = 0.05;

}  // namespace

const std::array<QColor, 3>& RING_COLOURS() {
  static const std::array<QColor, 3> colours = [] {
    const theme::ThemeTokens& moonlight = *theme::find_theme(QStringLiteral("moonlight"));
    return std::array<QColor, 3>{QColor(moonlight.accent), QColor(moonlight.week), QColor(moonlight.all_time)};
  }();
  return colours;
}

RingLoader::RingLoader(int size)
    : QWidget(nullptr), _reduce(anim::reduce_motion()), colours(RING_COLOURS()), done_colour(login_brand::GREEN) {
  setFixedSize(size, size);
  setAccessibleName(QStringLiteral("Loading"));
}

void RingLoader::set_time(double t) {
  _t = t;
  if (isVisible() && !settled()) update();
}

double RingLoader::value() const {
  const std::optional<double> elapsed = _success_elapsed();
  return elapsed ? _clamp(*elapsed / SUCCESS_END) : 0.0;
}

bool RingLoader::settled() const {
  const std::optional<double> elapsed = _success_elapsed();
  return elapsed && *elapsed > SUCCESS_END + SETTLE_MARGIN;
}

std::optional<double> RingLoader::_success_elapsed() const {
  if (!_success_at) return std::nullopt;
  // A clock set back to before the success began holds at its first moment.
  return std::max(0.0, _t - *_success_at);
}

void RingLoader::play_success() {
  _success_at = _t;
  setAccessibleName(QStringLiteral("Signed in"));
  update();
}

void RingLoader::finish_now() {
  if (!_success_at) return;
  // Puts elapsed at 1.7 + 0.1 = 1.8 s, past the 1.75 s that settled() asks for. set_time stops
  // repainting from there, so the final frame has to be requested here.
  _success_at = _t - SUCCESS_END - 0.1;
  update();
}

void RingLoader::reset() {
  _success_at.reset();
  setAccessibleName(QStringLiteral("Loading"));
  update();
}

double RingLoader::_head(int i, double t) const {
  if (_reduce) return 90.0 - 120.0 * t;
  const Wobble& w = WOBBLE[static_cast<std::size_t>(i)];
  // The wobble shifts ring 0's speed by at most 26 × 1.9 ≈ 49 of its 232 degrees per second, so
  // the head slows but never turns back.
  return 90.0 - (SPEEDS[static_cast<std::size_t>(i)] * t + w.amplitude * std::sin(w.rate * t + w.phase));
}

double RingLoader::_length(int i, double t) const {
  if (_reduce) return 160.0;
  const Breath& b = BREATH[static_cast<std::size_t>(i)];
  return 70.0 + 120.0 * (0.5 + 0.5 * std::sin(b.rate * t + b.phase));
}

RingState RingLoader::_swept(int i, double t0, double s, double duration) const {
  const double head0 = _head(i, t0);
  const double length0 = _length(i, t0);
  // Measured one step ahead rather than stored, so a subclass's own motion gives its own speed.
  const double speed = std::abs(_head(i, t0 + 0.01) - head0) / 0.01;
  // Clockwise to the top, plus a turn when that is under half a turn: 180 up to 540.
  const double travel = 180.0 + floor_division::floor_mod(head0 - 270.0, 360.0);
  // The head's current speed as a share of the travel per whole sweep: 232 degrees per second over
  // 0.44 s and 360 degrees gives about 0.28.
  const double m0 = std::min(2.5, speed * duration / travel);
  return {.head = head0 - travel * _launch(s, m0),
          .length = length0 + (360.0 - length0) * anim::ease_in_out(s),
          .solid = _smooth(s)};
}

RingState RingLoader::_state(int i, std::optional<double> fill) const {
  if (const std::optional<double> elapsed = _success_elapsed()) {
    const double start = i * STAGGER;
    // Ring 2 waits 0.18 s for its turn and keeps its loading motion until then.
    if (*elapsed < start) {
      const double c = *_success_at + *elapsed;
      return {.head = _head(i, c), .length = _length(i, c), .solid = 0.0};
    }
    return _swept(i, *_success_at + start, (*elapsed - start) / SWEEP, SWEEP);
  }
  // A success outranks a fill. The sweep fraction is passed unclamped: at fill 0, ring 2 gets (0 −
  // 0.12) / 0.26, about −0.46.
  if (fill) return _swept(i, _t, (*fill - i * FILL_STAGGER) / FILL_SWEEP, FILL_SWEEP);
  return {.head = _head(i, _t), .length = _length(i, _t), .solid = 0.0};
}

void RingLoader::paintEvent(QPaintEvent*) {
  if (_blank) return;
  QPainter painter(this);
  paint_frame(painter, QRectF(rect()));
}

}  // namespace login_parts
