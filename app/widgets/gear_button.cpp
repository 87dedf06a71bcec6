#include "widgets/gear_button.h"

#include <QPainter>
#include <cmath>
#include <numbers>

#include "look/theme.h"

GearButton::GearButton(QWidget* parent) : LitButton(parent) {
  setFixedSize(SIDE, SIDE);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("Project options"));
}

QPainterPath GearButton::gear_path(const QPointF& centre) {
  // Eight flat-topped teeth: two of every four steps on the 8 px circle, the rest on 6 px.
  constexpr double pi = std::numbers::pi;
  QPainterPath outline;
  for (int i = 0; i <= 32; ++i) {
    const double r = (i % 4 == 1 || i % 4 == 2) ? 8.0 : 6.0;
    const double angle = 2.0 * pi * i / 32.0 - pi / 32.0;
    const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
    if (i == 0) outline.moveTo(point);
    else outline.lineTo(point);
  }
  outline.closeSubpath();
  QPainterPath hole;
  hole.addEllipse(centre, 2.6, 2.6);
  return outline.subtracted(hole);
}

void GearButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool on = lit();
  if (on) lit_button::paint_backdrop(p, QRectF(rect()));
  const theme::ColorVars& c = theme::colors();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(on ? c.TEXT : c.TEXT_MUTED));
  p.drawPath(gear_path(QPointF(width() / 2.0, height() / 2.0)));
}
