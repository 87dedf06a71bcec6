// Full Unicode lower-casing and the word sets titles are compared by.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace orvane {

std::string text_lower_unicode(std::string_view text);
// Full Unicode case folding (the C and F mappings: "ß" folds to "ss"), for matching texts
// whatever their case; text that is not UTF-8 folds its broken bytes to U+FFFD.
std::string text_fold_unicode(std::string_view text);
// Runs of letters and digits of two characters or more, lower-cased.
std::set<std::string> text_word_set(std::string_view text);
// Calls `word` with each such run, lower-cased, repeats included (no set is built).
void text_for_each_word(std::string_view text, const std::function<void(const std::string&)>& word);

}  // namespace orvane
