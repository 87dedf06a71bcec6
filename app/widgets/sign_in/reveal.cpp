#include "widgets/sign_in/reveal.h"

#include <QGraphicsOpacityEffect>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace login_parts {

Reveal::Reveal(QWidget* child, int delay, int duration, int rise)
    : child_(child), rise_(rise), delay_(std::max(0, delay)), duration_(duration) {
  child_->setParent(this);
}

QSize Reveal::_child_size() const {
  const QSize fixed = child_->minimumSize();
  if (fixed == child_->maximumSize() && !fixed.isEmpty()) return fixed;
  return child_->sizeHint();
}

QSize Reveal::sizeHint() const { return _child_size() + QSize(0, rise_); }

void Reveal::_place() {
  const int offset = static_cast<int>(std::nearbyint(rise_ * (1.0 - progress_)));
  child_->setGeometry(0, offset, width(), std::max(0, height() - rise_));
}

void Reveal::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _place();
}

void Reveal::_set_progress(double value) {
  progress_ = value;
  if (effect_) effect_->setOpacity(std::clamp(value, 0.0, 1.0));
  _place();
}

void Reveal::hide_now() {
  _stop();
  if (!effect_) {
    effect_ = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect_);
  }
  _set_progress(0.0);
}

void Reveal::play() {
  hide_now();
  auto* animation = new QPropertyAnimation(this, "progress", this);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setDuration(duration_);
  animation->setEasingCurve(QEasingCurve::OutQuint);
  connect(animation, &QAbstractAnimation::finished, this, &Reveal::_finish);
  anim_ = animation;
  if (delay_ != 0) {
    // Guarded: an overtaken animation is deleted, and a new one may take its address.
    QTimer::singleShot(delay_, this, [this, pending = QPointer<QPropertyAnimation>(animation)] { _start(pending); });
  } else {
    animation->start();
  }
}

void Reveal::_start(const QPointer<QPropertyAnimation>& anim) {
  if (anim && anim == anim_) anim->start(QAbstractAnimation::KeepWhenStopped);
}

// Nothing reads a stopped or overtaken reveal again, and the page plays its reveals at every
// showing for the program's life: each goes as soon as it is done with.
void Reveal::_stop() {
  if (QPropertyAnimation* animation = anim_.data()) {
    anim_.clear();
    animation->stop();
    animation->deleteLater();
  }
}

void Reveal::_finish() {
  progress_ = 1.0;
  _place();
  if (effect_) {
    setGraphicsEffect(nullptr);  // deletes it
    effect_.clear();
  }
  if (QPropertyAnimation* animation = anim_.data()) {
    anim_.clear();
    animation->deleteLater();
  }
}

void Reveal::finish_now() {
  _stop();
  _finish();
}

}  // namespace login_parts
