#include "widgets/settings/color_dot.h"

#include <QPainter>

#include "look/theme.h"

ColorDot::ColorDot(const QString& colour_text, int size, QWidget* parent) : QAbstractButton(parent), colour(colour_text) {
  setFixedSize(size, size);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
}

void ColorDot::set_colour(const QString& colour_text) {
  colour = colour_text;
  update();
}

void ColorDot::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c = QRectF(rect()).center();
  const double h = width() / 2.0;
  const bool ring = ringed || hasFocus() || underMouse();
  if (ring) {
    const QString& ink = ringed ? t.text : hasFocus() ? t.accent : t.line_strong;
    p.setPen(QPen(QColor(ink), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, h - 1.2, h - 1.2);
  }
  p.setPen(Qt::NoPen);
  // A stored text that reads as no colour paints in the accent, as the sidebar's dots do.
  p.setBrush(theme::list_color(colour, QColor(t.accent)));
  const double disc = ring ? h - 4.5 : h - 3.0;
  p.drawEllipse(c, disc, disc);
}
