/*
 * Derives stable ids for the starter lists and writes list rows. db_ensure_lists adds the starters
 * only when no live list exists, and each one goes through the same insert-or-revive statement.
 */
#include "store_genres.h"

#include <algorithm>

#include "args.h"
#include "text_limits.h"

namespace orvane {

std::string db_starter_list_id(std::string_view key) {
  return uuid_v5_text(kStarterListNamespace, "starter-list:" + std::string(key));
}

std::vector<std::string> db_starter_list_ids() {
  std::vector<std::string> ids;
  for (const auto& s : kStarterLists) ids.push_back(db_starter_list_id(s.key));
  return ids;
}

// A known id has its name, color and order overwritten and its deletion cleared, but keeps its
// window_open, since the 0 applies only to a new row. Over-long text is cut and the order clamped:
// 2000000 is stored as 1000000.
Status store_insert_genre_row(Connection& conn, std::string_view id, std::string_view name,
                              std::string_view color, std::int64_t sort_order) {
  ORV_TRY(conn.run("INSERT INTO genres (id, name, color, sort_order, window_open) VALUES (?, ?, ?, ?, 0)\n"
                   "         ON CONFLICT(id) DO UPDATE SET\n"
                   "            name = excluded.name, color = excluded.color, sort_order = excluded.sort_order,\n"
                   "            deleted_at = NULL",
                   {sql_text(id), sql_text(limits_truncate_chars(name, 200)),
                    sql_text(limits_truncate_chars(color, 32)),
                    sql_int(std::clamp<std::int64_t>(sort_order, -1000000, 1000000))}));
  return {};
}

Status db_create_starter_lists(Connection& conn) {
  std::int64_t position = 0;
  for (const auto& s : kStarterLists)
    ORV_TRY(store_insert_genre_row(conn, db_starter_list_id(s.key), s.name, s.color, position++));
  return {};
}

Status db_ensure_lists(Connection& conn) {
  ORV_ASSIGN(bool live, conn.query_exists("SELECT 1 FROM genres WHERE deleted_at IS NULL LIMIT 1"));
  if (live) return {};
  return db_create_starter_lists(conn);
}

}  // namespace orvane
