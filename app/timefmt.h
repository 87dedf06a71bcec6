// The application's model of time: aware date-times with a fixed UTC offset, the local clock,
// and the ISO-8601 text that carries every instant across to the core.
#pragma once

#include <date/date.h>

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace timefmt {

using Micros = std::chrono::microseconds;
using WallMicros = date::local_time<Micros>;  // a wall clock without an offset
using SysMicros = date::sys_time<Micros>;     // a UTC instant

// A date and wall-clock time to the microsecond with a fixed offset (seconds east of UTC) and,
// when it came from the system's zone, the zone's abbreviation. Compares by instant.
struct AwareDateTime {
  WallMicros wall{};
  std::int32_t offset_s = 0;
  std::optional<std::string> abbrev;

  SysMicros instant() const { return SysMicros(wall.time_since_epoch() - std::chrono::seconds(offset_s)); }
  friend bool operator==(const AwareDateTime& a, const AwareDateTime& b) { return a.instant() == b.instant(); }
  friend std::strong_ordering operator<=>(const AwareDateTime& a, const AwareDateTime& b) {
    return a.instant() <=> b.instant();
  }
};

// A date-time without an offset.
using NaiveDateTime = WallMicros;

// The local offset (and abbreviation) the system has in force at an instant.
std::int32_t local_offset_at(SysMicros instant, std::optional<std::string>* abbrev = nullptr);

AwareDateTime now_local();

// ISO-8601 with offset ("+00:00", never "Z"); six fraction digits only when not zero.
std::string to_iso(const AwareDateTime& value);
// A naive value first takes the current local offset, wall clock kept.
std::string to_iso(const NaiveDateTime& value);
std::optional<std::string> to_iso(const std::optional<AwareDateTime>& value);

// Nothing for an empty text. A text without an offset takes the current local offset.
// Unreadable text: orvane_core::ValueError "Invalid isoformat string: '<text>'".
std::optional<AwareDateTime> parse_iso(std::string_view text);
std::optional<AwareDateTime> parse_iso(const std::optional<std::string>& text);

}  // namespace timefmt
