/*
 * Writes a Json value as text by walking it recursively: write_value handles each kind of value
 * and hands texts and keys to write_string, which decodes UTF-8 and escapes what is not plain
 * ASCII. Integers outside signed 64 bits go through json_int and _json_safe first, and
 * json_dumps_safe takes that copying route when needs_bigint finds such a number. Reading runs the
 * other way: the simdjson readers are tried first, and the library's own parser decides when they
 * return nothing. Errors leave here as orvane_core exceptions, so callers need not know the JSON
 * library's types.
 */
#include "seam/corebridge_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "library_core.hpp"
#include "seam/corebridge_json_fast.h"

namespace corebridge {

namespace {

constexpr __int128 kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr __int128 kMax64 = std::numeric_limits<std::int64_t>::max();

std::string decimal(__int128 n) {
  if (n == 0) return "0";
  bool negative = n < 0;
  // The most negative 128-bit value has no positive counterpart, so n + 1 is negated and the
  // missing 1 is added back in unsigned arithmetic: -5 gives 4, then 5.
  unsigned __int128 u = negative ? static_cast<unsigned __int128>(-(n + 1)) + 1 : static_cast<unsigned __int128>(n);
  std::string digits;
  while (u) {
    // Division yields the lowest digit first, so each one is put in front of those already there.
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  }
  return negative ? "-" + digits : digits;
}

[[noreturn]] void bad_utf8() { throw orvane_core::ValueError(ORVANE_ERR_VALUE, "text is not valid UTF-8"); }

void hex4(std::string& out, unsigned v) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

// Lies above 0x10FFFF, so it can't be mistaken for a decoded character.
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// Decodes one UTF-8 sequence at s[i] and advances i; kNotUtf8 (i unmoved) for a broken one,
// an overlong form or a surrogate.
char32_t decode_code_point(std::string_view s, std::size_t& i) noexcept {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra;
  char32_t cp;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return kNotUtf8;
  }
  // Each continuation byte adds six bits: E2 82 AC starts with 2, then gives 0x82, then 0x20AC. A
  // sequence cut off by the end of the text is refused before the byte is read.
  for (int k = 1; k <= extra; ++k) {
    if (i + k >= s.size()) return kNotUtf8;
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return kNotUtf8;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // The smallest code point that needs each length, indexed by the number of continuation bytes.
  // C0 80 decodes to 0, below 0x80, and is refused as overlong. The upper bound is needed because
  // four bytes can carry values up to 0x1FFFFF.
  static constexpr char32_t kMinFor[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMinFor[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kNotUtf8;
  i += extra + 1;
  return cp;
}

char32_t next_code_point(std::string_view s, std::size_t& i) {
  char32_t cp = decode_code_point(s, i);
  if (cp == kNotUtf8) bad_utf8();
  return cp;
}

// Printable ASCII other than the quote and the backslash is written as it is.
bool plain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

void write_string(std::string& out, std::string_view s) {
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    // Runs that need no escape go in at once: most texts are all of that.
    std::size_t run = i;
    while (run < s.size() && plain(static_cast<unsigned char>(s[run]))) ++run;
    if (run > i) {
      out.append(s.data() + i, run - i);
      i = run;
      continue;
    }
    // Here s[i] is a quote, a backslash, a control character or the start of a multi-byte
    // sequence. The decoder moves i past it, so the loop has no step of its own.
    char32_t cp = next_code_point(s, i);
    switch (cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (cp < 0x20) {
          hex4(out, cp);
        } else if (cp < 0x80) {
          out += static_cast<char>(cp);
        } else if (cp < 0x10000) {
          hex4(out, cp);
        } else {
          // Beyond 16 bits a surrogate pair is needed: for U+1F600 v is 0xF600, whose top ten bits
          // give D83D and low ten bits DE00.
          char32_t v = cp - 0x10000;
          hex4(out, 0xD800 + (v >> 10));
          hex4(out, 0xDC00 + (v & 0x3FF));
        }
    }
  }
  out += '"';
}

void write_value(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
    case Json::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
    case Json::value_t::number_float: {
      double d = v.get<double>();
      // Both non-finite cases must be caught before dump, which would write them as null.
      if (std::isnan(d)) out += "NaN";
      else if (std::isinf(d)) out += d < 0 ? "-Infinity" : "Infinity";
      else out += v.dump();  // shortest text that reads back as the same double
      break;
    }
    case Json::value_t::string: write_string(out, v.get_ref<const std::string&>()); break;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& e : v) {
        if (!first) out += ", ";
        first = false;
        write_value(out, e);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, e] : v.items()) {
        if (!first) out += ", ";
        first = false;
        write_string(out, key);
        out += ": ";
        write_value(out, e);
      }
      out += '}';
      break;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded:
      throw orvane_core::TypeError(ORVANE_ERR_TYPE,
                                   std::string("Object of type ") + v.type_name() + " is not JSON serializable");
  }
}

}  // namespace

// Must accept exactly what write_string can write, hence the shared decoder. It calls
// decode_code_point directly because next_code_point throws and this function may not.
bool text_encodable(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
    } else if (decode_code_point(text, i) == kNotUtf8) {
      return false;
    }
  }
  return true;
}

// Both ends of the range stay numbers; 2^63, one past the upper end, becomes {"$bigint":
// "9223372036854775808"}.
Json json_int(__int128 n) {
  if (n >= kMin64 && n <= kMax64) return Json(static_cast<std::int64_t>(n));
  Json big = Json::object();
  big["$bigint"] = decimal(n);
  return big;
}

// Rebuilds containers recursively. Of the integer kinds just the unsigned one can leave the signed
// range, so signed values pass through the default; an unsigned value that fits comes back as a
// signed integer.
Json _json_safe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_unsigned: {
      std::uint64_t u = value.get<std::uint64_t>();
      return json_int(static_cast<__int128>(u));
    }
    case Json::value_t::object: {
      Json out = Json::object();
      for (const auto& [key, e] : value.items()) out[key] = _json_safe(e);
      return out;
    }
    case Json::value_t::array: {
      Json out = Json::array();
      for (const auto& e : value) out.push_back(_json_safe(e));
      return out;
    }
    default: return value;
  }
}

std::string json_dumps(const Json& value) {
  std::string out;
  write_value(out, value);
  return out;
}

// Writes straight into `out`, so if an exception is thrown, the part written up to then stays
// there.
void append_json(std::string& out, const Json& value) { write_value(out, value); }

void append_json_string(std::string& out, std::string_view text) { write_string(out, text); }

namespace {

// Stops at the first integer above 2^63-1 and copies nothing. It has to look for the same numbers
// that _json_safe replaces, or json_dumps_safe would write one of them bare.
bool needs_bigint(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_unsigned:
      return value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    case Json::value_t::object:
    case Json::value_t::array:
      for (const auto& e : value)
        if (needs_bigint(e)) return true;
      return false;
    default: return false;
  }
}

}  // namespace

std::string json_dumps_safe(const Json& value) {
  return needs_bigint(value) ? json_dumps(_json_safe(value)) : json_dumps(value);
}

Json json_loads(std::string_view text) {
  // An empty result means either bad text or a case the fast reader leaves open, so it is no error
  // yet: the parser below judges the text again and supplies the error message.
  if (auto fast = json_loads_fast(text)) return std::move(*fast);
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    throw orvane_core::ValueError(ORVANE_ERR_VALUE, e.what());
  }
}

Json json_loads_members(std::string_view text, std::span<const std::string_view> keys) {
  if (auto fast = json_members_fast(text, keys)) return std::move(*fast);
  Json whole = json_loads(text);
  if (!whole.is_object()) return whole;
  // Members follow the order of the text, not of `keys`, and a key the text lacks is left out
  // rather than set to null.
  Json out = Json::object();
  for (auto& [key, value] : whole.items())
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) out[key] = std::move(value);
  return out;
}

}  // namespace corebridge
