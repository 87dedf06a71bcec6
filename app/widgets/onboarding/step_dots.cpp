/*
 * Paints the step row from a current index, the two ends of the pill and an opacity. set_index
 * changes the index at once and lets one animation bring the ends to it; set_shown drives the
 * opacity with a second, independent one. Both store values and request a repaint, and paintEvent
 * draws whatever it finds. A release on a dot only emits picked: the index stays until set_index
 * is called.
 */
#include "widgets/onboarding/step_dots.h"

#include <QMouseEvent>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "look/anim.h"
#include "look/theme.h"
#include "widgets/controls.h"
#include "widgets/onboarding/onboarding_common.h"

namespace widgets::onboarding {

StepDots::StepDots(int count, QWidget* parent) : QWidget(parent), count_(count) {
  if (count < 1) throw std::invalid_argument("StepDots needs at least one dot");
  // Five dots take 4 × 22 + 24 = 112 px, plus 2 px of margin on each side: 116. The 2.0 in _centre
  // is the left margin.
  setFixedSize(static_cast<int>(std::ceil((count - 1) * SPACING + PILL)) + 4, 18);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("Steps"));
}

double StepDots::_centre(double i) { return 2.0 + PILL / 2 + i * SPACING; }

StepDots::Ends StepDots::_travel(double head, double tail, int index, double v) {
  // At v = 0.62 the head has arrived, while the tail is only (0.62 - 0.22) / 0.78, about 0.51,
  // into its curve; that lag is the stretch.
  return {head + (index - head) * anim::ease_out(v / 0.62), tail + (index - tail) * anim::ease_in_out((v - 0.22) / 0.78)};
}

int StepDots::_pick(double x) const {
  int nearest = 0;
  // Centres 0 and 1 lie at 14 and 36. A release at 25 is 11 px from both, and the strict
  // comparison keeps dot 0; one at 0 is 14 px away, beyond the limit of 13, and gives -1.
  for (int i = 1; i < count_; ++i)
    if (std::abs(_centre(i) - x) < std::abs(_centre(nearest) - x)) nearest = i;
  return std::abs(_centre(nearest) - x) <= SPACING / 2 + 2 ? nearest : -1;
}

void StepDots::set_index(int index, bool animate) {
  index_ = std::clamp(index, 0, count_ - 1);
  setAccessibleDescription(QStringLiteral("Step %1 of %2").arg(index_ + 1).arg(count_));
  if (!animate || anim::reduce_motion() || !isVisible() || shown_ < 0.05) {
    anim::_stop(anim_.data());  // paused too
    // Written after the stop, since a further tick of the old move would overwrite both ends.
    head_ = tail_ = index_;
    update();
    return;
  }
  // Copied because the callback overwrites the members as it runs. A move that interrupts another
  // starts from the stretched pill as it stands.
  const double from_head = head_, from_tail = tail_;
  const int to = index_;
  anim_ = anim::animate_variant(
      0.0, 1.0, MOVE_MS,
      [this, from_head, from_tail, to](double v) {
        const Ends e = _travel(from_head, from_tail, to, v);
        head_ = e.head;
        tail_ = e.tail;
        update();
      },
      {.parent = this, .previous = anim_.data(), .easing = QEasingCurve::Linear});
}

void StepDots::set_shown(bool shown, bool animate) {
  const double target = shown ? 1.0 : 0.0;
  if (std::abs(shown_ - target) < 0.001) {
    // A fade the other way may not have moved yet: it would carry the row off its target.
    if (running(fade_)) {
      anim::_stop(fade_.data());
      _set_opacity(target);
    }
    return;
  }
  if (animate && !anim::reduce_motion() && isVisible()) {
    // Starts from the present opacity, so a fade turned round halfway does not jump.
    fade_ = anim::animate_variant(
        shown_, target, FADE_MS,
        [this](double v) {
          shown_ = v;
          update();
        },
        {.parent = this, .previous = fade_.data()});
    return;
  }
  anim::_stop(fade_.data());
  _set_opacity(target);
}

void StepDots::_set_opacity(double level) {
  shown_ = level;
  update();
}

void StepDots::paintEvent(QPaintEvent*) {
  if (shown_ <= INVISIBLE) return;
  QPainter p(this);
  if (shown_ >= 1.0) {
    paint_row(p);
    return;
  }
  // The row fades as one layer: shape by shape, the dot under the pill would show through it.
  const qreal ratio = devicePixelRatioF();
  // Sized in device pixels: 116 × 18 at a ratio of 1.5 becomes 174 × 27. With the ratio set on the
  // image, paint_row keeps using logical coordinates.
  QImage layer((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  {
    // Scoped so that this painter has finished with the layer before the layer is drawn.
    QPainter lp(&layer);
    paint_row(lp);
  }
  p.setOpacity(shown_);
  p.drawImage(QPointF(0, 0), layer);
}

void StepDots::paint_row(QPainter& p) const {
  const theme::ThemeTokens& t = theme::current_tokens();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double cy = height() / 2.0, r = DOT / 2;
  const QColor behind = _alpha(t.accent, 150), ahead = controls::_color(t.line_strong);
  for (int i = 0; i < count_; ++i) {
    // Follows index_, not the pill, so the dots change colour as soon as a move starts. The
    // current dot counts as ahead but lies under the resting pill.
    p.setBrush(i < index_ ? behind : ahead);
    p.drawEllipse(QPointF(_centre(i), cy), r, r);
  }
  // On a move back the head is left of the tail, hence min and max. At rest on dot 1 the pill runs
  // from 24 to 48.
  const double left = _centre(std::min(head_, tail_)) - PILL / 2;
  const double right = _centre(std::max(head_, tail_)) + PILL / 2;
  p.setBrush(controls::_color(t.accent));
  p.drawRoundedRect(QRectF(left, cy - r, right - left, DOT), r, r);
}

void StepDots::mouseReleaseEvent(QMouseEvent* event) {
  if (!shown()) return;  // faded out: swallowed, not passed on
  const int i = _pick(event->position().x());
  if (i >= 0) {
    emit picked(i);
    return;
  }
  // Reached on a miss; the base handler ignores the event, so it goes on to the parent.
  QWidget::mouseReleaseEvent(event);
}

}  // namespace widgets::onboarding
