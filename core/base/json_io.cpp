#include "core/base/json_io.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/base/json_fast_read.h"

namespace orvane {

namespace {

// What the careful reader must refuse before nlohmann sees the text: nesting past the limit
// (nlohmann has none) and a NUL byte outside a string (nlohmann reads it as the end of the
// text and would accept "9\0garbage" as 9).
struct StructureFault {
  std::string text;
};

std::optional<StructureFault> find_structure_fault(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  std::size_t line = 1;
  std::size_t column = 0;
  auto at = [&](std::string what) {
    return StructureFault{what + " at line " + std::to_string(line) + " column " + std::to_string(column)};
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    ++column;
    if (c == '\n') {
      ++line;
      column = 0;
    }
    if (in_string) {
      if (c == '\\') {
        ++i;
        ++column;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth >= kJsonMaxDepth) return at("nesting too deep");
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == '\0') {
      return at("unexpected NUL byte");
    }
  }
  return std::nullopt;
}


void append_u_escape(std::string& out, unsigned cp) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\u%04x", cp);
  out += buf;
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one; `bad` is then the
// number of bytes that form one maximal invalid part (replaced by one U+FFFD).
std::size_t utf8_sequence(std::string_view s, std::size_t i, std::size_t& bad) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  bad = 1;
  if (c < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) need = 1;
  else if (c == 0xE0) {
    need = 2;
    lo = 0xA0;
  } else if (c >= 0xE1 && c <= 0xEC) need = 2;
  else if (c == 0xED) {
    need = 2;
    hi = 0x9F;
  } else if (c >= 0xEE && c <= 0xEF) need = 2;
  else if (c == 0xF0) {
    need = 3;
    lo = 0x90;
  } else if (c >= 0xF1 && c <= 0xF3) need = 3;
  else if (c == 0xF4) {
    need = 3;
    hi = 0x8F;
  } else return 0;
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) {
      bad = k;
      return 0;
    }
    unsigned char x = b(i + k);
    unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (x < l || x > h) {
      bad = k;
      return 0;
    }
  }
  return need + 1;
}

// Appends the UTF-8 sequence at s[i], or U+FFFD for an invalid one; answers the bytes consumed.
std::size_t append_utf8_or_replacement(std::string& out, std::string_view s, std::size_t i) {
  std::size_t bad = 1;
  std::size_t n = utf8_sequence(s, i, bad);
  if (n) {
    out.append(s.substr(i, n));
    return n;
  }
  out += "\xEF\xBF\xBD";
  return bad;
}

void write_real(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  out += text;
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

}  // namespace

Result<Json> json_read_args(std::string_view text) {
  if (auto fast = json_read_fast(text)) return std::move(*fast);
  if (auto fault = find_structure_fault(text)) return core_error_value(std::move(fault->text));
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    return core_error_value(json_parse_error_text(e.what()));
  } catch (const Json::out_of_range&) {
    return core_error_value("number out of range");
  } catch (const std::exception& e) {
    return core_error_value(json_parse_error_text(e.what()));
  }
}

bool utf8_valid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t bad = 1;
    std::size_t n = utf8_sequence(s, i, bad);
    if (!n) return false;
    i += n;
  }
  return true;
}

std::string utf8_sanitize(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) i += append_utf8_or_replacement(out, s, i);
  return out;
}

namespace {

// Whether none of the eight bytes at p needs escaping: no control byte, quote, backslash or
// byte of a multi-byte character.
bool plain_ascii_word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  const std::uint64_t control = w - kOnes * 0x20;  // a byte below 0x20 borrows into its high bit
  const std::uint64_t quote = (w ^ (kOnes * '"')) - kOnes;
  const std::uint64_t backslash = (w ^ (kOnes * '\\')) - kOnes;
  return ((w | ((control | quote | backslash) & ~w)) & kHigh) == 0;
}

}  // namespace

// Sixteen bytes at a time where the processor compares bytes in bulk.
std::size_t json_plain_prefix(std::string_view s) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), below = _mm_set1_epi8(0x20);
  // A bit for each of the sixteen bytes at `at` that needs escaping. Signed: bytes of 0x80 and
  // above read negative, so below 0x20 marks them too.
  auto special = [&](std::size_t at) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at));
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, quote), _mm_cmpeq_epi8(w, backslash)), _mm_cmplt_epi8(w, below))));
  };
  for (; i + 16 <= s.size(); i += 16)
    if (const unsigned hits = special(i)) return i + static_cast<std::size_t>(__builtin_ctz(hits));
  if (i < s.size() && s.size() >= 16) {
    // The rest as the last sixteen bytes, leaving out those already looked at.
    const std::size_t from = s.size() - 16;
    const unsigned hits = special(from) & (0xffffu << (i - from));
    return hits ? from + static_cast<std::size_t>(__builtin_ctz(hits)) : s.size();
  }
#endif
  while (i + 8 <= s.size() && plain_ascii_word(s.data() + i)) i += 8;
  for (; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
  }
  return i;
}

bool json_string_is_plain(std::string_view s) { return json_plain_prefix(s) == s.size(); }

void json_write_string(std::string& out, std::string_view s) {
  const std::size_t plain = json_plain_prefix(s);
  if (plain == s.size()) {
    // The common case, a text that needs nothing: written with its quotes in one go.
    const std::size_t at = out.size();
    out.append(s.size() + 2, '"');
    if (!s.empty()) std::memcpy(out.data() + at + 1, s.data(), s.size());
    return;
  }
  out += '"';
  out.append(s.data(), plain);
  for (std::size_t i = plain; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      i += append_utf8_or_replacement(out, s, i);
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') {
      // A run of bytes written as they are goes in one append; eight at a time while they last.
      std::size_t j = i + 1;
      while (j + 8 <= s.size() && plain_ascii_word(s.data() + j)) j += 8;
      while (j < s.size()) {
        const unsigned char d = static_cast<unsigned char>(s[j]);
        if (d < 0x20 || d >= 0x80 || d == '"' || d == '\\') break;
        ++j;
      }
      out.append(s.data() + i, j - i);
      i = j;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) append_u_escape(out, c);
        else out += static_cast<char>(c);
    }
    ++i;
  }
  out += '"';
}

void json_write_to(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
    case Json::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
    case Json::value_t::number_float: write_real(out, v.get<double>()); break;
    case Json::value_t::string: json_write_string(out, v.get_ref<const std::string&>()); break;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& e : v) {
        if (!first) out += ',';
        first = false;
        json_write_to(out, e);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        json_write_string(out, it.key());
        out += ':';
        json_write_to(out, it.value());
      }
      out += '}';
      break;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded: out += "null"; break;
  }
}

std::string json_write(const Json& value) {
  std::string out;
  json_write_to(out, value);
  return out;
}

// The parser's messages quote the token it stopped on, which could be part of a calendar
// address or a token; keep the position and the reason, drop the quoted input.
std::string json_parse_error_text(const std::string& what) {
  std::string msg = what;
  if (msg.rfind("[json.exception.", 0) == 0) {
    auto close = msg.find("] ");
    if (close != std::string::npos) msg.erase(0, close + 2);
  }
  const std::string last_read = "; last read: '";
  auto p = msg.find(last_read);
  if (p != std::string::npos) {
    auto expected = msg.rfind("'; expected ");
    if (expected != std::string::npos && expected >= p + last_read.size() - 1) {
      msg.erase(p, expected + 1 - p);
    } else {
      msg.erase(p);
    }
  }
  return msg;
}

}  // namespace orvane
