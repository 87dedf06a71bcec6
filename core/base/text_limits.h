// Text length limits shared by the list, task and feed commands, counted in code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace orvane {

std::size_t utf8_char_count(std::string_view s);
// Value error "{label} is too long ({max} characters at most)" when the text is longer.
Status limits_too_long_message(std::string_view text, std::size_t max, std::string_view label);
// The first n characters, never splitting one.
std::string limits_truncate_chars(std::string_view text, std::size_t n);

}  // namespace orvane
