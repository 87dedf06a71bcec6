// Reading the backend's answers: one decoder for every JSON body the account calls receive,
// and the truth rule their readers share.
#pragma once

#include <optional>
#include <string_view>

#include "seam/corebridge.h"

namespace cloud::answer_json {

using Json = corebridge::Json;

// The value of a JSON text in UTF-8; an empty text is null. Anything that is not one whole
// JSON value (blanks alone, bytes that are not UTF-8, trailing bytes, nesting deeper than the
// seam's readers take) raises CloudError("The server sent something unexpected"), status 0.
// What a sync pull must still recognise survives where other readers refuse or round: members
// keep their order (the last of a repeated key wins, in the first one's place); an escaped lone
// surrogate stays in its three-byte form, which the core's values refuse one by one; a whole
// number outside the signed 64-bit range becomes {"$bigint": "<its digits>"}.
Json decode(std::string_view text);

// The value of a JSON text, or none when it is not one (no failure raised).
std::optional<Json> try_decode(std::string_view text);

// A value that counts as set: not null, false, 0, an empty string, array or object.
inline bool truthy(const Json& value) { return corebridge::_truthy(value); }

}  // namespace cloud::answer_json
