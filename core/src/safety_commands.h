// The safety commands: the daily snapshot of the open library, and the file checks that need none.
#pragma once

#include <string_view>

#include "json_io.h"
#include "library.h"
#include "reply.h"

namespace orvane {

TableOutcome safety_library_dispatch(Library& lib, std::string_view method, const Json& args);
PureOutcome safety_pure_dispatch(std::string_view method, const Json& args);

}  // namespace orvane
