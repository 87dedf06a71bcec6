// What the application object asks of the cloud controller. The running app has none yet
// (every use is skipped when it is null); tests put a recorder in its place.
#pragma once

#include <QObject>

namespace app {

class CloudApi : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // Picks up a saved sign-in and begins syncing; called once.
  virtual void start() = 0;
  // True while a restored sign-in is being verified with the server.
  virtual bool verifying() const = 0;
  virtual void on_app_active() = 0;
  virtual void on_app_inactive() = 0;

 signals:
  void state_changed();
};

}  // namespace app
