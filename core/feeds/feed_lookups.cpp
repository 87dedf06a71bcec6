/*
 * Fetches single imports and links by id, keeping a failed query (an error) apart from an id that
 * has no row (an empty optional).
 */
#include "core/feeds/feed_lookups.h"

namespace orvane {

// Removed imports are returned too, with `deleted` set; a caller that wants live ones must check
// it or use feeds_get_feed.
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

// Neither `deleted` nor `kind` is filtered, so the caller checks both, as the repair after a pull
// does.
Result<std::optional<LinkRow>> feeds_get_link(Connection& conn, std::string_view link_id) {
  ORV_ASSIGN(Statement st, conn.prepare("SELECT " + std::string(kLinkRowColumns) + " FROM feed_links WHERE id = ?"));
  ORV_TRY(st.bind(1, sql_text(link_id)));
  ORV_ASSIGN(bool row, st.step());
  if (!row) return std::optional<LinkRow>();
  ORV_ASSIGN(LinkRow link, feeds_link_from_row(st));
  return std::optional<LinkRow>(std::move(link));
}

}  // namespace orvane
