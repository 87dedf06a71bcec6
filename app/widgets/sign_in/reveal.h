// Wraps one widget so that it fades in while rising a few pixels into place, after a delay. The
// wrapper always reserves the child's full size plus the rise, so the layout around it never
// shifts: only the opacity and the child's top edge move. The rise follows a quintic ease out,
// quick to arrive and soft to settle. Outside a reveal the child paints with no effect.
#pragma once

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace login_parts {

class Reveal : public QWidget {
  Q_OBJECT
  Q_PROPERTY(double progress READ _get_progress WRITE _set_progress)

 public:
  // Adopts `child`; nothing is hidden or animated until play() or hide_now().
  explicit Reveal(QWidget* child, int delay = 0, int duration = 520, int rise = 14);

  QWidget* child() const { return child_; }
  int rise() const { return rise_; }
  // The reveal waiting for its delay or running; empty otherwise.
  QPointer<QPropertyAnimation> animation() const { return anim_; }

  // From invisible and low to shown in place, after the delay; a reveal under way starts over.
  void play();
  // Invisible and low at once, without animating.
  void hide_now();
  // At the end of the reveal at once.
  void finish_now();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend struct RevealTestAccess;

  QSize _child_size() const;
  void _place();
  double _get_progress() const { return progress_; }
  void _set_progress(double value);
  // Starts `anim` if no later play, hide_now or finish_now overtook it.
  void _start(const QPointer<QPropertyAnimation>& anim);
  void _stop();
  void _finish();

  QWidget* child_;
  int rise_;
  int delay_;
  int duration_;
  double progress_ = 1.0;
  QPointer<QGraphicsOpacityEffect> effect_;
  QPointer<QPropertyAnimation> anim_;
};

}  // namespace login_parts
