/*
 * Reads and writes the key/value rows of meta, and blanks text left in deleted tasks, genres and
 * feeds. meta_set splits on meta_is_synced_key: ordinary keys are upserted or deleted outright,
 * while synced ones are compared inside a savepoint and marked dirty when written. A synced write
 * needs the updated_at and dirty columns, which db_migrate adds, so it has to come after that
 * step. The scrub finds its rows through partial indexes it makes itself.
 */
#include "core/store/meta.h"

#include "core/store/feeds_cache.h"
#include "core/store/schema.h"

namespace orvane {

bool meta_is_synced_key(std::string_view key) {
  for (auto k : kSyncedPrefs)
    if (k == key) return true;
  return false;
}

Result<std::optional<std::string>> meta_get(Connection& conn, std::string_view key) {
  ORV_ASSIGN(CachedStatement st_lease, conn.cached("SELECT value FROM meta WHERE key = ?"));
  Statement& st = *st_lease;
  ORV_TRY(st.bind(1, sql_text(key)));
  ORV_ASSIGN(bool row, st.step());
  if (!row) return std::optional<std::string>();
  return st.column_text(0);
}

Status meta_set(Connection& conn, std::string_view key, const std::optional<std::string>& value) {
  if (!meta_is_synced_key(key)) {
    if (value) {
      ORV_TRY(
          conn.run("INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                   {sql_text(key), sql_text(*value)}));
    } else {
      ORV_TRY(conn.run("DELETE FROM meta WHERE key = ?", {sql_text(key)}));
    }
    return {};
  }
  // The read decides the write: outside a transaction the read's snapshot could go stale behind
  // another process's commit, and SQLite then fails the write at once instead of waiting.
  ORV_ASSIGN(Savepoint sp, Savepoint::begin(conn, "meta_set"));
  bool unchanged = false;
  {
    ORV_ASSIGN(CachedStatement st_lease, conn.cached("SELECT value FROM meta WHERE key = ?"));
    Statement& st = *st_lease;
    ORV_TRY(st.bind(1, sql_text(key)));
    ORV_ASSIGN(bool row, st.step());
    if (row) {
      auto stored = st.column_text(0);
      // A stored NULL matches a null value, but a missing row does not: clearing a synced key that
      // has no row inserts one holding NULL with dirty = 1.
      unchanged = value ? stored == value : !stored;
    }
  }
  if (unchanged) return sp.release();
  ORV_TRY(conn.run("INSERT INTO meta(key, value, updated_at, dirty) VALUES(?, ?, " + std::string(kNowStampSql) +
                       ", 1)\nON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at, "
                       "dirty = 1",
                   {sql_text(key), sql_opt_text(value)}));
  return sp.release();
}

Status meta_delete_prefixed(Connection& conn, std::string_view feed_id) {
  // Neither key is in kSyncedPrefs, so the null takes meta_set's delete branch: for feed "a1" the
  // rows feed_fetch:a1 and feed_ics:a1 go.
  ORV_TRY(meta_set(conn, "feed_fetch:" + std::string(feed_id), std::nullopt));
  return meta_set(conn, "feed_ics:" + std::string(feed_id), std::nullopt);
}

Status meta_exec_with_synced_keys(Connection& conn, const std::string& sql) {
  ORV_ASSIGN(Statement st, conn.prepare(sql));
  // A caller spells out one ? per synced key, as sync_migration does, so a change to the length of
  // kSyncedPrefs has to reach that SQL and the number in this message too.
  if (st.parameter_count() != static_cast<int>(kSyncedPrefs.size()))
    return core_error_sqlite("wrong number of parameters to bind: the statement takes " +
                             std::to_string(st.parameter_count()) + ", 9 were given");
  for (std::size_t i = 0; i < kSyncedPrefs.size(); ++i)
    ORV_TRY(st.bind(static_cast<int>(i + 1), sql_text(kSyncedPrefs[i])));
  ORV_ASSIGN(bool row, st.step());
  (void)row;
  return {};
}

namespace {

struct ScrubTarget {
  std::string_view table;
  std::string_view condition;
};

// Each condition must turn false once db_scrub_clause has blanked the row; otherwise the row stays
// in the index and is rewritten at the next scrub.
constexpr ScrubTarget kScrubTargets[] = {
    {"tasks", "(title IS NOT '' OR IFNULL(description, '') IS NOT '')"},
    {"genres", "name IS NOT ''"},
    {"feeds", "(name IS NOT '' OR url IS NOT '')"},
};

Status scrub_table(Connection& conn, const ScrubTarget& target) {
  const std::string table(target.table);
  // Rows without a stamp are left out because NULL || '~' is still NULL, which would not hold off
  // the update trigger.
  const std::string needs_scrub = "deleted_at IS NOT NULL AND updated_at IS NOT NULL AND " +
                                  std::string(target.condition);
  // Holds only the rows still to be blanked (none, once scrubbed), so an open finds them
  // without reading the table; built once, by the first open of a file that lacks it.
  ORV_TRY(conn.exec("CREATE INDEX IF NOT EXISTS " + table + "_unscrubbed ON " + table + "(id) WHERE " + needs_scrub));
  return in_savepoint(conn, "scrub_deleted", [&]() -> Status {
    // A stamp S becomes S~ here and S again below. Both updates change updated_at, so the
    // _track_update trigger, which fires when the stamp is unchanged, does not restamp the row.
    // INDEXED BY fails if the index cannot serve the query, so both must use the same needs_scrub
    // text.
    ORV_ASSIGN(int changed, conn.run("UPDATE " + table + " INDEXED BY " + table + "_unscrubbed" +
                                     " SET updated_at = updated_at || '~'" +
                                     std::string(db_scrub_clause(target.table)) + "\nWHERE " + needs_scrub));
    if (changed > 0) {
      ORV_TRY(conn.run("UPDATE " + table + " SET updated_at = substr(updated_at, 1, length(updated_at) - 1)" +
                       "\nWHERE updated_at LIKE '%~'"));
    }
    return {};
  });
}

}  // namespace

Status db_scrub_deleted_text(Connection& conn) {
  return with_secure_delete(conn, [&]() -> Status {
    for (const auto& target : kScrubTargets) ORV_TRY(scrub_table(conn, target));
    ORV_TRY(feeds_prune_orphan_cache(conn));
    return {};
  });
}

}  // namespace orvane
