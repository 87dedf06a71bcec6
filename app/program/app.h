// The application object and the start-up sequence that builds it: logging, the
// single-instance lock and hand-over, the library's health check and recovery, then the
// running application. Only the check, the recovery and the construction end in
// "Orvane couldn't start".
#pragma once

#include <QApplication>

#include <memory>

#include "program/app_runtime.h"

class OrvaneApplication : public QApplication {
  Q_OBJECT

 public:
  // Raises what building its parts raises.
  OrvaneApplication(int& argc, char** argv, app::RuntimeOptions options = {});
  ~OrvaneApplication() override;

  app::AppRuntime& runtime() { return *runtime_; }
  // Shows the main window (unless this is a background start) and runs the event loop.
  int run();

  // The last backstop: a failure that escaped a handler is logged and the loop goes on.
  bool notify(QObject* receiver, QEvent* event) override;

 protected:
  bool event(QEvent* event) override;

 private:
  std::unique_ptr<app::AppRuntime> runtime_;
};

namespace app {

inline constexpr int RECOVERY_NOTICE_MS = 800;

// The whole launch; answers the process's exit status.
int run(int& argc, char** argv);

}  // namespace app
