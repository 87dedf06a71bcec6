// Small helpers for the calendar reader's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ical/ical.h"
#include "core/ical/ical_zones.h"

namespace orvane::testing {

// Joins lines with CR LF and wraps them in a calendar.
inline std::string ics(const std::vector<std::string>& lines) {
  std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  // No line is folded here; a test that wants a fold passes the continuation as its own element,
  // starting with a space.
  for (const std::string& l : lines) out += l + "\r\n";
  out += "END:VCALENDAR\r\n";
  return out;
}

inline AwareTime at(const char* iso) {
  auto t = timeutil_parse_iso(iso, 0);
  EXPECT_TRUE(t.ok()) << iso;
  // EXPECT_TRUE does not stop the function, so the result is tested again before it is read; a bad
  // text yields a default AwareTime beside the recorded failure.
  return t.ok() ? *t : AwareTime{};
}

// With a null tz the offset alone describes the zone; named_zone does the reverse, setting tz and
// leaving the offset 0.
inline CalendarZone fixed_zone(int offset_s) { return CalendarZone{nullptr, offset_s, {}}; }

inline CalendarZone named_zone(const char* name) {
  auto z = ical_resolve_tzid(name);
  EXPECT_TRUE(z.has_value()) << name;
  return z ? CalendarZone{z->tz, 0, z->name} : CalendarZone{};
}

inline ParsedCalendar parse_ok(const std::string& text, const char* now = "2024-03-01T12:00:00+00:00",
                               CalendarZone zone = fixed_zone(0)) {
  auto r = ical_parse(text, at(now), zone);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text);
  return r.ok() ? std::move(r).value() : ParsedCalendar{};
}

// Follows the order of cal.items and keeps repeats, so entry i here and entry i of dues_of belong
// to the same item.
inline std::vector<std::string> keys_of(const ParsedCalendar& cal) {
  std::vector<std::string> out;
  for (const FeedItem& i : cal.items) out.emplace_back(i.key);
  return out;
}

inline std::vector<std::string> dues_of(const ParsedCalendar& cal) {
  std::vector<std::string> out;
  for (const FeedItem& i : cal.items) out.push_back(timeutil_isoformat(i.due));
  return out;
}

}  // namespace orvane::testing
