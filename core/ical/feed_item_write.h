// The calendar reader's records as JSON, through a writer: JsonTextWriter for a result written
// straight to text, JsonTreeWriter for a value. Keys go in byte order, as a Json object holds them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/json_io.h"
#include "core/ical/ical.h"
#include "core/rules/timeutil.h"

namespace orvane {

// Descriptions shorter than this are escaped where they are written.
inline constexpr std::size_t kFeedsEscapeOnceBytes = 256;

// Where the answer holds each longer description already written, by the number of its texts:
// the occurrences of a series share one description, escaped once and copied after.
struct WrittenDescriptions {
  struct At {
    const FeedItemText* text = nullptr;  // the texts written there, none while unwritten
    std::size_t offset = 0;
    std::size_t size = 0;
  };
  IcalVector<At> at;
};

template <class Writer>
void feeds_write_opt_text(Writer& w, const std::optional<std::string_view>& s) {
  if (s) w.value(*s);
  else w.null();
}

template <class Writer>
void feeds_write_opt_text(Writer& w, const std::optional<std::string>& s) {
  if (s) w.value(std::string_view(*s));
  else w.null();
}

template <class Writer>
void feeds_write_description(Writer& w, const FeedItem& item, WrittenDescriptions* written) {
  const std::string_view d = item.description();
  if constexpr (requires { w.written_value(d); w.text().size(); }) {
    if (written && item.text && d.size() >= kFeedsEscapeOnceBytes && item.text->id < written->at.size()) {
      WrittenDescriptions::At& at = written->at[item.text->id];
      if (at.text == item.text) {
        w.written_value(std::string_view(w.text()).substr(at.offset, at.size));
        return;
      }
      if (!at.text) {
        // The key was just written, so the value starts where the text ends.
        at.offset = w.text().size();
        w.value(d);
        at.size = w.text().size() - at.offset;
        at.text = item.text;
        return;
      }
    }
  }
  w.value(d);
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

// `written`, when given, lets the occurrences of a series share their description's text.
template <class Writer>
void feeds_item_write(Writer& w, const FeedItem& item, WrittenDescriptions* written = nullptr) {
  w.begin_object();
  w.key("all_day");
  w.value(item.all_day);
  w.key("cancelled");
  w.value(item.cancelled);
  w.key("course");
  feeds_write_opt_text(w, item.course());
  w.key("description");
  feeds_write_description(w, item, written);
  w.key("due");
  feeds_write_time(w, item.due);
  w.key("key");
  w.value(item.key);
  w.key("kind");
  w.value(item.is_event ? "event" : "assignment");
  w.key("occurrence");
  feeds_write_opt_text(w, item.occurrence);
  w.key("summary");
  w.value(item.summary());
  w.key("title");
  w.value(item.title());
  w.key("uid");
  w.value(item.uid());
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
    WrittenDescriptions written;
    written.at.resize(cal.store.text_count());
    for (const FeedItem& item : cal.items) feeds_item_write(w, item, &written);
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
