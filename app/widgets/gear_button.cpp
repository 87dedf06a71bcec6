/*
 * Draws a gear from a computed outline and lights it while hovered or held. The enter and leave
 * handlers only ask for a repaint; `paintEvent` reads the state from Qt, so no hover flag is kept
 * here.
 */
#include "widgets/gear_button.h"

#include <QPainter>
#include <cmath>
#include <numbers>

#include "look/theme.h"
#include "widgets/key_focus.h"

GearButton::GearButton(QWidget* parent) : QAbstractButton(parent) {
  setFixedSize(SIZE, SIZE);
  setCursor(Qt::PointingHandCursor);
  key_focus::wear_ring(this);
  setAccessibleName(QStringLiteral("Project options"));
}

QPainterPath GearButton::gear_path(QPointF center) {
  constexpr int steps = 32;
  QPainterPath outline;
  for (int i = 0; i <= steps; ++i) {
    // Each run of four points makes one tooth: two at radius 8, two at 6, hence 32 / 4 = 8 teeth.
    // Turning back half a step puts points 1 and 2 at 5.625° and 16.875°. Point 32 lands on point
    // 0 again.
    const double r = (i % 4 == 1 || i % 4 == 2) ? 8.0 : 6.0;
    const double angle = 2.0 * std::numbers::pi * i / steps - std::numbers::pi / steps;
    const QPointF p(center.x() + r * std::cos(angle), center.y() + r * std::sin(angle));
    if (i == 0) outline.moveTo(p);
    else outline.lineTo(p);
  }
  outline.closeSubpath();
  QPainterPath hole;
  hole.addEllipse(center, 2.6, 2.6);
  // The hole is cut from the path, so whatever lies behind the gear shows through it.
  return outline.subtracted(hole);
}

void GearButton::enterEvent(QEnterEvent* event) {
  update();
  QAbstractButton::enterEvent(event);
}

void GearButton::leaveEvent(QEvent* event) {
  update();
  QAbstractButton::leaveEvent(event);
}

void GearButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool hot = underMouse() || isDown();
  p.setPen(Qt::NoPen);
  if (hot) {
    p.setBrush(QColor(255, 255, 255, 22));
    p.drawRoundedRect(QRectF(0, 0, SIZE, SIZE), 8, 8);
  }
  const theme::ColorVars& c = theme::colors();
  p.setBrush(QColor(hot ? c.TEXT : c.TEXT_MUTED));
  p.drawPath(gear_path(QPointF(width() / 2.0, height() / 2.0)));
  key_focus::paint_ring(p, *this, QRectF(0, 0, SIZE, SIZE), 8);
}
