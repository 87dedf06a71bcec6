// Whole numbers read from text and from reals the way the value rules read them, and reals
// written as plain decimal text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// An optional sign and ASCII digits only, fitting in a signed 64-bit integer.
std::optional<std::int64_t> parse_signed_decimal(std::string_view t);
// Truncates toward zero, saturating at the 64-bit bounds; NaN reads as 0.
std::int64_t saturating_trunc(double d);
// Shortest decimal text of a real that reads back the same, without exponent.
std::string real_plain_text(double x);

}  // namespace orvane
