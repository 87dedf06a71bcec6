/*
 * Turns command arguments into item keys, zones and calendar text, derives repeatable ids, and
 * reads feed and link rows. Loading a feed's items reads the fetch state first, then the cached
 * text that goes with it, then the parse. The parse comes from lib.feed_cache while its key still
 * matches; that cache holds one entry per feed id.
 */
#include "feeds_helpers.h"

#include "args.h"
#include "feeds_address.h"
#include "ical_zones.h"

namespace orvane {

// When both arguments are given, 'key' wins over 'uid'.
Result<std::string> args_item_key(const Json& args) {
  if (auto key = args_opt_str(args, "key")) return *key;
  if (auto uid = args_opt_str(args, "uid")) return *uid;
  return core_error_bad_arguments("missing string argument 'key'");
}

Result<std::string> args_required_ics(const Json& args) {
  ORV_ASSIGN(auto ics, args_ics(args));
  if (!ics) return core_error_bad_arguments("missing string argument 'ics'");
  return std::move(*ics);
}

std::string ical_canonical_text(std::string_view text) {
  std::string out;
  // The extra byte is for a last line that came without a line feed: "ab" grows from 2 bytes to 3.
  out.reserve(text.size() + 1);
  for (const std::string& line : ical_unfold_lines(text)) {
    out += line;
    out += '\n';
  }
  return out;
}

// A 'tz' that does not resolve is treated like an absent one, not as an error. The null zone
// pointer marks the fixed-offset case, and feeds_parse_cache_key tests for it.
CalendarZone feeds_item_zone(const Json& args, std::int32_t now_offset_s) {
  if (auto tz = args_opt_str(args, "tz")) {
    if (auto named = ical_resolve_tzid(*tz)) return CalendarZone{named->tz, 0, named->name};
  }
  return CalendarZone{nullptr, now_offset_s, {}};
}

std::string feeds_feed_id_candidate(std::string_view normalized_url, int n) {
  if (n <= 1) return feeds_url_id(normalized_url);
  // For n = 2 the hashed name is the address, a line feed and "2", so the same address and n give
  // the same id again.
  return uuid_v5_text(kFeedIdNamespace, std::string(normalized_url) + "\n" + std::to_string(n));
}

std::string feeds_link_id(std::string_view kind, std::string_view source, std::string_view item_key) {
  std::string name;
  name.reserve(kind.size() + source.size() + item_key.size() + 2);
  // The line feeds keep the parts apart: source "a" with key "bc" and source "ab" with key "c"
  // would otherwise give one name.
  name.append(kind).append("\n").append(source).append("\n").append(item_key);
  return uuid_v5_text(kLinkIdNamespace, name);
}

// Finds removed feeds too, and answers a missing row with an empty optional; feeds_get_feed turns
// both cases into the same error.
Result<std::optional<FeedRow>> feeds_row_by_id(Connection& conn, std::string_view id) {
  ORV_ASSIGN(Statement st, conn.prepare("SELECT " + std::string(kFeedRowColumns) + " FROM feeds WHERE id = ?"));
  ORV_TRY(st.bind(1, sql_text(id)));
  ORV_ASSIGN(bool row, st.step());
  if (!row) return std::optional<FeedRow>();
  ORV_ASSIGN(FeedRow feed, feeds_feed_from_row(st));
  return std::optional<FeedRow>(std::move(feed));
}

Result<FeedRow> feeds_get_feed(Connection& conn, std::string_view id) {
  ORV_ASSIGN(auto row, feeds_row_by_id(conn, id));
  if (!row || row->deleted) return core_error_value(std::string(kFeedRemovedMessage));
  return std::move(*row);
}

Result<std::optional<LinkRow>> feeds_get_link(Connection& conn, std::string_view link_id) {
  ORV_ASSIGN(Statement st, conn.prepare("SELECT " + std::string(kLinkRowColumns) + " FROM feed_links WHERE id = ?"));
  ORV_TRY(st.bind(1, sql_text(link_id)));
  ORV_ASSIGN(bool row, st.step());
  if (!row) return std::optional<LinkRow>();
  ORV_ASSIGN(LinkRow link, feeds_link_from_row(st));
  return std::optional<LinkRow>(std::move(link));
}

// A null lookup becomes an error, so a successful result holds a usable pointer.
Result<const FeedItem*> feeds_find_item(const ParsedCalendar& cal, std::string_view key) {
  const FeedItem* item = ical_find_item(cal, key);
  if (!item) return core_error_value(std::string(kItemGoneMessage));
  return item;
}

std::string feeds_parse_cache_key(std::string_view ics_hash, const CalendarZone& zone, const AwareTime& now) {
  std::string zone_text = zone.tz ? std::string(zone.name) : std::to_string(zone.offset_s);
  // Whole minutes let calls within one minute share a parse. With hash "ab", offset 3600 and now
  // at 125 seconds, the key is "ab|3600|2".
  std::int64_t minutes = ical_floor_div(ical_unix_seconds(now), 60);
  return std::string(ics_hash) + "|" + zone_text + "|" + std::to_string(minutes);
}

Result<ParsedPtr> feeds_parse_cached(Library& lib, std::string_view feed_id, const FetchState& state,
                                     std::string_view text, const AwareTime& now, const CalendarZone& zone) {
  std::string hash = state.ics_hash ? *state.ics_hash : text_fnv1a_hex(text);
  std::string key = feeds_parse_cache_key(hash, zone, now);
  std::string id(feed_id);
  // The full key must match, so a new text, zone or minute misses and the entry is replaced below.
  // Two zones asked for in turn therefore parse every time.
  if (auto it = lib.feed_cache.entries.find(id); it != lib.feed_cache.entries.end() && it->second.key == key)
    return it->second.parsed;
  // A failed parse returns here, before the cache is written, and leaves the earlier entry in
  // place.
  ORV_ASSIGN(ParsedCalendar cal, ical_parse(text, now, zone));
  // Shared ownership keeps a parse alive for callers that still hold it after its entry is
  // replaced.
  auto parsed = std::make_shared<const ParsedCalendar>(std::move(cal));
  lib.feed_cache.entries[id] = FeedParseEntry{std::move(key), parsed};
  return ParsedPtr(parsed);
}

Result<LoadedItems> feeds_load_items(Library& lib, std::string_view feed_id, const AwareTime& now,
                                     const CalendarZone& zone) {
  LoadedItems out;
  ORV_ASSIGN(out.state, feeds_fetch_state_get(lib.conn, feed_id));
  ORV_ASSIGN(auto text, feeds_cached_ics_get(lib.conn, feed_id, out.state));
  // Missing text is a success, not an error: the caller still gets the fetch state and has to test
  // `parsed` before using it.
  if (!text) return out;
  ORV_ASSIGN(out.parsed, feeds_parse_cached(lib, feed_id, out.state, *text, now, zone));
  return out;
}

}  // namespace orvane
