#include "widgets/settings/color_dot.h"

#include <QPainter>

#include "look/theme.h"
#include "widgets/key_focus.h"

namespace {
// How far the choice's or the pointer's ring moves in while the keyboard's ring goes round the dot.
constexpr double KEY_ROOM = 2.2;
}  // namespace

ColorDot::ColorDot(const QString& colour_text, int size, QWidget* parent) : QAbstractButton(parent), colour(colour_text) {
  setFixedSize(size, size);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  key_focus::wear_ring(this);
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
  const bool keyed = key_focus::ring_shown(this);
  const bool marked = ringed || underMouse();
  const double inset = keyed && marked ? KEY_ROOM : 0.0;
  if (marked) {
    p.setPen(QPen(QColor(ringed ? t.text : t.line_strong), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, h - 1.2 - inset, h - 1.2 - inset);
  }
  key_focus::paint_ring(p, *this, QRectF(rect()), h);
  p.setPen(Qt::NoPen);
  // A stored text that reads as no colour paints in the accent, as the sidebar's dots do.
  p.setBrush(theme::list_color(colour, QColor(t.accent)));
  const double disc = marked || keyed ? h - 4.5 - inset : h - 3.0;
  p.drawEllipse(c, disc, disc);
}
