// The three activity rings: today outside, the week in the middle, the month inside, each filled
// clockwise from twelve o'clock over a faint track of its colour, a glowing dot at its end. New
// values ease in from what is on screen. Drawn at 104 px; smaller sides shrink strokes and gaps,
// larger ones only grow the radii.
#pragma once

#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>
#include <array>
#include <optional>

namespace rings {

// Where the rings lie in a w × h widget of side `size`.
struct Geometry {
  double scale = 1.0;  // min(1, size / 104)
  double cx = 0, cy = 0;
  double stroke = 0, gap = 0;
  std::array<double, 3> radii{};  // outer to inner

  // The ring's path: a square of side 2r about the centre.
  QRectF box(int ring) const;
};
Geometry geometry(int size, double width, double height);

// The clockwise span from twelve o'clock of a fraction, or none when the ring shows no fill.
std::optional<int> span(double value);
// The end of a ring's fill at fraction `value`, and the whole-pixel box of its dot.
QPointF end_point(const Geometry& g, int ring, double value);
QRect dot_box(const Geometry& g, int ring, double value);

}  // namespace rings

class ActivityRings : public QWidget {
  Q_OBJECT

 public:
  explicit ActivityRings(QWidget* parent = nullptr, int size = 132);

  // The fixed side; fractions and a running ease are left alone.
  void set_size(int size);
  int side() const { return size_; }
  // Fractions for today, the week and the third ring (the month), clamped to 0..1 (not a
  // number reads as full). Values within 0.001 of those painted change nothing on screen.
  void set_values(double today, double week, double all_time, bool animate = true);

  const std::array<double, 3>& shown() const { return shown_; }
  QPointer<QVariantAnimation> animation() const { return anim_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int size_ = 0;
  std::array<double, 3> shown_{};
  std::array<double, 3> start_{};
  QPointer<QVariantAnimation> anim_;
};
