// Single-shot calls and restartable timers on the main thread behind a small interface, so tests
// can record the calls the application object and the window arm and fire them, and move a
// clock of their own through the timers.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

namespace app {

// A timer of the main thread, as QTimer behaves: start() (re)starts the countdown of a running
// one, set_interval() restarts a running one with the new interval, and a repeating timer fires
// every interval until stopped.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void set_interval(int ms) = 0;
  virtual int interval() const = 0;
  virtual void set_single_shot(bool single) = 0;
  virtual bool is_single_shot() const = 0;
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual bool is_active() const = 0;
};

// Arms single-shot calls on the main thread. `what` names the call for the tests' records.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // The clock the timers run on, in milliseconds: monotonic, so neither a clock change nor a
  // suspend moves it (the system's own counts no suspend).
  virtual std::int64_t monotonic_ms() const;
  virtual void single_shot(int ms, QObject* context, const char* what, std::function<void()> call) = 0;
  // A stopped, repeating timer with interval 0 that runs `call` when it fires, as long as
  // `context` lives; guarded like a single shot. Qt's own timer unless a scheduler says otherwise.
  virtual std::unique_ptr<Timer> timer(QObject* context, const char* what, std::function<void()> call);
};

// Qt's own single shots; the call is guarded, so a failure is logged and the loop goes on.
class QtScheduler : public Scheduler {
 public:
  void single_shot(int ms, QObject* context, const char* what, std::function<void()> call) override;
};

}  // namespace app
