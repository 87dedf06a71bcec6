/*
 * Draws a lens mark from one circle and one line, both scaled by the radius alone.
 */
#include "widgets/spotlight_parts.h"

#include <QPainter>

namespace spotlight {

void paint_lens(QPainter& painter, const QPointF& center, double radius) {
  const double r = radius;
  painter.drawEllipse(center - QPointF(0.25 * r, 0.25 * r), r, r);
  // The ring crosses this diagonal at about 0.457 × r, so the handle starts just outside it.
  const QPointF start = center + QPointF(0.5 * r, 0.5 * r);
  painter.drawLine(start, start + QPointF(0.75 * r, 0.75 * r));
}

}  // namespace spotlight
