// One cleaned copy of the library per calendar day in the "backups" folder beside it.
#pragma once

#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/result.h"

namespace orvane {

inline constexpr std::int64_t kSnapshotKeepDefault = 7;

// Answers the path of the snapshot written now, or null when none was (no live task, or
// the day already has one). Old snapshots beyond `keep` are pruned.
Result<Json> safety_daily_snapshot(Library& lib, const Json& args);

}  // namespace orvane
