// What every feed command shares: the import row lookups, the feed and link ids, the
// item-key and calendar-text arguments, the zone floating times are read in, and reading an
// import's cached calendar through the parse cache.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "feeds_cache.h"
#include "feeds_records.h"
#include "ical.h"
#include "json_io.h"
#include "library.h"
#include "result.h"
#include "sql.h"
#include "timeutil.h"

namespace orvane {

inline constexpr std::string_view kLinkIdNamespace = "dae5dd9c-afed-433d-ab63-521172a580c9";
inline constexpr std::string_view kFeedRemovedMessage = "This calendar was removed";
inline constexpr std::string_view kItemGoneMessage = "This item is no longer in the calendar";
inline constexpr std::string_view kSyncFirstMessage = "Sync this calendar first";

using ParsedPtr = std::shared_ptr<const ParsedCalendar>;

Result<std::string> args_item_key(const Json& args);
Result<std::string> args_required_ics(const Json& args);
// The unfolded lines, each followed by one line feed: the form parsed, hashed and stored.
std::string ical_canonical_text(std::string_view text);
// The `tz` zone when it resolves, else the fixed offset of now.
CalendarZone feeds_item_zone(const Json& args, std::int32_t now_offset_s);

// The id of the n-th candidate for an address (n = 1 is the address alone).
std::string feeds_feed_id_candidate(std::string_view normalized_url, int n);
std::string feeds_link_id(std::string_view kind, std::string_view source, std::string_view item_key);

Result<std::optional<FeedRow>> feeds_row_by_id(Connection& conn, std::string_view id);
Result<FeedRow> feeds_get_feed(Connection& conn, std::string_view id);
Result<std::optional<LinkRow>> feeds_get_link(Connection& conn, std::string_view link_id);
Result<const FeedItem*> feeds_find_item(const ParsedCalendar& cal, std::string_view key);

// The cache key of one parse: text hash, zone, and the minute of now.
std::string feeds_parse_cache_key(std::string_view ics_hash, const CalendarZone& zone, const AwareTime& now);
Result<ParsedPtr> feeds_parse_cached(Library& lib, std::string_view feed_id, const FetchState& state,
                                     std::string_view text, const AwareTime& now, const CalendarZone& zone);

struct LoadedItems {
  FetchState state;
  ParsedPtr parsed;  // null when the import has no calendar text yet
};
Result<LoadedItems> feeds_load_items(Library& lib, std::string_view feed_id, const AwareTime& now,
                                     const CalendarZone& zone);

}  // namespace orvane
