// Reading the backend's answers: one decoder for every JSON body the account calls receive, a
// counter of an array's items as its bytes arrive, and the truth rule their readers share.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "seam/corebridge.h"

namespace cloud::answer_json {

using Json = corebridge::Json;

// The value of a JSON text in UTF-8; an empty text is null. Anything that is not one whole
// JSON value (blanks alone, bytes that are not UTF-8, trailing bytes, nesting deeper than the
// seam's readers take) raises CloudError("The server sent something unexpected", 502): the
// server answered, with something Orvane can't read.
// What a sync pull must still recognise survives where other readers refuse or round: members
// keep their order (the last of a repeated key wins, in the first one's place); an escaped lone
// surrogate stays in its three-byte form, which the core's values refuse one by one; a whole
// number outside the signed 64-bit range becomes {"$bigint": "<its digits>"}.
Json decode(std::string_view text);

// The value of a JSON text, or none when it is not one (no failure raised).
std::optional<Json> try_decode(std::string_view text);

// The items of a JSON array text counted as its pieces arrive, nothing built: what lets a reader
// refuse a page longer than it asked for before the rest has come. Only the outermost array's
// items count, and a text that is no array counts none; text that is not JSON counts as far as
// it looks like an array (the decoder refuses it afterwards).
class ItemCount {
 public:
  void feed(std::string_view piece);
  std::size_t items() const { return items_; }

 private:
  std::size_t items_ = 0;
  std::size_t depth_ = 0;    // the arrays and objects open around the next byte
  bool in_string_ = false;
  bool escaped_ = false;     // the byte before, inside a string, was a backslash
  bool in_item_ = false;     // an item of the outermost array has begun and no comma ended it
  bool done_ = false;        // the outermost value ended, or it is no array
};

// A value that counts as set: not null, false, 0, an empty string, array or object.
inline bool truthy(const Json& value) { return corebridge::_truthy(value); }

}  // namespace cloud::answer_json
