// A scheduler for the application object's tests: it records every single shot with its delay
// and name, and runs them only when a test fires them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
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
  void single_shot(int ms, QObject*, const char* what, std::function<void()> call) override {
    shots.push_back({ms, what, std::move(call)});
  }
  std::vector<std::pair<int, std::string>> armed() const {
    std::vector<std::pair<int, std::string>> out;
    for (const Shot& s : shots) out.emplace_back(s.ms, s.what);
    return out;
  }
  long armed(const std::string& what, int ms) const {
    return std::count_if(shots.begin(), shots.end(), [&](const Shot& s) { return s.what == what && s.ms == ms; });
  }
  // Runs every shot armed under `what` and keeps it armed.
  void fire(const std::string& what) {
    for (Shot& s : shots)
      if (s.what == what) s.call();
  }
  // Runs the shots armed so far under `what` once each and forgets them; answers how many ran.
  int fire_once(const std::string& what) {
    std::vector<Shot> due;
    std::vector<Shot> kept;
    for (Shot& s : shots) (s.what == what ? due : kept).push_back(std::move(s));
    shots = std::move(kept);
    for (Shot& s : due) s.call();
    return static_cast<int>(due.size());
  }
  std::int64_t monotonic_ms() const override { return monotonic; }
  std::vector<Shot> shots;
  std::int64_t monotonic = 0;  // the clock of the timers, moved by the test
};

}  // namespace app_testing
