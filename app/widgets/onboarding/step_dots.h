// The onboarding sheet's step indicator: a row of dots in which the current step is an accent
// pill. On a step change the pill's front end stretches to the new dot and its back end catches
// up; the row fades as a whole, and a released click on a dot asks for its step.
#pragma once

#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace widgets::onboarding {

class StepDots : public QWidget {
  Q_OBJECT
 public:
  static constexpr double DOT = 8.0;       // a dot's diameter and the pill's height
  static constexpr double PILL = 24.0;     // the pill's length at rest
  static constexpr double SPACING = 22.0;  // between neighbouring dot centres
  static constexpr int MOVE_MS = 440;
  static constexpr int FADE_MS = 240;
  // Where the row counts clicks, and where it still paints.
  static constexpr double CLICKABLE = 0.5;
  static constexpr double INVISIBLE = 0.001;

  // At least one dot (std::invalid_argument otherwise): a click searches the dots for the nearest.
  explicit StepDots(int count, QWidget* parent = nullptr);

  // Clamps into the row and names the step in the accessible description; the pill travels
  // there, or jumps when not asked to move, under reduced motion, hidden or nearly faded out.
  void set_index(int index, bool animate = true);
  // Fades the row in or out over FADE_MS, or switches it at once.
  void set_shown(bool shown, bool animate = true);
  // True while the row's opacity is above CLICKABLE.
  bool shown() const { return shown_ > CLICKABLE; }

  int count() const { return count_; }
  int index() const { return index_; }
  // The pill's front and back ends in dot units, and the row's opacity.
  double _head() const { return head_; }
  double _tail() const { return tail_; }
  double _shown() const { return shown_; }
  // Sets the opacity at once, between the ends too.
  void _set_opacity(double level);
  QPointer<QVariantAnimation> move_animation() const { return anim_; }
  QPointer<QVariantAnimation> fade_animation() const { return fade_; }

  // The horizontal centre of dot position i (whole or fractional), px.
  static double _centre(double i);
  // The ends of a move from (head, tail) to `index` at the move's linear value v: the front
  // eases out over the first 62 %, the back eases in and out after the first 22 %.
  struct Ends {
    double head;
    double tail;
  };
  static Ends _travel(double head, double tail, int index, double v);
  // The dot a release at x picks: the nearest, the lower on a tie, within SPACING / 2 + 2; -1 for none.
  int _pick(double x) const;

 signals:
  void picked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The dots and the pill, opaque; paintEvent lays them down at the row's opacity.
  void paint_row(QPainter& painter) const;

  int count_;
  int index_ = 0;
  double head_ = 0.0;
  double tail_ = 0.0;
  double shown_ = 1.0;
  QPointer<QVariantAnimation> anim_;
  QPointer<QVariantAnimation> fade_;
};

}  // namespace widgets::onboarding
