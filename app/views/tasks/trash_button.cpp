/*
 * Draws a bin icon by hand on a small fixed-size button, picking its colours from the current
 * theme at each paint, so the enter and leave handlers need only ask for a repaint.
 */
#include "views/tasks/trash_button.h"

#include <QPainter>
#include <QPainterPath>

#include "look/theme.h"
#include "widgets/key_focus.h"

TrashButton::TrashButton(QWidget* parent) : QAbstractButton(parent) {
  setFixedSize(SIZE, SIZE);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover, true);
  key_focus::wear_ring(this);
}

// isDown() also covers a press from the keyboard, when the pointer may be elsewhere.
bool TrashButton::hot() const { return underMouse() || isDown(); }

void TrashButton::enterEvent(QEnterEvent* event) {
  update();
  QAbstractButton::enterEvent(event);
}

void TrashButton::leaveEvent(QEvent* event) {
  update();
  QAbstractButton::leaveEvent(event);
}

void TrashButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool is_hot = hot();
  const theme::ThemeTokens& t = theme::current_tokens();
  if (is_hot) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme::qcolor(t.danger, 40));
    p.drawRoundedRect(QRectF(0, 0, width(), height()), 8, 8);
  }
  const QColor ink = is_hot ? QColor(t.danger) : QColor(theme::colors().TEXT_MUTED);
  p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // When hot, the wash's brush is still set and would fill the bin's body.
  p.setBrush(Qt::NoBrush);

  // Offsets run from the centre: at 30 pixels it is 15, so the lid spans x 8 to 22 at y 10.
  const double cx = width() / 2.0;
  const double cy = height() / 2.0;
  p.drawLine(QPointF(cx - 7, cy - 5), QPointF(cx + 7, cy - 5));
  p.drawLine(QPointF(cx - 2.5, cy - 7.5), QPointF(cx + 2.5, cy - 7.5));
  QPainterPath body;
  // Left open at the top, where the lid line already closes the shape.
  body.moveTo(cx - 5.5, cy - 5);
  body.lineTo(cx - 4.5, cy + 7);
  body.quadTo(cx - 4.3, cy + 8, cx - 3.3, cy + 8);
  body.lineTo(cx + 3.3, cy + 8);
  body.quadTo(cx + 4.3, cy + 8, cx + 4.5, cy + 7);
  body.lineTo(cx + 5.5, cy - 5);
  p.drawPath(body);
  for (double dx : {-1.8, 1.8}) p.drawLine(QPointF(cx + dx, cy - 2), QPointF(cx + dx, cy + 5));
  key_focus::paint_ring(p, *this, QRectF(0, 0, width(), height()), 8);
}
