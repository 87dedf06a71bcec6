/*
 * Gives each synced table a counter column and an update trigger that raises it; both steps pass
 * over what exists, so a second run changes nothing.
 */
#include "core/store/sync_revisions.h"

#include <string>

#include "core/store/schema.h"

namespace orvane {

Status db_add_local_revisions(Connection& conn) {
  for (std::string_view table_view : kSyncedTables) {
    const std::string table(table_view);
    ORV_ASSIGN(auto columns, db_table_columns(conn, table));
    bool present = false;
    for (const auto& c : columns) present = present || c == "local_rev";
    // SQLite has no IF NOT EXISTS for a column, hence the search above.
    if (!present) ORV_TRY(conn.exec("ALTER TABLE " + table + " ADD COLUMN local_rev INTEGER NOT NULL DEFAULT 0"));
    // Bumped when a row becomes dirty, gets a new stamp, or changes a synced column while dirty.
    std::string changed = "OLD.dirty IS NOT 1 OR NEW.updated_at IS NOT OLD.updated_at";
    // IS NOT also sees a change to or from NULL.
    for (auto c : db_tracked_columns(table)) changed += " OR NEW." + std::string(c) + " IS NOT OLD." + std::string(c);
    // The trigger's own UPDATE alters local_rev, so its WHEN is false for that write.
    ORV_TRY(conn.exec("CREATE TRIGGER IF NOT EXISTS " + table + "_track_rev AFTER UPDATE ON " + table +
                      " WHEN NEW.dirty = 1 AND NEW.local_rev IS OLD.local_rev AND (" + changed + ") BEGIN UPDATE " +
                      table + " SET local_rev = local_rev + 1 WHERE id = NEW.id; END;"));
  }
  return {};
}

}  // namespace orvane
