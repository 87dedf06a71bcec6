// Link rows as the feed code uses them: the task description made from an item, the JSON of
// a link, which import owns a link, and partial updates of a link row.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/feeds/feeds_records.h"
#include "core/ical/ical.h"
#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/store/schema.h"
#include "core/base/sql.h"

namespace orvane {

std::string feeds_item_task_description(const FeedItem& item);
Json feeds_link_row_json(const LinkRow& link);
Json feeds_follow_json(const LinkRow& link);

struct FeedCatalogue {
  std::map<std::string, std::string> names;  // live imports by id
  HeldIds inactive;                          // held back or removed
};
Result<FeedCatalogue> feeds_calendar_catalogue(Connection& conn);

// 0 this import owns the link, 1 nobody does, 2 an inactive import does, 3 another live one.
int feeds_link_owner_class(const LinkRow& link, std::string_view feed_id, const FeedCatalogue& catalogue);
CoreError feeds_already_linked_error(std::string_view name);
// Column names come from the feed code itself, never from arguments.
Result<int> feeds_update_link_columns(Connection& conn, std::string_view link_id, const ColumnValues& pairs);

}  // namespace orvane
