/*
 * Settles nan, infinities and zeros first, then takes the digits and exponent from to_chars and
 * lays them out as plain or scientific text.
 */
#include "value_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace orvane {

std::string float_text(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";

  // The scientific form of to_chars is the shortest round-trip digit string (nearest on ties);
  // only its layout differs from ours.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos))
    if (c != '.') digits += c;
  int e = 0;
  // Starts past the 'e' and its sign, because from_chars does not accept a leading '+'; the sign
  // is applied afterwards.
  std::from_chars(sci.data() + e_pos + 2, sci.data() + sci.size(), e);
  if (sci[e_pos + 1] == '-') e = -e;
  const int n = static_cast<int>(digits.size());

  std::string out = x < 0 ? "-" : "";
  // Plain layout covers exponents -4 to 15: 0.00015 stays plain, while 0.000015 becomes 1.5e-05
  // with a two-digit exponent.
  if (e < -4 || e >= 16) {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += e < 0 ? "e-" : "e+";
    const int mag = e < 0 ? -e : e;
    if (mag < 10) out += '0';
    out += std::to_string(mag);
  } else if (e < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out += digits;
  } else if (e + 1 < n) {
    // The point falls inside the digits: 12345 with e = 2 gives 123.45.
    out.append(digits, 0, static_cast<std::size_t>(e + 1));
    out += '.';
    out.append(digits, static_cast<std::size_t>(e + 1));
  } else {
    // Zeros fill up to the point: 15 with e = 3 gives 1500.0.
    out += digits;
    out.append(static_cast<std::size_t>(e + 1 - n), '0');
    out += ".0";
  }
  return out;
}

}  // namespace orvane
