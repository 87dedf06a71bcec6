// Single-shot calls on the main thread behind a small interface, so tests can record the calls
// the application object and the window arm and fire them.
#pragma once

#include <QObject>

#include <functional>

namespace app {

// Arms single-shot calls on the main thread. `what` names the call for the tests' records.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  virtual void single_shot(int ms, QObject* context, const char* what, std::function<void()> call) = 0;
};

// Qt's own single shots; the call is guarded, so a failure is logged and the loop goes on.
class QtScheduler : public Scheduler {
 public:
  void single_shot(int ms, QObject* context, const char* what, std::function<void()> call) override;
};

}  // namespace app
