// The update card's own light, under its text and rings: a glow behind the rings, a thin light
// that laps the card's edge while an update runs, and after a success one soft pulse and seven
// sparkles that keep clear of the card's text. It keeps no animation state: each paint asks the
// panel for the frame's look and draws from that and the card's geometry alone.
#pragma once

#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <array>
#include <optional>

#include "widgets/update/update_aura.h"

class QLabel;

namespace update_aura {

// The update panel as the glow sees it. The glow holds it unowned.
class GlowHost {
 public:
  virtual ~GlowHost() = default;
  virtual std::optional<Look> look() const = 0;
  // The card's four text labels, top to bottom; each carries the gap below it as its bottom
  // contents margin.
  virtual std::array<const QLabel*, 4> labels() const = 0;
  // The status line under the rings.
  virtual const QWidget* status() const = 0;
  virtual const QWidget* rings() const = 0;
};

struct SparkleRow {
  int angle;     // degrees counter-clockwise from the right, as seen on screen
  int dist;      // base distance; stretched 1.3 across and squashed 0.82 up and down
  double delay;  // after SPARKLE_AT
  double size;   // tip radius at full twinkle is 3 + 6 × size
  int ci;        // the ring colours in order, then the check's colour
};
// Drawn in this order.
inline constexpr std::array<SparkleRow, 7> SPARKLES{{
    {24, 96, 0.0, 1.0, 3},
    {78, 118, 0.12, 0.7, 0},
    {132, 92, 0.05, 0.85, 1},
    {188, 124, 0.2, 0.65, 2},
    {236, 100, 0.09, 0.9, 3},
    {292, 120, 0.28, 0.6, 0},
    {338, 104, 0.16, 0.75, 1},
}};

// How far light may reach from the rings' centre without touching text: sideways to the card's
// sides, up or down to the nearer of the message above and the status line below. Both ≥ 0.
struct Room {
  double across = 0.0, updown = 0.0;
};

struct RingGlowPlan {
  double flash = 0.0;
  Disc outer, core;
};
RingGlowPlan plan_ring_glow(QPointF centre, const Look& look);

struct EdgeLightPlan {
  double phase = 0.0, envelope = 0.0, angle = 0.0;
  QRectF rect;  // the stroked rounded rectangle
  double radius = 0.0;
  QGradientStops stops;  // conical, from `angle`
};
// None while no light laps the edge this frame.
std::optional<EdgeLightPlan> plan_edge_light(const Look& look, const QRectF& glow, double radius);

struct PulsePlan {
  double s = 0.0, f = 0.0, r = 0.0, fade = 0.0;
  QColor wide;  // the faint wide stroke
  double wide_width = 0.0;
  QColor thin;  // the bright line on top, 1.4 px
};
std::optional<PulsePlan> plan_pulse(const Look& look, Room room);

struct SparklePlan {
  double s = 0.0, life = 0.0, d = 0.0, arm = 0.0, reach = 0.0, dx = 0.0, dy = 0.0;
  QPointF point;
  QColor colour;
};
// None while row `n` is not alive.
std::optional<SparklePlan> plan_sparkle(std::size_t n, QPointF centre, const Look& look, Room room);

class CardGlow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int RING_GLOW = 166;  // covers the largest ring glow, radius 160

  CardGlow(QWidget* card, const GlowHost* panel);

  // The rings' centre in the card's (and so the glow's) coordinates.
  QPointF ring_centre() const;
  // What the ring glow covers, for repainting it alone.
  QRect ring_rect() const;
  Room clear_room(QPointF centre) const;
  // The 5 px band inside the card's edge that holds the edge light's stroke.
  QRegion edge_region() const;

  void _ring_glow(QPainter& painter, QPointF centre, const Look& look) const;
  void _edge_light(QPainter& painter, const Look& look) const;
  // Neither saves the painter: the pulse leaves its thin pen set, the sparkles switch it off.
  void _pulse(QPainter& painter, QPointF centre, const Look& look) const;
  void _sparkles(QPainter& painter, QPointF centre, const Look& look) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const GlowHost* _panel;
};

}  // namespace update_aura
