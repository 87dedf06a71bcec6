// Wall clocks, dates and zone references of calendar values, kept as whole seconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/rules/civil_days.h"

namespace date {
class time_zone;
}

namespace orvane {

// Seconds since 1970-01-01 00:00 of a clock without offset (a wall clock or a UTC reading).
using IcalSeconds = std::int64_t;
inline constexpr IcalSeconds kDaySeconds = 86400;

using IcalDate = CivilDate;

// Days since 1970-01-01 of a valid civil date, and back: the rules' conversion by the reader's names.
inline std::int64_t ical_days_from_civil(int y, unsigned m, unsigned d) { return civil_to_days(y, m, d); }
inline IcalDate ical_civil_from_days(std::int64_t days) { return civil_from_days(days); }
bool ical_valid_date(int y, unsigned m, unsigned d);
inline unsigned ical_days_in_month(int y, unsigned m) { return civil_days_in_month(y, m); }
// Monday 0 .. Sunday 6.
int ical_weekday_of_days(std::int64_t days);

inline std::int64_t ical_floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
inline std::int64_t ical_day_of(IcalSeconds s) { return ical_floor_div(s, kDaySeconds); }

// The representable range of wall clocks: 0001-01-01 00:00:00 .. 9999-12-31 23:59:59.
IcalSeconds ical_min_seconds();
IcalSeconds ical_max_seconds();
// Keeps a wall clock between 0001-01-02 00:00:00 and 9999-12-30 23:59:00.
IcalSeconds ical_clamp_naive(IcalSeconds wall);

// "%Y%m%d", "%Y%m%dT%H%M%S" (with a trailing Z when asked).
std::string ical_format_date(std::int64_t days);
std::string ical_format_date_time(IcalSeconds s, bool utc_mark);

// The same texts held in place: occurrence keys are made by the thousand.
struct IcalStamp {
  char text[16];
  std::uint8_t size = 0;
  std::string_view view() const { return {text, size}; }
};
IcalStamp ical_stamp_date(std::int64_t days);
IcalStamp ical_stamp_date_time(IcalSeconds s, bool utc_mark);

std::string ical_upper_ascii(std::string_view s);
std::string ical_lower_ascii(std::string_view s);
bool ical_iequals_ascii(std::string_view a, std::string_view b);

// Exactly eight digits of a valid date, after trimming.
std::optional<std::int64_t> ical_parse_date(std::string_view text);
struct IcalDateTime {
  IcalSeconds wall = 0;
  bool utc = false;
};
std::optional<IcalDateTime> ical_parse_date_time(std::string_view text);

// Where one value's wall clock belongs.
struct ZoneRef {
  enum class Kind : std::uint8_t { Utc, Named, Calendar, Floating };
  Kind kind = Kind::Floating;
  const date::time_zone* tz = nullptr;  // Named
  std::size_t def = 0;                  // Calendar: position in the calendar's definitions
};

// A date (wall at midnight, no zone) or a date-time with its zone.
struct IcalTime {
  bool is_date = false;
  IcalSeconds wall = 0;
  ZoneRef zone;
};

// The zone due times are expressed in: a named zone, or a fixed offset when tz is null.
struct CalendarZone {
  const date::time_zone* tz = nullptr;
  std::int32_t offset_s = 0;
  std::string_view name;  // the database name of a named zone (static storage)
};

}  // namespace orvane
