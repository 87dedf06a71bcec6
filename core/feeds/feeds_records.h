// Rows of calendar imports and of their item links, and the JSON the application sees.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/base/sql.h"

namespace orvane {

// Defines the records for imports and their item links, the column lists they are read with, and
// the functions that turn rows into records or Json. The order of names in a column list is a
// contract with feeds_feed_from_row and feeds_link_from_row, which read by index, so a column
// moved or added has to change in both places. kLinkListingSql has a shape of its own and belongs
// with feeds_link_json.
inline constexpr std::string_view kFeedRowColumns =
    "id, name, url, source, target_genre_id, include_events, auto_add, ignored_before, sort_order, deleted_at, "
    "server_state";
inline constexpr std::string_view kLinkRowColumns =
    "id, kind, source, item_key, feed_id, task_id, applied_due, applied_title_hash, applied_description_hash, "
    "follow_due, follow_title, follow_description, missing_since, deleted_at";
// The live links of live tasks, links of live imports first.
inline constexpr std::string_view kLinkListingSql =
    "SELECT l.task_id, COALESCE(l.feed_id, ''), l.source, l.item_key, l.missing_since, COALESCE(f.name, '')\n"
    "         FROM feed_links l\n"
    "         JOIN tasks t ON t.id = l.task_id AND t.deleted_at IS NULL\n"
    "         LEFT JOIN feeds f ON f.id = l.feed_id AND f.deleted_at IS NULL\n"
    "         WHERE l.kind = 'link' AND l.deleted_at IS NULL\n"
    "         ORDER BY f.id IS NULL, l.id";

struct FeedRow {
  std::string id;
  std::string name;
  std::string url;
  // Links are looked up by this text, so imports with the same source see each other's link rows.
  std::string source;
  std::optional<std::string> target_genre_id;
  bool include_events = false;
  bool auto_add = false;
  // Unlinked items due before this time are hidden when the calendar is sorted; no value means no
  // such bound.
  std::optional<std::string> ignored_before;
  std::int64_t sort_order = 0;
  bool deleted = false;
  std::optional<std::string> server_state;
};

struct LinkRow {
  std::string id;
  std::string kind;
  std::string source;
  std::string item_key;
  std::optional<std::string> feed_id;
  std::optional<std::string> task_id;
  // This and the two hashes are held against the calendar's present values to flag a moved or
  // altered item; an absent one raises no flag.
  std::optional<std::string> applied_due;
  std::optional<std::string> applied_title_hash;
  std::optional<std::string> applied_description_hash;
  // A follow flag that is set suppresses the matching moved, renamed or description_changed note.
  bool follow_due = false;
  bool follow_title = false;
  bool follow_description = false;
  std::optional<std::string> missing_since;
  bool deleted = false;
};

using HeldIds = std::set<std::string>;

Result<FeedRow> feeds_feed_from_row(const Statement& row);
Result<LinkRow> feeds_link_from_row(const Statement& row);
Result<std::vector<FeedRow>> feeds_collect_list_rows(Statement& st);
Result<std::vector<LinkRow>> feeds_collect_link_rows(Statement& st);
Result<std::vector<std::string>> feeds_collect_rows(Statement& st);
Result<std::vector<FeedRow>> feeds_list_rows(Connection& conn);
Result<bool> feeds_genre_is_live(Connection& conn, std::string_view genre_id);

std::string feeds_held_reason(std::int64_t limit);
Result<Json> feeds_feed_json(Connection& conn, const FeedRow& row, const HeldIds& held, std::int64_t limit);
Result<Json> feeds_feed_json_list(Connection& conn, const std::vector<FeedRow>& rows, const HeldIds& held,
                                  std::int64_t limit);
Result<Json> feeds_link_json(const Statement& row);
Result<Json> feeds_link_json_list(Statement& st);

}  // namespace orvane
