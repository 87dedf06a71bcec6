/*
 * Crossfades between two stacked labels that swap roles at each change: front_ names the one
 * holding the current text, the other carries the text that leaves. setText swaps them and starts
 * one linear animation, _tick passes its progress to _apply, which derives both opacities and the
 * rise, and _finish restores the resting state. _finish may run at any moment, with or without an
 * animation, and setText relies on it to start from rest.
 */
#include "widgets/sign_in/fade_text.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <algorithm>
#include <cmath>

#include "look/anim.h"
#include "widgets/sign_in/login_curves.h"

namespace login_parts {

FadeText::FadeText(const std::function<QLabel*()>& make_label, int min_lines) : min_lines_(std::max(0, min_lines)) {
  labels_[0] = make_label();
  labels_[1] = make_label();
  for (QLabel* label : labels_) {
    label->setParent(this);
    // Server and feed messages pass through here: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  }
  labels_[1]->hide();
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void FadeText::setText(const QString& text, FadeOptions options) {
  // During a fade text() is already the incoming text, so asking for it again does not restart the
  // change. A different text first completes the running one, then fades from there.
  if (text == this->text()) return;
  _finish();
  if (!isVisible() || !options.fade) {
    labels_[front_]->setText(text);
    updateGeometry();
    _place();
    return;
  }
  QLabel* old_label = labels_[front_];
  front_ = 1 - front_;
  QLabel* new_label = labels_[front_];
  new_label->setText(text);
  new_label->show();
  for (QLabel* label : {old_label, new_label}) label->setGraphicsEffect(new QGraphicsOpacityEffect(label));

  // Reduced motion keeps the crossfade and its timing; only the rise goes.
  rise_ = anim::reduce_motion() ? 0 : std::clamp(options.rise, 0, RISE_ROOM);
  // At least 1 ms, so the division below is never by zero. A delay of 140 gives a total of 500 and
  // a delay share of 0.28.
  const int total = std::max(1, options.delay + FADE_MS);
  delay_ = static_cast<double>(options.delay) / total;
  progress_ = 0.0;

  auto* animation = new QVariantAnimation(this);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setDuration(total);
  connect(animation, &QVariantAnimation::valueChanged, this, &FadeText::_tick);
  connect(animation, &QAbstractAnimation::finished, this, &FadeText::_finish);
  anim_ = animation;

  // Applied before the start, so the new label does not flash at full opacity under its fresh
  // effect.
  _apply();
  updateGeometry();
  animation->start();
}

void FadeText::_tick(const QVariant& value) {
  progress_ = value.toDouble();
  _apply();
}

void FadeText::_apply() {
  // Takes the delay out of the progress: with a share of 0.28, progress 0.64 gives q = 0.36 / 0.72
  // = 0.5. The old text's fade spans q from 0 to 0.42 and the new one's starts at 0.32, so they
  // overlap briefly.
  const double q = _clamp((progress_ - delay_) / std::max(0.000001, 1.0 - delay_));
  const double arrive = anim::ease_out((q - 0.32) / 0.68);
  auto set_opacity = [](QLabel* label, double opacity) {
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect())) effect->setOpacity(opacity);
  };
  set_opacity(labels_[1 - front_], 1.0 - _smooth(q / 0.42));
  set_opacity(labels_[front_], arrive);
  _place(rise_ * (1.0 - arrive));
}

void FadeText::_finish() {
  if (QVariantAnimation* animation = anim_.data()) {
    // Cleared first, so a nested call finds nothing to stop. deleteLater is needed because this
    // also runs from the animation's own finished signal.
    anim_.clear();
    animation->stop();
    animation->deleteLater();
  }
  progress_ = 1.0;
  labels_[1 - front_]->hide();
  // Removing an effect deletes it and brings the label back to full opacity.
  for (QLabel* label : labels_) label->setGraphicsEffect(nullptr);
  updateGeometry();
  _place();
}

void FadeText::_place(double rise) {
  const int w = width();
  for (int i = 0; i < 2; ++i) {
    const double offset = i == front_ ? rise : 0.0;
    labels_[i]->setGeometry(0, static_cast<int>(std::nearbyint(offset)), w, _height_of(labels_[i], w));
  }
}

QList<QLabel*> FadeText::_shown() const {
  QList<QLabel*> shown;
  for (QLabel* label : labels_)
    if (label->isVisibleTo(this)) shown.append(label);
  if (shown.isEmpty()) shown.append(labels_[front_]);
  return shown;
}

int FadeText::_height_of(const QLabel* label, int width) {
  const int h = label->wordWrap() ? label->heightForWidth(width) : -1;
  return h >= 0 ? h : label->sizeHint().height();
}

int FadeText::heightForWidth(int width) const {
  int h = 0;
  for (const QLabel* label : _shown()) h = std::max(h, _height_of(label, width));
  if (min_lines_ != 0) {
    // A style sheet's font reaches the label only once it is polished.
    labels_[0]->ensurePolished();
    // Two lines at a spacing of 17 reserve 36 px, reported as 42 with the rise room.
    h = std::max(h, QFontMetrics(labels_[0]->font()).lineSpacing() * min_lines_ + 2);
  }
  return h + RISE_ROOM;
}

QSize FadeText::sizeHint() const {
  int w = 0;
  for (const QLabel* label : _shown()) w = std::max(w, label->sizeHint().width());
  return {w, heightForWidth(w)};
}

QSize FadeText::minimumSizeHint() const {
  int w = 0;
  for (const QLabel* label : _shown()) w = std::max(w, label->minimumSizeHint().width());
  // Measured at the current width if that is larger; at the narrow minimum a wrapped paragraph
  // would demand far too much height.
  return {w, heightForWidth(std::max(w, width()))};
}

void FadeText::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _place();
}

void FadeText::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A hidden widget keeps no change running and comes back showing the final text.
  _finish();
}

}  // namespace login_parts
