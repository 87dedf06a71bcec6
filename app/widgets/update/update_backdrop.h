// The light under the update card: the still window picture and its dim, three slow pools in the
// rings' colours, a breathing halo round the rings, and motes rising at different depths. All but
// the motes is composed into one cached picture at most FPS times a second, on a cached floor
// holding the window picture and the dim; the pools and halo are drawn small and stretched, which
// blurs them for free.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QRgb>
#include <array>
#include <optional>

#include "widgets/update/update_aura.h"

class QPainter;

namespace update_aura {

// The small image of the pools and halo is the panel's size divided by this.
inline constexpr int SCALE = 6;

struct MoteRow {
  double fx;     // across, as a share of the panel's width
  double phase;  // where in its rise it stands at clock zero
  double rise;   // rises per second before the depth factor
  double depth;  // nearness: size, speed, sway, twinkle and brightness grow with it
  int ci;        // ring colour, modulo 3
};
inline constexpr std::array<MoteRow, 12> MOTES{{
    {0.08, 0.1, 0.012, 0.45, 0}, {0.17, 0.62, 0.018, 0.8, 1}, {0.26, 0.33, 0.01, 0.38, 2},
    {0.34, 0.85, 0.022, 1.0, 0}, {0.43, 0.18, 0.014, 0.55, 2}, {0.57, 0.71, 0.016, 0.62, 1},
    {0.66, 0.05, 0.011, 0.4, 0}, {0.74, 0.47, 0.02, 0.9, 2},  {0.83, 0.9, 0.013, 0.5, 1},
    {0.92, 0.27, 0.017, 0.72, 0}, {0.12, 0.4, 0.009, 0.35, 2}, {0.88, 0.58, 0.01, 0.36, 1},
}};

struct PoolRow {
  double ox, oy;  // resting offset from the card's centre, as shares of the small image
  double rate;    // drift, cycles per second
  double phase;   // radians
  double size;    // radius as a share of the small image's larger side
  int alpha;      // peak alpha at full light
};
// Row i takes ring i's colour.
inline constexpr std::array<PoolRow, 3> POOLS{{
    {-0.3, -0.12, 0.05, 0.0, 0.46, 62},
    {0.3, -0.02, 0.041, 2.1, 0.42, 52},
    {0.02, 0.3, 0.033, 4.3, 0.4, 44},
}};

// The pools and halo of one composition, in small-image pixels.
struct RenderPlan {
  int w = 8, h = 8;
  std::array<Disc, 3> pools;
  Disc halo;
};
RenderPlan plan_render(const QRectF& rect, const QRectF& card, QPointF focus, const Look& look);

enum class MoteSkip { None, Card, Faint };
struct MotePlan {
  double travel = 0.0, x = 0.0, y = 0.0, edge = 0.0, twinkle = 0.0, alpha = 0.0, r = 0.0;
  MoteSkip skip = MoteSkip::None;
  Disc disc;  // drawn only when nothing skips it
};
MotePlan plan_mote(std::size_t n, const QRectF& rect, const QRectF& card, const Look& look);

class Backdrop {
 public:
  static constexpr int FPS = 5;  // compositions a second at most while the light moves

  // `base` is the window picture beneath the panel, placed at its top-left corner; `dim` is
  // filled over it; `ratio` is the cached pixmaps' device pixel ratio.
  void paint(QPainter& painter, const QRectF& rect, const QRectF& card, QPointF focus, const Look& look,
             const QPixmap* base, QColor dim, double ratio = 1.0);

  // A transparent pixmap of the logical size at `ratio`, never below 1 × 1 device pixels.
  static QPixmap _blank(const QSizeF& size, double ratio);
  static QImage _render(const QRectF& rect, const QRectF& card, QPointF focus, const Look& look);
  // Leaves the painter's state as it found it.
  static void _motes(QPainter& painter, const QRectF& rect, const QRectF& card, const Look& look);

 private:
  friend struct BackdropTestAccess;

  struct FloorKey {
    int w = 0, h = 0;
    double ratio = 1.0;
    qint64 base = 0;  // the snapshot's cache key: a new snapshot is a change even with equal pixels
    QRgb dim = 0;
    bool operator==(const FloorKey&) const = default;
  };
  // Theme colours are in the key so a theme change recomposes at once.
  struct Key {
    FloorKey floor;
    int x = 0, y = 0, w = 0, h = 0;
    long long slot = 0;
    bool moving = false;  // a slot never equals a millisecond reading
    long long warmth = 0, progress = 0, arrive = 0;
    bool no_success = true;
    std::array<QRgb, 3> colours{};
    QRgb muted = 0, done = 0;
    bool operator==(const Key&) const = default;
  };

  std::optional<QPixmap> _picture, _floor;
  std::optional<Key> _key;
  std::optional<FloorKey> _floor_key;
  int _floor_builds = 0, _compositions = 0;
};

}  // namespace update_aura
