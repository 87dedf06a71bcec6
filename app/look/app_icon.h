// The application's icon as a painting: three concentric progress rings (today, this week,
// this month) on a dark rounded tile. Fixed colours, no state; each call paints a new image.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <array>
#include <vector>

namespace app_icon {

inline const std::vector<double> ART_RINGS = {0.92, 0.38, 0.64};
inline constexpr std::array<const char*, 3> RING_COLOURS = {"#4A9FFF", "#F06292", "#FFB74D"};
inline constexpr const char* TILE = "#121214";
inline constexpr double GRID_TILE = 0.8046875;
inline constexpr double GRID_RADIUS = 0.225;
inline constexpr int FULL_TURN = 5760;  // sixteenths of a degree
inline constexpr int TWELVE = 1440;     // start angle: twelve o'clock
inline constexpr int TRACK_ALPHA = 48;
inline constexpr int SHADOW_ALPHA = 70;

struct Ring {
  QRectF square;  // the circle through the middle of the stroke
  QColor colour;
  double radius = 0;
  double fill = 0;  // clamped to 0..1
  int span = 0;     // sixteenths, negative: clockwise from twelve; 0 with no arc
  bool arc = false;
  bool glow = false;
  QPointF glow_centre;
};

// Where everything goes; paint_icon draws exactly this.
struct Layout {
  double side = 0;
  QRectF tile;
  double corner = 0;
  bool shadow = false;
  QRectF shadow_tile;
  double stroke = 0;
  std::vector<Ring> rings;  // at most three, outer first
};

Layout layout(int size, const std::vector<double>& rings, bool padded, bool bold);

// A `size` × `size` ARGB32 premultiplied image. `padded` lays the tile on the macOS icon grid
// with a shadow; `bold` widens the rings and drops the glow so small sizes still read.
QImage paint_icon(int size, const std::vector<double>& rings = ART_RINGS, bool padded = false, bool bold = false);

}  // namespace app_icon
