// Time-zone names of calendars, the calendar's own zone definitions, and the arithmetic
// between wall clocks and instants that calendar values need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ical/ical_property.h"
#include "core/ical/ical_recurrence.h"
#include "core/ical/ical_time.h"
#include "core/rules/timeutil.h"

namespace orvane {

// A zone of the time-zone database, found by name.
struct NamedZone {
  const date::time_zone* tz = nullptr;
  std::string_view name;  // the database's own spelling
};

// Every zone name the database lists (the system's "localtime" entry left out), sorted.
// Empty when the database cannot be loaded.
const std::vector<std::string>& ical_zone_names();
std::optional<NamedZone> ical_resolve_iana(std::string_view name);
// IANA names (exact, then ignoring ASCII case), Windows names, then prefixed names.
std::optional<NamedZone> ical_resolve_tzid(std::string_view name);

// One STANDARD or DAYLIGHT block.
struct Observance {
  IcalSeconds onset = 0;
  std::optional<RecurrenceRule> rule;
  std::vector<IcalSeconds> extra_onsets;
  std::int32_t offset_to = 0;
  std::optional<std::int32_t> offset_from;
  // The rule's onsets over a span of wall clocks, kept for later lookups of one parse.
  mutable bool memo_valid = false;
  mutable IcalSeconds memo_lo = 0, memo_hi = 0;
  mutable std::vector<IcalSeconds> memo_onsets;
};

struct VTimezoneDef {
  std::string tzid;
  std::vector<Observance> observances;
};
using VTimezoneDefs = std::vector<VTimezoneDef>;

std::optional<Observance> ical_observance_build(IcalProps props);
std::optional<std::int32_t> ical_parse_utc_offset(std::string_view text);
std::int32_t ical_vtimezone_offset(const std::vector<Observance>& observances, IcalSeconds wall);

std::optional<IcalTime> ical_parse_value(const VTimezoneDefs& defs, std::span<const IcalParam> params,
                                         std::string_view value);
std::vector<IcalTime> ical_value_list(const VTimezoneDefs& defs, std::span<const IcalParam> params,
                                      std::string_view value);

std::int32_t ical_named_offset_at(const date::time_zone* tz, IcalSeconds utc);
// Gap: moved forward by the gap's length; fold: the earlier instant.
IcalSeconds ical_zone_local_to_instant(const date::time_zone* tz, IcalSeconds wall);
std::optional<IcalSeconds> ical_to_utc(const VTimezoneDefs& defs, const IcalTime& t);
std::int32_t ical_zone_offset_at(const CalendarZone& zone, IcalSeconds utc);
AwareTime ical_local_in_zone(const CalendarZone& zone, IcalSeconds wall);
AwareTime ical_utc_in_zone(const CalendarZone& zone, IcalSeconds utc);
// A UTC reading as the wall clock of a value's zone.
IcalSeconds ical_utc_to_zone_local(const VTimezoneDefs& defs, const CalendarZone& caller, IcalSeconds utc,
                                   const ZoneRef& zone);

struct DueTime {
  AwareTime due;
  bool all_day = false;
};
// Dates become 23:59 of the day; timed values at 00:00 or 09:00 move a minute earlier so they
// are never read as date-only dues.
DueTime ical_due_time(const VTimezoneDefs& defs, const CalendarZone& zone, const IcalTime& t);

inline AwareTime ical_aware(IcalSeconds utc, std::int32_t offset_s) {
  return AwareTime{SysMicros(std::chrono::seconds(utc)), offset_s};
}
inline IcalSeconds ical_unix_seconds(const AwareTime& t) {
  return std::chrono::floor<std::chrono::seconds>(t.instant.time_since_epoch()).count();
}

}  // namespace orvane
