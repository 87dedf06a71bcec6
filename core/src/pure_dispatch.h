// The commands that need no database: time texts, calendars, statistics, insights, planning.
#pragma once

#include <string_view>

#include "json_io.h"
#include "reply.h"

namespace orvane {

PureOutcome lib_call_pure_dispatch(std::string_view method, const Json& args);

}  // namespace orvane
