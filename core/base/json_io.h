// Reading argument texts and writing result texts: the JSON rules of the command seam.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "core/base/result.h"

namespace orvane {

// Objects keep their members in ascending byte order of their keys (std::map on std::string).
using Json = nlohmann::json;

inline constexpr int kJsonMaxDepth = 128;

// Strict JSON; at most 127 nested arrays or objects; the last of repeated keys wins.
// A failure is a Value error describing where reading stopped, never quoting the input.
Result<Json> json_read_args(std::string_view text);

// nlohmann's message for a text it could not read, with the position and the reason kept and
// the quoted input dropped (it could be part of a calendar address, a token, or megabytes).
std::string json_parse_error_text(const std::string& what);

// Compact, keys in byte order, shortest round-trip reals (a whole real keeps ".0"),
// invalid UTF-8 written as U+FFFD.
std::string json_write(const Json& value);
void json_write_to(std::string& out, const Json& value);
// The string form alone, quotes included.
void json_write_string(std::string& out, std::string_view s);
// Whether the string form is the text between two quotes, with nothing escaped.
bool json_string_is_plain(std::string_view s);
// How many bytes at the start of `s` are written as they are: none is a quote, a backslash, a
// control byte or a byte of a multi-byte character.
std::size_t json_plain_prefix(std::string_view s);

bool utf8_valid(std::string_view s);
// Replaces bytes that are not valid UTF-8 by U+FFFD.
std::string utf8_sanitize(std::string_view s);

}  // namespace orvane
