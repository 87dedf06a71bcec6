/*
 * Builds and starts the Qt animations for fades, height changes and number tweens, next to plain
 * curve functions that map a progress to a value. A started animation carries DeleteWhenStopped,
 * so ending or being stopped destroys it and the returned QPointer turns null by itself.
 * animate_max_height and animate_variant first stop the animation they replace. fade_in and
 * crossfade_to work through an opacity effect and clear away what they installed once the motion
 * finishes.
 */
#include "look/anim.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QStackedWidget>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace anim {

// An unset variable reads as an empty string, which matches none of the words, so motion stays on.
bool reduce_motion() {
  const QString value = qEnvironmentVariable(REDUCE_MOTION_ENV).trimmed().toLower();
  return value == QLatin1String("1") || value == QLatin1String("true") || value == QLatin1String("yes") ||
         value == QLatin1String("on");
}

double clamp_unit(double x) { return std::max(0.0, std::min(1.0, x)); }

double ease_out(double x) {
  const double c = 1.0 - clamp_unit(x);
  return 1.0 - c * c * c;
}

// The halves meet at 0.5: 4 · 0.125 is 0.5, and from the other side c = 1 gives 1 − 1/2.
double ease_in_out(double x) {
  x = clamp_unit(x);
  if (x < 0.5) return 4.0 * x * x * x;
  const double c = -2.0 * x + 2.0;
  return 1.0 - c * c * c / 2.0;
}

// The cubic factor is one more than the square's, so t = 0 gives 1 − 2.4 + 1.4 = 0. Changing one
// factor alone would make the curve start off zero.
double overshoot(double t) {
  const double u = t - 1.0;
  return 1.0 + 2.4 * u * u * u + 1.4 * u * u;
}

// Progress from 0.12 to 0.52 is stretched over u = −1 to 0. At p = 0.32, u is −0.5 and the result
// 1 − 0.425 + 0.6 = 1.175.
double pop(double p) {
  const double u = std::clamp((p - 0.12) / 0.4, 0.0, 1.0) - 1.0;
  return 1.0 + 3.4 * u * u * u + 2.4 * u * u;
}

void _stop(const QPointer<QAbstractAnimation>& animation) {
  // Stopping midway emits no finished signal, so handlers connected to it are skipped.
  if (animation) animation->stop();
}

QPointer<QPropertyAnimation> fade_in(QWidget* widget, int duration) {
  auto* effect = new QGraphicsOpacityEffect(widget);
  widget->setGraphicsEffect(effect);  // deletes an effect installed before
  auto* animation = new QPropertyAnimation(effect, "opacity", widget);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setDuration(std::max(0, duration));
  animation->setEasingCurve(EASE);
  QPointer<QWidget> target(widget);
  QPointer<QGraphicsOpacityEffect> own(effect);
  QObject::connect(animation, &QAbstractAnimation::finished, animation, [target, own] {
    // Clears only the effect made by this call. If a later fade replaced it, `own` is already null
    // and the newer effect stays.
    if (target && own && target->graphicsEffect() == own) target->setGraphicsEffect(nullptr);
  });
  QPointer<QPropertyAnimation> handle(animation);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
  return handle;
}

QPointer<QPropertyAnimation> animate_max_height(QWidget* widget, double start, double end, int duration,
                                                const QPointer<QAbstractAnimation>& previous,
                                                QEasingCurve::Type easing) {
  _stop(previous);
  auto* animation = new QPropertyAnimation(widget, "maximumHeight", widget);
  animation->setStartValue(std::max(0, static_cast<int>(start)));
  // The end value remains the widget's maximum height after the motion; nothing here lifts that
  // cap, so a caller that wants free growth has to reset it.
  animation->setEndValue(std::max(0, static_cast<int>(end)));
  animation->setDuration(std::max(0, duration));
  animation->setEasingCurve(easing);
  QPointer<QPropertyAnimation> handle(animation);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
  return handle;
}

QPointer<QVariantAnimation> animate_variant(double start, double end, int duration, std::function<void(double)> on_tick,
                                            VariantOptions options) {
  _stop(options.previous);
  auto* animation = new QVariantAnimation(options.parent);
  animation->setStartValue(start);
  animation->setEndValue(end);
  animation->setEasingCurve(options.easing);
  QPointer<QVariantAnimation> handle(animation);
  if (duration <= 0) {
    // Qt would tick the start value first and finish only at the next timer pass: run the
    // end state here, as a zero-length motion means.
    animation->setDuration(0);
    // The tick may destroy the owner, so it is checked again before on_finished. `orphan` tells a
    // call that never had an owner from one whose owner has just gone.
    QPointer<QObject> owner(options.parent);
    const bool orphan = options.parent == nullptr;
    if (end != start && on_tick) on_tick(end);
    if (options.on_finished && (orphan || owner)) options.on_finished();
    // This animation was never started, so DeleteWhenStopped cannot remove it. The handle is
    // already null if the owner took the animation with it.
    if (handle) handle->deleteLater();
    return handle;
  }
  animation->setDuration(duration);
  if (on_tick)
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                     [tick = std::move(on_tick)](const QVariant& value) { tick(value.toDouble()); });
  if (options.on_finished)
    QObject::connect(animation, &QAbstractAnimation::finished, animation, std::move(options.on_finished));
  animation->start(QAbstractAnimation::DeleteWhenStopped);
  return handle;
}

void crossfade_to(QStackedWidget* stack, QWidget* widget, int duration) {
  QWidget* current = stack->currentWidget();
  if (current == widget) return;
  if (current == nullptr || !stack->isVisible() || duration <= 0) {
    stack->setCurrentWidget(widget);
    return;
  }
  auto* cover = new QLabel(stack);
  // The picture has to be taken before the switch below, while the outgoing page is still the one
  // shown.
  cover->setPixmap(current->grab());
  cover->setGeometry(stack->rect());
  cover->setAttribute(Qt::WA_TransparentForMouseEvents);
  stack->setCurrentWidget(widget);
  cover->show();
  cover->raise();
  auto* effect = new QGraphicsOpacityEffect(cover);
  cover->setGraphicsEffect(effect);
  auto* animation = new QPropertyAnimation(effect, "opacity", cover);
  animation->setStartValue(1.0);
  animation->setEndValue(0.0);
  animation->setDuration(duration);
  animation->setEasingCurve(EASE_IN_OUT);
  // Deleting the cover also deletes its children, the effect and the animation.
  QObject::connect(animation, &QAbstractAnimation::finished, cover, &QObject::deleteLater);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace anim
