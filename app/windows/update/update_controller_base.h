// What the window, the application object and the gate ask of the update controller: checks,
// the two states that hold the window or its keyboard, the lock signal and the quit hand-off.
#pragma once

#include <QObject>

namespace update_dialog {

class UpdateControllerBase : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual void check(bool manual) = 0;
  // A critical update holds the window.
  virtual bool critical_active() const = 0;
  // The update panel is up over the window.
  virtual bool panel_visible() const = 0;
  // The application is quitting: a downloaded package update may be handed over now.
  virtual void install_on_quit() {}

 signals:
  void critical_changed(bool active);
};

}  // namespace update_dialog
