// A scheduler for the application object's tests: it records every single shot with its delay
// and name, and every timer, and runs them only when a test fires them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "program/app_runtime.h"

namespace app_testing {

struct Shot {
  int ms;
  std::string what;
  std::function<void()> call;
};

class RecordingScheduler : public app::Scheduler {
 public:
  // A timer that runs only when a test fires it: a single one stops as it fires, as QTimer does.
  class RecordedTimer : public app::Timer {
   public:
    RecordedTimer(RecordingScheduler& owner, std::string what, std::function<void()> call)
        : owner_(owner), what_(std::move(what)), call_(std::move(call)) {
      owner_.timers_.push_back(this);
    }
    ~RecordedTimer() override { std::erase(owner_.timers_, this); }
    void set_interval(int ms) override { interval_ = ms; }
    int interval() const override { return interval_; }
    void set_single_shot(bool single) override { single_ = single; }
    bool is_single_shot() const override { return single_; }
    void start() override { active_ = true; }
    void stop() override { active_ = false; }
    bool is_active() const override { return active_; }

   private:
    friend class RecordingScheduler;
    RecordingScheduler& owner_;
    std::string what_;
    std::function<void()> call_;
    int interval_ = 0;
    bool single_ = false;
    bool active_ = false;
  };

  void single_shot(int ms, QObject*, const char* what, std::function<void()> call) override {
    shots.push_back({ms, what, std::move(call)});
  }
  std::unique_ptr<app::Timer> timer(QObject*, const char* what, std::function<void()> call) override {
    return std::make_unique<RecordedTimer>(*this, what, std::move(call));
  }
  // The single shots in the order they were armed, then the running timers.
  std::vector<std::pair<int, std::string>> armed() const {
    std::vector<std::pair<int, std::string>> out;
    for (const Shot& s : shots) out.emplace_back(s.ms, s.what);
    for (const RecordedTimer* t : timers_)
      if (t->active_) out.emplace_back(t->interval_, t->what_);
    return out;
  }
  long armed(const std::string& what, int ms) const {
    return std::count_if(shots.begin(), shots.end(), [&](const Shot& s) { return s.what == what && s.ms == ms; }) +
           std::count_if(timers_.begin(), timers_.end(),
                         [&](const RecordedTimer* t) { return t->active_ && t->what_ == what && t->interval_ == ms; });
  }
  // Runs every shot armed under `what` and keeps it armed; the running timers under `what` fall due.
  void fire(const std::string& what) {
    for (Shot& s : shots)
      if (s.what == what) s.call();
    _fire_timers(what);
  }
  // Runs the shots armed so far under `what` once each and forgets them, and lets the running
  // timers under `what` fall due; answers how many ran.
  int fire_once(const std::string& what) {
    std::vector<Shot> due;
    std::vector<Shot> kept;
    for (Shot& s : shots) (s.what == what ? due : kept).push_back(std::move(s));
    shots = std::move(kept);
    for (Shot& s : due) s.call();
    return static_cast<int>(due.size()) + _fire_timers(what);
  }
  std::int64_t monotonic_ms() const override { return monotonic; }
  std::vector<Shot> shots;
  std::int64_t monotonic = 0;  // the clock of the timers, moved by the test

 private:
  int _fire_timers(const std::string& what) {
    std::vector<RecordedTimer*> due;
    for (RecordedTimer* t : timers_)
      if (t->active_ && t->what_ == what) due.push_back(t);
    int ran = 0;
    for (RecordedTimer* t : due) {
      // A call before may have deleted it.
      if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
      if (t->single_) t->active_ = false;
      t->call_();
      ++ran;
    }
    return ran;
  }
  std::vector<RecordedTimer*> timers_;
};

}  // namespace app_testing
