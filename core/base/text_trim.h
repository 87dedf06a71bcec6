// Unicode white space at both ends of UTF-8 text, and the NUL bytes that text arguments drop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Decodes the code point at s[i] and advances i; a broken sequence reads as U+FFFD (one byte),
// so a stray lead byte is never mistaken for white space.
char32_t text_next_code_point(std::string_view s, std::size_t& i);
// The characters Unicode classes as white space: the space, tab, line and paragraph separators,
// the no-break space and the other space characters.
bool text_is_unicode_white_space(char32_t c);

// Removes every NUL byte: the one rule for text arguments (a C string would end there).
std::string text_strip_nul(std::string_view s);

// Unicode white space at both ends of UTF-8 text.
std::string_view text_trim_unicode(std::string_view s);
// The pieces of UTF-8 text between runs of Unicode white space, empty ones dropped.
std::vector<std::string_view> text_split_unicode_white(std::string_view s);

}  // namespace orvane
