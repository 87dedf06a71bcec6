// The JSON of the seam on the application's side: values that keep their member order, the
// "$bigint" stand-in for integers beyond signed 64 bits, and the one writer of argument text.
#pragma once

#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <string_view>

namespace corebridge {

// Objects keep their members in the order they were set (and, when parsed, as written).
using Json = nlohmann::ordered_json;

// An integer as it crosses the seam: a JSON number inside -2^63 .. 2^63-1, otherwise the object
// {"$bigint": "<decimal text>"}, which the core refuses with an overflow error where it is used.
Json json_int(__int128 n);

// A copy with every integer outside the signed 64-bit range replaced by its "$bigint" object,
// at any depth; keys and order kept; booleans stay booleans.
Json _json_safe(const Json& value);

// Standard JSON: members in their order, ", " and ": " between items, every character outside
// ASCII as a \u escape (surrogate pairs beyond the BMP), non-finite reals written bare as NaN,
// Infinity and -Infinity (the core's reader refuses them). Text that is not valid UTF-8 raises
// orvane_core::ValueError.
std::string json_dumps(const Json& value);

// Whether json_dumps can write the text: valid UTF-8 holding no surrogate code point (a lone
// surrogate that a JSON escape carried in, kept in its three-byte form, is refused).
bool text_encodable(std::string_view text) noexcept;

// The same writer appending to `out`, for argument text assembled in parts: one value, or a
// string's quoted form.
void append_json(std::string& out, const Json& value);
void append_json_string(std::string& out, std::string_view text);

// The text of an argument as it crosses the seam: json_dumps of _json_safe, copying the value
// only when an integer in it needs its "$bigint" stand-in (a list of 10,000 tasks rarely does).
std::string json_dumps_safe(const Json& value);

// Standard JSON into an order-keeping value. Bad text raises orvane_core::ValueError.
Json json_loads(std::string_view text);
// The same for a text whose object is wanted only for the members named in `keys`: they alone
// are built, in text order. A text that is no object reads whole, as json_loads reads it.
Json json_loads_members(std::string_view text, std::span<const std::string_view> keys);

}  // namespace corebridge
