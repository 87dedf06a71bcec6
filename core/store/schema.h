// The library's tables, their change-tracking triggers, the upgrade of older files, and the
// two writes other modules rely on: the quiet write and the blanking clause of tombstones.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/result.h"
#include "core/base/sql.h"

namespace orvane {

inline constexpr int kSchemaVersion = 4;
// The stamp every row change made by the library carries: UTC with milliseconds and "Z".
// A task not completed, as the row readers read the flag: NULL, a zero number, or an empty text
// or blob. The open-task index is partial on exactly this text, so a query that names it in
// its WHERE clause can use the index. Written as comparisons: SQLite builds a temporary table
// for an IN list of three constants in every statement that tests it, and every UPDATE of a
// task tests it twice to keep the partial index.
inline constexpr std::string_view kOpenTaskSql =
    "(completed IS NULL OR completed = 0 OR completed = '' OR completed = x'')";

// A row of a synced table not yet sent, in the very words of the unsent-row indexes' WHERE, so
// that a query stating it can use them.
inline constexpr std::string_view kUnsentSql = "dirty = 1";

inline constexpr std::string_view kNowStampSql = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";
// What the tracking triggers make of a local change to a synced row (a new stamp, dirty, a
// revision bump), as assignments. Statements that write thousands of rows set it themselves, so
// the triggers, which then stay quiet, do not rewrite every row twice more.
inline constexpr std::string_view kLocalChangeSql =
    "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ','now'), dirty = 1, local_rev = local_rev + 1";
// The assignments with which a one-row UPDATE does itself what the tracking triggers would do
// after it, when `changed` holds (an SQL test of the old row against the new values): a new
// stamp, dirty, and the revision bumps (two for a row already dirty whose stamp moves, as the
// stamping trigger's write and the statement's own change each bump it once). The triggers then
// stay quiet instead of writing the row up to three more times.
std::string db_tracked_change_sql(std::string_view changed);
// The tables that sync with the account, in the order they are always walked.
inline constexpr std::array<std::string_view, 5> kSyncedTables = {"genres", "tasks", "strikes", "feeds", "feed_links"};

// Keeps a copy of a file older than the current schema before it changes; never replaces one.
Status db_upgrade_version(Connection& conn, const std::filesystem::path& library_path, std::string_view app_version);
// The pre-upgrade copy's name beside the library: "<name>.pre-<major.minor>-schema<v>.bak".
std::filesystem::path db_upgrade_copy_path(const std::filesystem::path& library_path, std::string_view app_version,
                                           std::int64_t old_version);
// Runs every step; on an up-to-date file none of them writes.
Status db_migrate(Connection& conn);
Result<std::int64_t> db_user_version(Connection& conn);
// Fails, naming both versions, for a file written by a newer schema: nothing may lower it.
Status db_refuse_newer(Connection& conn);
Result<std::vector<std::string>> db_table_columns(Connection& conn, std::string_view table);

using ColumnValues = std::vector<std::pair<std::string, SqlValue>>;
// Writes columns of one stamped row without making it look like a newer local edit.
Result<int> db_update_keep_stamp(Connection& conn, std::string_view table, std::string_view id,
                                 const ColumnValues& columns, bool mark_dirty);
// The SET-list text that blanks a tombstoned row's personal text.
std::string_view db_scrub_clause(std::string_view table);
// The columns whose change restamps a row of a synced table (empty for any other name).
const std::vector<std::string_view>& db_tracked_columns(std::string_view table);
// The data columns a change does not restamp (window places, reminder flags, server state).
const std::vector<std::string_view>& db_untracked_columns(std::string_view table);

// Runs a two-statement quiet write ("stamp || '~'", then strip the '~") in one savepoint,
// so a crash between them cannot leave a stamp ending in "~".
template <class F>
auto in_savepoint(Connection& conn, const char* name, F&& work) -> decltype(work()) {
  auto sp = Savepoint::begin(conn, name);
  if (!sp.ok()) return std::move(sp).error();
  auto result = work();
  if (!result.ok()) return result;
  if (auto released = sp->release(); !released.ok()) return std::move(released).error();
  return result;
}

}  // namespace orvane
