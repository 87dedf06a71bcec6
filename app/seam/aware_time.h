// The application's model of time: aware date-times with a fixed UTC offset, the local clock,
// and the ISO-8601 text that carries every instant across to the core. The Store's records carry
// these types; the time rules the views share build on them in rules/timefmt.h.
#pragma once

#include <date/date.h>

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace timefmt {

using Micros = std::chrono::microseconds;
using WallMicros = date::local_time<Micros>;  // a wall clock without an offset
using SysMicros = date::sys_time<Micros>;     // a UTC instant

// A fixed UTC offset (seconds east of UTC) and, when it came from the system's zone, the zone's
// abbreviation at that moment. It carries no daylight-saving rules.
struct FixedZone {
  std::int32_t offset_s = 0;
  std::optional<std::string> abbrev;
};

// A date and wall-clock time to the microsecond with a fixed offset (seconds east of UTC) and,
// when it came from the system's zone, the zone's abbreviation. Compares by instant.
struct AwareDateTime {
  WallMicros wall{};
  std::int32_t offset_s = 0;
  std::optional<std::string> abbrev;

  SysMicros instant() const { return SysMicros(wall.time_since_epoch() - std::chrono::seconds(offset_s)); }
  FixedZone zone() const { return {offset_s, abbrev}; }
  friend bool operator==(const AwareDateTime& a, const AwareDateTime& b) { return a.instant() == b.instant(); }
  friend std::strong_ordering operator<=>(const AwareDateTime& a, const AwareDateTime& b) {
    return a.instant() <=> b.instant();
  }
};

// A date-time without an offset.
using NaiveDateTime = WallMicros;

// ---- The clock and the system's zone ------------------------------------------------------

// What "now" is; tests put a clock of their own in place. nullptr goes back to the system clock.
using ClockFn = std::function<SysMicros()>;
// Answers the clock in place before.
ClockFn set_clock(ClockFn clock);

// The local offset (and abbreviation) the system has in force at an instant. Follows TZ.
std::int32_t local_offset_at(SysMicros instant, std::optional<std::string>* abbrev = nullptr);

// The current local date and time with the offset (and abbreviation) in force now.
AwareDateTime now_local();
// The current instant alone, from the same clock: no look at the local zone.
SysMicros now_instant();

// The instant on the local clock, with the offset (and abbreviation) in force at that instant.
AwareDateTime at_local_offset(SysMicros instant);
// The instant on the clock of `zone`: the same moment, another wall clock.
AwareDateTime at_zone(SysMicros instant, const FixedZone& zone);

// ---- ISO text -----------------------------------------------------------------------------

// ISO-8601 with offset ("+00:00", never "Z"); six fraction digits only when not zero.
std::string to_iso(const AwareDateTime& value);
// The same text appended to `out`.
void append_iso(std::string& out, const AwareDateTime& value);
// A naive value first takes the current local offset, wall clock kept.
std::string to_iso(const NaiveDateTime& value);
std::optional<std::string> to_iso(const std::optional<AwareDateTime>& value);

// Nothing for an empty text. A text without an offset takes the current local offset.
// Unreadable text: orvane_core::ValueError "Invalid isoformat string: '<text>'".
std::optional<AwareDateTime> parse_iso(std::string_view text);
std::optional<AwareDateTime> parse_iso(const std::optional<std::string>& text);
// The ValueError parse_iso raises for unreadable text.
[[noreturn]] void invalid_iso(std::string_view text);

// ---- Wall-clock dues ----------------------------------------------------------------------

// The same date and wall clock carrying `tz` (the current local zone when nothing): relabelled,
// not converted, so a 9:00 due stays 9:00 across an offset change.
AwareDateTime local_due(const AwareDateTime& due, const std::optional<FixedZone>& tz = std::nullopt);

// That wall-clock time on that day with the local offset in force then. A time skipped by a
// clock change is read at the offset before it and given at the offset after it; a time that
// occurs twice gives its first occurrence. Hour 0..23, minute and second 0..59, else ValueError.
AwareDateTime local_at(const date::year_month_day& day, int hour, int minute = 0, int second = 0);

}  // namespace timefmt
