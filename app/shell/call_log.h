// The names of operations still waiting for their own work, in the order called, for tests to
// read. Some run on every refresh or activation, so only the latest are kept.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CallLog {
 public:
  static constexpr std::size_t KEPT = 512;

  void note(const char* name) {
    if (calls_.size() >= 2 * KEPT) calls_.erase(calls_.begin(), calls_.end() - KEPT);
    calls_.emplace_back(name);
  }
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  std::vector<std::string> calls_;
};
