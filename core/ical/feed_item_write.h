// The calendar reader's records as JSON, through a writer: JsonTextWriter for a result written
// straight to text, JsonTreeWriter for a value. Keys go in byte order, as a Json object holds them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/base/json_io.h"
#include "core/ical/ical.h"
#include "core/rules/timeutil.h"

namespace orvane {

// Descriptions shorter than this are escaped where they are written.
inline constexpr std::size_t kFeedsEscapeOnceBytes = 256;

template <class Writer>
void feeds_write_opt_text(Writer& w, const std::optional<std::string>& s) {
  if (s) w.value(std::string_view(*s));
  else w.null();
}

template <class Writer>
void feeds_write_time(Writer& w, const AwareTime& t) {
  if constexpr (requires { w.written_value(std::string_view()); }) {
    // A time needs no escaping, and one buffer per thread spares each item an allocation.
    thread_local std::string json;
    json.assign(1, '"');
    timeutil_isoformat_append(json, t);
    json += '"';
    w.written_value(json);
  } else {
    w.value(std::string_view(timeutil_isoformat(t)));
  }
}

// `description_json`, when given, is the description already written as a JSON string.
template <class Writer>
void feeds_item_write(Writer& w, const FeedItem& item, std::string_view description_json = {}) {
  w.begin_object();
  w.key("all_day");
  w.value(item.all_day);
  w.key("cancelled");
  w.value(item.cancelled);
  w.key("course");
  feeds_write_opt_text(w, item.course());
  w.key("description");
  if constexpr (requires { w.written_value(description_json); }) {
    if (!description_json.empty()) w.written_value(description_json);
    else w.value(std::string_view(item.description()));
  } else {
    w.value(std::string_view(item.description()));
  }
  w.key("due");
  feeds_write_time(w, item.due);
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
  if constexpr (requires { w.written_value(std::string_view()); }) {
    // The occurrences of a series share one description: it is escaped once and copied after.
    // A text no other item shares is written where it stands.
    std::unordered_map<const FeedItemText*, std::string> escaped;
    for (const FeedItem& item : cal.items) {
      if (item.description().size() < kFeedsEscapeOnceBytes || !item.text || item.text.use_count() < 2) {
        feeds_item_write(w, item);
        continue;
      }
      auto [at, fresh] = escaped.try_emplace(item.text.get());
      if (fresh) json_write_string(at->second, item.description());
      feeds_item_write(w, item, at->second);
    }
  } else {
    for (const FeedItem& item : cal.items) feeds_item_write(w, item);
  }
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
