/*
 * Draws the two widgets anew at each paint from their current rect and constants, keeping nothing
 * between paints. The card lays a translucent body first, then its edge and highlight over it; the
 * notice draws its ring first, then the mark inside.
 */
#include "widgets/sign_in/login_card.h"

#include <QLinearGradient>
#include <QPainter>

#include "widgets/controls.h"
#include "widgets/sign_in/login_brand.h"

namespace login_card {

void Card::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF r = QRectF(rect()).adjusted(INSET, INSET, -INSET, -INSET);
  QLinearGradient fill(r.topLeft(), r.bottomLeft());
  fill.setColorAt(0.0, controls::rgba(QColor(0x1C, 0x1C, 0x20), 235));
  fill.setColorAt(1.0, controls::rgba(QColor(0x16, 0x16, 0x19), 240));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(r, RADIUS, RADIUS);
  const QColor white(0xFF, 0xFF, 0xFF);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(controls::rgba(white, 22), 1.0));
  // A pen is centred on its path, so the half-pixel inset keeps the 1 px edge wholly on the filled
  // body.
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), RADIUS, RADIUS);
  // Along the straight part of the top edge only, between the corner arcs.
  p.setPen(QPen(controls::rgba(white, 18), 1.0));
  p.drawLine(QPointF(r.left() + RADIUS, r.top() + 0.5), QPointF(r.left() + r.width() - RADIUS, r.top() + 0.5));
}

void Notice::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor danger(login_brand::DANGER);
  const QRectF r = QRectF(rect()).adjusted(5, 5, -5, -5);
  p.setPen(QPen(danger, 2.6));
  p.setBrush(controls::rgba(danger, 32));
  p.drawEllipse(r);
  p.setPen(QPen(danger, 3.6, Qt::SolidLine, Qt::RoundCap));
  const double x = r.center().x();
  // In the 60 px widget r is 50 high from y = 5: the stroke runs from 19 to 34 and the dot sits at
  // 43.
  p.drawLine(QPointF(x, r.top() + 0.28 * r.height()), QPointF(x, r.top() + 0.58 * r.height()));
  p.drawPoint(QPointF(x, r.top() + 0.76 * r.height()));
}

}  // namespace login_card
