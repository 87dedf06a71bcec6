/*
 * Paints the background of sheets and popups in one of two finishes. paint_sheet is the centre: at
 * each call it reads the current theme tokens and the widget's "sheet" property, then draws either
 * a flat rounded rectangle or the layered glass. make_solid reaches it through an event filter, so
 * the widget needs no paint code of its own. Since colours and look are read anew, a theme change
 * shows at the next paint.
 */
#include "widgets/sheet_paint.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>

#include "look/theme.h"
#include "widgets/controls.h"

namespace sheet {

namespace {

bool is_sheet(const QWidget* widget) { return widget && widget->property("sheet").toBool(); }

// Order matters: the opaque base goes first and each translucent layer tints what lies below it.
// The clip keeps the square fills inside the rounded corners.
void paint_glass(QPainter& p, const QRectF& r, double radius, const theme::ThemeTokens& t) {
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  p.fillPath(path, controls::_color(t.bg_elevated));
  const QColor tint = controls::_color(t.tint);

  p.save();
  p.setClipPath(path);
  QLinearGradient wash(r.topLeft(), r.bottomRight());
  wash.setColorAt(0.0, _tinted(tint, 26));
  wash.setColorAt(0.6, _tinted(tint, 10));
  wash.setColorAt(1.0, _tinted(tint, 6));
  p.fillRect(r, wash);

  const double h = glass_light_height(r);
  QLinearGradient light(QPointF(0, r.top()), QPointF(0, r.top() + h));
  light.setColorAt(0.0, _tinted(tint, 22));
  light.setColorAt(1.0, _tinted(tint, 0));
  p.fillRect(QRectF(r.left(), r.top(), r.width(), h), light);

  QLinearGradient shade(QPointF(0, r.top()), QPointF(0, r.bottom()));
  shade.setColorAt(0.55, QColor(0, 0, 0, 0));
  shade.setColorAt(1.0, QColor(0, 0, 0, 26));
  p.fillRect(r, shade);

  QLinearGradient rim(QPointF(r.left(), 0), QPointF(r.right(), 0));
  rim.setColorAt(0.0, _tinted(tint, 0));
  rim.setColorAt(0.5, _tinted(tint, 90));
  rim.setColorAt(1.0, _tinted(tint, 0));
  p.fillRect(glass_rim(r, radius), rim);
  p.restore();

  // The outline waits until the clip is gone, which would cut off the outer half of a line centred
  // on the path.
  p.setPen(QPen(controls::_color(t.border_strong), 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

}  // namespace

// A null widget counts as a sheet here, though is_sheet answers false for it.
QString sheet_look(const QWidget* widget) {
  const bool sheet = widget == nullptr || is_sheet(widget);
  return theme::tahoe() && sheet ? LOOK_GLASS : LOOK_FLAT;
}

double sheet_radius(const QWidget* widget) { return sheet_look(widget) == LOOK_GLASS ? GLASS_RADIUS : RADIUS; }

QColor _tinted(const QColor& colour, int alpha) {
  QColor c(colour);
  c.setAlpha(std::clamp(alpha, 0, 255));
  return c;
}

// A panel 200 px tall gets a band of 44 px; from about 410 px up the band stays at 90.
double glass_light_height(const QRectF& r) { return std::min(90.0, 0.22 * r.height()); }

// With radius 20 and width 400 the rim starts 12 px in and is 376 px wide, clear of the corner
// curves.
QRectF glass_rim(const QRectF& r, double radius) {
  return QRectF(r.left() + 0.6 * radius, r.top() + 0.5, r.width() - 1.2 * radius, 1.2);
}

void paint_sheet(QWidget* widget, std::optional<double> radius) {
  const theme::ThemeTokens& t = theme::current_tokens();
  const bool sheet = is_sheet(widget);
  const QString look = sheet ? sheet_look(widget) : LOOK_FLAT;
  const double rad = radius.value_or(look == LOOK_GLASS ? GLASS_RADIUS : RADIUS);
  // Keeps the look last painted on the sheet itself, written only when it differs; a widget that
  // is no sheet never gets it.
  if (sheet && widget->property("sheetLook").toString() != look) widget->setProperty("sheetLook", look);

  QPainter p(widget);
  p.setRenderHint(QPainter::Antialiasing);
  // The half pixel puts the whole 1 px outline inside the widget: at width 100 the path runs from
  // 0.5 to 99.5 and the line covers 0 to 100.
  const QRectF r = QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (look == LOOK_GLASS) {
    paint_glass(p, r, rad, t);
    return;
  }
  p.setPen(QPen(controls::_color(t.line_strong), 1.0));
  p.setBrush(controls::_color(t.bg_elevated));
  p.drawRoundedRect(r, rad, rad);
}

SolidPanel::SolidPanel(QWidget* widget, std::optional<double> radius) : QObject(widget), radius_(radius) {}

// Answering false lets the paint event go on to the widget, whose own painting then lands on top.
// The painter in paint_sheet has ended by then, as Qt allows one at a time on a widget.
bool SolidPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && watched->isWidgetType()) paint_sheet(static_cast<QWidget*>(watched), radius_);
  return false;
}

// The widget is the filter's parent, so the filter is freed with it.
void make_solid(QWidget* widget, std::optional<double> radius) {
  widget->installEventFilter(new SolidPanel(widget, radius));
}

}  // namespace sheet
