// The two readers of date-time texts in backups, exports and sync rows: ISO dates in calendar
// and week form, basic and separated times, offsets down to microseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json_io.h"
#include "result.h"
#include "timeutil.h"

namespace orvane {

struct BackupDateTime {
  std::string text;    // normalized: YYYY-MM-DDTHH:MM:SS[.ffffff]+HH:MM[:SS[.ffffff]]
  SysMicros instant;   // wall clock minus offset
};

// Text without an offset takes `default_offset_s`. Field errors carry their own messages.
Result<BackupDateTime> backup_parse_datetime(std::string_view text, std::int32_t default_offset_s);

// A server time, cursor or row time: none for a value that is not truthy. Text without an offset
// is read in `now_offset_s`, else in the machine's current offset.
Result<std::optional<SysMicros>> sync_read_iso_time(const Json& value, std::optional<std::int32_t> now_offset_s);

}  // namespace orvane
