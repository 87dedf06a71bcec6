// Unicode white space at both ends of UTF-8 text, and the NUL bytes that text arguments drop.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Removes every NUL byte: the one rule for text arguments (a C string would end there).
std::string text_strip_nul(std::string_view s);

// Unicode white space at both ends of UTF-8 text.
std::string_view text_trim_unicode(std::string_view s);
// The pieces of UTF-8 text between runs of Unicode white space, empty ones dropped.
std::vector<std::string_view> text_split_unicode_white(std::string_view s);

}  // namespace orvane
