/*
 * Paints the sign-in backdrop from back to front in one call: the gradient, the light, then the
 * veil while veil_alpha still gives one. The helpers for the light and the veil are plain
 * functions of their arguments.
 */
#include "widgets/sign_in/login_brand.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QWidget>
#include <algorithm>

#include "look/anim.h"
#include "widgets/controls.h"

namespace login_brand {

std::optional<int> veil_alpha(double age) {
  // Written as a negated comparison so that a NaN age also gives no veil. At 0.3 s the ease out
  // has covered 0.875, leaving an alpha of about 235 × 0.125 = 29.
  if (!(age < LIGHTS_UP)) return std::nullopt;
  return controls::rgba(QColor(NAVY_TOP), 235.0 * (1.0 - anim::ease_out(age / LIGHTS_UP))).alpha();
}

double light_radius(const QRectF& rect) { return std::max(rect.width(), rect.height()) * 0.45; }

void paint_scene(QPainter& painter, const QRectF& rect, double /*t*/, const QVariantMap& /*cache*/, QPointF centre,
                 double age) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (rect.isEmpty()) return;

  QLinearGradient base(rect.topLeft(), rect.bottomLeft());
  base.setColorAt(0.0, QColor(NAVY_TOP));
  base.setColorAt(1.0, QColor(NAVY_BOTTOM));
  painter.fillRect(rect, base);

  const double radius = light_radius(rect);
  QRadialGradient light(centre, radius);
  light.setColorAt(0.0, controls::rgba(EDGE, 14));
  light.setColorAt(1.0, controls::rgba(EDGE, 0));
  // Beyond its radius the light is fully transparent: only its square within rect is filled.
  const QRectF reach(centre.x() - radius, centre.y() - radius, 2.0 * radius, 2.0 * radius);
  const QRectF lit = rect.intersected(reach);
  if (!lit.isEmpty()) painter.fillRect(lit, light);

  if (const std::optional<int> veil = veil_alpha(age)) painter.fillRect(rect, controls::rgba(NAVY_TOP, *veil));
}

void set_font_px(QWidget* widget, double px) {
  QFont font = widget->font();
  // A point is 1/72 inch: 11.5 px at 96 dpi becomes 8.625 pt, a fraction that QFont's whole-number
  // pixel size could not hold.
  font.setPointSizeF(px * 72.0 / widget->logicalDpiY());
  widget->setFont(font);
}

}  // namespace login_brand
