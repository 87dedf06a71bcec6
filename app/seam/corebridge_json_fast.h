// A fast reader for the core's result texts: simdjson parses, the order-keeping value is built
// from its document. Whatever it is unsure of is left to the careful reader behind json_loads.
#pragma once

#include <optional>
#include <string_view>

#include "seam/corebridge_json.h"

namespace corebridge {

// The value json_loads would give for `text`, or nullopt to ask the careful reader.
std::optional<Json> json_loads_fast(std::string_view text);

}  // namespace corebridge
