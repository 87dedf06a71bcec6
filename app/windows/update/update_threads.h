// The update threads still alive, each with its worker: nothing deletes either while the thread
// runs, and both are released on the UI thread once it has ended. At quit every one is asked
// to stop and all are waited for within one shared budget.
#pragma once

#include <QPointer>
#include <QThread>

#include <functional>
#include <vector>

namespace update_dialog {

struct TrackedThread {
  QPointer<QThread> thread;
  QPointer<QObject> worker;
  // What started it, compared only: its end stops the thread (stop_threads_of).
  const QObject* owner = nullptr;
};

// Registers a thread (worker moved and connected, not yet started) and, with the first thread
// of an application object, hooks its aboutToQuit to wait_for_threads(3000).
void track(QThread* thread, QObject* worker, const QObject* owner = nullptr);
// Cancels the install downloads, stops the checks, asks every thread to quit and waits for
// them in registration order, at most `timeout_ms` in all; true when none is left running.
// `clock` (monotonic seconds) is for tests; a steady clock when empty.
bool wait_for_threads(int timeout_ms = 3000, const std::function<double()>& clock = {});
// The same for the threads `owner` started, called as it goes: none of them outlives it. One
// still running after the wait stays registered, for the wait at quit.
bool stop_threads_of(const QObject* owner, int timeout_ms = 3000);
// For a program ending after its event loop: waits as above, then delivers the handlers the
// ended threads queued (they free their workers), which no loop would run any more.
bool wait_for_threads_at_exit(int timeout_ms = 3000);
bool alive(const QThread* thread);

// The registry in registration order; for tests.
const std::vector<TrackedThread>& tracked_threads();

}  // namespace update_dialog
