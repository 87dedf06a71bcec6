// The health check run before a library is opened, and the recovery of a damaged library:
// the damaged file is set aside (never deleted) and the newest healthy snapshot copied back.
#pragma once

#include <optional>
#include <string>

#include "core/safety/safety.h"
#include "core/rules/timeutil.h"

namespace orvane {

// True for a missing file, an empty one without snapshots, and a database that is no other
// program's and whose quick check answers only "ok".
bool safety_is_healthy(const fs::path& path);

// "YYYY-MM-DD" for unit "day", else "YYYYMMDD-HHMMSS", both in now's own offset.
std::string safety_date_text(const AwareTime& now, std::string_view unit);

struct RecoverOutcome {
  fs::path set_aside;
  std::optional<fs::path> restored_from;
};
// Acts only on the library's own place (safety_check_library_path), on whatever lies there.
// The library and its journal files are set aside together: until the library's own name is
// gone nothing is lost, and after that an open finishes the recovery
// (safety_finish_interrupted_recovery).
Result<RecoverOutcome> safety_recover(const fs::path& library_path, const AwareTime& now);

// Run before a library is opened. With the library in place it drops the names of a set-aside
// that was never finished; with the library missing or empty it moves an orphaned write-ahead
// log to its set-aside copy and restores the newest healthy snapshot, as the interrupted
// recovery would have. A log that belongs to no set-aside copy is an I/O error: no new library
// is made over it.
Status safety_finish_interrupted_recovery(const fs::path& library_path);

}  // namespace orvane
