// The calendar reader's records as JSON, through a writer: JsonTextWriter for a result written
// straight to text, JsonTreeWriter for a value. Keys go in byte order, as a Json object holds them.
#pragma once

#include <optional>
#include <string>

#include "core/ical/ical.h"
#include "core/rules/timeutil.h"

namespace orvane {

template <class Writer>
void feeds_write_opt_text(Writer& w, const std::optional<std::string>& s) {
  if (s) w.value(std::string_view(*s));
  else w.null();
}

template <class Writer>
void feeds_item_write(Writer& w, const FeedItem& item) {
  w.begin_object();
  w.key("all_day");
  w.value(item.all_day);
  w.key("cancelled");
  w.value(item.cancelled);
  w.key("course");
  feeds_write_opt_text(w, item.course());
  w.key("description");
  w.value(std::string_view(item.description()));
  w.key("due");
  w.value(std::string_view(timeutil_isoformat(item.due)));
  w.key("key");
  w.value(std::string_view(item.key));
  w.key("kind");
  w.value(item.is_event ? "event" : "assignment");
  w.key("occurrence");
  feeds_write_opt_text(w, item.occurrence);
  w.key("summary");
  w.value(std::string_view(item.summary()));
  w.key("title");
  w.value(std::string_view(item.title()));
  w.key("uid");
  w.value(std::string_view(item.uid()));
  w.key("url");
  feeds_write_opt_text(w, item.url());
  w.end_object();
}

// The answer of the parse command: the items, the calendar's name, the counts and the zone's name
// (none when no named zone was asked for).
template <class Writer>
void feeds_parse_write(Writer& w, const ParsedCalendar& cal, const std::optional<std::string>& zone_name) {
  w.begin_object();
  w.key("items");
  w.begin_array();
  for (const FeedItem& item : cal.items) feeds_item_write(w, item);
  w.end_array();
  w.key("name");
  feeds_write_opt_text(w, cal.name);
  w.key("skipped");
  w.value(static_cast<std::uint64_t>(cal.skipped));
  w.key("truncated");
  w.value(cal.truncated);
  w.key("zone");
  feeds_write_opt_text(w, zone_name);
  w.end_object();
}

}  // namespace orvane
