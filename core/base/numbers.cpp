/*
 * Converts between text, reals and signed 64-bit integers without overflow: text out of range is
 * refused, while reals out of range are clamped.
 */
#include "core/base/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace orvane {

namespace {

constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();

}  // namespace

// An optional sign and ASCII digits only, fitting in a signed 64-bit integer.
std::optional<std::int64_t> parse_signed_decimal(std::string_view t) {
  if (t.empty()) return std::nullopt;
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    // Keeps the next step inside 64 bits: the largest magnitude let through is
    // 1844674407370955160, and ten times that plus 9 still fits.
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return std::nullopt;
    magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
  }
  if (negative) {
    if (magnitude > static_cast<std::uint64_t>(kI64Max) + 1) return std::nullopt;
    // 9223372036854775808 after a minus sign has no positive signed form to negate, so it maps to
    // kI64Min directly.
    return magnitude == static_cast<std::uint64_t>(kI64Max) + 1 ? kI64Min : -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > static_cast<std::uint64_t>(kI64Max)) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

std::int64_t saturating_trunc(double d) {
  // NaN fails both comparisons below and would reach a cast that is undefined for it.
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775808.0) return kI64Max;
  if (d < -9223372036854775808.0) return kI64Min;
  return static_cast<std::int64_t>(d);
}

std::string real_plain_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  // Room for the longest fixed forms: 5e-324 takes 326 characters, and the largest reals have 309
  // digits.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

}  // namespace orvane
