// An import's cached calendar read through the parse cache, its canonical text, and finding
// one of its items.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/ical/ical.h"
#include "core/rules/timeutil.h"
#include "core/store/feeds_cache.h"
#include "core/store/library.h"

namespace orvane {

inline constexpr std::string_view kItemGoneMessage = "This item is no longer in the calendar";
inline constexpr std::string_view kSyncFirstMessage = "Sync this calendar first";

using ParsedPtr = std::shared_ptr<const ParsedCalendar>;

// The unfolded lines, each followed by one line feed: the form parsed, hashed and stored.
std::string ical_canonical_text(std::string_view text);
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
