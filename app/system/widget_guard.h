// A weak reference to a widget for code that only declares QWidget: the seam and the rules
// include no Qt Widgets header, yet their flows must notice a window freed during a dialog.
#pragma once

#include <QPointer>

class QObject;
class QWidget;

namespace widget_guard {

class WidgetGuard {
 public:
  explicit WidgetGuard(QWidget* widget);
  // The widget, or nullptr once it was destroyed (or when none was given).
  QWidget* get() const;

 private:
  QPointer<QObject> object_;
  QWidget* widget_;
};

}  // namespace widget_guard
