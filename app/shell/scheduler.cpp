/*
 * Wraps QTimer in the Timer interface and runs calls from Qt's event loop, with a steady clock
 * beside them. A repeating timer gets its guard from guarded_connect, while a single shot carries
 * its own try block.
 */
#include "shell/scheduler.h"

#include <QTimer>

#include <chrono>

#include "shell/guarded_connect.h"
#include "system/diagnostics.h"

namespace app {

namespace {

class QtTimer : public Timer {
 public:
  QtTimer(QObject* context, std::function<void()> call) {
    // Qt's default coarse timer may fire 5 % early or late: a 3.5 s wait anywhere in 3.33–3.67 s.
    timer_.setTimerType(Qt::PreciseTimer);
    guarded::guarded_connect(&timer_, &QTimer::timeout, context, std::move(call));
  }
  void set_interval(int ms) override { timer_.setInterval(ms); }
  int interval() const override { return timer_.interval(); }
  void set_single_shot(bool single) override { timer_.setSingleShot(single); }
  bool is_single_shot() const override { return timer_.isSingleShot(); }
  void start() override { timer_.start(); }
  void stop() override { timer_.stop(); }
  bool is_active() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

// The count starts at an arbitrary point, so only the difference between two readings means
// anything.
std::int64_t Scheduler::monotonic_ms() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::unique_ptr<Timer> Scheduler::timer(QObject* context, const char* what, std::function<void()> call) {
  (void)what;
  return std::make_unique<QtTimer>(context, std::move(call));
}

void QtScheduler::single_shot(int ms, QObject* context, const char* what, std::function<void()> call) {
  (void)what;
  // An exception must not escape into Qt's event loop, so whatever the call throws ends here in
  // the log. Qt drops the shot when `context` is destroyed first.
  QTimer::singleShot(ms, Qt::PreciseTimer, context, [call = std::move(call)] {
    try {
      call();
    } catch (...) {
      diagnostics::logger().exception("uncaught exception");
    }
  });
}

}  // namespace app
