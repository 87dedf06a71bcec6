// The desktop's notification service (org.freedesktop.Notifications) on the session bus.
#pragma once

#include <QDBusConnection>
#include <QObject>

#include <memory>

#include "platform/notifier.h"

namespace platform {

class DBusNotifier : public Notifier {
 public:
  // Asks the service, without waiting, whether it reads markup in the body.
  DBusNotifier() : DBusNotifier(QDBusConnection::sessionBus()) {}
  explicit DBusNotifier(QDBusConnection bus);
  ~DBusNotifier() override;
  // Answers false, posting nothing, when there is no session bus or no notification service
  // on it (running or started on demand by the bus).
  bool notify(const Notice& notice) override;
  // Whether bodies are escaped: until the service has answered, they are.
  bool body_markup() const { return *body_markup_; }

 private:
  QDBusConnection bus_;
  std::shared_ptr<bool> body_markup_ = std::make_shared<bool>(true);
  QObject context_;  // ends the capability answer's handler with the notifier
};

}  // namespace platform
