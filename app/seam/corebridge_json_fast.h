// Fast readers for the core's result texts: simdjson parses, the order-keeping value is built
// from its document; a listing in the core's own record layout is read in one pass. Whatever
// they are unsure of is left to the careful reader behind json_loads.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "seam/corebridge_json.h"

namespace corebridge {

// The value json_loads would give for `text`, or nullopt to ask the careful reader.
std::optional<Json> json_loads_fast(std::string_view text);

// For `text` an object: the object json_loads would give with only the members named in `keys`,
// in text order; nullopt for any other text, or to ask the careful reader. The members left out
// are checked as JSON but never built.
std::optional<Json> json_members_fast(std::string_view text, std::span<const std::string_view> keys);

// A value as read in place: null, a boolean, an integer within 64 bits and text are held as they
// are; anything else as a Json value. Text and Json stay valid until the object's end.
struct JsonScalar {
  enum Kind { Null, Bool, Int, Text, Other } kind = Null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::string_view text{};
  const Json* other = nullptr;
};

// One member of an object as read in place.
struct JsonMember {
  std::string_view key;
  JsonScalar value;
};

// Reads `text` as an array of objects without building the whole tree: `begin` gets the number
// of items, `object` the members of each item in text order (held until it returns). A whole
// number written "-0" reads as 0 here. False when the text is anything else or simdjson refuses
// it; what was handed over is then to be dropped. Whatever the callbacks raise propagates.
bool json_each_object(std::string_view text, const std::function<void(std::size_t)>& begin,
                      const std::function<void(std::span<const JsonMember>)>& object);

// Reads `text` when it is an array of records laid out as the core writes them: no whitespace,
// the keys of each object exactly `keys` in that order, each value null, true, false, a whole
// number of at most 18 digits or a text. `begin` gets a bound on the number of items, `object`
// the values of each item in key order (held until it returns). False at anything else, and
// what was handed over is then to be dropped: the general readers above have the text.
// Whatever the callbacks raise propagates.
bool json_each_record(std::string_view text, std::span<const std::string_view> keys,
                      const std::function<void(std::size_t)>& begin,
                      const std::function<void(std::span<const JsonScalar>)>& object);

}  // namespace corebridge
