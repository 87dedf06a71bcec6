/*
 * Paints a message role's picture in two layers: a filled shape in the role's colour, then a mark
 * in the theme's background colour. The colour lookup also decides whether there is a picture at
 * all, since an invalid colour ends the work early. Coordinates are fractions of the side, so a
 * picture keeps its proportions at any size.
 */
#include "widgets/message_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace sheet {

QColor message_glyph_color(QMessageBox::Icon role, const theme::ThemeTokens& tokens) {
  switch (role) {
    case QMessageBox::Question:
    case QMessageBox::Information:
      return QColor(tokens.accent);
    case QMessageBox::Warning:
      return QColor(WARNING_COLOR);
    case QMessageBox::Critical:
      return QColor(tokens.danger);
    case QMessageBox::NoIcon:
      break;
  }
  return QColor();
}

namespace {

// The mark inside the shape, in a unit square: strokes with round caps, dots as discs.
void paint_mark(QPainter& p, QMessageBox::Icon role, double s, const QColor& ink) {
  QPen pen(ink, 0.11 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const auto at = [s](double x, double y) { return QPointF(x * s, y * s); };
  const auto dot = [&](double x, double y) {
    // Save and restore keep the stroke pen for what follows: the "i" draws its dot before its
    // stem, and the stem would vanish if NoPen stayed set.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(at(x, y), 0.065 * s, 0.065 * s);
    p.restore();
  };
  switch (role) {
    case QMessageBox::Question: {
      QPainterPath hook;
      const QRectF arc(0.35 * s, 0.22 * s, 0.30 * s, 0.28 * s);
      // Angles run counter-clockwise from three o'clock, so the sweep of -230 goes clockwise from
      // 160, at the upper left, over the top to -70, just right of the bottom. The curve then
      // bends into the stem, ending at 0.58.
      hook.arcMoveTo(arc, 160);
      hook.arcTo(arc, 160, -230);
      hook.quadTo(at(0.5, 0.50), at(0.5, 0.58));
      p.drawPath(hook);
      dot(0.5, 0.75);
      break;
    }
    case QMessageBox::Information:
      dot(0.5, 0.28);
      p.drawLine(at(0.5, 0.45), at(0.5, 0.74));
      break;
    case QMessageBox::Warning:
      p.drawLine(at(0.5, 0.38), at(0.5, 0.62));
      dot(0.5, 0.77);
      break;
    case QMessageBox::Critical:
      p.drawLine(at(0.35, 0.35), at(0.65, 0.65));
      p.drawLine(at(0.65, 0.35), at(0.35, 0.65));
      break;
    case QMessageBox::NoIcon:
      break;
  }
}

}  // namespace

QPixmap message_glyph(QMessageBox::Icon role, const theme::ThemeTokens& tokens, int size, qreal dpr) {
  const QColor fill = message_glyph_color(role, tokens);
  if (!fill.isValid() || size <= 0) return QPixmap();
  // Sized in device pixels, 32 at a ratio of 1.5 giving 48; once the ratio is set, the painter
  // works in logical units, so the drawing below uses `size` alone.
  QPixmap pixmap(QSize(size, size) * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  if (role == QMessageBox::Warning) {
    // A triangle with rounded corners: the outline stroked as wide as the rounding.
    const double round = 0.10 * s;
    QPolygonF triangle;
    // Half the outline falls outside these points, so the painted shape spans 0.02 to 0.98 across
    // and its base reaches 0.91.
    triangle << QPointF(0.5 * s, 0.10 * s) << QPointF(0.93 * s, 0.86 * s) << QPointF(0.07 * s, 0.86 * s);
    p.setPen(QPen(fill, round, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPolygon(triangle);
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(0.04 * s, 0.04 * s, 0.92 * s, 0.92 * s));
  }
  // The window's background as ink: every theme's shapes are light on a dark window.
  paint_mark(p, role, s, QColor(tokens.bg));
  return pixmap;
}

}  // namespace sheet
