#include "windows/update/update_threads.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

#include "windows/update/update_workers.h"

namespace update_dialog {

namespace {

constexpr const char* HOOK_MARKER = "_orvane_waits_for_update_threads";

// Touched on the UI thread only.
std::vector<TrackedThread>& registry() {
  static std::vector<TrackedThread> entries;
  return entries;
}

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Drops the entry of `thread` and has both objects deleted; both have ended by now.
void release(QThread* thread) {
  auto& entries = registry();
  auto it = std::find_if(entries.begin(), entries.end(), [&](const TrackedThread& e) { return e.thread == thread; });
  if (it != entries.end()) {
    // Its thread has ended, so a deleteLater would wait forever in that thread's queue; nothing
    // runs it any more, and deleting it here is safe.
    delete it->worker.data();
    entries.erase(it);
  }
  thread->deleteLater();
}

}  // namespace

void track(QThread* thread, QObject* worker, const QObject* owner) {
  registry().push_back({thread, worker, owner});
  QCoreApplication* app = QCoreApplication::instance();
  // The handler runs where its context lives; the application object lives on the UI thread.
  QObject::connect(thread, &QThread::finished, app ? static_cast<QObject*>(app) : thread,
                   [guard = QPointer<QThread>(thread)] {
                     if (guard) release(guard);
                   });
  if (app && !app->property(HOOK_MARKER).toBool()) {
    app->setProperty(HOOK_MARKER, true);
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { wait_for_threads(3000); });
  }
}

namespace {

// Stops and waits for the entries `chosen` picks, at most `timeout_ms` in all; true when none of
// them is left running.
template <typename Chosen>
bool stop_and_wait(Chosen chosen, int timeout_ms, const std::function<double()>& clock) {
  const auto now = [&] { return clock ? clock() : steady_seconds(); };
  const double deadline = now() + std::max(0, timeout_ms) / 1000.0;
  std::vector<TrackedThread> snapshot;
  std::copy_if(registry().begin(), registry().end(), std::back_inserter(snapshot), chosen);
  for (const TrackedThread& entry : snapshot) {
    if (auto* install = qobject_cast<InstallWorker*>(entry.worker.data())) install->cancel();
    if (auto* check = qobject_cast<UpdateCheckWorker*>(entry.worker.data())) check->stop();
  }
  for (const TrackedThread& entry : snapshot) {
    QThread* thread = entry.thread.data();
    if (!thread) {
      // Its thread was deleted elsewhere; the worker is still the registry's to release.
      auto& entries = registry();
      for (auto it = entries.begin(); it != entries.end();) {
        if (it->thread) {
          ++it;
          continue;
        }
        delete it->worker.data();
        it = entries.erase(it);
      }
      continue;
    }
    thread->quit();
    const double left = std::floor((deadline - now()) * 1000.0);
    thread->wait(QDeadlineTimer(static_cast<qint64>(std::max(0.0, left))));
  }
  return std::none_of(snapshot.begin(), snapshot.end(), [](const TrackedThread& e) { return alive(e.thread.data()); });
}

}  // namespace

bool wait_for_threads(int timeout_ms, const std::function<double()>& clock) {
  return stop_and_wait([](const TrackedThread&) { return true; }, timeout_ms, clock);
}

bool stop_threads_of(const QObject* owner, int timeout_ms) {
  if (owner == nullptr) return true;
  return stop_and_wait([owner](const TrackedThread& e) { return e.owner == owner; }, timeout_ms, {});
}

bool wait_for_threads_at_exit(int timeout_ms) {
  const bool ended = wait_for_threads(timeout_ms);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return ended;
}

bool alive(const QThread* thread) { return thread && thread->isRunning(); }

const std::vector<TrackedThread>& tracked_threads() { return registry(); }

}  // namespace update_dialog
