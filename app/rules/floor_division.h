// Division and remainder rounded toward minus infinity: C++'s `/` and `%` truncate toward zero,
// which puts lengths and times below zero on the wrong side of a step.
#pragma once

#include <cstdint>

namespace floor_division {

// b must not be 0.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Takes the sign of b: floor_mod(-1, 1440) is 1439.
constexpr std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

}  // namespace floor_division
