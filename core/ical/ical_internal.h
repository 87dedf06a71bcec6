// What the two stages of the calendar reader hand each other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ical/ical.h"
#include "core/ical/ical_property.h"
#include "core/ical/ical_zones.h"

namespace orvane {

inline constexpr std::size_t kIcalMaxComponents = 5000;
inline constexpr std::size_t kIcalMaxItems = 10000;

struct RawComponent {
  IcalProps props;  // views into the RawCalendar it came from
  bool is_todo = false;
};

// The components of a text with everything they hold: the unfolded text their views point
// into and the arenas of their properties and parameters.
struct RawCalendar {
  explicit RawCalendar(IcalTextStore& store) : unfolded(store.unfolded()) {}
  // The unfolded lines, each ended by '\n': the parsed calendar's, whose items keep viewing it.
  std::string& unfolded;
  IcalArena<IcalProperty> props;
  IcalArena<IcalParam> params;
  IcalVector<RawComponent> components;
  VTimezoneDefs defs;
  std::optional<std::string> name;
  std::uint64_t skipped = 0;
  bool truncated = false;
};

// The working record shared by every series of one parse.
struct ReaderConfig {
  const VTimezoneDefs* defs = nullptr;
  CalendarZone zone;
  AwareTime window_start;
  AwareTime window_end;
  std::uint64_t skipped = 0;
  std::uint64_t budget = kIcalExpansionBudget;
};

// Parses one content line in place: names are upper-cased where they stand, and `out` views
// `line` and `params` (its parameters). False when the line is not usable.
bool ical_read_content_line(std::span<char> line, IcalProperty& out, std::vector<IcalParam>& params);
// Reads the components into `raw`, which must stay where it is while its views are used.
void ical_read_components(std::string_view text, RawCalendar& raw, bool& saw_calendar);
void ical_read_items(RawCalendar&& raw, ReaderConfig& cfg, ParsedCalendar& out);

}  // namespace orvane
