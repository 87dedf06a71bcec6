/*
 * Turns progress percentages into eased ring geometry. The public calls set the goal in _target
 * and choose through _from between the chase, an immediate fill and a hand-over from one to the
 * other. While the timer runs, _tick() advances _t and moves _shown toward _target, and the
 * geometry overrides work from those values. _wake() starts the timer and _tick() stops it once
 * nothing moves. A new run has to begin with spin(), because outside the chase setValue() never
 * lowers the goal.
 */
#include "widgets/update/update_rings.h"

#include <QElapsedTimer>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "look/theme.h"
#include "rules/floor_division.h"
#include "widgets/controls.h"
#include "widgets/painted_text.h"
#include "widgets/sign_in/login_curves.h"

namespace update_parts {

using login_parts::_clamp;
using login_parts::_launch;
using login_parts::_smooth;
using login_parts::RingLoader;
using login_parts::RingState;

namespace {

constexpr double EASE_RATE = 4.5;  // per second: a fill from empty closes to 0.0005 in about 1.69 s
constexpr double SNAP = 0.0005;
constexpr double MAX_STEP = 0.1;  // a late frame eases by at most this many seconds
constexpr double STALLED_DIM = 0.42;
constexpr double NUMBER_FADE_OUT = 0.35;

std::function<double()> monotonic() {
  // Shared, so copies of the returned function count from the same start.
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  return [timer] { return static_cast<double>(timer->nsecsElapsed()) / 1e9; };
}

}  // namespace

UpdateRings::UpdateRings(int size, std::function<double()> clock)
    : RingLoader(size), _clock(clock ? std::move(clock) : monotonic()), _timer(new QTimer(this)) {
  setAccessibleName(QStringLiteral("Update progress"));
  _t0 = _clock();
  _last = _t0;
  _timer->setInterval(16);
  connect(_timer, &QTimer::timeout, this, [this] { _tick(); });
}

void UpdateRings::spin() {
  reset();
  _from = std::monostate{};
  _target = _shown = 0.0;
  _dim = 1.0;
  _live = true;
  _wake();
}

void UpdateRings::rest(bool fill_in) {
  reset();
  _from = Now{};
  _target = 1.0;
  // With _reduce set there is no gap to ease, so the rings are full at once.
  _shown = fill_in && !_reduce ? 0.0 : 1.0;
  _dim = 1.0;
  _live = false;
  // Neither spin() nor setValue() turns the number back on; that takes set_show_percent(true).
  _show_percent = false;
  _wake();
}

void UpdateRings::stall() {
  reset();
  // Without any progress there is no fill to hold, so the rings are dimmed at full instead of
  // empty.
  if (chasing() || _target <= 0.0) {
    _from = Now{};
    _target = 1.0;
  }
  _shown = _target;  // held exactly where the progress got to
  _dim = STALLED_DIM;
  _live = false;
  _show_percent = false;
  update();
}

void UpdateRings::setValue(double percent) {
  // The shared clamp makes NaN 1, which would play the success.
  if (std::isnan(percent)) return;
  const double v = _clamp(percent / 100.0);
  if (v > 0.0 && chasing()) _leave_chase();
  // After 40, a late 30 leaves the target at 0.4. During the chase v can only be 0 here, since any
  // larger value has just ended it.
  _target = chasing() ? v : std::max(_target, v);
  // The succeeding() test keeps a repeated 100 from starting the success again.
  if (v >= 1.0 && !succeeding()) {
    play_success();
    setAccessibleName(QStringLiteral("Update verified"));
  }
  _wake();
}

int UpdateRings::percent() const { return static_cast<int>(std::nearbyint(_target * 100.0)); }

void UpdateRings::_leave_chase() {
  HandOver from{.t0 = _t};
  for (std::size_t i = 0; i < 3; ++i) {
    const int ring = static_cast<int>(i);
    from.head[i] = RingLoader::_head(ring, _t);
    // The speed is the head's travel over the next 0.01 s, so a move of 2° gives 200°/s.
    from.speed[i] = std::abs(RingLoader::_head(ring, _t + 0.01) - from.head[i]) / 0.01;
    from.length[i] = RingLoader::_length(ring, _t);
  }
  _from = from;
}

double UpdateRings::_fill(int i) const {
  const double lag = i * LAG;
  // Dividing by the remaining share lets every ring end at 1 together. For ring 2 the lag is 0.07,
  // so 0.535 shown gives 0.465 / 0.93 = 0.5.
  return _shown > lag ? _clamp((_shown - lag) / (1.0 - lag)) : 0.0;
}

double UpdateRings::_blend(double t) const {
  if (chasing()) return 0.0;
  const auto* from = std::get_if<HandOver>(&_from);
  // Now and _reduce both count as a finished hand-over, which gives the plain fill geometry.
  if (!from || _reduce) return 1.0;
  return _clamp((t - from->t0) / BLEND);
}

double UpdateRings::_head(int i, double t) const {
  if (chasing()) return RingLoader::_head(i, t);
  const double fill = _fill(i);
  const double top = 90.0 - 360.0 * fill;
  const double b = _blend(t);
  const auto* from = std::get_if<HandOver>(&_from);
  if (b >= 1.0 || !from) return top;
  const std::size_t r = static_cast<std::size_t>(i);
  const double h = from->head[r];
  // The first twelve o'clock reached clockwise from the start, then on by the fill.
  const double goal = h - floor_division::floor_mod(h - 90.0, 360.0) - 360.0 * fill;
  // With h at 30 and a fill of 0.25, the goal is 30 - 300 - 90 = -360, a distance of 390. It
  // differs from top by whole turns only, so both name the same angle. The floor avoids a division
  // by zero when h is already at the goal.
  const double distance = std::max(0.001, h - goal);
  // Converts °/s to a share of the distance per hand-over: 200 * 0.8 / 390 is about 0.41. The cap
  // limits the launch when the distance is tiny.
  const double slope = std::min(2.5, from->speed[r] * BLEND / distance);
  return h - distance * _launch(b, slope);
}

double UpdateRings::_length(int i, double t) const {
  if (chasing()) return RingLoader::_length(i, t);
  const double full = std::max(3.0, 360.0 * _fill(i));  // an empty ring keeps a stub at the top
  const double b = _blend(t);
  const auto* from = std::get_if<HandOver>(&_from);
  if (b >= 1.0 || !from) return full;
  const double start = from->length[static_cast<std::size_t>(i)];
  return start + (full - start) * _smooth(b);
}

RingState UpdateRings::_state(int i, std::optional<double> fill) const {
  RingState s = RingLoader::_state(i, fill);
  // Off the chase the comet tails even out to at least 0.6.
  if (!chasing()) s.solid = std::max(s.solid, 0.6 * _smooth(_blend(_t)));
  return s;
}

void UpdateRings::_wake() {
  update();
  // A hidden widget gets no timer here; showEvent() calls this again and picks up any motion still
  // due.
  if (isVisible() && _moving() && !_timer->isActive()) {
    _last = _clock();  // the first frame's step is short
    _timer->start();
  }
}

bool UpdateRings::_moving() const {
  if (succeeding()) return !settled();
  // Frames must continue through the chase, where _target and _shown are both 0 and the gap alone
  // would stop them.
  if (_live) return true;
  return std::abs(_target - _shown) > SNAP;
}

void UpdateRings::_tick() {
  const double now = _clock();
  const double dt = std::min(MAX_STEP, now - _last);
  _last = now;
  // Not limited by MAX_STEP, so after a late frame the chase and the hand-over still follow the
  // real clock.
  _t = now - _t0;
  const double gap = _target - _shown;
  if (std::abs(gap) < SNAP) _shown = _target;
  else _shown += gap * (1.0 - std::exp(-EASE_RATE * dt));
  update();
  if (!isVisible() || !_moving()) _timer->stop();
}

void UpdateRings::showEvent(QShowEvent* event) {
  RingLoader::showEvent(event);
  _wake();
}

void UpdateRings::hideEvent(QHideEvent* event) {
  RingLoader::hideEvent(event);
  // _target and _shown are kept, so the fill resumes from the same place when shown.
  _timer->stop();
}

void UpdateRings::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(_dim);
  paint_frame(painter, QRectF(rect()));
  if (!_show_percent || chasing()) return;
  const std::optional<double> elapsed = _success_elapsed();
  // At 0.175 s into the success the number is at half strength.
  const double fade = elapsed ? _clamp(1.0 - *elapsed / NUMBER_FADE_OUT) : 1.0;
  // The factor 1.6 brings the argument to 1 at 0.625 of the hand-over, 0.5 s in, so the number
  // appears before the rings settle.
  const double alpha = fade * _smooth(1.6 * _blend(_t));
  if (alpha <= 0.01) return;
  painter.setFont(sized_font(font(), std::max(11, static_cast<int>(width() * 0.12)), QFont::Bold));
  QColor ink = controls::_color(theme::current_tokens().text);
  ink.setAlphaF(static_cast<float>(alpha));
  painter.setPen(ink);
  painter.drawText(rect(), Qt::AlignCenter,
                   QString::number(static_cast<int>(std::nearbyint(_shown * 100.0))) + QLatin1Char('%'));
}

}  // namespace update_parts
