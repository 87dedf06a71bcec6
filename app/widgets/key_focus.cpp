#include "widgets/key_focus.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "look/focus_style.h"
#include "look/glass_paint.h"
#include "shell/guarded_connect.h"

namespace key_focus {

void wear_ring(QWidget* item) {
  item->setProperty(focus_style::WEARS_RING, true);
  focus_style::follow();
}

bool ring_shown(const QWidget* item) { return focus_style::ring_shown(item); }

void paint_ring(QPainter& painter, const QWidget& item, const QRectF& rect, double radius) {
  if (ring_shown(&item)) glass_paint::paint_focus_ring(painter, rect, radius);
}

QWidget* stop_beside(QWidget* place, bool next) {
  for (QWidget* w = next ? place->nextInFocusChain() : place->previousInFocusChain(); w && w != place;
       w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (place->isAncestorOf(w) || w->window() != place->window() || w->focusProxy()) continue;
    if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled()) return w;
  }
  return nullptr;
}

bool tab_on_from(QWidget* place, bool next) {
  QWidget* stop = stop_beside(place, next);
  if (stop) stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return stop != nullptr;
}

Opener::Opener() : widget_(QApplication::focusWidget()) {}

bool Opener::give_back(const std::function<QWidget*()>& stand_in) const {
  QWidget* to = widget_ && widget_->isVisible() && widget_->isEnabled() ? widget_.data() : nullptr;
  if (!to && stand_in) to = stand_in();
  if (!to) return false;
  to->setFocus(Qt::OtherFocusReason);
  return true;
}

void Opener::give_back_later(QWidget* context, std::function<QWidget*()> stand_in) const {
  QTimer::singleShot(0, context, [opener = *this, stand_in = std::move(stand_in)] {
    guarded::run([&] { opener.give_back(stand_in); });
  });
}

}  // namespace key_focus
