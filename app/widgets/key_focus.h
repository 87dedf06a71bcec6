// Where the keyboard is: a painted item wears the theme's focus ring while it, or a widget inside
// it, holds the focus that Tab or Backtab brought (focus_style says how the focus came; the
// application's style rings push buttons and check boxes by the same rule).
#pragma once

class QPainter;
class QRectF;
class QWidget;

namespace key_focus {

// `item` is repainted whenever its ring comes or goes: the focus enters or leaves it or a widget
// inside it, or a press of the mouse or a Tab changes how the focus came. Follows the focus of
// the whole application from the first call on.
void wear_ring(QWidget* item);
// True while the focus is in `item` (itself or a widget inside it) and the keyboard brought it.
bool ring_shown(const QWidget* item);
// The theme's ring over `rect` at `radius` while ring_shown(item); the painter is left as it was.
void paint_ring(QPainter& painter, const QWidget& item, const QRectF& rect, double radius);

}  // namespace key_focus
