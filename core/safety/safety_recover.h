// The health check run before a library is opened, and the recovery of a damaged library:
// the damaged file is set aside (never deleted) and the newest healthy snapshot copied back.
#pragma once

#include <optional>
#include <string>

#include "core/safety/safety.h"
#include "core/rules/timeutil.h"

namespace orvane {

// True for a missing or empty file and for a database whose quick check answers only "ok".
bool safety_is_healthy(const fs::path& path);

// "YYYY-MM-DD" for unit "day", else "YYYYMMDD-HHMMSS", both in now's own offset.
std::string safety_date_text(const AwareTime& now, std::string_view unit);

struct RecoverOutcome {
  fs::path set_aside;
  std::optional<fs::path> restored_from;
};
Result<RecoverOutcome> safety_recover(const fs::path& library_path, const AwareTime& now);

}  // namespace orvane
