/*
 * Turns key/value pairs into URL-encoded text and back: encode joins pairs whose halves quote has
 * escaped, while decode splits at the separators first and only then has unquote restore each
 * half, so an escaped "&" or "=" inside a value never splits it.
 */
#include "cloud/http/form_encoding.h"

namespace cloud::form_encoding {

namespace {

bool kept(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '-' || c == '~';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string unquote(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      // "%4a" gives 4 * 16 + 10 = 74, the letter J; "%zz", or a "%4" that ends the text, fails the
      // test above and is copied through.
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string quote(std::string_view text, bool plus_for_space) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    // The shifts below need an unsigned value: byte 0xE9 picks digits[14] and digits[9], giving
    // "%E9", where a negative char would index outside the table.
    const auto c = static_cast<unsigned char>(ch);
    if (kept(c)) {
      out += ch;
    } else if (c == ' ' && plus_for_space) {
      out += '+';
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

std::string encode(const Pairs& pairs) {
  std::string out;
  for (const auto& [key, value] : pairs) {
    // Even an empty key with an empty value leaves "=" in out, so only the first pair goes without
    // "&".
    if (!out.empty()) out += '&';
    out += quote(key, true);
    out += '=';
    out += quote(value, true);
  }
  return out;
}

Pairs decode(std::string_view query) {
  Pairs out;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view field = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (field.empty()) continue;
    // Only the first "=" splits, so "a=b=c" is the key a with the value "b=c".
    const std::size_t eq = field.find('=');
    if (eq == std::string_view::npos) {
      out.emplace_back(unquote(field), std::string());
    } else {
      out.emplace_back(unquote(field.substr(0, eq)), unquote(field.substr(eq + 1)));
    }
  }
  return out;
}

}  // namespace cloud::form_encoding
