// The feed side's follow-up after a sync pull has been written: merging imports of one address,
// pruning stale caches and carrying calendar changes pulled on links into this device's tasks.
#pragma once

#include <map>
#include <string>

#include "core/feeds/feeds_records.h"
#include "core/ical/ical_time.h"
#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/result.h"

namespace orvane {

// Link rows of kind 'link', not removed, as they were before the pull, by id.
using PreviousLinks = std::map<std::string, LinkRow>;

// The due a task takes for a calendar value, by how its old due matched the old value
// (0 a date, 1 an instant, 2 a wall clock).
AwareTime feeds_task_due_for(const AwareTime& calendar_value, int kind, const CalendarZone& zone);

// Runs in a transaction of its own once the apply has committed; answers the number of imports
// merged plus tasks written.
Result<int> feeds_after_pull(Library& lib, const Json& args, const PreviousLinks& previous);

}  // namespace orvane
