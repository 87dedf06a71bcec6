// Reading one import or one link by id.
#pragma once

#include <optional>
#include <string_view>

#include "core/base/result.h"
#include "core/base/sql.h"
#include "core/feeds/feeds_records.h"

namespace orvane {

inline constexpr std::string_view kFeedRemovedMessage = "This calendar was removed";

Result<std::optional<FeedRow>> feeds_row_by_id(Connection& conn, std::string_view id);
// A live import; a removed or unknown one is the value error kFeedRemovedMessage.
Result<FeedRow> feeds_get_feed(Connection& conn, std::string_view id);
Result<std::optional<LinkRow>> feeds_get_link(Connection& conn, std::string_view link_id);

}  // namespace orvane
