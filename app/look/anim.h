// The shared motion vocabulary: durations, curves, the reduced-motion switch and the small
// animation primitives every animated control builds on. Keeps no state: every call builds a
// fresh Qt animation that deletes itself when it stops; callers hold only guarded handles,
// which read as empty once the animation is gone.
#pragma once

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <functional>

class QStackedWidget;
class QWidget;

namespace anim {

// Durations in milliseconds.
inline constexpr int SNAP = 160;
inline constexpr int QUICK = 260;
inline constexpr int NORMAL = 340;
inline constexpr int RING = 480;
inline constexpr int CROSSFADE = 420;

inline constexpr QEasingCurve::Type EASE = QEasingCurve::OutCubic;
inline constexpr QEasingCurve::Type EASE_SOFT = QEasingCurve::OutCubic;
inline constexpr QEasingCurve::Type EASE_IN_OUT = QEasingCurve::InOutCubic;

inline constexpr char REDUCE_MOTION_ENV[] = "ORVANE_REDUCE_MOTION";

// True when ORVANE_REDUCE_MOTION, trimmed and lower-cased, is "1", "true", "yes" or "on".
// Read at every call; the primitives never consult it, each caller decides what it changes.
bool reduce_motion();

// Stops the animation if it still exists; an empty or stale handle is ignored.
void _stop(const QPointer<QAbstractAnimation>& animation);

// The animation still exists and runs (a paused or stopped one does not).
template <class Animation>
bool running(const QPointer<Animation>& animation) {
  return animation && animation->state() == QAbstractAnimation::Running;
}

// Fades `widget` in from transparent; afterwards the widget has no graphics effect, unless
// another one was installed meanwhile.
QPointer<QPropertyAnimation> fade_in(QWidget* widget, int duration = NORMAL);

// The widget's maximum height from `start` to `end`, both truncated and raised to at least 0.
QPointer<QPropertyAnimation> animate_max_height(QWidget* widget, double start, double end, int duration = QUICK,
                                                const QPointer<QAbstractAnimation>& previous = {},
                                                QEasingCurve::Type easing = EASE);

struct VariantOptions {
  QObject* parent = nullptr;              // the owner; its end ends the animation, no callback after
  QPointer<QAbstractAnimation> previous;  // stopped first, without its on_finished
  QEasingCurve easing = EASE;         // a bare type or a tuned curve (an OutBack's overshoot)
  std::function<void()> on_finished;  // once, after the end value was ticked
};

// A number from `start` to `end`, `on_tick` called with the eased value at every frame. A
// duration of 0 or less ticks the end value (unless it equals the start) and runs
// `on_finished` before returning; the handle then empties at the next event-loop pass.
QPointer<QVariantAnimation> animate_variant(double start, double end, int duration, std::function<void(double)> on_tick,
                                            VariantOptions options = {});

// ---- Curves shared by painters ---------------------------------------------------------------

// max(0, min(1, x)), in that order: a NaN gives 1, so a curve fed an undefined ratio ends
// instead of poisoning a paint. ease_out and ease_in_out clamp their progress through it.
double clamp_unit(double x);
// 1 − (1 − x)³: leaves with slope 3, arrives at rest.
double ease_out(double x);
// The cubic ease in and out: 4x³ below 0.5, 1 − (2 − 2x)³ / 2 from it; at rest at both ends.
double ease_in_out(double x);
// An ease out that passes 1 a little (peak about 1.07 at t ≈ 0.61) and comes back to 1 at t = 1;
// t is not clamped.
double overshoot(double t);
// A dot appearing: nothing up to p = 0.12, a swell past full size (about 1.18 at p ≈ 0.33),
// exactly 1 from p = 0.52 on.
double pop(double p);

// Makes `widget` the stack's current page while a picture of the outgoing page fades away
// above it. Switches at once without a current page, on a hidden stack or with no duration.
void crossfade_to(QStackedWidget* stack, QWidget* widget, int duration = CROSSFADE);

}  // namespace anim
