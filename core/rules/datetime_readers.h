// The two readers of date-time texts in backups, exports and sync rows: ISO dates in calendar
// and week form, basic and separated times, offsets down to microseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/rules/timeutil.h"

namespace orvane {

struct BackupDateTime {
  std::string text;   // normalized: YYYY-MM-DDTHH:MM:SS[.ffffff]+HH:MM[:SS[.ffffff]]
  SysMicros instant;  // wall clock minus offset
};

// Text without an offset takes `default_offset_s`. Field errors carry their own messages.
Result<BackupDateTime> backup_parse_datetime(std::string_view text, std::int32_t default_offset_s);

// A server time, cursor or row time: none for a value that is not truthy. Text without an offset
// is read in `now_offset_s`, else in the machine's current offset.
Result<std::optional<SysMicros>> sync_read_iso_time(const Json& value, std::optional<std::int32_t> now_offset_s);

}  // namespace orvane

namespace orvane {

// Server time text: UTC as YYYY-MM-DDTHH:MM:SS.mmmZ (milliseconds rounded down).
std::string sync_utc_text(SysMicros instant);
// The offset of a command's `now`: none when absent or null; text read with offset 0 when it
// has none; any other value is refused.
Result<std::optional<std::int32_t>> sync_args_now(const Json& args);
// A server time as the library stores it: server time text, or local ISO text with offset.
Result<std::optional<std::string>> sync_remote_time(const Json& value, bool utc,
                                                    std::optional<std::int32_t> now_offset_s);
// A pull cursor moved back by the overlap of ten seconds; none for a value that is not truthy.
Result<std::optional<std::string>> sync_cursor_back(const Json& value, std::optional<std::int32_t> now_offset_s);

}  // namespace orvane
