// How long the main thread stays busy, as a person feels it: the beats of a 1 ms timer on it
// and the widest gap between two of them; and the event loop run for a while, waiting for events.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace main_thread_beats {

class Heartbeat {
 public:
  Heartbeat() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.nsecsElapsed();
      widest_ms_ = std::max(widest_ms_, static_cast<double>(now - last_) / 1e6);
      last_ = now;
    });
    clock_.start();
    last_ = clock_.nsecsElapsed();
    timer_.start();
  }
  double widest_ms() const { return widest_ms_; }

 private:
  QElapsedTimer clock_;
  qint64 last_ = 0;
  double widest_ms_ = 0;
  QTimer timer_;
};

// Runs the thread's events for `ms`, sleeping between them: processEvents with a time limit
// ignores WaitForMoreEvents and would spin the thread, which makes any CPU figure meaningless.
inline void run_events_for(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace main_thread_beats
