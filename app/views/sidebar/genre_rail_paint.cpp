/*
 * Draws the shapes that the sidebar's rows and buttons share. begin_pop alters the painter for
 * what is drawn after it, so it goes before the item's other drawing. _paint_arrival puts the
 * painter back, while the pill, wash, glyph and count leave their pen, brush or font set, so a
 * caller sets its own before drawing on.
 */
#include "views/sidebar/genre_rail_paint.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "look/anim.h"

namespace genre_rail {

void begin_pop(QPainter& painter, const QRectF& rect, double pop) {
  if (pop >= 1.0) return;
  // Opacity runs ahead of size: it is 0.54 at a pop of 0.3 and full from about 0.56.
  painter.setOpacity(painter.opacity() * std::min(1.0, 1.8 * pop));
  const double s = 0.6 + 0.4 * anim::overshoot(pop);
  const QPointF c(rect.left() + 18.0, rect.center().y());
  // Moved, scaled and moved back, so c stays where it was and the item grows about it.
  painter.translate(c);
  painter.scale(s, s);
  painter.translate(-c);
}

namespace {
QColor with_alpha(QColor c, double alpha) {
  c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
  return c;
}
}  // namespace

void _paint_arrival(QPainter& painter, const QRectF& rect, const QPointF& dot, const QColor& colour, double p) {
  painter.save();
  // The ripple lives from p 0.3 to 0.75: at 0.525 ring is 0.5 and its alpha 0.325.
  const double ring = (p - 0.3) / 0.45;
  if (ring > 0.0 && ring < 1.0) {
    const double r = 5.0 + 14.0 * anim::ease_out(ring);
    painter.setPen(QPen(with_alpha(colour, 0.65 * (1.0 - ring)), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(dot, r, r);
  }
  const double sweep = (p - 0.35) / 0.65;
  if (sweep > 0.0 && sweep < 1.0) {
    // x runs from 40 px left of the row to 40 px right of it, and the band reaches from 70 px
    // behind x to 10 px ahead. Both its ends are clear, so the rest of the rounded rectangle stays
    // unpainted.
    const double x = rect.left() + (rect.width() + 80.0) * anim::ease_out(sweep) - 40.0;
    QLinearGradient band(QPointF(x - 70.0, 0.0), QPointF(x + 10.0, 0.0));
    band.setColorAt(0.0, with_alpha(colour, 0.0));
    band.setColorAt(0.85, with_alpha(colour, 0.32 * (1.0 - sweep)));
    band.setColorAt(1.0, with_alpha(colour, 0.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawRoundedRect(rect, PILL, PILL);
  }
  painter.restore();
}

void paint_pill(QPainter& painter, const QRectF& rect, const QColor& accent, double level, double fill_alpha,
                double line_alpha) {
  if (!(level > 0.01)) return;
  painter.setPen(Qt::NoPen);
  painter.setBrush(with_alpha(accent, fill_alpha * level));
  painter.drawRoundedRect(rect, PILL, PILL);
  QPen line(with_alpha(accent, line_alpha * level));
  line.setWidthF(1.0);
  painter.setPen(line);
  painter.setBrush(Qt::NoBrush);
  // Half a pixel in, the 1 px line lies inside the fill, and the radius shrinks with it to keep
  // the corners parallel.
  painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), PILL - 0.5, PILL - 0.5);
}

int alpha_255(double value) { return static_cast<int>(std::nearbyint(value)); }

void paint_white(QPainter& painter, const QRectF& rect, int alpha) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, std::clamp(alpha, 0, 255)));
  painter.drawRoundedRect(rect, PILL, PILL);
}

void paint_wash(QPainter& painter, const QRectF& rect, double hover, double selection) {
  if (!(hover > 0.01 && selection < 0.99)) return;
  paint_white(painter, rect, alpha_255(20.0 * hover * (1.0 - selection)));
}

void paint_grid_glyph(QPainter& painter, const QPointF& centre, const QColor& ink) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  for (double ox : {-5.0, 0.5})
    for (double oy : {-5.0, 0.5})
      painter.drawRoundedRect(QRectF(centre.x() + ox, centre.y() + oy, 4.5, 4.5), 1.4, 1.4);
}

QFont sized(const QFont& base, int pixels, QFont::Weight weight) {
  QFont f(base);
  f.setPixelSize(pixels);
  f.setWeight(weight);
  return f;
}

double paint_count(QPainter& painter, const QFont& base, const QRectF& rect, double right, long long count,
                   const QColor& ink) {
  if (count == 0) return right;
  painter.setFont(sized(base, 12, QFont::Medium));
  painter.setPen(ink);
  const QString s = QString::number(count);
  const double room = count_room(base, count);
  // Back to the digits' own width: digits 14 px wide make a room of 22, and the label ends at
  // right - 22.
  const double w = room - 8;
  painter.drawText(QRectF(right - w, rect.top(), w, rect.height()), Qt::AlignVCenter | Qt::AlignRight, s);
  return right - room;
}

double count_room(const QFont& base, long long count) {
  if (count == 0) return 0;
  return QFontMetrics(sized(base, 12, QFont::Medium)).horizontalAdvance(QString::number(count)) + 8;
}

}  // namespace genre_rail
