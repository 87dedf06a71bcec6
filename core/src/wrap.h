// Week and month wrap-ups: what the period that just ended held, and what lies ahead.
#pragma once

#include <optional>
#include <string_view>

#include "json_io.h"
#include "result.h"

namespace orvane {

// The wrap-up command table; nullopt for a name that is not its own.
std::optional<Result<Json>> wrap_compute(std::string_view method, const Json& args);

}  // namespace orvane
