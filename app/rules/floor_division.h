// Division and remainder rounded toward minus infinity: C++'s `/` and `%` truncate toward zero,
// which puts lengths and times below zero on the wrong side of a step.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>

namespace floor_division {

// b must not be 0.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Takes the sign of b: floor_mod(-1, 1440) is 1439.
constexpr std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

// The real remainder with the sign of b: floor_mod(-0.5, 360.0) is 359.5, where std::fmod gives
// -0.5. Exact as fmod is, then moved by one b; a remainder a hair below zero can round up to b
// itself. Any call with a real argument comes here, never to the integer one.
template <class A, class B>
  requires(std::floating_point<A> || std::floating_point<B>)
double floor_mod(A a, B b) {
  const double x = static_cast<double>(a), y = static_cast<double>(b);
  double r = std::fmod(x, y);
  if (r != 0.0) {
    if ((r < 0.0) != (y < 0.0)) r += y;
  } else {
    r = std::copysign(0.0, y);
  }
  return r;
}

}  // namespace floor_division
