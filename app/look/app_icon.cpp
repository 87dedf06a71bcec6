/*
 * Works out the icon's geometry as plain data, then paints from that plan. layout turns the size,
 * the ring fills and the two flags into a tile, a stroke width and a list of rings, and paint_icon
 * draws them in order: shadow, tile, then each ring's track, arc and glow. Lengths scale with the
 * tile's side, so one set of proportions serves every size.
 */
#include "look/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace app_icon {

Layout layout(int size, const std::vector<double>& rings, bool padded, bool bold) {
  Layout out;
  if (padded) {
    out.side = size * GRID_TILE;
    // Half of the leftover space goes on each side, which centres the tile.
    const double margin = (size - out.side) / 2;
    out.tile = QRectF(margin, margin, out.side, out.side);
    out.corner = out.side * GRID_RADIUS;
    out.shadow = true;
    out.shadow_tile = out.tile.translated(0, size * 0.012);
  } else {
    out.side = static_cast<double>(size);
    out.tile = QRectF(0, 0, out.side, out.side);
    out.corner = out.side * 0.22;
  }
  const double outer = out.side * (bold ? 0.40 : 0.36);
  out.stroke = out.side * (bold ? 0.10 : 0.07);
  const double gap = out.side * 0.035;
  const QPointF centre = out.tile.center();
  // Fills beyond the available colours are ignored, and fewer fills give fewer rings.
  const std::size_t count = std::min(rings.size(), RING_COLOURS.size());
  for (std::size_t i = 0; i < count; ++i) {
    Ring ring;
    // Each ring sits one stroke and one gap inside the last. With a side of 100, the first two
    // radii are 36 and 25.5, or 40 and 26.5 when bold.
    ring.radius = outer - static_cast<double>(i) * (out.stroke + gap);
    ring.square = QRectF(centre.x() - ring.radius, centre.y() - ring.radius, 2 * ring.radius, 2 * ring.radius);
    ring.colour = QColor(RING_COLOURS[i]);
    ring.fill = std::clamp(rings[i], 0.0, 1.0);
    // An empty ring keeps its track but gets no arc or glow.
    ring.arc = ring.fill > 0;
    if (ring.arc) {
      // Negative because Qt counts positive arc angles counter-clockwise; a fill of 0.25 spans a
      // quarter turn clockwise.
      ring.span = -static_cast<int>(std::trunc(FULL_TURN * ring.fill));
      ring.glow = !bold;
      const double a = 2 * std::numbers::pi * ring.fill;
      // The arc's tip, measured clockwise from the top: a fill of 0.25 puts it directly right of
      // the centre.
      ring.glow_centre = QPointF(centre.x() + ring.radius * std::sin(a), centre.y() - ring.radius * std::cos(a));
    }
    out.rings.push_back(ring);
  }
  return out;
}

QImage paint_icon(int size, const std::vector<double>& rings, bool padded, bool bold) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so the area around the tile must be cleared first.
  image.fill(Qt::transparent);
  const Layout plan = layout(size, rings, padded, bold);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  if (plan.shadow) {
    painter.setBrush(QColor(0, 0, 0, SHADOW_ALPHA));
    painter.drawRoundedRect(plan.shadow_tile, plan.corner, plan.corner);
  }
  painter.setBrush(QColor(TILE));
  painter.drawRoundedRect(plan.tile, plan.corner, plan.corner);
  for (const Ring& ring : plan.rings) {
    QColor track = ring.colour;
    track.setAlpha(TRACK_ALPHA);
    QPen pen(track, plan.stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    painter.drawArc(ring.square, 0, FULL_TURN);
    if (!ring.arc) continue;
    pen.setColor(ring.colour);
    painter.setPen(pen);
    painter.drawArc(ring.square, TWELVE, ring.span);
    if (!ring.glow) continue;
    QRadialGradient glow(ring.glow_centre, plan.stroke);
    glow.setColorAt(0.0, ring.colour.lighter(150));
    glow.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(ring.glow_centre, plan.stroke, plan.stroke);
  }
  painter.end();
  return image;
}

}  // namespace app_icon
