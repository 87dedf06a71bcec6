// The arguments feed commands share: an item's key, the calendar text, and the zone that floating
// times are read in.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/ical/ical.h"

namespace orvane {

Result<std::string> args_item_key(const Json& args);
Result<std::string> args_required_ics(const Json& args);
// The `tz` zone when it resolves, else the fixed offset of now.
CalendarZone feeds_item_zone(const Json& args, std::int32_t now_offset_s);

}  // namespace orvane
