/*
 * Draws a clickable capsule and leaves the popup, the value text and the icon to virtual methods.
 * A click runs _open, and paintEvent asks text_value and then _paint_icon for their parts.
 */
#include "widgets/forms/popup_field.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPen>

#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "system/diagnostics.h"
#include "widgets/forms/field_chrome.h"

using controls::_color;
using controls::_lerp;

PopupField::PopupField(QWidget* parent) : Hovering<QAbstractButton>(parent) {
  setFixedHeight(fields::FIELD_HEIGHT);
  setMinimumWidth(fields::FIELD_WIDTH);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // Through a lambda: the subclass's popup, not the base's.
  guarded::guarded_connect(this, &QAbstractButton::clicked, this, [this] { _open(); });
}

QSize PopupField::sizeHint() const { return QSize(fields::FIELD_WIDTH, fields::FIELD_HEIGHT); }

QString PopupField::text_value() const { return QString(); }

void PopupField::_paint_icon(QPainter&, const QPen&) {}

void PopupField::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool enabled = isEnabled();
  // Forced to 0 when disabled, so a hover level left from before doesn't tint the capsule or icon.
  const double h = enabled ? hover_.level() : 0.0;
  fields::capsule(p, QRectF(rect()), {.hover = h, .focus = hasFocus(), .enabled = enabled});

  QFont font = this->font();
  font.setPixelSize(14);
  font.setWeight(QFont::DemiBold);
  p.setFont(font);
  QColor ink = _color(t.text);
  if (!enabled) ink.setAlphaF(0.45f);
  p.setPen(ink);
  // A paint must not fail: a value that cannot be written leaves the face empty.
  QString text;
  try {
    // Subclass code runs inside a Qt event handler here, and an exception must not travel through
    // Qt; it is logged and the text stays empty.
    text = text_value();
  } catch (...) {
    diagnostics::logger().exception("uncaught exception");
  }
  // Clipped, not elided: the box ends where the icon's room begins.
  const QRectF box(14, 0, width() - 52, height());
  // The clip lasts for the text alone. At a width of 288 it covers x 14 to 250, and without the
  // restore it would cut off the icon.
  p.save();
  p.setClipRect(box);
  p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
  p.restore();

  QColor icon = _lerp(_color(t.text_muted), _color(t.text), h);
  if (!enabled) icon.setAlphaF(0.4f);
  QPen pen(icon, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  _paint_icon(p, pen);
}
