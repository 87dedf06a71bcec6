// The account's limit on calendar imports and the imports it holds back.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/feeds/feeds_records.h"
#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/base/sql.h"

namespace orvane {

// `max_feeds` of the arguments when it is a 64-bit integer, else the remembered limit, else 2.
Result<std::int64_t> limits_feed_max(Connection& conn, const Json* args);
// Ids of live imports beyond the limit, live-on-the-server ones kept active first.
Result<HeldIds> limits_held_back(Connection& conn, std::int64_t limit);
// Value error with the paused-import text when the import is held back.
Status limits_feed_is_held_back(Connection& conn, std::string_view feed_id);
bool limits_at_most_64_chars(std::string_view text);
// One import's list entry, held mark included, under the remembered limit.
Result<Json> feeds_feed_entry(Connection& conn, const FeedRow& row);

}  // namespace orvane
