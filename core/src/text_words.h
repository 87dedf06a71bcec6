// Full Unicode lower-casing and the word sets titles are compared by.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace orvane {

std::string text_lower_unicode(std::string_view text);
// Runs of letters and digits of two characters or more, lower-cased.
std::set<std::string> text_word_set(std::string_view text);

}  // namespace orvane
