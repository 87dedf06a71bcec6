// Unicode white space at both ends of UTF-8 text, and the NUL bytes that text arguments drop.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// Removes every NUL byte: the one rule for text arguments (a C string would end there).
std::string text_strip_nul(std::string_view s);

// Unicode white space at both ends of UTF-8 text.
std::string_view text_trim_unicode(std::string_view s);

}  // namespace orvane
