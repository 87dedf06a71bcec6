// The feed side's follow-up after a sync pull has been written: merging imports of one address,
// pruning stale caches and carrying calendar changes pulled on links into this device's tasks.
#pragma once

#include <map>
#include <string>

#include "feeds_records.h"
#include "json_io.h"
#include "library.h"
#include "result.h"

namespace orvane {

// Link rows of kind 'link', not removed, as they were before the pull, by id.
using PreviousLinks = std::map<std::string, LinkRow>;

// Runs in a transaction of its own once the apply has committed; answers the number of imports
// merged plus tasks written. Not built yet: it changes nothing and answers 0.
Result<int> feeds_after_pull(Library& lib, const Json& args, const PreviousLinks& previous);

}  // namespace orvane
