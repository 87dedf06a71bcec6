/*
 * Paints the body shared by the form fields, blending theme colours by hover, then letting focus
 * and the disabled state override them.
 */
#include "widgets/forms/field_chrome.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "look/theme.h"
#include "widgets/controls.h"

namespace fields {

using controls::_color;
using controls::_lerp;

void capsule(QPainter& painter, const QRectF& rect, const CapsuleOptions& options) {
  const theme::ThemeTokens& t = theme::current_tokens();
  // Half a pixel in, so the 1 px line covers exactly the outermost pixels.
  const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(r, 12.0, 12.0);

  // A hover of 0.5 moves the fill 0.175 of the way, the line half.
  QColor fill = _lerp(_color(t.surface_2), _color(t.glass_hover), 0.35 * options.hover);
  QColor line = _lerp(_color(t.line), _color(t.line_strong), options.hover);
  if (options.focus) line = _color(t.accent);
  // Comes last, so a disabled field that has focus keeps the accent line, at half alpha.
  if (!options.enabled) {
    fill.setAlphaF(0.55f);
    line.setAlphaF(0.5f);
  }

  painter.fillPath(path, fill);
  QPen pen(line);
  pen.setWidthF(1.0);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

}  // namespace fields
