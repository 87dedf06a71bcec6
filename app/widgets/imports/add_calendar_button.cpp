/*
 * Paints a calendar with a plus badge and repaints as the pointer enters or leaves. `paintEvent`
 * passes the live hover and pressed state to the static `paint_face`, which needs no button, then
 * adds the focus ring.
 */
#include "widgets/imports/add_calendar_button.h"

#include <QPainter>

#include "look/theme.h"
#include "widgets/key_focus.h"

AddCalendarButton::AddCalendarButton(QWidget* parent) : QAbstractButton(parent) {
  setFixedSize(SIZE, SIZE);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("Add another calendar"));
  setAttribute(Qt::WA_Hover, true);
  key_focus::wear_ring(this);
}

void AddCalendarButton::paint_face(QPainter& p, bool hovered, bool down, const theme::ThemeTokens& t) {
  // Paired with `restore`, so the caller's painter gets back its own pen, brush and hints.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (hovered || down) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 22));
    p.drawRoundedRect(QRectF(0, 0, SIZE, SIZE), 8, 8);
  }
  // Only hovering brightens the outline: a press by Space without the pointer shows the square but
  // keeps the muted line.
  QPen outline(QColor(hovered ? t.text : t.text_muted), 1.5);
  outline.setCapStyle(Qt::RoundCap);
  p.setPen(outline);
  p.setBrush(Qt::NoBrush);
  // The half-pixel origin centres strokes on pixels. The body spans 6.5 to 21.5 across and 8.5 to
  // 21.5 down; the header line falls at y = 12.
  const QRectF body(6.5, 8.5, 15, 13);
  p.drawRoundedRect(body, 2.5, 2.5);
  p.drawLine(QPointF(body.left(), body.top() + 3.5), QPointF(body.right(), body.top() + 3.5));
  for (const double x : {body.left() + 4, body.right() - 4})
    p.drawLine(QPointF(x, body.top() - 2), QPointF(x, body.top() + 1));

  // Painted after the calendar so that it covers the body's lower right corner; with radius 5 it
  // reaches x = 26.5, inside the 30 px face.
  const QPointF c(21.5, 20.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(t.accent));
  p.drawEllipse(c, 5.0, 5.0);
  QPen plus(QColor(t.bg), 1.6);
  plus.setCapStyle(Qt::RoundCap);
  p.setPen(plus);
  p.drawLine(QPointF(c.x() - 2.6, c.y()), QPointF(c.x() + 2.6, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - 2.6), QPointF(c.x(), c.y() + 2.6));
  p.restore();
}

void AddCalendarButton::enterEvent(QEnterEvent* event) {
  update();
  QAbstractButton::enterEvent(event);
}

void AddCalendarButton::leaveEvent(QEvent* event) {
  update();
  QAbstractButton::leaveEvent(event);
}

void AddCalendarButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint_face(p, underMouse(), isDown(), theme::current_tokens());
  key_focus::paint_ring(p, *this, QRectF(0, 0, SIZE, SIZE), 8);
}
