// Recognising a reset calendar address: a new address whose calendar shares most of its
// items with an import already in the library.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/feeds/feeds_records.h"
#include "core/ical/ical_time.h"
#include "core/store/library.h"
#include "core/base/result.h"
#include "core/rules/timeutil.h"

namespace orvane {

// The first import of this source that shares at least half of each side's item keys.
Result<std::optional<FeedRow>> feeds_match_existing_calendar(Library& lib, const std::vector<FeedRow>& imports,
                                                             std::string_view source,
                                                             const std::unordered_set<std::string>& new_keys,
                                                             const AwareTime& now, const CalendarZone& zone);

}  // namespace orvane
