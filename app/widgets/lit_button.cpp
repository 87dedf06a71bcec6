/*
 * Schedules a repaint on enter and leave before passing each event to QAbstractButton; the
 * backdrop helper leaves its pen and brush set on the caller's painter.
 */
#include "widgets/lit_button.h"

#include <QPainter>

void LitButton::enterEvent(QEnterEvent* event) {
  update();
  QAbstractButton::enterEvent(event);
}

void LitButton::leaveEvent(QEvent* event) {
  update();
  QAbstractButton::leaveEvent(event);
}

namespace lit_button {

void paint_backdrop(QPainter& painter, const QRectF& rect) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 22));
  painter.drawRoundedRect(rect, BACKDROP_RADIUS, BACKDROP_RADIUS);
}

}  // namespace lit_button
