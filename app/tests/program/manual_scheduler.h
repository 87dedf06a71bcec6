// A scheduler whose clock only the test moves: advance(ms) fires, in order of their due times
// (ties in the order they were armed), every single shot and timer that falls due, and a
// repeating timer as often as it falls due. Timers behave as QTimer does: start() restarts a
// running countdown, set_interval() restarts a running timer.
#pragma once

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/scheduler.h"

namespace app_testing {

class ManualScheduler : public app::Scheduler {
 public:
  class ManualTimer : public app::Timer {
   public:
    ManualTimer(ManualScheduler& owner, QObject* context, std::string what, std::function<void()> call)
        : owner_(owner), context_(context), what_(std::move(what)), call_(std::move(call)) {
      owner_.timers_.push_back(this);
    }
    ~ManualTimer() override { std::erase(owner_.timers_, this); }
    void set_interval(int ms) override {
      interval_ = ms;
      if (active_) start();
    }
    int interval() const override { return interval_; }
    void set_single_shot(bool single) override { single_ = single; }
    bool is_single_shot() const override { return single_; }
    void start() override {
      active_ = true;
      due_ = owner_.now_ + interval_;
      order_ = ++owner_.armed_;
    }
    void stop() override { active_ = false; }
    bool is_active() const override { return active_; }
    const std::string& what() const { return what_; }

   private:
    friend class ManualScheduler;
    ManualScheduler& owner_;
    QPointer<QObject> context_;
    std::string what_;
    std::function<void()> call_;
    int interval_ = 0;
    bool single_ = false;
    bool active_ = false;
    std::int64_t due_ = 0;
    std::uint64_t order_ = 0;
  };

  void single_shot(int ms, QObject* context, const char* what, std::function<void()> call) override {
    shots_.push_back({now_ + ms, ++armed_, context, what, std::move(call)});
  }
  std::unique_ptr<app::Timer> timer(QObject* context, const char* what, std::function<void()> call) override {
    return std::make_unique<ManualTimer>(*this, context, what, std::move(call));
  }

  // Moves the clock `ms` ahead, firing what falls due on the way.
  void advance(std::int64_t ms) {
    const std::int64_t until = now_ + ms;
    for (;;) {
      ManualTimer* timer = nullptr;
      std::size_t shot = shots_.size();
      std::int64_t due = until + 1;
      std::uint64_t order = 0;
      for (ManualTimer* t : timers_)
        if (t->active_ && (t->due_ < due || (t->due_ == due && t->order_ < order))) {
          timer = t;
          due = t->due_;
          order = t->order_;
        }
      for (std::size_t i = 0; i < shots_.size(); ++i)
        if (shots_[i].due < due || (shots_[i].due == due && shots_[i].order < order)) {
          timer = nullptr;
          shot = i;
          due = shots_[i].due;
          order = shots_[i].order;
        }
      if (due > until) break;
      now_ = due;
      if (shot < shots_.size()) {
        Shot s = std::move(shots_[shot]);
        shots_.erase(shots_.begin() + static_cast<std::ptrdiff_t>(shot));
        fired_.push_back(s.what);
        if (s.context) s.call();
        continue;
      }
      if (timer->single_) {
        timer->active_ = false;
      } else {
        timer->due_ += std::max(timer->interval_, 1);
        timer->order_ = ++armed_;
      }
      fired_.push_back(timer->what_);
      if (timer->context_) timer->call_();
    }
    now_ = until;
  }

  std::int64_t now() const { return now_; }
  std::int64_t monotonic_ms() const override { return now_; }
  // The names of the running timers, in the order they were made.
  std::vector<std::string> active() const {
    std::vector<std::string> out;
    for (const ManualTimer* t : timers_)
      if (t->active_) out.push_back(t->what_);
    return out;
  }
  const ManualTimer* find(const std::string& what) const {
    for (const ManualTimer* t : timers_)
      if (t->what_ == what) return t;
    return nullptr;
  }
  std::size_t pending_shots() const { return shots_.size(); }
  // What fired, in order.
  const std::vector<std::string>& fired() const { return fired_; }

 private:
  struct Shot {
    std::int64_t due;
    std::uint64_t order;
    QPointer<QObject> context;
    std::string what;
    std::function<void()> call;
  };
  std::int64_t now_ = 0;
  std::uint64_t armed_ = 0;
  std::vector<ManualTimer*> timers_;
  std::vector<Shot> shots_;
  std::vector<std::string> fired_;
};

}  // namespace app_testing
