// The Microsoft Store package updates of the store build: a check, a quiet download, an install
// with the Store's window or without any, each on a short-lived thread of its own, and the hand-
// over of a downloaded update at quit with a bounded wait. One busy flag keeps to one request at
// a time; a person's "Check for updates" refused meanwhile is kept for the next check to answer.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/store_updates.h"
#include "system/worker_threads.h"

namespace store_updates {

// Asked with a thread's name before it starts; throwing std::system_error refuses the thread, as
// a system out of threads would.
using ThreadGate = std::function<void(const std::string& name)>;

// What the updater asks before its threads start and how it asks Windows for a restart; tests
// put recorders here.
struct StoreUpdaterHooks {
  ThreadGate thread_gate;
  std::function<void(bool background)> ask_restart = [](bool background) {
    ask_windows_to_restart_after_update(background);
  };
  std::function<void()> forget_restart = store_updates::forget_restart;
};

class StoreUpdater : public QObject {
  Q_OBJECT
 public:
  // A null backend is the system's Store.
  explicit StoreUpdater(QObject* parent = nullptr, std::shared_ptr<StoreBackend> backend = nullptr,
                        StoreUpdaterHooks hooks = {});
  // Results of requests still running are dropped, and their threads waited for (a bounded
  // wait: a Store call can't be cut short).
  ~StoreUpdater() override;

  // False when a request runs; a manual request refused is still answered by the next check.
  bool check(bool manual = false);
  bool download();
  // Nothing happens while a request runs.
  void install(std::intptr_t hwnd);
  void install_silently(bool background);
  // Hands a downloaded update to the Store as the program quits, no restart after; returns when
  // the Store is done or after `timeout_s`, and emits nothing.
  void install_while_quitting(double timeout_s = 30.0);

  bool busy() const;
  // Whether a manual check was asked for since the last check ended.
  bool manual_pending() const;
  const std::shared_ptr<StoreBackend>& backend() const { return backend_; }

 signals:
  void checked(store_updates::StoreCheck result, bool manual);
  void check_failed(QString text, bool manual);
  void installed(QString state);
  void downloaded(QString state);
  void progress(double fraction);

 private:
  struct Shared;
  // Starts a worker; when no thread starts, runs `failed` with the reason instead and answers false.
  bool _start(const char* name, std::function<void()> body, const std::function<void(const std::string&)>& failed);

  // One request that ends in a state text, emitted through `result`; "failed" in place of one
  // that raised, logged after `failure_log`. The backend always gets the progress emitter: one
  // that reports none never calls it.
  using StateCall = std::function<std::string(StoreBackend&, const Progress&)>;
  bool _state_request(const char* thread, const std::string& failure_log, StateCall call,
                      void (StoreUpdater::*result)(QString));

  std::shared_ptr<Shared> shared_;
  // A restart request that fails is logged; the install goes on.
  void _ask_restart(bool background);

  std::shared_ptr<StoreBackend> backend_;
  StoreUpdaterHooks hooks_;
  // Last, so the threads end before anything they were handed from here goes.
  workers::ThreadGroup threads_;
};

// A failure's text for a person: its message, else its type's name; "unknown error" for a
// failure that is no standard exception.
std::string failure_text(const std::exception_ptr& failure);

}  // namespace store_updates
