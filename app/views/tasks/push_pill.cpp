/*
 * Draws a clickable pill whose text and size hint both come from task_card for the day count given
 * at construction; enter and leave events flip hot_ and ask for a repaint, which picks the colours
 * from it.
 */
#include "views/tasks/push_pill.h"

#include <QPainter>

#include "look/theme.h"
#include "views/tasks/task_card_face.h"

PushPill::PushPill(int days, QWidget* parent) : QAbstractButton(parent), days_(days) {
  setObjectName(QStringLiteral("pushPill"));
  setText(task_card::pill_text(days));
  setFont(task_card::pill_font());
  setCursor(Qt::PointingHandCursor);
  // The card keeps the keyboard; the pill is for the pointer.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover, true);
}

QSize PushPill::sizeHint() const { return task_card::pill_size(days_); }

void PushPill::enterEvent(QEnterEvent* event) {
  hot_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void PushPill::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void PushPill::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor accent = theme::qcolor(theme::colors().TODAY);
  QColor outline = accent;
  if (!hot_) outline.setAlpha(110);
  QColor fill = accent;
  fill.setAlpha(hot_ ? 40 : 0);
  // Half a pixel in on each side keeps the 1 px outline on whole pixels and inside the widget: 60
  // by 20 gives 59 by 19.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(outline, 1.0));
  p.setBrush(fill);
  p.drawRoundedRect(box, 7.5, 7.5);
  // Back to the full accent, so that the resting outline's alpha doesn't fade the text.
  p.setPen(accent);
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, text());
}
