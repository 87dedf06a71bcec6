// The download state and calendar text that each calendar feed caches in meta.
#pragma once

#include "result.h"
#include "sql.h"

namespace orvane {

// Deletes cached feed keys whose feed is gone; answers how many rows went.
Result<int> feeds_prune_orphan_cache(Connection& conn);

}  // namespace orvane
