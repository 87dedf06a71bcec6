// Removing calendar imports and merging imports that share one address.
#pragma once

#include <string_view>

#include "core/base/result.h"

namespace orvane {

struct Library;

// Tombstones the import (name and address blanked) and drops its cached download, even when
// no row changed, so a retried removal still clears leftovers. Answers the rows changed.
Result<int> feeds_soft_delete(Library& lib, std::string_view feed_id);
// Merges live imports with equal addresses into the one with the smallest id; answers how
// many were merged away.
Result<int> feeds_merge_duplicates(Library& lib);
Result<int> feeds_merge_duplicates_secure(Library& lib);

}  // namespace orvane
