/*
 * Builds the texts and JSON made from items and link rows, and decides who owns a link. The
 * catalogue gathers import names and the set of inactive import ids from the database; the owner
 * check then classifies a link against it without further queries. Partial updates assemble their
 * SQL from column and value pairs.
 */
#include "core/feeds/feeds_link_rows.h"

#include "core/base/text_trim.h"
#include "core/feeds/feed_limits.h"
#include "core/base/text_limits.h"

namespace orvane {

namespace {

Json opt_text_json(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

}  // namespace

// Joins the trimmed address and the trimmed description with a blank line, leaving out whichever
// is empty. Saving a link hashes this exact text, so a change of layout changes the stored hash
// and the follow comparison.
std::string feeds_item_task_description(const FeedItem& item) {
  std::string out;
  if (item.url()) {
    std::string_view url = text_trim_unicode(*item.url());
    if (!url.empty()) out.append(url);
  }
  std::string_view description = text_trim_unicode(item.description());
  if (!description.empty()) {
    if (!out.empty()) out += "\n\n";
    out.append(description);
  }
  return limits_truncate_chars(text_trim_unicode(out), 50000);
}

Json feeds_link_row_json(const LinkRow& link) {
  Json j = Json::object();
  j["applied_description_hash"] = opt_text_json(link.applied_description_hash);
  j["applied_due"] = opt_text_json(link.applied_due);
  j["applied_title_hash"] = opt_text_json(link.applied_title_hash);
  j["feed_id"] = opt_text_json(link.feed_id);
  j["follow_description"] = link.follow_description;
  j["follow_due"] = link.follow_due;
  j["follow_title"] = link.follow_title;
  j["id"] = link.id;
  j["item_key"] = link.item_key;
  j["kind"] = link.kind;
  j["missing_since"] = opt_text_json(link.missing_since);
  j["source"] = link.source;
  j["task_id"] = opt_text_json(link.task_id);
  return j;
}

Json feeds_follow_json(const LinkRow& link) {
  Json j = Json::object();
  j["description"] = link.follow_description;
  j["due"] = link.follow_due;
  j["title"] = link.follow_title;
  return j;
}

Result<FeedCatalogue> feeds_calendar_catalogue(Connection& conn) {
  FeedCatalogue out;
  ORV_ASSIGN(std::vector<FeedRow> rows, feeds_list_rows(conn));
  for (const FeedRow& row : rows) out.names[row.id] = row.name;
  ORV_ASSIGN(std::int64_t limit, limits_feed_max(conn, nullptr));
  ORV_ASSIGN(out.inactive, limits_held_back(conn, limit));
  ORV_ASSIGN(Statement st, conn.prepare("SELECT id FROM feeds WHERE deleted_at IS NOT NULL"));
  ORV_ASSIGN(std::vector<std::string> removed, feeds_collect_rows(st));
  // Removed imports join the held-back ones, so the owner check gives 2 for both.
  out.inactive.insert(removed.begin(), removed.end());
  return out;
}

// The order of tests matters: an import's own link is 0 even when that import is itself inactive.
// An owner id absent from the inactive set counts as 3, whether or not the catalogue has a name
// for it.
int feeds_link_owner_class(const LinkRow& link, std::string_view feed_id, const FeedCatalogue& catalogue) {
  if (!link.feed_id || link.feed_id->empty()) return 1;
  if (*link.feed_id == feed_id) return 0;
  if (catalogue.inactive.count(*link.feed_id)) return 2;
  return 3;
}

CoreError feeds_already_linked_error(std::string_view name) {
  std::string_view trimmed = text_trim_unicode(name);
  if (trimmed.empty()) return core_error_value("This item is already linked from another calendar");
  return core_error_value("This item is already linked from " + std::string(trimmed));
}

Result<int> feeds_update_link_columns(Connection& conn, std::string_view link_id, const ColumnValues& pairs) {
  // Without pairs the SET list would be empty and the SQL invalid, so nothing runs.
  if (pairs.empty()) return 0;
  std::string sql = "UPDATE feed_links SET ";
  std::vector<SqlValue> params;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i) sql += ", ";
    sql += pairs[i].first + " = ?";
    params.push_back(pairs[i].second);
  }
  sql += " WHERE id = ?";
  // Parameters bind by position: two pairs fill the two SET placeholders, and the id must come
  // third.
  params.push_back(sql_text(link_id));
  return conn.run(sql, params);
}

}  // namespace orvane
