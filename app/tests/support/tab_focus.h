// Focus as a person's Tab brings it. The window wears a focus ring only after a Tab or Backtab
// was pressed since the last click, so a test that sets the focus with Tab's reason first lets
// the application see the key, sent to a bystander so that no widget moves the focus itself.
#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace app_testing {

inline void focus_by_tab(QWidget* widget, Qt::FocusReason reason = Qt::TabFocusReason) {
  QObject bystander;
  QKeyEvent key(QEvent::KeyPress, reason == Qt::BacktabFocusReason ? Qt::Key_Backtab : Qt::Key_Tab, Qt::NoModifier);
  QCoreApplication::sendEvent(&bystander, &key);
  widget->setFocus(reason);
}

}  // namespace app_testing
