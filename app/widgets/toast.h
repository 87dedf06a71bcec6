// A quiet confirmation at the bottom of a window: a capsule of one centred line that rises in,
// holds a little over two seconds and sinks away. Takes no mouse input and emits nothing.
#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class QTimer;

class Toast : public QWidget {
  Q_OBJECT
 public:
  static constexpr int HOLD_MS = 2200;  // from the latest message until the leaving starts
  static constexpr int PAD_X = 20;
  static constexpr int HEIGHT = 40;
  static constexpr int MIN_WIDTH = 140;
  static constexpr int GAP = 26;     // bottom edge above the parent's at rest
  static constexpr int TRAVEL = 14;  // how far it sinks when gone

  // Floats over `parent` and follows its resizes.
  explicit Toast(QWidget* parent);

  void show_message(const QString& text);

  QSize sizeHint() const override;
  bool eventFilter(QObject* obj, QEvent* event) override;

  // State, for tests and owners that need to look.
  const QString& text() const { return text_; }
  double opacity() const { return opacity_; }
  double lift() const { return lift_; }
  QPointer<QVariantAnimation> animation() const { return anim_; }
  QTimer* hold_timer() const { return timer_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont _font() const;
  void _place();
  void _hide();
  void _animate_to(double target, int duration, std::function<void()> on_finished = {});

  QString text_;
  double opacity_ = 0.0;
  double lift_ = 0.0;
  QPointer<QVariantAnimation> anim_;
  QTimer* timer_;
};
