/*
 * Checks float_text in two ways: a table fixes the exact text of chosen doubles, and a sweep over
 * random bit patterns checks properties that must hold for finite non-zero values. The table
 * catches wrong spelling at the edges, the sweep catches lost precision.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "core/base/value_text.h"

namespace orvane {
namespace {

TEST(FloatText, MatchesTheTableOfForms) {
  struct Case {
    double x;
    const char* text;
  };
  // Neighbours of both switching points are listed: 0.0001 stays plain while 0.00001 becomes
  // 1e-05, and 9999999999999998.0 stays plain while 1e16 does not. Negative zero keeps its sign,
  // but a NaN loses it.
  const Case cases[] = {
      {1.0, "1.0"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {0.5, "0.5"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {0.000015, "1.5e-05"},
      {-0.000015, "-1.5e-05"},
      {0.00012345, "0.00012345"},
      {123.456, "123.456"},
      {100, "100.0"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {-1e16, "-1e+16"},
      {1e22, "1e+22"},
      {1e100, "1e+100"},
      {1e-100, "1e-100"},
      {123456789012345.6, "123456789012345.6"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {-std::numeric_limits<double>::max(), "-1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(float_text(c.x), c.text) << "x = " << c.x;
}

// Over many bit patterns: the text reads back as the same double, keeps a "." or an exponent,
// writes "+" only in an exponent, and switches to the exponent form exactly outside
// [1e-4, 1e16).
TEST(FloatText, RoundTripsAndKeepsItsShapeOverManyValues) {
  // The fixed seed makes a failing value come up again on the next run.
  std::mt19937_64 rng(20250301);
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t bits = rng();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    // Infinities and NaN have neither a point nor an exponent. Zero is below 1e-4 yet is written
    // 0.0, so it would break the exponent check further down.
    if (!std::isfinite(x) || x == 0) continue;
    const std::string t = float_text(x);
    double back = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), back);
    ASSERT_EQ(r.ec, std::errc()) << t;
    // from_chars stops at the first character it can't use and still reports success, so the end
    // pointer is what reveals trailing text.
    ASSERT_EQ(r.ptr, t.data() + t.size()) << t;
    ASSERT_EQ(back, x) << t;
    const auto e = t.find('e');
    ASSERT_TRUE(e != std::string::npos || t.find('.') != std::string::npos) << t;
    const auto plus = t.find('+');
    // With no exponent, e + 1 wraps to 0, but a leading plus can't get this far because from_chars
    // rejects it.
    ASSERT_TRUE(plus == std::string::npos || plus == e + 1) << t;
    const double mag = std::fabs(x);
    ASSERT_EQ(e != std::string::npos, mag < 1e-4 || mag >= 1e16) << t;
    if (e != std::string::npos) {
      // The 2 takes off the letter e and the sign: 1e-05 has size 5 and e at 1, leaving 2 digits.
      ASSERT_GE(t.size() - e - 2, 2u) << t;  // at least two exponent digits
    }
  }
}

}  // namespace
}  // namespace orvane
