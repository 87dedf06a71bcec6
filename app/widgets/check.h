// The round tick that completes a task or a work session: an empty ring, or a filled disc with
// a tick mark. A person's tick pops it and bursts sparks over its window, both started before
// `toggled` goes out, since an owner may rebuild the card holding the tick in its handler
// (such an owner must deleteLater the card: the base still emits clicked and released after).
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>

// A checkable button, not a check box: it paints all of itself, and a check box would match the
// style sheet's check-box rules at every restyle for nothing.
class CircleCheck : public QAbstractButton {
  Q_OBJECT
 public:
  explicit CircleCheck(QWidget* parent = nullptr);

  double pop_level() const { return pop_; }
  QPointer<QVariantAnimation> pop_animation() const { return pop_anim_; }
  // The burst started by the last tick, while it plays.
  QPointer<QVariantAnimation> burst_animation() const { return burst_; }

 protected:
  // Called by the base on a click or Space only, never by setChecked.
  void nextCheckState() override;
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  void _celebrate();

  double pop_ = 0.0;
  QPointer<QVariantAnimation> pop_anim_;
  QPointer<QVariantAnimation> burst_;
};
