/*
 * Removes imports by blanking and marking their rows, and folds imports with the same address into
 * one. A merge first moves the links and, where needed, the cached download to the kept import,
 * and only then marks the other as removed and drops its cache. The secure variant runs the same
 * merge under secure deletion.
 */
#include "core/feeds/feeds_dedupe.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/store/feeds_cache.h"
#include "core/feeds/feeds_records.h"
#include "core/store/library.h"
#include "core/store/meta.h"
#include "core/store/schema.h"

namespace orvane {

namespace {

// The deleted_at test makes a repeated call change nothing and answer 0, so the first deletion
// time stands.
Result<int> tombstone(Connection& conn, std::string_view feed_id) {
  std::string sql = "UPDATE feeds SET deleted_at = strftime('%Y-%m-%dT%H:%M:%fZ','now')" +
                    std::string(db_scrub_clause("feeds")) + " WHERE id = ? AND deleted_at IS NULL";
  return conn.run(sql, {sql_text(feed_id)});
}

Status merge_into(Library& lib, const FeedRow& kept, const FeedRow& other) {
  Connection& conn = lib.conn;
  // Removed links are moved too, so no link row is left pointing at the import that goes away.
  ORV_ASSIGN(Statement links, conn.prepare("SELECT id FROM feed_links WHERE feed_id = ?"));
  ORV_TRY(links.bind(1, sql_text(other.id)));
  ORV_ASSIGN(std::vector<std::string> link_ids, feeds_collect_rows(links));
  for (const std::string& id : link_ids)
    ORV_TRY(db_update_keep_stamp(conn, "feed_links", id, {{"feed_id", sql_text(kept.id)}}, true));

  ORV_ASSIGN(FetchState kept_state, feeds_fetch_state_get(conn, kept.id));
  ORV_ASSIGN(bool kept_has_text, feeds_cached_ics_is_text(conn, kept.id, kept_state));
  // The kept import's own download wins; the other's is copied only when there is none, and must
  // be copied before the cache is dropped below.
  if (!kept_has_text) {
    ORV_ASSIGN(FetchState other_state, feeds_fetch_state_get(conn, other.id));
    ORV_ASSIGN(auto text, feeds_cached_ics_get(conn, other.id, other_state));
    if (text) {
      ORV_TRY(meta_set(conn, "feed_ics:" + kept.id, *text));
      FetchState moved = other_state;
      // The text now lies under the kept import's own key, so the state carries just its hash,
      // computed from the copied text.
      moved.ics.reset();
      moved.ics_hash = text_fnv1a_hex(*text);
      ORV_TRY(feeds_fetch_state_put(conn, kept.id, moved));
    }
  }
  ORV_TRY(tombstone(conn, other.id));
  return feeds_drop_cache(lib, other.id);
}

}  // namespace

Result<int> feeds_soft_delete(Library& lib, std::string_view feed_id) {
  // The blanking write runs under secure deletion too: otherwise the old cell holding the
  // address can stay behind in the page's free space.
  return with_secure_delete(lib.conn, [&]() -> Result<int> {
    ORV_ASSIGN(int changed, tombstone(lib.conn, feed_id));
    ORV_TRY(feeds_drop_cache(lib, feed_id));
    return changed;
  });
}

Result<int> feeds_merge_duplicates(Library& lib) {
  ORV_ASSIGN(std::vector<FeedRow> rows, feeds_list_rows(lib.conn));
  std::map<std::string, std::vector<const FeedRow*>> groups;  // byte order of the address
  for (const FeedRow& row : rows)
    if (!row.url.empty()) groups[row.url].push_back(&row);
  int merged = 0;
  for (auto& [url, group] : groups) {
    if (group.size() < 2) continue;
    // The smallest id is kept whatever the row order: b, c and a become a, with two merged.
    std::sort(group.begin(), group.end(), [](const FeedRow* a, const FeedRow* b) { return a->id < b->id; });
    for (std::size_t i = 1; i < group.size(); ++i) {
      ORV_TRY(merge_into(lib, *group[0], *group[i]));
      ++merged;
    }
  }
  return merged;
}

Result<int> feeds_merge_duplicates_secure(Library& lib) {
  return with_secure_delete(lib.conn, [&] { return feeds_merge_duplicates(lib); });
}

}  // namespace orvane
