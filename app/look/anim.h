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

// Makes `widget` the stack's current page while a picture of the outgoing page fades away
// above it. Switches at once without a current page, on a hidden stack or with no duration.
void crossfade_to(QStackedWidget* stack, QWidget* widget, int duration = CROSSFADE);

}  // namespace anim
