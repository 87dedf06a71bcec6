#include "cloud/http/answer_json.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "cloud/cloud_error.h"
#include "core/base/json_io.h"
#include "core/base/value_text.h"

namespace cloud::answer_json {

namespace {

// One pass over the text, building the value as it goes. Every method answers false at the
// first thing that is not JSON; nothing is thrown inside.
class Reader {
 public:
  explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {
    // A byte-order mark is read past, as a UTF-8 decoder of the body would.
    if (text.starts_with("\xEF\xBB\xBF")) p_ += 3;
  }

  bool whole(Json& out) {
    skip_blanks();
    if (!value(out, 0)) return false;
    skip_blanks();
    return p_ == end_;
  }

 private:
  void skip_blanks() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // `depth`: the arrays and objects around the value.
  bool value(Json& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return depth + 1 < orvane::kJsonMaxDepth && object(out, depth + 1);
      case '[': return depth + 1 < orvane::kJsonMaxDepth && array(out, depth + 1);
      case '"': {
        std::string text;
        if (!string(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't': return word("true", out, Json(true));
      case 'f': return word("false", out, Json(false));
      case 'n': return word("null", out, Json());
      default: return number(out);
    }
  }

  bool word(std::string_view w, Json& out, Json v) {
    if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
    p_ += w.size();
    out = std::move(v);
    return true;
  }

  bool object(Json& out, int depth) {
    out = Json::object();
    auto& members = *out.get_ptr<Json::object_t*>();
    auto& entries = static_cast<Json::object_t::Container&>(members);
    ++p_;
    skip_blanks();
    if (p_ < end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    std::string key;
    for (;;) {
      if (p_ == end_ || *p_ != '"') return false;
      key.clear();
      if (!string(key)) return false;
      skip_blanks();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      skip_blanks();
      auto same = members.find(key);
      if (same != members.end()) {
        Json v;
        if (!value(v, depth)) return false;
        same->second = std::move(v);
      } else {
        entries.emplace_back(std::move(key), Json());
        if (!value(entries.back().second, depth)) return false;
      }
      skip_blanks();
      if (p_ == end_) return false;
      if (*p_ == '}') {
        ++p_;
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
      skip_blanks();
    }
  }

  bool array(Json& out, int depth) {
    out = Json::array();
    auto& items = *out.get_ptr<Json::array_t*>();
    ++p_;
    skip_blanks();
    if (p_ < end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      items.emplace_back();
      if (!value(items.back(), depth)) return false;
      skip_blanks();
      if (p_ == end_) return false;
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
      skip_blanks();
    }
  }

  // Four hex digits at p_; false when they are not.
  bool hex4(char32_t& unit) {
    if (end_ - p_ < 4) return false;
    unit = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = *p_++;
      unit <<= 4;
      if (c >= '0' && c <= '9') unit |= static_cast<char32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') unit |= static_cast<char32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') unit |= static_cast<char32_t>(c - 'A' + 10);
      else return false;
    }
    return true;
  }

  // At the "u" of an escape: the code point it stands for, a pair of escapes joined.
  bool unicode_escape(std::string& out) {
    ++p_;
    char32_t unit = 0;
    if (!hex4(unit)) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
      const char* back = p_;
      p_ += 2;
      char32_t low = 0;
      if (!hex4(low)) return false;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        orvane::utf8_append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        return true;
      }
      p_ = back;  // the next escape is read on its own
    }
    orvane::utf8_append(out, unit);  // a lone surrogate in its three-byte form
    return true;
  }

  // At the opening quote.
  bool string(std::string& out) {
    ++p_;
    for (;;) {
      const char* run = p_;
      unsigned char high = 0;
      while (p_ < end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c < 0x20 || c == '"' || c == '\\') break;
        high |= c;
        ++p_;
      }
      if (p_ > run) {
        const std::string_view chunk(run, static_cast<std::size_t>(p_ - run));
        if ((high & 0x80) && !corebridge::text_encodable(chunk)) return false;
        out.append(chunk);
      }
      if (p_ == end_) return false;
      const char c = *p_;
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c != '\\' || ++p_ == end_) return false;  // a raw control character, or a cut escape
      switch (*p_) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u':
          if (!unicode_escape(out)) return false;
          continue;
        default: return false;
      }
      ++p_;
    }
  }

  bool digits() {
    const char* from = p_;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return p_ > from;
  }

  bool number(Json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return false;
    if (*p_ == '0') ++p_;
    else if (*p_ < '1' || *p_ > '9' || !digits()) return false;
    const char* whole_end = p_;
    bool real = false;
    if (p_ < end_ && *p_ == '.') {
      real = true;
      ++p_;
      if (!digits()) return false;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      real = true;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digits()) return false;
    }
    if (real) return real_number(start, out);

    const std::string_view magnitude(start + (negative ? 1 : 0),
                                     static_cast<std::size_t>(whole_end - start) - negative);
    // 19 digits always fit an unsigned 64-bit number; 20 never fit the signed range.
    if (magnitude.size() <= 19) {
      std::uint64_t n = 0;
      for (char d : magnitude) n = n * 10 + static_cast<std::uint64_t>(d - '0');
      constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
      if (!negative && n <= kMax) {
        out = n;  // unsigned, as the seam's readers keep a whole number written without a sign
        return true;
      }
      if (negative && n <= kMax + 1) {
        out = n == kMax + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(n);
        return true;
      }
    }
    out = Json::object();
    out["$bigint"] = std::string(start, whole_end);
    return true;
  }

  // A number with a fraction or an exponent; one too large for a double is infinite, one too
  // small for it zero, as a decimal reader of the text would give.
  bool real_number(const char* start, Json& out) {
    double d = 0;
    const auto [ptr, ec] = std::from_chars(start, p_, d);
    if (ec == std::errc::result_out_of_range) {
      d = beyond_double(std::string_view(start, static_cast<std::size_t>(p_ - start)));
    } else if (ec != std::errc() || ptr != p_) {
      return false;
    }
    out = d;
    return true;
  }

  // The value of a well-formed real that from_chars found out of range: where its first
  // significant digit stands (in powers of ten) tells an overflow from an underflow.
  static double beyond_double(std::string_view text) {
    const bool negative = text.front() == '-';
    const std::size_t e = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
      std::string_view x = text.substr(e + 1);
      const bool minus = !x.empty() && x.front() == '-';
      if (!x.empty() && (x.front() == '-' || x.front() == '+')) x.remove_prefix(1);
      for (char c : x) {
        exponent = exponent * 10 + (c - '0');
        if (exponent > 1000000) break;  // far past either end of a double
      }
      if (minus) exponent = -exponent;
    }
    const std::size_t point = mantissa.find('.');
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return negative ? -0.0 : 0.0;
    const std::size_t whole_digits = (point == std::string_view::npos ? mantissa.size() : point) - negative;
    long long place = 0;  // the power of ten just above the first significant digit
    if (point == std::string_view::npos || first < point) {
      place = static_cast<long long>(whole_digits - (first - negative));
    } else {
      place = -static_cast<long long>(first - point - 1);
    }
    const double size = place + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -size : size;
  }

  const char* p_;
  const char* end_;
};

}  // namespace

void ItemCount::feed(std::string_view piece) {
  const char* const begin = piece.data();
  const std::size_t size = piece.size();
  for (std::size_t i = 0; i < size; ++i) {
    if (done_) return;
    if (in_string_) {
      if (escaped_) {
        escaped_ = false;
        continue;
      }
      // Most of a page is text: it is passed over up to its next quote or backslash at once.
      const char* const at = begin + i;
      const auto* quote = static_cast<const char*>(std::memchr(at, '"', size - i));
      const std::size_t run = quote ? static_cast<std::size_t>(quote - at) : size - i;
      if (const auto* slash = static_cast<const char*>(std::memchr(at, '\\', run))) {
        i = static_cast<std::size_t>(slash - begin);
        escaped_ = true;
      } else if (quote) {
        i = static_cast<std::size_t>(quote - begin);
        in_string_ = false;
      } else {
        return;
      }
      continue;
    }
    const char c = begin[i];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (depth_ == 0) {
      // Before the outermost value: a byte-order mark is read past, anything but "[" is no array.
      const auto byte = static_cast<unsigned char>(c);
      if (byte == 0xEF || byte == 0xBB || byte == 0xBF) continue;
      if (c != '[') {
        done_ = true;
        return;
      }
      depth_ = 1;
      continue;
    }
    if (depth_ == 1) {
      if (c == ',') {
        in_item_ = false;
        continue;
      }
      if (c != ']' && !in_item_) {
        in_item_ = true;
        ++items_;
      }
    }
    if (c == '"') {
      in_string_ = true;
    } else if (c == '[' || c == '{') {
      ++depth_;
    } else if (c == ']' || c == '}') {
      if (--depth_ == 0) done_ = true;
    }
  }
}

std::optional<Json> try_decode(std::string_view text) {
  Json value;
  if (!Reader(text).whole(value)) return std::nullopt;
  return value;
}

Json decode(std::string_view text) {
  if (text.empty()) return nullptr;
  auto value = try_decode(text);
  if (!value) throw CloudError("The server sent something unexpected", 502);
  return std::move(*value);
}

}  // namespace cloud::answer_json
