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
  IcalProps props;
  bool is_todo = false;
};

struct RawCalendar {
  std::vector<RawComponent> components;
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

// Parses one content line; false when the line is not usable.
bool ical_read_content_line(std::string_view line, IcalProperty& out);
RawCalendar ical_read_components(std::string_view text, bool& saw_calendar);
void ical_read_items(RawCalendar&& raw, ReaderConfig& cfg, ParsedCalendar& out);

}  // namespace orvane
