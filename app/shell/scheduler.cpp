#include "shell/scheduler.h"

#include <QTimer>

#include "system/diagnostics.h"

namespace app {

void QtScheduler::single_shot(int ms, QObject* context, const char* what, std::function<void()> call) {
  (void)what;
  QTimer::singleShot(ms, context, [call = std::move(call)] {
    try {
      call();
    } catch (...) {
      diagnostics::logger().exception("uncaught exception");
    }
  });
}

}  // namespace app
