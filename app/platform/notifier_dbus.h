// The desktop's notification service (org.freedesktop.Notifications) on the session bus.
#pragma once

#include <optional>

#include "notifier.h"

namespace platform {

class DBusNotifier : public Notifier {
 public:
  // Answers false, posting nothing, when there is no session bus or no service on it.
  bool notify(const Notice& notice) override;

 private:
  // Whether the service renders markup in the body: asked once, on the first notice it took.
  std::optional<bool> body_markup_;
};

}  // namespace platform
