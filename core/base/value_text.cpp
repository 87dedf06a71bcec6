/*
 * Produces the Python-style text of doubles, strings and JSON values, and reads integers back out
 * of imported JSON values. json_printed_form recurses through arrays and objects, handing doubles
 * to float_text and strings and keys to text_quoted_form, while json_text_form leaves a top-level
 * string bare. In the other direction backup_read_int picks a reading by JSON type and passes
 * strings on to read_int_text. Quoting, stripping and integer reading share utf8_next, so they
 * agree on how malformed bytes are stepped over. The functions keep no state between calls.
 */
#include "core/base/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>
#include <string_view>

namespace orvane {

// Takes the digits and the decimal exponent from the scientific form, then places the point
// itself. For 1.5e-05 the digits are "15" and e is -5. NaN, infinity and zero return early, so the
// layout below sees finite nonzero values only.
std::string float_text(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";

  // The scientific form of to_chars is the shortest round-trip digit string (nearest on ties);
  // only its layout differs from ours.
  char buf[64];
  // The magnitude alone is formatted; the sign is put back when `out` is started.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos))
    if (c != '.') digits += c;
  int e = 0;
  // from_chars does not accept a leading plus, so reading starts after both the 'e' and its sign,
  // and the sign is applied separately.
  std::from_chars(sci.data() + e_pos + 2, sci.data() + sci.size(), e);
  if (sci[e_pos + 1] == '-') e = -e;
  const int n = static_cast<int>(digits.size());

  std::string out = x < 0 ? "-" : "";
  // Exponents from -4 to 15 are written out in full: 0.0001 stays "0.0001", while 0.00001 becomes
  // "1e-05" and 1e16 becomes "1e+16".
  if (e < -4 || e >= 16) {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += e < 0 ? "e-" : "e+";
    const int mag = e < 0 ? -e : e;
    // The exponent has at least two digits, as in "1e-05"; three-digit ones are left as they are.
    if (mag < 10) out += '0';
    out += std::to_string(mag);
  } else if (e < 0) {
    out += "0.";
    // 0.00015 has digits "15" and e = -4, so three zeros go between the point and the digits.
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out += digits;
  } else if (e + 1 < n) {
    // The point falls inside the digits: 12.5 has digits "125" and e = 1, so two digits come
    // before it.
    out.append(digits, 0, static_cast<std::size_t>(e + 1));
    out += '.';
    out.append(digits, static_cast<std::size_t>(e + 1));
  } else {
    out += digits;
    // Whole numbers are padded up to the units place: 1200 has digits "12" and e = 3, so two zeros
    // follow, then ".0" marks it as a float.
    out.append(static_cast<std::size_t>(e + 1 - n), '0');
    out += ".0";
  }
  return out;
}

// `pos` must be below s.size(), as the first byte is read unchecked. It advances by at least one
// byte on each call, which is what lets the callers' loops end.
char32_t utf8_next(std::string_view s, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  // Gives the six payload bits, or -1 both for a byte of the wrong form and for the end of the
  // text, so a cut-off sequence is handled like a malformed one.
  auto cont = [&](std::size_t k) -> int {
    if (pos + k >= s.size()) return -1;
    const auto b = static_cast<unsigned char>(s[pos + k]);
    return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
  };
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  // Stray continuation bytes and the leads 0xC0 and 0xC1 get length 0 and are replaced one at a
  // time.
  int len = b0 >= 0xF0 && b0 < 0xF5 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
  if (len == 0) {
    ++pos;
    return 0xFFFD;
  }
  // The shifted mask drops the length bits of the lead byte. E2 82 AC starts as 0x2, becomes 0x82
  // and ends as 0x20AC.
  char32_t c = b0 & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    int v = cont(static_cast<std::size_t>(k));
    if (v < 0) {
      // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh: C3
      // 41 reads as U+FFFD and then 'A'.
      ++pos;
      return 0xFFFD;
    }
    c = (c << 6) | static_cast<char32_t>(v);
  }
  pos += static_cast<std::size_t>(len);
  return c;
}

// The inverse of utf8_next: the thresholds choose one to four bytes, and six bits go into each
// byte after the first. U+20AC becomes E2 82 AC.
void utf8_append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

namespace {

// Sync differs from Backup in two ways: U+2065 is printable, and the noncharacters (U+FDD0 to
// U+FDEF and code points ending in FFFE or FFFF) are not. The U+2065 test has to come first
// because the shared list below covers it.
bool not_printable(char32_t c, QuoteRules rules) {
  if (rules == QuoteRules::Sync) {
    if (c == 0x2065) return false;
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return true;
  }
  return c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD || c == 0x70F || c == 0x1680 ||
         c == 0x180E || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) ||
         c == 0x3000 || (c >= 0xE000 && c <= 0xF8FF) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || c >= 0xF0000;
}

void hex_escape(std::string& out, char32_t c, char tag, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\%c%0*x", tag, digits, static_cast<unsigned>(c));
  out += buf;
}

// White space as the application strips it (integer texts, descriptions).
bool py_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Each entry is the zero of ten consecutive digits, so a digit's value is its distance from the
// entry: U+0665 lies 5 after U+0660.
constexpr char32_t kDigitZeros[] = {
    0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6,  0x0C66,  0x0CE6,  0x0D66, 0x0DE6,
    0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80,  0x1A90,  0x1B50,  0x1BB0, 0x1C40,
    0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10, 0x104A0, 0x11066, 0x1D7CE, 0x1D7D8};

int digit_value(char32_t c) {
  for (char32_t zero : kDigitZeros)
    if (c >= zero && c < zero + 10) return static_cast<int>(c - zero);
  return -1;
}

// Used for types that have no integer reading and also for malformed "$bigint" objects, which are
// then reported as 'dict'.
CoreError int_argument_error(const Json& v) {
  return core_error_bad_arguments("int() argument must be a string, a bytes-like object or a real number, not '" +
                                  json_type_name(v) + "'");
}

// Accepts surrounding white space, one sign, and digits with single underscores between them. It
// works on code points, so digits and spaces beyond ASCII count too. A number out of range is a
// successful reading with too_large set, not an error.
Result<IntReading> read_int_text(const std::string& text) {
  std::vector<char32_t> cs;
  for (std::size_t pos = 0; pos < text.size();) cs.push_back(utf8_next(text, pos));
  std::size_t b = 0, e = cs.size();
  while (b < e && py_space(cs[b])) ++b;
  while (e > b && py_space(cs[e - 1])) --e;
  auto invalid = [&] { return core_error_value("invalid literal for int() with base 10: " + text_quoted_form(text)); };
  bool negative = false;
  if (b < e && (cs[b] == '+' || cs[b] == '-')) negative = cs[b++] == '-';
  if (b == e) return invalid();
  // Up to 2^100, another multiplication by ten still fits in 128 bits. Past that `mag` stops
  // growing, but the loop goes on so that a bad character later in a huge number is still an
  // error.
  const unsigned __int128 cap = static_cast<unsigned __int128>(1) << 100;
  unsigned __int128 mag = 0;
  bool huge = false, after_digit = false;
  for (std::size_t k = b; k < e; ++k) {
    if (cs[k] == '_') {
      // An underscore needs a digit before it and something after it: "1_000" is read as 1000,
      // while "_1", "1__0" and "1_" are refused.
      if (!after_digit || k + 1 == e) return invalid();
      after_digit = false;
      continue;
    }
    int d = digit_value(cs[k]);
    if (d < 0) return invalid();
    after_digit = true;
    if (!huge) {
      mag = mag * 10 + static_cast<unsigned>(d);
      if (mag > cap) huge = true;
    }
  }
  if (!after_digit) return invalid();
  IntReading r;
  r.negative = negative;
  // The negative side reaches one further: "-9223372036854775808" fits, the same digits without
  // the sign do not.
  const unsigned __int128 limit = negative ? static_cast<unsigned __int128>(INT64_MAX) + 1 : INT64_MAX;
  if (huge || mag > limit) {
    r.too_large = true;
    return r;
  }
  // Negation is done in 128 bits because 2^63 itself has no signed 64-bit form.
  r.value = negative ? static_cast<std::int64_t>(-static_cast<__int128>(mag)) : static_cast<std::int64_t>(mag);
  return r;
}

}  // namespace

std::string text_strip_py(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    // `next` is a trial position; `begin` moves only once the character proves to be white space.
    std::size_t next = begin;
    if (!py_space(utf8_next(s, next))) break;
    begin = next;
  }
  return text_rstrip_py(s.substr(begin));
}

// Walks backwards by whole characters: it steps over continuation bytes to a possible lead byte,
// then decodes forward from there. The decoded character must end exactly at `end`; otherwise the
// tail is malformed and trimming stops, so a space followed by a stray 0x80 is kept.
std::string text_rstrip_py(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t next = start;
    if (!py_space(utf8_next(s, next)) || next != end) break;
    end = start;
  }
  return std::string(s.substr(0, end));
}

std::string text_quoted_form(std::string_view s, QuoteRules rules) {
  const bool has_apos = s.find('\'') != std::string_view::npos;
  const bool has_dq = s.find('"') != std::string_view::npos;
  // it's becomes "it's" in double quotes. When both kinds of quote occur, apostrophes enclose the
  // text and the inner ones are escaped.
  const char quote = has_apos && !has_dq ? '"' : '\'';
  std::string out(1, quote);
  for (std::size_t pos = 0; pos < s.size();) {
    const char32_t c = utf8_next(s, pos);
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\\') out += "\\\\";
    else if (c == static_cast<char32_t>(quote)) (out += '\\') += quote;
    else if (c >= 0x20 && c <= 0x7E) out += static_cast<char>(c);
    else if (c < 0x20 || (c >= 0x7F && c <= 0xA0)) hex_escape(out, c, 'x', 2);
    else if (not_printable(c, rules)) {
      // Of the characters below 0x100 only U+00AD gets here, since the branch above has taken
      // everything up to U+00A0.
      if (c < 0x100) hex_escape(out, c, 'x', 2);
      else if (c <= 0xFFFF) hex_escape(out, c, 'u', 4);
      else hex_escape(out, c, 'U', 8);
    } else {
      // A byte that was decoded as U+FFFD is written as that character, so the output does not
      // show the original byte.
      utf8_append(out, c);
    }
  }
  out += quote;
  return out;
}

std::string json_printed_form(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "None";
    case Json::value_t::boolean: return v.get<bool>() ? "True" : "False";
    case Json::value_t::number_integer: return std::to_string(v.get<std::int64_t>());
    // Kept apart from the signed case because values above INT64_MAX would not survive a
    // conversion to int64.
    case Json::value_t::number_unsigned: return std::to_string(v.get<std::uint64_t>());
    case Json::value_t::number_float: return float_text(v.get<double>());
    case Json::value_t::string: return text_quoted_form(v.get_ref<const std::string&>());
    case Json::value_t::array: {
      std::string out = "[";
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) out += ", ";
        out += json_printed_form(v[i]);
      }
      return out + "]";
    }
    case Json::value_t::object: {
      std::string out = "{";
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ", ";
        first = false;
        out += text_quoted_form(it.key()) + ": " + json_printed_form(it.value());
      }
      return out + "}";
    }
    default: return "None";
  }
}

// Only the outermost string goes unquoted: "a" gives a, but ["a"] gives ['a'].
std::string json_text_form(const Json& v) { return v.is_string() ? v.get<std::string>() : json_printed_form(v); }

std::string json_type_name(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "NoneType";
    case Json::value_t::boolean: return "bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "int";
    case Json::value_t::number_float: return "float";
    case Json::value_t::string: return "str";
    case Json::value_t::array: return "list";
    default: return "dict";
  }
}

// Separates "not an integer" (an error) from "an integer that does not fit" (success with
// too_large set and value left at 0), so callers must test too_large before they use value.
Result<IntReading> backup_read_int(const Json& v) {
  IntReading r;
  switch (v.type()) {
    case Json::value_t::boolean: r.value = v.get<bool>() ? 1 : 0; return r;
    case Json::value_t::number_integer:
      r.value = v.get<std::int64_t>();
      r.negative = r.value < 0;
      return r;
    case Json::value_t::number_unsigned: {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(INT64_MAX)) r.too_large = true;
      else r.value = static_cast<std::int64_t>(u);
      return r;
    }
    case Json::value_t::number_float: {
      const double d = v.get<double>();
      if (std::isnan(d)) return core_error_value("cannot convert float NaN to integer");
      if (std::isinf(d)) return core_error_bad_arguments("cannot convert float infinity to integer");
      // Rounds toward zero: -2.7 reads as -2. The sign is taken after rounding, so -0.5 reads as a
      // plain 0 that is not negative.
      const double t = std::trunc(d);
      r.negative = t < 0;
      // The bound lies just under 2^63, about 9.223e18, which keeps the cast within the range of
      // int64.
      if (std::fabs(t) > 9.2e18) r.too_large = true;
      else r.value = static_cast<std::int64_t>(t);
      return r;
    }
    case Json::value_t::string: return read_int_text(v.get_ref<const std::string&>());
    case Json::value_t::object: {
      if (v.size() != 1 || !v.contains("$bigint")) return int_argument_error(v);
      const Json& digits = v["$bigint"];
      if (!digits.is_string()) return int_argument_error(v);
      std::string_view s = digits.get_ref<const std::string&>();
      const bool neg = !s.empty() && s[0] == '-';
      std::string_view body = neg ? s.substr(1) : s;
      if (body.empty() || body.find_first_not_of("0123456789") != std::string_view::npos) return int_argument_error(v);
      // The digits are checked but not converted: {"$bigint": "-5"} also reads as too large and
      // negative.
      r.too_large = true;
      r.negative = neg;
      return r;
    }
    default: return int_argument_error(v);
  }
}

}  // namespace orvane
