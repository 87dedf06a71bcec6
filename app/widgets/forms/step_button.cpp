/*
 * Sets up a fixed-size button that repeats while held, and paints its disc and bars from the hover
 * level, the pressed state and the enabled state.
 */
#include "widgets/forms/step_button.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>

#include "look/theme.h"

using controls::_color;
using controls::_lerp;

StepButton::StepButton(const QString& glyph, QWidget* parent) : Hovering<QAbstractButton>(parent), glyph_(glyph) {
  setFixedSize(30, 30);
  // A held button emits clicked again on every repeat, first after 380 ms and then each 70 ms, so
  // an owner connected to clicked needs no timer of its own.
  setAutoRepeat(true);
  setAutoRepeatDelay(380);
  setAutoRepeatInterval(70);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

void StepButton::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  const QPointF c = r.center();
  const double h = hover_.level();

  if (h > 0.01 || isDown()) {
    QColor disc = _color(t.glass_hover);
    const double press = isDown() ? 1.5 : 1.0;
    // Half hover gives 0.75 of the theme's alpha, and so does a press at hover level 0 (0.5 *
    // 1.5). A press at full hover on an opaque colour would reach 1.5, hence the cap.
    disc.setAlphaF(static_cast<float>(std::min(1.0, disc.alphaF() * (0.5 + 0.5 * h) * press)));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(r);
  }

  QColor ink = _lerp(_color(t.text_muted), _color(t.text), h);
  if (!isEnabled()) ink.setAlphaF(0.3f);
  QPen pen(ink);
  pen.setWidthF(1.8);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
  if (glyph_ == QLatin1String("plus")) p.drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 5));
}
