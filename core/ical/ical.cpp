#include "core/ical/ical.h"

#include "core/ical/ical_internal.h"

namespace orvane {

Result<ParsedCalendar> ical_parse(std::string_view text, const AwareTime& now, const CalendarZone& zone) {
  bool saw_calendar = false;
  RawCalendar raw = ical_read_components(text, saw_calendar);
  if (!saw_calendar) return core_error_value(std::string(kNotACalendarMessage));
  ParsedCalendar out;
  out.name = std::move(raw.name);
  out.zone = zone;
  out.truncated = raw.truncated;
  // The window runs from whole minutes, so one minute's parses agree.
  IcalSeconds now_s = ical_unix_seconds(now);
  IcalSeconds base = now_s - (((now_s + now.offset_s) % 60) + 60) % 60;
  out.window_start = ical_aware(base - 1209600, now.offset_s);
  out.window_end = ical_aware(base + 15552000, now.offset_s);
  VTimezoneDefs defs = std::move(raw.defs);
  ReaderConfig cfg;
  cfg.defs = &defs;
  cfg.zone = zone;
  cfg.window_start = out.window_start;
  cfg.window_end = out.window_end;
  cfg.skipped = raw.skipped;
  ical_read_items(std::move(raw), cfg, out);
  out.skipped = cfg.skipped;
  return out;
}

const FeedItem* ical_find_item(const ParsedCalendar& cal, std::string_view key) {
  auto it = cal.key_index.find(std::string(key));
  if (it != cal.key_index.end() && it->second < cal.items.size() && cal.items[it->second].key == key)
    return &cal.items[it->second];
  if (cal.key_index.size() >= cal.items.size()) return nullptr;
  for (const FeedItem& item : cal.items)
    if (item.key == key) return &item;
  return nullptr;
}

static Json opt_json(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

Json feeds_item_json(const FeedItem& item) {
  Json j = Json::object();
  j["all_day"] = item.all_day;
  j["cancelled"] = item.cancelled;
  j["course"] = opt_json(item.course);
  j["description"] = item.description;
  j["due"] = timeutil_isoformat(item.due);
  j["key"] = item.key;
  j["kind"] = item.is_event ? "event" : "assignment";
  j["occurrence"] = opt_json(item.occurrence);
  j["summary"] = item.summary;
  j["title"] = item.title;
  j["uid"] = item.uid;
  j["url"] = opt_json(item.url);
  return j;
}

Result<Json> feeds_parse(std::string_view text, const AwareTime& now, const std::optional<std::string>& tz) {
  CalendarZone zone{nullptr, now.offset_s, {}};
  Json zone_name = nullptr;
  if (tz) {
    if (auto named = ical_resolve_tzid(*tz)) {
      zone = CalendarZone{named->tz, 0, named->name};
      zone_name = std::string(named->name);
    }
  }
  ORV_ASSIGN(ParsedCalendar cal, ical_parse(text, now, zone));
  Json items = Json::array();
  for (const FeedItem& item : cal.items) items.push_back(feeds_item_json(item));
  Json out = Json::object();
  out["items"] = std::move(items);
  out["name"] = opt_json(cal.name);
  out["skipped"] = cal.skipped;
  out["truncated"] = cal.truncated;
  out["zone"] = std::move(zone_name);
  return out;
}

}  // namespace orvane
