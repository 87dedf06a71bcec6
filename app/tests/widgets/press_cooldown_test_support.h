// The press cooldowns over a clock the test moves, with an empty record before and after.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "widgets/press_cooldown.h"

namespace press_cooldown_testing {

class ClockTest : public ::testing::Test {
 protected:
  using steady_clock = std::chrono::steady_clock;

  void SetUp() override {
    press_cooldown::_reset();
    press_cooldown::_set_clock([this] { return now_; });
  }
  void TearDown() override {
    press_cooldown::_set_clock({});
    press_cooldown::_reset();
  }
  // Moves the fake clock to `seconds` after its start.
  void at(double seconds) {
    now_ = start_ + std::chrono::duration_cast<steady_clock::duration>(std::chrono::duration<double>(seconds));
  }

  steady_clock::time_point start_ = steady_clock::time_point(std::chrono::hours(1000));
  steady_clock::time_point now_ = start_;
};

}  // namespace press_cooldown_testing
