// A fake Store for the Store updater and its callers: every request waits at a gate until the
// test opens it or lets that one request through (a held request keeps the updater busy),
// answers what the test set, and is written down in order with the window handle it got. Hooks
// that record the restart requests into the same list complete the picture.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "updates/store_updater.h"

namespace store_updates_testing {

// A gate each operation waits on until the test opens it (or the fake is told to never answer).
class Gate {
 public:
  void open() {
    const std::lock_guard<std::mutex> hold(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Lets `count` more requests through a closed gate, the first to arrive first.
  void allow(int count = 1) {
    const std::lock_guard<std::mutex> hold(mutex_);
    tickets_ += count;
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [this] { return open_ || tickets_ > 0; });
    if (!open_) --tickets_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int tickets_ = 0;
};

struct NotStandard {};

class FakeStore : public store_updates::StoreBackend {
 public:
  enum class Fail { none, message, empty_message, not_standard };

  Gate gate;
  Fail fail = Fail::none;
  store_updates::StoreCheck answer{.count = 1, .mandatory = false, .silent = true, .version = "1.8.0"};
  std::string state = "completed";
  std::vector<double> report;  // progress values, sent from a thread of the fake's own
  std::atomic<int> calls{0};
  std::atomic<bool> check_got_progress{false};

  store_updates::StoreCheck check() override {
    note("check");
    run({});
    return answer;
  }
  std::string download(const store_updates::Progress& progress) override {
    note("download");
    return run(progress);
  }
  // The updater hands every request of its own a progress emitter; the install at quit has none.
  std::string install_silently(const store_updates::Progress& progress) override {
    note(progress ? "install_silently" : "install at quit");
    return run(progress);
  }
  std::string install(std::intptr_t hwnd, const store_updates::Progress& progress) override {
    note("install " + std::to_string(hwnd));
    return run(progress);
  }

  // What the fake was asked, in order, restart requests of recording_hooks included.
  std::vector<std::string> log() {
    const std::lock_guard<std::mutex> hold(log_mutex_);
    return log_;
  }
  void note(const std::string& what) {
    const std::lock_guard<std::mutex> hold(log_mutex_);
    log_.push_back(what);
  }

  // The restart requests written into the log as "restart", "restart background" and
  // "forget restart".
  store_updates::StoreUpdaterHooks recording_hooks() {
    return {.ask_restart = [this](bool background) { note(background ? "restart background" : "restart"); },
            .forget_restart = [this] { note("forget restart"); }};
  }

 private:
  std::string run(const store_updates::Progress& progress) {
    ++calls;
    gate.wait();
    if (progress && !report.empty()) {
      std::thread reporter([&] {
        for (double v : report) progress(v);
      });
      reporter.join();
    }
    switch (fail) {
      case Fail::message: throw std::runtime_error("Store offline");
      case Fail::empty_message: throw std::runtime_error("");
      case Fail::not_standard: throw NotStandard{};
      case Fail::none: break;
    }
    return state;
  }

  std::mutex log_mutex_;
  std::vector<std::string> log_;
};

}  // namespace store_updates_testing
