/*
 * Decodes UTF-8 one code point at a time, and builds trimming and splitting on that decoder. Both
 * return views into the caller's text, which must outlive them.
 */
#include "core/base/text_trim.h"

namespace orvane {

// The caller must keep i below s.size(), as the first byte is read unchecked.
char32_t text_next_code_point(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + static_cast<std::size_t>(extra) > s.size()) return 0xFFFD;
  // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
  // extra bytes. E3 80 80 gives 3, then 0xC0, then 0x3000.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    unsigned char x = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((x & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (x & 0x3F);
  }
  // Skipped when a sequence is broken, so decoding then resumes at the byte after the lead.
  i += static_cast<std::size_t>(extra);
  return cp;
}

bool text_is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view text_trim_unicode(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t j = begin;
    if (!text_is_unicode_white_space(text_next_code_point(s, j))) break;
    begin = j;
  }
  std::size_t end = s.size();
  while (end > begin) {
    // The decoder only reads forwards, so this backs up to the lead byte of the last character.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t j = start;
    if (!text_is_unicode_white_space(text_next_code_point(s, j))) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

std::vector<std::string_view> text_split_unicode_white(std::string_view s) {
  std::vector<std::string_view> pieces;
  std::size_t i = 0, start = 0;
  while (i < s.size()) {
    const std::size_t at = i;
    if (text_is_unicode_white_space(text_next_code_point(s, i))) {
      // Adjacent white space leaves at == start, which adds no piece.
      if (at > start) pieces.push_back(s.substr(start, at - start));
      start = i;
    }
  }
  if (s.size() > start) pieces.push_back(s.substr(start));
  return pieces;
}

std::string text_strip_nul(std::string_view s) {
  if (s.find('\0') == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '\0') out += c;
  return out;
}

}  // namespace orvane
