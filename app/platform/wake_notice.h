// The computer waking from a suspend, as the system tells it: logind's PrepareForSleep(false) on
// the system bus. One small interface, so tests can wake the program themselves.
#pragma once

#include <QObject>

#include <memory>

namespace platform {

class WakeNotice : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 signals:
  // The computer has just woken; the wall clock moved on meanwhile, the timers did not.
  void woke();
};

// This system's: heard from logind where a system bus answers, never without one (the program
// then follows the clock through its own checks).
std::unique_ptr<WakeNotice> system_wake_notice();

}  // namespace platform
