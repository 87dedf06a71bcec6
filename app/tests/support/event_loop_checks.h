// The application's event loop in tests. `QCoreApplication::exit` marks the thread's loops to
// quit, and until the next `QCoreApplication::exec` every loop started after it (each sheet's
// `exec`) returns at once. So an exit from a timer that outlives its test breaks whichever test
// runs when it fires. Guards are owned by the call that runs the loop, and after every test a
// fresh loop must still run: a stray exit fails the test it landed in, not later ones.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <optional>

namespace app_testing {

// Runs the application's loop until something quits it, at most `limit_ms`; its exit code, or
// none when it was still running then (the guard ends it, and dies with this call).
inline std::optional<int> run_application_until_quit(int limit_ms) {
  bool timed_out = false;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&timed_out] {
    timed_out = true;
    QCoreApplication::exit(1);
  });
  guard.start(limit_ms);
  const int code = QCoreApplication::exec();
  // Windows the quit closed post one more quit (the last one gone): it was meant for this loop.
  QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
  if (timed_out) return std::nullopt;
  return code;
}

// True when a new event loop runs; false when a stray exit makes it return at once.
inline bool fresh_event_loop_runs() {
  QEventLoop probe;
  bool ran = false;
  QTimer::singleShot(0, &probe, [&] {
    ran = true;
    probe.exit(0);
  });
  probe.exec();
  return ran;
}

// Fails a test that left the loops told to exit, then clears that so the next test runs whole.
class StrayExitCheck : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (fresh_event_loop_runs()) return;
    ADD_FAILURE() << "an exit of the application's event loop landed in this test, so every "
                     "loop after it returned at once (a timer outliving the test that set it?)";
    // The application's own loop clears the mark as it starts and ends.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
};

// Installs the check; the listeners own it.
inline void check_for_stray_exits() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new StrayExitCheck);
}

}  // namespace app_testing
