/*
 * Turns an import's stored calendar text into parsed items, parsing again only when something the
 * result depends on has changed. Loading reads the fetch state, then the text, then asks the
 * in-memory cache, which holds one parse per import under a key of text hash, zone and minute.
 */
#include "core/feeds/feed_parse.h"

#include "core/ical/ical_time.h"
#include "core/ical/ical_zones.h"

namespace orvane {

std::string ical_canonical_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  for (const std::string& line : ical_unfold_lines(text)) {
    out += line;
    out += '\n';
  }
  return out;
}

Result<const FeedItem*> feeds_find_item(const ParsedCalendar& cal, std::string_view key) {
  const FeedItem* item = ical_find_item(cal, key);
  if (!item) return core_error_value(std::string(kItemGoneMessage));
  return item;
}

// Hash "ab", a fixed offset of 7200 and a now of 125 seconds give "ab|7200|2". A named zone puts
// its name in place of the offset.
std::string feeds_parse_cache_key(std::string_view ics_hash, const CalendarZone& zone, const AwareTime& now) {
  std::string zone_text = zone.tz ? std::string(zone.name) : std::to_string(zone.offset_s);
  std::int64_t minutes = ical_floor_div(ical_unix_seconds(now), 60);
  return std::string(ics_hash) + "|" + zone_text + "|" + std::to_string(minutes);
}

Result<ParsedPtr> feeds_parse_cached(Library& lib, std::string_view feed_id, const FetchState& state,
                                     std::string_view text, const AwareTime& now, const CalendarZone& zone) {
  // The stored hash is taken without checking it against `text`, so the two must belong together;
  // otherwise an older parse could be returned for newer text.
  std::string hash = state.ics_hash ? *state.ics_hash : text_fnv1a_hex(text);
  std::string key = feeds_parse_cache_key(hash, zone, now);
  std::string id(feed_id);
  if (auto it = lib.feed_cache.entries.find(id); it != lib.feed_cache.entries.end() && it->second.key == key)
    return it->second.parsed;
  ORV_ASSIGN(ParsedCalendar cal, ical_parse(text, now, zone));
  auto parsed = std::make_shared<const ParsedCalendar>(std::move(cal));
  // Replaces the import's earlier parse. Callers still holding that one keep it alive through
  // their shared pointer. A failed parse returns before this line and leaves the old entry in
  // place.
  lib.feed_cache.entries[id] = FeedParseEntry{std::move(key), parsed};
  return ParsedPtr(parsed);
}

Result<LoadedItems> feeds_load_items(Library& lib, std::string_view feed_id, const AwareTime& now,
                                     const CalendarZone& zone) {
  LoadedItems out;
  ORV_ASSIGN(out.state, feeds_fetch_state_get(lib.conn, feed_id));
  ORV_ASSIGN(auto text, feeds_cached_ics_get(lib.conn, feed_id, out.state));
  if (!text) return out;
  ORV_ASSIGN(out.parsed, feeds_parse_cached(lib, feed_id, out.state, *text, now, zone));
  return out;
}

}  // namespace orvane
