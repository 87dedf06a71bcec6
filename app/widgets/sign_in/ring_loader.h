// The sign-in look's loader: the three activity rings as comets that chase round while the app
// works, then sweep to full, fold into one green circle, draw a check mark and let a small burst
// go. It keeps no timer: its owner's clock arrives through set_time, and the loading motion, the
// success and the hand-off's quick fill are closed-form functions of that clock, so frames may be
// skipped or the clock may jump without drift. A hidden or settled loader costs nothing per tick.
//
// A frame is planned, then drawn: plan_frame is a pure function of the loader (through the
// virtual motion), the rect and the fill, and paint_frame draws that plan into any painter.
#pragma once

#include <QColor>
#include <QConicalGradient>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRadialGradient>
#include <QRectF>
#include <QWidget>
#include <array>
#include <optional>

class QPainter;

namespace login_parts {

// The default ring colours: the "moonlight" theme's accent, week and all_time, read once. They
// never follow the applied theme, since the sign-in look is seen before one is chosen.
const std::array<QColor, 3>& RING_COLOURS();

// One ring at one moment: the comet's head angle (degrees, Qt's way, never reduced to one turn),
// its arc from the head back along the tail (degrees, 360 closes the circle) and how even it is
// (0 a comet fading along its tail, 1 an even ring).
struct RingState {
  double head = 0.0;
  double length = 0.0;
  double solid = 0.0;
  bool operator==(const RingState&) const = default;
};

// The four layers of one painted ring, in the order they are drawn.
struct RingStrokes {
  QRectF square;  // bounds the circle
  QPen track;     // the full circle, faint, fading out as the ring turns even
  int start = 0;  // arc start and span in sixteenths of a degree, truncated toward zero
  int span = 0;
  QPen halo;   // 2.6 × width, round caps, the comet gradient at 0.16 of the alpha
  QPen comet;  // width, round caps, the comet gradient
  // The soft spot on the head, while the ring is not yet even.
  struct Spot {
    QPointF centre;
    double radius = 0.0;
    QRadialGradient gradient;
  };
  std::optional<Spot> spot;
};

// One ring of a frame. Its state was asked even when it is not painted.
struct RingPlan {
  RingState state;
  bool painted = false;  // alpha above 0.01
  double radius = 0.0;
  double width = 0.0;
  QColor colour;
  double alpha = 0.0;  // 0..1, the reduced-motion swell included
};

struct BurstDot {
  QPointF centre;
  double radius = 0.0;
  QColor colour;
};

// The thin circle growing out of the success circle, and the nine dots flying out with it.
struct BurstPlan {
  double radius = 0.0;
  QPen pen;
  std::array<BurstDot, 9> dots;
};

// Everything one frame draws, back to front: glow, disc, rings 2, 1, 0, check mark, burst.
struct FramePlan {
  QPointF centre;
  double size = 0.0;  // the rect's shorter side
  double k = 0.0;     // size / 112
  double stroke = 0.0;
  double outer = 0.0;
  double check_r = 0.0;
  double fold = 0.0, tick = 0.0, burst = 0.0;  // phase fractions, 0 while loading
  double breath = 0.0;
  double flare = 0.0;
  QColor tint;
  double glow_radius = 0.0;
  std::array<QColor, 3> glow;  // the stops at 0, 0.55 and 1
  std::optional<QColor> disc;  // radius check_r, while folding and after
  std::array<RingPlan, 3> rings;  // by ring index
  std::optional<QPainterPath> check;
  QPen check_pen;
  std::optional<BurstPlan> burst_plan;
};

class RingLoader : public QWidget {
  Q_OBJECT
 public:
  // Mean clockwise speed of each ring while loading, degrees per second.
  static constexpr std::array<double, 3> SPEEDS{232.0, 176.0, 128.0};
  struct Wobble {
    double amplitude;  // degrees
    double rate;       // radians per second
    double phase;      // radians
  };
  static constexpr std::array<Wobble, 3> WOBBLE{{{26.0, 1.9, 0.0}, {30.0, 2.3, 2.1}, {22.0, 1.6, 4.2}}};
  struct Breath {
    double rate;   // radians per second
    double phase;  // radians
  };
  static constexpr std::array<Breath, 3> BREATH{{{1.7, 0.0}, {2.1, 1.9}, {1.3, 3.7}}};
  // The success, in seconds after play_success.
  static constexpr double STAGGER = 0.09;
  static constexpr double SWEEP = 0.44;
  static constexpr double FOLD_AT = 0.56;
  static constexpr double FOLD = 0.32;
  static constexpr double TICK_AT = 0.8;
  static constexpr double TICK = 0.3;
  static constexpr double BURST_AT = 0.98;
  static constexpr double BURST = 0.72;
  static constexpr double SUCCESS_END = BURST_AT + BURST;
  // The hand-off's quick fill, in seconds into it.
  static constexpr double FILL_STAGGER = 0.06;
  static constexpr double FILL_SWEEP = 0.26;
  static constexpr double FILL = FILL_SWEEP + 2 * FILL_STAGGER;
  static constexpr int DEFAULT_SIZE = 112;

  // A size × size widget without a parent; its owner's layout adopts it.
  explicit RingLoader(int size = DEFAULT_SIZE);

  double time() const { return _t; }
  // Stores the owner's clock and repaints only while shown and not settled.
  void set_time(double t);
  // From play_success until reset, also once settled.
  bool succeeding() const { return _success_at.has_value(); }
  // How far the success has played, 0..1, linear in time; 0 while loading.
  double value() const;
  // The success has played to its end: nothing is left to repaint.
  bool settled() const;
  // Seconds since play_success, never negative; nothing while loading.
  std::optional<double> _success_elapsed() const;
  // Starts the success from the current clock, also during or after one.
  void play_success();
  // Jumps a started success to its end; does nothing while loading.
  void finish_now();
  // Back to loading.
  void reset();
  // While blank the widget paints nothing; the caller repaints or renders it itself.
  void set_blank(bool blank) { _blank = blank; }
  bool blank() const { return _blank; }

  // Loading motion of ring i (0, 1 or 2) at clock t.
  virtual double _head(int i, double t) const;
  virtual double _length(int i, double t) const;
  // Ring i sweeping to full from where it was at clock t0, s (0..1) of the way through a sweep
  // of `duration` seconds: the head keeps its speed and comes to rest at the top as the tail
  // closes the circle.
  RingState _swept(int i, double t0, double s, double duration) const;
  // Ring i now: the success sweep, else the hand-off's fill (seconds into it), else loading.
  virtual RingState _state(int i, std::optional<double> fill) const;

  // The comet's colouring: full at the head, fading along the tail to `solid`.
  static QConicalGradient _comet(QPointF centre, double head, double length, double solid, const QColor& colour,
                                 double alpha);
  static RingStrokes _ring_strokes(QPointF centre, double radius, double head, double length, double solid,
                                   const QColor& colour, double width, double alpha);
  // Draws one ring's layers with the painter's transform and hints; leaves its last pen and brush.
  void _paint_ring(QPainter& painter, QPointF centre, double radius, double head, double length, double solid,
                   const QColor& colour, double width, double alpha) const;
  // The check mark `ease` (0..1) of the way drawn in the square around the success circle.
  static QPainterPath _check_path(QPointF centre, double check_r, double ease);

  FramePlan plan_frame(const QRectF& rect, std::optional<double> fill = std::nullopt) const;
  // The square, about `rect`'s centre, that holds everything a frame fitted to `rect` draws.
  static QRectF frame_reach(const QRectF& rect);
  // Paints the frame fitted to `rect` into the caller's painter, which is saved and restored; its
  // opacity, transform and clip apply, and nothing is clipped to `rect`.
  void paint_frame(QPainter& painter, const QRectF& rect, std::optional<double> fill = std::nullopt) const;

  // Reduced motion, asked once when the loader is built.
  const bool _reduce;
  std::array<QColor, 3> colours;
  QColor done_colour;

 protected:
  void paintEvent(QPaintEvent* event) override;

  double _t = 0.0;

 private:
  std::optional<double> _success_at;
  bool _blank = false;
};

}  // namespace login_parts
