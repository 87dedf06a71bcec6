/*
 * Pairs a QPointer, which Qt clears on destruction, with the typed pointer.
 */
#include "system/widget_guard.h"

#include <QWidget>

namespace widget_guard {

WidgetGuard::WidgetGuard(QWidget* widget) : object_(widget), widget_(widget) {}

QWidget* WidgetGuard::get() const { return object_ ? widget_ : nullptr; }

}  // namespace widget_guard
