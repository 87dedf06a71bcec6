// The three motion helpers every movement of the quick-search overlay and its painted parts
// runs through: a value animation owned by the widget it moves, a stop that any handle takes,
// and durations cut short when motion is reduced.
#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QVariantAnimation>
#include <functional>

namespace spotlight {

struct AnimOptions {
  double start = 0.0;
  double end = 1.0;
  QEasingCurve curve = QEasingCurve::OutCubic;  // a bare type or a tuned curve
  std::function<void()> done;                   // only when the end is reached, after its value
};

// A running animation from `start` to `end` over at least 1 ms, parented to `owner` and gone
// once it stops; `on_value` gets each eased value. A length of 0 or less runs for 1 ms.
QPointer<QVariantAnimation> _anim(QObject* owner, int duration, std::function<void(double)> on_value,
                                  AnimOptions options = {});

// Stops the animation when it still exists, without its `done`.
void _stop(const QPointer<QVariantAnimation>& animation);

// `normal`, or at most 90 ms while motion is reduced (read at each call).
int _ms(int normal);

inline constexpr int REDUCED_MS = 90;

}  // namespace spotlight
