// The panel's light: its one clock, the warmth, the frame step and its repaints, the still
// picture of the window under the panel, the texts' intro, and the record each frame paints from.
#include <QEasingCurve>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "look/theme.h"
#include "widgets/controls.h"
#include "widgets/sign_in/fade_text.h"
#include "widgets/sign_in/ring_loader.h"
#include "widgets/update/update_panel.h"
#include "widgets/update/update_rings.h"

namespace update_panel {

namespace {

constexpr double WARMTH_EPSILON = 0.002;  // within this the warmth is at its target
constexpr double SETTLED = 10.0;          // seconds into a success: past every part of it
constexpr int MIDDLE_INSET = 24;

}  // namespace

double UpdatePanel::_now() const { return _clock_source() - _t0; }

// ---- Warmth and the clock --------------------------------------------------------------------

void UpdatePanel::_warm(double to) {
  _warm_to = to;
  if (_reduce || !isVisible()) _warmth = to;
  _warm_last = _now();
  _wake_clock();
}

bool UpdatePanel::_ambient() const {
  return (_mode == PROGRESS || _mode == STORE) && (_progress->live() || _progress->succeeding());
}

bool UpdatePanel::_intro_running(double now) const {
  if (!_intro_at) return false;
  const auto& [delay, duration] = INTRO.back();
  return now - *_intro_at < delay + duration + 0.05;
}

bool UpdatePanel::_success_lit(double now) const {
  return _success_at && now - *_success_at < update_aura::SUCCESS_END;
}

bool UpdatePanel::_wants_clock() const {
  if (!isVisible() || _reduce) return false;
  const double now = _now();
  return _ambient() || std::abs(_warmth - _warm_to) > WARMTH_EPSILON || _intro_running(now) || _success_lit(now);
}

void UpdatePanel::_wake_clock() {
  if (!_wants_clock() || _clock->isActive()) return;
  _warm_last = _now();  // the first step does not count the idle time
  _clock->start();
}

// While the rings' own timer runs it steps the light, after the rings advanced: one stepper.
void UpdatePanel::_tick() {
  if (_progress->running()) return;
  _frame_step();
}

void UpdatePanel::_on_rings_frame() {
  if (_clock->isActive()) _frame_step();
}

void UpdatePanel::_frame_step() {
  const double now = _now();
  const double dt = std::min(0.1, std::max(0.0, now - _warm_last));
  _warm_last = now;
  const double gap = _warm_to - _warmth;
  const bool warming = std::abs(gap) > WARMTH_EPSILON;
  if (warming) _warmth += gap * (1.0 - std::exp(-dt * 3.0 / WARM_S));
  else _warmth = _warm_to;

  if (_progress->succeeding() && (_mode == PROGRESS || _mode == STORE)) {
    if (!_success_at) _success_at = now;
  } else {
    _success_at.reset();
  }
  _intro_step(now);
  ++_frame;
  if (!_arrival && (!_under || now - _under_at > UNDER_S)) _take_under(now);

  // Only what moves repaints, and the slow light at a fraction of the frames.
  if (warming || _arrival) {
    update();
  } else if (_quick_light(now)) {
    if (_success_lit(now) || _frame % 8 == 2) _glow->update();
    else _glow->update(_glow->edge_region());
    if (_frame % 4 == 0) update(_outside_card());
  } else {
    if (_frame % 4 == 0) update(_outside_card());
    if (_frame % 8 == 2) _glow->update();
  }

  if (!_wants_clock()) {
    _clock->stop();
    _intro_step(now + SETTLED);
    _drop_under();
  }
}

bool UpdatePanel::_quick_light(double now) const {
  return _success_lit(now) || (_ambient() && update_aura::sweeping(now));
}

QRegion UpdatePanel::_outside_card() const {
  const QRect middle = _card->geometry().adjusted(MIDDLE_INSET, MIDDLE_INSET, -MIDDLE_INSET, -MIDDLE_INSET);
  return QRegion(rect()).subtracted(QRegion(middle));
}

// ---- The window picture ----------------------------------------------------------------------

void UpdatePanel::_take_under(double now) {
  QWidget* host = parentWidget();
  if (!host || width() <= 0 || height() <= 0) return;
  const double ratio = devicePixelRatioF();
  QPixmap picture(static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
  picture.setDevicePixelRatio(ratio);
  picture.fill(controls::_color(theme::current_tokens().bg));
  {
    QPainter painter(&picture);
    host->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    for (QObject* child : host->children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      if (!widget || widget == this || !widget->isVisible() || widget->isWindow()) continue;
      widget->render(&painter, widget->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
  }
  _under = std::move(picture);
  _under_at = now;
  // The picture stands in for the window: repaints of the panel leave the widgets beneath alone.
  setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void UpdatePanel::_drop_under() {
  if (!_under) return;
  _under.reset();
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  update();
}

// ---- The intro -------------------------------------------------------------------------------

std::array<std::vector<QLabel*>, 3> UpdatePanel::_intro_labels() const { return {{{_eyebrow}, {_heading}, {_sub, _lead}}}; }

void UpdatePanel::_start_intro() {
  if (_reduce) return;
  _intro_at = _now();
  _intro_step(*_intro_at);
  _wake_clock();
}

void UpdatePanel::_intro_step(double now) {
  if (!_intro_at) return;
  bool done = true;
  const auto groups = _intro_labels();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& [delay, duration] = INTRO[i];
    const double f = update_aura::_ease_out((now - *_intro_at - delay) / duration);
    for (QLabel* label : groups[i]) _lift(label, f);
    done = done && f >= 1.0;
  }
  if (done) _intro_at.reset();
}

void UpdatePanel::_lift(QLabel* label, double f) {
  const int gap = label->property("gap").toInt();
  if (f >= 1.0) {
    label->setGraphicsEffect(nullptr);  // deletes the effect
    label->setContentsMargins(0, 0, 0, gap);
    return;
  }
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(label);
    label->setGraphicsEffect(effect);
  }
  effect->setOpacity(f);
  // The label keeps its height while its text rises into place, so the card does not move.
  const int dy = static_cast<int>(std::nearbyint(std::min(gap, LIFT) * (1.0 - f)));
  label->setContentsMargins(0, dy, 0, gap - dy);
}

// ---- The frame's light -----------------------------------------------------------------------

std::optional<update_aura::Look> UpdatePanel::look() const {
  const theme::ThemeTokens& t = theme::current_tokens();
  const double now = _now();
  const bool updating = _mode == PROGRESS || _mode == STORE;
  std::optional<double> success;
  if (_success_at) success = now - *_success_at;
  else if (_progress->succeeding() && updating) success = SETTLED;
  const bool ambient = _ambient();
  return update_aura::Look{
      .t = now,
      .still = _reduce,
      .colours = {controls::_color(t.accent), controls::_color(t.week), controls::_color(t.all_time)},
      .muted = update_aura::mix(controls::_color(t.text_muted), controls::_color(t.bg), 0.25),
      .done = controls::_color(t.success),
      .warmth = _warmth,
      .progress = _progress->shown(),
      .arrive = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::min(1.0, _arrive * 1.4)),
      .success = success,
      .ambient = ambient,
      .motes = ambient ? 1.0 : _warm_to < _warmth ? _warmth : 0.0,
  };
}

double UpdatePanel::check_seconds() const {
  if (_reduce) return 0.5;
  // The check mark drawn plus a breath, or most of the success pulse, whichever ends later.
  return std::max(login_parts::RingLoader::TICK_AT + login_parts::RingLoader::TICK + 0.15,
                  update_aura::PULSE_AT + 0.7 * update_aura::PULSE_S);
}

bool UpdatePanel::animating() const {
  return _progress->running() || _status->fading() || _arrival || _clock->isActive();
}

}  // namespace update_panel
