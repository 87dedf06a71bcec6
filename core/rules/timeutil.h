// Aware times with fixed offsets, ISO-8601 text, and the few calendar steps every time rule
// builds on. No zone rules apply here except through the local-zone seam below.
#pragma once

#include <date/date.h>

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_io.h"
#include "core/base/result.h"

namespace orvane {

using Micros = std::chrono::microseconds;
using SysMicros = date::sys_time<Micros>;     // a UTC instant
using WallMicros = date::local_time<Micros>;  // a wall clock without offset

// An instant with a fixed UTC offset (-86399..86399 seconds). Compares by instant.
struct AwareTime {
  SysMicros instant{};
  std::int32_t offset_s = 0;

  WallMicros wall() const { return WallMicros(instant.time_since_epoch() + std::chrono::seconds(offset_s)); }
  static AwareTime from_wall(WallMicros wall, std::int32_t offset_s) {
    return {SysMicros(wall.time_since_epoch() - std::chrono::seconds(offset_s)), offset_s};
  }
  date::year_month_day local_date() const { return date::year_month_day(date::floor<date::days>(wall())); }

  friend bool operator==(const AwareTime& a, const AwareTime& b) { return a.instant == b.instant; }
  friend std::strong_ordering operator<=>(const AwareTime& a, const AwareTime& b) { return a.instant <=> b.instant; }
};

struct WeekStart {
  int first_weekday = 6;  // Monday 0 .. Sunday 6; only 0 or 6
  int hour = 9;           // 6..12
  bool operator==(const WeekStart&) const = default;
};

CoreError timeutil_err_date_range();

Result<AwareTime> timeutil_parse_iso(std::string_view text, std::int32_t default_offset_s);
Result<AwareTime> timeutil_parse_iso_at(std::string_view text, std::int32_t offset_s);
std::string timeutil_isoformat(const AwareTime& t);
// The same text, appended to `out`.
void timeutil_isoformat_append(std::string& out, const AwareTime& t);
// Whether `text`, which timeutil_parse_iso read as `t`, is already what timeutil_isoformat(t)
// writes, so a stored time can be copied instead of written again. False when unsure.
bool timeutil_isoformat_is(std::string_view text, const AwareTime& t);
// Whether `text` reads as a time and is already what timeutil_isoformat writes for it, without
// making the time: a listing copies such a stored time and reads only the others.
bool timeutil_is_isoformat_text(std::string_view text);
std::string timeutil_date_text(const date::year_month_day& d);
Result<AwareTime> timeutil_to_local(const AwareTime& t, std::int32_t offset_s);
AwareTime timeutil_start_of_day(const AwareTime& t);
Result<AwareTime> timeutil_add_days(const AwareTime& t, std::int64_t days);
Result<date::year_month_day> timeutil_parse_date(std::string_view text);
Result<std::vector<date::year_month_day>> timeutil_parse_date_list(const Json& array, std::string_view key);
WeekStart timeutil_parse_week_start(const std::optional<std::string>& text);
Result<AwareTime> timeutil_start_of_week(const AwareTime& t, int first_weekday);
// Monday 0 .. Sunday 6.
int timeutil_weekday(const date::year_month_day& d);
// True when the local year of t lies in 1..9999.
bool timeutil_in_range(const AwareTime& t);

Result<AwareTime> args_iso(const Json& args, std::string_view key);
WeekStart args_week_start(const Json& args);
Result<date::year_month_day> args_date(const Json& args, std::string_view key);

// The machine's local zone: the one place the core asks the operating system about time zones.
// Goes through localtime_r and tm_gmtoff, so it follows TZ.
std::optional<std::int32_t> timeutil_local_offset_at(std::int64_t unix_seconds);
// Before localtime_r: a changed TZ takes effect at once, a changed system zone within a second.
void timeutil_read_zone_if_changed();
SysMicros timeutil_clock_now();
// Now on the machine's clock in the local zone's current offset.
AwareTime timeutil_local_now();
Result<AwareTime> timeutil_local_datetime(WallMicros wall, std::int32_t hint_offset_s);
Result<AwareTime> timeutil_from_unix_offset(SysMicros instant, std::int32_t offset_s);

}  // namespace orvane
