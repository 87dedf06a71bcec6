// Turning a calendar item into a task or attaching it to an existing one, and the link row
// that records it.
#pragma once

#include <string>
#include <string_view>

#include "core/feeds/feed_parse.h"
#include "core/feeds/feeds_records.h"
#include "core/ical/ical.h"
#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/reply.h"
#include "core/base/result.h"
#include "core/store/store_tasks.h"

namespace orvane {

inline constexpr std::string_view kLinkedTaskNamespace = "858ba508-4a04-4ec8-b2c5-80ae7b93a8d1";

// The id a task made from this item always gets, so two devices make the same task.
std::string feeds_linked_task_id(std::string_view source, std::string_view key);

// Passes unless another live import owns the item's link and its task is still live.
Status feeds_link_target_guard(Connection& conn, const FeedRow& feed, std::string_view key);

// Fails when another live import owns the item's link; answers the live link, if any.
Result<std::optional<LinkRow>> feeds_link_owner_guard(Connection& conn, const FeedRow& feed, std::string_view key);

// Writes (or revives) the item's link to the task and clears the item's ignore mark.
Result<LinkRow> feeds_save_link(Connection& conn, const FeedRow& feed, const FeedItem& item, const TaskRow& task,
                                bool follow_due, bool follow_title, bool follow_description, const AwareTime& now);

// The import, its parsed calendar and the item a link command names.
struct LinkTarget {
  FeedRow feed;
  LoadedItems loaded;
  const FeedItem* item = nullptr;  // points into loaded.parsed
};
Result<LinkTarget> feeds_link_target(Library& lib, const Json& args, std::string_view id, std::string_view key,
                                     const AwareTime& now);

Result<Reply> feeds_cmd_link_new(Library& lib, const Json& args);
Result<Reply> feeds_cmd_link_existing(Library& lib, const Json& args);

}  // namespace orvane
