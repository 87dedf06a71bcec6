/*
 * Paints an antialiased circle filling a fixed 10 by 10 px widget; the colour text is kept as
 * given and parsed at each paint.
 */
#include "widgets/insights_marks.h"

#include <QPainter>

namespace insights_marks {

Dot::Dot(const QString& color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(10, 10); }

void Dot::set_color(const QString& color) {
  color_ = color;
  update();
}

void Dot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(color_));
  p.drawEllipse(QRectF(0, 0, 10, 10));
}

}  // namespace insights_marks
