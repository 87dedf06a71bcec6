// The time rules the views share, over the application's model of time (seam/aware_time.h):
// day and week bounds, due rules, duration and due texts, typed times of day.
#pragma once

#include <date/date.h>

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "seam/aware_time.h"
#include "seam/corebridge_json.h"

namespace timefmt {

using corebridge::Json;

// An hour and a minute of a typed time of day.
using TimeOfDay = std::pair<int, int>;
// The end of the day as a typed time: the day's last minute.
inline constexpr TimeOfDay MIDNIGHT{23, 59};

// ---- The way to the core's database-free commands -----------------------------------------

// True when the core answers the rules below (always, outside a corebridge::force scope).
bool _core_bridge();
// One database-free command; its failure reaches the caller unchanged.
Json _pure(std::string_view method, const Json& args);
// The date and wall clock of `text` (ISO forms of parse_iso) carrying `zone`.
AwareDateTime _wall(std::string_view text, const FixedZone& zone);

// ---- Day and week bounds, date-only and overdue rules -------------------------------------

// 00:00 of dt's own date at dt's own offset.
AwareDateTime start_of_day(const AwareDateTime& dt);
// 00:00 of the next date at dt's offset (exactly 24 hours after the start of day). Out of the
// years 1..9999: "date value out of range" (ValueError from the core, OverflowError in-process).
AwareDateTime end_of_day(const AwareDateTime& dt);
// 00:00 of the week's first day (Monday 0 .. Sunday 6) on or before dt's date. Without a
// first weekday the library's week start preference decides (Sunday when none is open).
AwareDateTime start_of_week(const AwareDateTime& dt, std::optional<int> first_weekday = std::nullopt);
// A wall clock of 00:00 or 09:00 at the due's own offset (seconds not looked at).
bool is_date_only(const AwareDateTime& due);
// The due is re-read at now's offset first; a date-only due is overdue from 00:00 of the
// following day, any other once it lies strictly before now. `now` defaults to now_local().
bool is_overdue(const std::optional<AwareDateTime>& due, const std::optional<AwareDateTime>& now = std::nullopt,
                bool completed = false);

// ---- Duration and due texts ---------------------------------------------------------------

// "0 hours", "45 min", "1 hour", "1.5 hours", ...
std::string format_hours(std::int64_t minutes);
// "0m", "45m", "1h", "1h 30m", ...
std::string format_minutes_chip(std::int64_t minutes);
// The pattern filled from when's own wall-clock fields, with "%-d" and "%-I" on every
// platform; English names always. The core formats it unless the pattern holds "%Z"; a code it
// refuses makes the whole pattern go through the C library's formatter in the "C" locale.
std::string strftime(const AwareDateTime& when, std::string_view pattern);
// A bare calendar date (hour 0, no zone): never reaches the core.
std::string strftime(const date::year_month_day& when, std::string_view pattern);
// "No due date", "Today, 9:30 AM", "Yesterday", "3 days ago", "Thu, Mar 5", "Mar 12, 5:00 PM".
std::string format_due(const std::optional<AwareDateTime>& due, const std::optional<AwareDateTime>& now = std::nullopt);

// ---- Typed time of day --------------------------------------------------------------------

// "3pm", "3:30 p.m.", "1530", "9", "noon", "midnight" (MIDNIGHT), ...; nothing when unreadable.
std::optional<TimeOfDay> parse_time_of_day(const QString& text);

}  // namespace timefmt
