/*
 * Measures and cuts UTF-8 text by counting the bytes that are not continuation bytes (10xxxxxx),
 * without decoding or validating it.
 */
#include "core/base/text_limits.h"

namespace orvane {

namespace {
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::size_t utf8_char_count(std::string_view s) {
  std::size_t n = 0;
  for (char c : s)
    if (!is_continuation(c)) ++n;
  return n;
}

Status limits_too_long_message(std::string_view text, std::size_t max, std::string_view label) {
  if (utf8_char_count(text) <= max) return {};
  return core_error_value(std::string(label) + " is too long (" + std::to_string(max) + " characters at most)");
}

std::string limits_truncate_chars(std::string_view text, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!is_continuation(text[i])) {
      // Stops at the first byte of character n + 1, so "aéb" with n = 2 stops at i = 3 and keeps
      // "aé".
      if (count == n) return std::string(text.substr(0, i));
      ++count;
    }
  }
  return std::string(text);
}

}  // namespace orvane
