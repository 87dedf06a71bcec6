// The database-free commands of time texts, dues, calendars, statistics, planning, insights and
// wrap-ups, with the backup file name and check.
#pragma once

#include <string_view>

#include "json_io.h"
#include "reply.h"

namespace orvane {

PureOutcome analytics_pure_dispatch(std::string_view method, const Json& args);

}  // namespace orvane
