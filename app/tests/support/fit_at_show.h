// Offscreen there is no window manager to frame a window after it maps, so the main window's
// first-show fit has nothing to wait for: here it fits at the show itself and ends. A test that
// sizes the window after showing it then keeps its size, instead of racing the fit's later looks
// (which put any width wider than the small offscreen screen back to the least one).
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "windows/main_window.h"

namespace app_testing {

class FitAtShow : public QObject {
 public:
  explicit FitAtShow(QObject* app) : QObject(app) { app->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow()) return false;
    // Seen before the fit's own filter, which a deleted filter object leaves out.
    if (auto* fit = window->findChild<main_window::FirstShowFit*>(QString(), Qt::FindDirectChildrenOnly)) {
      fit->fit();
      delete fit;
    }
    return false;
  }
};

}  // namespace app_testing
