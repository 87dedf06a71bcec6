#include "widgets/key_focus.h"

#include <QPainter>
#include <QWidget>

#include "look/focus_style.h"
#include "look/glass_paint.h"

namespace key_focus {

void wear_ring(QWidget* item) {
  item->setProperty(focus_style::WEARS_RING, true);
  focus_style::follow();
}

bool ring_shown(const QWidget* item) { return focus_style::ring_shown(item); }

void paint_ring(QPainter& painter, const QWidget& item, const QRectF& rect, double radius) {
  if (ring_shown(&item)) glass_paint::paint_focus_ring(painter, rect, radius);
}

}  // namespace key_focus
