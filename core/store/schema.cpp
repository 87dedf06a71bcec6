/*
 * Creates the tables of a new library, brings an older file up to kSchemaVersion, and supplies the
 * SQL that separates a tracked edit from a write that keeps its stamp. The order matters:
 * db_refuse_newer first, then db_upgrade_version, which needs the old version number to decide on
 * a copy, then db_migrate, which raises that number. The lists in tracked_tables feed both the
 * triggers and the column check of db_update_keep_stamp. Writes that must keep updated_at pass it
 * through a '~' suffix, which holds those triggers off.
 */
#include "core/store/schema.h"

#include <algorithm>
#include <array>

#include "core/store/change_log.h"
#include "core/store/meta.h"
#include "core/safety/locked_work_file.h"
#include "core/safety/safety.h"
#include "core/store/sync_cursors.h"
#include "core/store/sync_revisions.h"
#include "core/rules/timeutil.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

// IF NOT EXISTS leaves a table that is already there as it stands, so a column added to this text
// alone reaches new files but not existing ones; those need an add_column_if_absent call as well.
// Columns such as is_project, updated_at, deleted_at and dirty are absent here and come from those
// calls in new files too.
constexpr std::string_view kCreateBatch = R"sql(
CREATE TABLE IF NOT EXISTS genres (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  color TEXT NOT NULL,
  sort_order INTEGER NOT NULL,
  window_open INTEGER DEFAULT 0,
  win_x INTEGER, win_y INTEGER, win_w INTEGER, win_h INTEGER
);
CREATE TABLE IF NOT EXISTS tasks (
  id TEXT PRIMARY KEY,
  genre_id TEXT NOT NULL,
  title TEXT NOT NULL,
  description TEXT DEFAULT '',
  minutes INTEGER NOT NULL DEFAULT 30,
  due_at TEXT,
  completed INTEGER DEFAULT 0,
  completed_at TEXT,
  created_at TEXT NOT NULL,
  sort_order INTEGER NOT NULL,
  notified_1d INTEGER DEFAULT 0,
  notified_6h INTEGER DEFAULT 0,
  notified_1h INTEGER DEFAULT 0,
  notified_due_day INTEGER DEFAULT 0,
  FOREIGN KEY (genre_id) REFERENCES genres(id)
);
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value TEXT
);
CREATE TABLE IF NOT EXISTS strikes (
  id TEXT PRIMARY KEY,
  task_id TEXT NOT NULL,
  created_at TEXT NOT NULL,
  FOREIGN KEY (task_id) REFERENCES tasks(id)
);
CREATE TABLE IF NOT EXISTS feeds (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL DEFAULT '',
  url TEXT NOT NULL DEFAULT '',
  source TEXT NOT NULL DEFAULT '',
  target_genre_id TEXT,
  include_events INTEGER NOT NULL DEFAULT 0,
  auto_add INTEGER NOT NULL DEFAULT 0,
  ignored_before TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS feed_links (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  source TEXT NOT NULL,
  item_key TEXT NOT NULL,
  feed_id TEXT,
  task_id TEXT,
  applied_due TEXT,
  applied_title_hash TEXT,
  applied_description_hash TEXT,
  follow_due INTEGER NOT NULL DEFAULT 1,
  follow_title INTEGER NOT NULL DEFAULT 1,
  follow_description INTEGER NOT NULL DEFAULT 1,
  missing_since TEXT
);
CREATE INDEX IF NOT EXISTS feed_links_item ON feed_links(source, item_key);
)sql";

// Indexes for the reads that run on every refresh: one list's tasks, its open tasks in place
// order (its open count and the place of a new task), and strike counts per task. Partial on
// live rows, so they need `deleted_at`, which older files gain only in the sync migration.
// No index holds `completed` as a key: a toggle would move the task's entry between two
// leaves of each such index, and every extra page is a page the commit writes. Listings are
// put in order after reading. A list's tasks deleted ones included, for what goes with the list
// when it is deleted (their strikes): not partial, so a file without `deleted_at` has it too, and
// a toggle or a deletion writes none of its pages.
const std::string& lookup_indexes_sql() {
  // SQLite uses a partial index only when the query's own WHERE implies the index's condition, so
  // a read meant for tasks_open_in_genre has to carry both deleted_at IS NULL and the kOpenTaskSql
  // test.
  static const std::string sql =
      "CREATE INDEX IF NOT EXISTS tasks_of_genre ON tasks(genre_id) WHERE deleted_at IS NULL;"
      "CREATE INDEX IF NOT EXISTS tasks_of_genre_all ON tasks(genre_id);"
      "CREATE INDEX IF NOT EXISTS tasks_open_in_genre ON tasks(genre_id, sort_order) WHERE deleted_at IS NULL AND " +
      std::string(kOpenTaskSql) +
      ";"
      "CREATE INDEX IF NOT EXISTS strikes_by_task ON strikes(task_id) WHERE deleted_at IS NULL;";
  return sql;
}

// The unsent rows of the tables that grow with use, for the outbox: partial on the flag, so
// they hold only rows waiting to be sent and marking a row sent takes it out. An older build
// keeps them up to date without knowing them, so the file needs no new version.
const std::string& dirty_indexes_sql() {
  // Built once, on the first call; for tasks it gives an index named tasks_unsent on tasks(dirty).
  // The dirty column must exist before this SQL runs, so db_migrate runs it after sync_migration.
  static const std::string sql = [] {
    std::string out;
    for (std::string_view table : {"tasks", "strikes", "feed_links"})
      out += "CREATE INDEX IF NOT EXISTS " + std::string(table) + "_unsent ON " + std::string(table) +
             "(dirty) WHERE " + std::string(kUnsentSql) + ";";
    return out;
  }();
  return sql;
}

// Indexes earlier versions made: two keyed `completed`, and the open-task index under its
// earlier test of the flag (an IN list, which cost every task UPDATE two temporary tables). A
// version that still makes them makes them again when it opens the file; both keep the file
// open to the other.
constexpr std::array<std::string_view, 3> kRetiredIndexes = {"tasks_listing", "tasks_by_genre",
                                                             "tasks_open_by_genre"};

Status drop_retired_indexes(Connection& conn) {
  for (std::string_view name : kRetiredIndexes) {
    ORV_ASSIGN(bool present, conn.query_exists("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?",
                                               {sql_text(name)}));
    if (present) ORV_TRY(conn.exec("DROP INDEX IF EXISTS " + std::string(name)));
  }
  return {};
}

struct TrackedTable {
  std::string_view table;
  std::vector<std::string_view> columns;
};

// A column listed here makes an update count as an edit: the trigger stamps the row and sets
// dirty. Columns left out, such as the notified_ flags and the window geometry, can change without
// either. The lists also decide which names db_update_keep_stamp lets into SQL text, next to those
// of db_untracked_columns.
const std::vector<TrackedTable>& tracked_tables() {
  static const std::vector<TrackedTable> tables = {
      {"genres", {"name", "color", "sort_order", "deleted_at"}},
      {"tasks",
       {"genre_id", "title", "description", "minutes", "due_at", "completed", "completed_at", "created_at",
        "sort_order", "is_project", "parent_id", "deleted_at"}},
      {"strikes", {"task_id", "created_at", "deleted_at"}},
      {"feeds",
       {"name", "url", "source", "target_genre_id", "include_events", "auto_add", "ignored_before", "sort_order",
        "added_at", "deleted_at"}},
      {"feed_links",
       {"kind", "source", "item_key", "feed_id", "task_id", "applied_due", "applied_title_hash",
        "applied_description_hash", "follow_due", "follow_title", "follow_description", "missing_since", "deleted_at"}},
  };
  return tables;
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
  for (const auto& n : names)
    if (n == name) return true;
  return false;
}

// `columns` is the caller's earlier reading of the table, so one reading serves several additions
// of different names. Names and types go into the SQL unquoted and must be fixed text. SQLite
// refuses to add a NOT NULL column without a non-null default, which is why dirty is declared with
// DEFAULT 0.
Status add_column_if_absent(Connection& conn, std::string_view table, const std::vector<std::string>& columns,
                            std::string_view name, std::string_view type) {
  if (contains(columns, name)) return {};
  return conn.exec("ALTER TABLE " + std::string(table) + " ADD COLUMN " + std::string(name) + " " + std::string(type));
}

std::string stamp_update_sql(std::string_view table) {
  return "UPDATE " + std::string(table) + " SET updated_at = " + std::string(kNowStampSql) +
         ", dirty = 1 WHERE id = NEW.id;";
}

// An insert is stamped only when it brings no updated_at, so a row written with its own stamp
// keeps it. An update is stamped when a tracked column differs and the statement left updated_at
// alone. The stamping UPDATE inside a trigger changes no tracked column, so it does not set off
// another stamp. Since existing triggers are not replaced, a new entry in tracked_tables does not
// reach a file whose triggers were already made.
Status create_triggers(Connection& conn) {
  for (const auto& t : tracked_tables()) {
    std::string name(t.table);
    std::string change_test;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      if (i) change_test += " OR ";
      // IS NOT compares NULL as a value: due_at going from NULL to a date counts as a change,
      // where <> would give NULL and miss it.
      change_test += "NEW." + std::string(t.columns[i]) + " IS NOT OLD." + std::string(t.columns[i]);
    }
    std::string sql = "CREATE TRIGGER IF NOT EXISTS " + name + "_track_insert AFTER INSERT ON " + name +
                      " WHEN NEW.updated_at IS NULL BEGIN " + stamp_update_sql(name) + " END;\n" +
                      "CREATE TRIGGER IF NOT EXISTS " + name + "_track_update AFTER UPDATE ON " + name +
                      " WHEN NEW.updated_at IS OLD.updated_at AND (" + change_test + ") BEGIN " +
                      stamp_update_sql(name) + " END;";
    ORV_TRY(conn.exec(sql));
  }
  return {};
}

// An empty text counts as absent, so a sync_user_id of '' is treated as no sync user.
bool meta_text_present(const std::optional<std::string>& v) { return v && !v->empty(); }

// The version is read first because it decides the backfill, and written last so that a failure on
// the way leaves the old number and the backfill is tried again. Repeating it is harmless: columns
// are added only when absent, and the stamping touches only rows whose updated_at is NULL.
Status sync_migration(Connection& conn) {
  ORV_ASSIGN(std::int64_t v, db_user_version(conn));
  ORV_ASSIGN(auto meta_columns, db_table_columns(conn, "meta"));
  ORV_TRY(add_column_if_absent(conn, "meta", meta_columns, "updated_at", "TEXT"));
  ORV_TRY(add_column_if_absent(conn, "meta", meta_columns, "dirty", "INTEGER NOT NULL DEFAULT 0"));
  ORV_TRY(meta_exec_with_synced_keys(conn, "UPDATE meta SET updated_at = " + std::string(kNowStampSql) +
                                               ", dirty = 1 WHERE updated_at IS NULL AND key IN "
                                               "(?,?,?,?,?,?,?,?,?)"));
  for (std::string_view table : kSyncedTables) {
    ORV_ASSIGN(auto columns, db_table_columns(conn, table));
    ORV_TRY(add_column_if_absent(conn, table, columns, "updated_at", "TEXT"));
    ORV_TRY(add_column_if_absent(conn, table, columns, "deleted_at", "TEXT"));
    ORV_TRY(add_column_if_absent(conn, table, columns, "dirty", "INTEGER NOT NULL DEFAULT 0"));
  }
  // Version 0 falls in here too, both for a file just created, whose tables are empty, and for one
  // that never had a number set. Tasks and strikes take created_at as their stamp, so an old row
  // does not look freshly edited; genres have no creation time and take the present.
  if (v <= 3) {
    const std::string now(kNowStampSql);
    ORV_TRY(conn.exec("UPDATE genres SET updated_at = " + now +
                      ", dirty = 1 WHERE updated_at IS NULL;"
                      "UPDATE tasks SET updated_at = COALESCE(created_at, " +
                      now +
                      "), dirty = 1 WHERE updated_at IS NULL;"
                      "UPDATE strikes SET updated_at = COALESCE(created_at, " +
                      now + "), dirty = 1 WHERE updated_at IS NULL;"));
    ORV_ASSIGN(auto user, meta_get(conn, "sync_user_id"));
    // Without a sync user the live feeds and links are queued for sending; with one, their flags
    // stay as they are.
    if (!meta_text_present(user)) {
      ORV_TRY(
          conn.exec("UPDATE feeds SET dirty = 1 WHERE deleted_at IS NULL AND dirty = 0;"
                    "UPDATE feed_links SET dirty = 1 WHERE deleted_at IS NULL AND dirty = 0;"));
    }
  }
  ORV_TRY(create_triggers(conn));
  // Setting it writes the header even when unchanged: an up-to-date open must write nothing,
  // so that a library on a full disk can still be opened, read and exported.
  if (v == kSchemaVersion) return {};
  return conn.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
}

// The next sync pulls every preference row again once, for libraries whose preference cursor
// was kept before preferences were first synced.
Status reset_prefs_cursor(Connection& conn) {
  // The marker is written only when a cursor was really removed. A library without a user_settings
  // cursor writes nothing and is checked again at its next open, and the first open that finds one
  // drops it, once.
  ORV_ASSIGN(bool done, conn.query_exists("SELECT 1 FROM meta WHERE key = 'prefs_cursor_reset'"));
  if (done) return {};
  ORV_ASSIGN(CursorList cursors, sync_load_cursors(conn));
  CursorList kept;
  bool removed = false;
  for (auto& entry : cursors) {
    // The other cursors are kept in their order, so their tables go on from where they stood.
    if (entry.first == "user_settings") removed = true;
    else kept.push_back(std::move(entry));
  }
  if (!removed) return {};
  ORV_TRY(
      conn.run("INSERT INTO meta(key, value) VALUES('sync_cursors', ?1) "
               "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
               {sql_text(sync_json_text(kept))}));
  ORV_TRY(conn.run("INSERT INTO meta(key, value) VALUES(?1, '1') ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                   {sql_text("prefs_cursor_reset")}));
  return {};
}

// Due times once stored with the offset in force when the task was made, rather than the one
// in force on the due day: put them back on their wall clock in the right offset.
Status repair_dst_dues(Connection& conn) {
  ORV_ASSIGN(auto flag, meta_get(conn, "dst_dues_repaired"));
  if (flag) return {};
  // When the local offset cannot be determined, this leaves without setting the marker, so a later
  // open tries again.
  if (!timeutil_local_offset_at(0)) return {};
  // Tasks linked to a feed item are left out. The inner IS NOT NULL is essential: a single NULL
  // among the values makes NOT IN yield NULL for unmatched ids, and no task would be selected.
  ORV_ASSIGN(Statement st, conn.prepare("SELECT id, due_at, created_at FROM tasks "
                                        "WHERE deleted_at IS NULL AND due_at IS NOT NULL AND due_at != '' "
                                        "AND id NOT IN (SELECT task_id FROM feed_links WHERE task_id IS NOT NULL)"));
  // The new values are gathered before anything is written, so the SELECT is finished by the time
  // rows of its own table change.
  std::vector<std::pair<std::string, std::string>> repairs;
  while (true) {
    ORV_ASSIGN(bool row, st.step());
    if (!row) break;
    auto id = st.column_text(0);
    auto due_text = st.column_text(1);
    auto created_text = st.column_text(2);
    if (!id || !due_text || !created_text) continue;
    auto due = timeutil_parse_iso(*due_text, 0);
    auto created = timeutil_parse_iso(*created_text, 0);
    if (!due.ok() || !created.ok()) continue;
    auto seconds = [](const AwareTime& t) {
      return std::chrono::duration_cast<std::chrono::seconds>(t.instant.time_since_epoch()).count();
    };
    auto local_due = timeutil_local_offset_at(seconds(*due));
    auto local_created = timeutil_local_offset_at(seconds(*created));
    if (!local_due || !local_created) continue;
    std::int32_t od = due->offset_s, oc = created->offset_s;
    // A due time is repaired only if it shares the creation time's offset, that offset was the
    // local one at creation, and the local offset on the due day is exactly an hour away. Made in
    // winter at +01:00 (3600) and due in summer (7200), 09:00+01:00 becomes 09:00+02:00: the same
    // wall clock, an hour earlier as an instant. A repaired row no longer has od == oc, so a
    // second run passes it by.
    if (!(od == oc && od == *local_created && (od - *local_due == 3600 || *local_due - od == 3600))) continue;
    auto repaired = timeutil_local_datetime(due->wall(), oc);
    if (!repaired.ok()) continue;
    std::string text = timeutil_isoformat(*repaired);
    if (text == *due_text) continue;
    repairs.emplace_back(*id, std::move(text));
  }
  for (const auto& repair : repairs) {
    const std::string& id = repair.first;
    const std::string& due_at = repair.second;
    ORV_TRY(in_savepoint(conn, "dst_repair", [&]() -> Status {
      // The '~' suffix keeps the trigger from putting the present time on the row; the next
      // statement removes it and sets dirty, so the repair is queued under the old stamp. The
      // savepoint keeps a failure between the two from leaving a suffixed stamp behind.
      ORV_TRY(
          conn.run("UPDATE tasks SET updated_at = updated_at || '~', due_at = ?1 "
                   "WHERE id = ?2 AND updated_at IS NOT NULL",
                   {sql_text(due_at), sql_text(id)}));
      ORV_TRY(
          conn.run("UPDATE tasks SET updated_at = substr(updated_at, 1, length(updated_at) - 1), dirty = 1 "
                   "WHERE id = ?1 AND updated_at LIKE '%~'",
                   {sql_text(id)}));
      // A row without a stamp was skipped by both updates above; here the trigger does fire and
      // gives it one.
      ORV_TRY(conn.run("UPDATE tasks SET due_at = ?1 WHERE id = ?2 AND updated_at IS NULL",
                       {sql_text(due_at), sql_text(id)}));
      return {};
    }));
  }
  // Written after the repairs, and even when there were none: "0" is still a present value, and
  // that is what the test at the top looks for.
  ORV_TRY(conn.run("INSERT INTO meta(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                   {sql_text("dst_dues_repaired"), sql_text(std::to_string(repairs.size()))}));
  return {};
}

// Keeps the first two parts of the version: "2.7.1" gives "2.7", and "3" gives "3.0".
std::string version_label(std::string_view app_version) {
  auto first = app_version.find('.');
  if (first == std::string_view::npos) return std::string(app_version) + ".0";
  std::string_view major = app_version.substr(0, first);
  std::string_view rest = app_version.substr(first + 1);
  std::string_view minor = rest.substr(0, rest.find('.'));
  return std::string(major) + "." + std::string(minor);
}

}  // namespace

// SQLite answers 0 for a file whose user_version was never set, so 0 alone does not tell a new
// file from an old one; db_upgrade_version counts the tables for that.
Result<std::int64_t> db_user_version(Connection& conn) { return conn.query_int("PRAGMA user_version"); }

// Has to run before db_migrate, which writes kSchemaVersion whenever the stored number differs
// from it, a higher one included.
Status db_refuse_newer(Connection& conn) {
  ORV_ASSIGN(std::int64_t version, db_user_version(conn));
  if (version <= kSchemaVersion) return {};
  return core_error_value("This library was written by a newer version of Orvane (schema " + std::to_string(version) +
                          "; this version reads schema " + std::to_string(kSchemaVersion) +
                          " and older). Open it with that newer version; nothing was changed.");
}

Result<std::vector<std::string>> db_table_columns(Connection& conn, std::string_view table) {
  ORV_ASSIGN(Statement st, conn.prepare("SELECT name FROM pragma_table_info(?1)"));
  ORV_TRY(st.bind(1, sql_text(table)));
  std::vector<std::string> names;
  while (true) {
    ORV_ASSIGN(bool row, st.step());
    if (!row) break;
    names.push_back(st.column_text(0).value_or(""));
  }
  return names;
}

// For "library.db", app version "2.7.1" and schema 3 the copy is "library.db.pre-2.7-schema3.bak"
// beside the library. Patch releases share the name, so they share the copy.
fs::path db_upgrade_copy_path(const fs::path& library_path, std::string_view app_version, std::int64_t old_version) {
  std::string name = library_path.filename().string() + ".pre-" + version_label(app_version) + "-schema" +
                     std::to_string(old_version) + ".bak";
  return library_path.parent_path() / name;
}

Status db_upgrade_version(Connection& conn, const fs::path& library_path, std::string_view app_version) {
  ORV_ASSIGN(std::int64_t version, db_user_version(conn));
  if (version > 3) return {};
  ORV_ASSIGN(std::int64_t tables, conn.query_int("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"));
  if (tables == 0) return {};
  fs::path copy = db_upgrade_copy_path(library_path, app_version, version);
  std::error_code ec;
  // An existing copy is kept, so a retry after a migration that stopped halfway does not replace
  // it with a partly upgraded state. symlink_status looks at the link itself, so a link whose
  // target is gone also counts as existing.
  if (fs::exists(fs::symlink_status(copy, ec))) return {};
  // Written scrubbed from memory into a locked work file and renamed into place, as the daily
  // snapshot is: no page holding a calendar address or token ever reaches the disk.
  ORV_ASSIGN(LockedWorkFile work, LockedWorkFile::create(path_plus(copy, ".partial")));
  ORV_TRY(safety_write_scrubbed_copy(conn, work.path()));
  return work.commit_to(copy);
}

// The order carries dependencies: the tables come before the columns, is_project, parent_id and
// added_at before the triggers that name them, and deleted_at and dirty before the partial indexes
// that test them. The due-time repair and the scrub follow sync_migration because both write
// around stamps and triggers it has put in place.
Status db_migrate(Connection& conn) {
  ORV_TRY(conn.exec(kCreateBatch));
  ORV_ASSIGN(auto task_columns, db_table_columns(conn, "tasks"));
  ORV_TRY(add_column_if_absent(conn, "tasks", task_columns, "notified_due_day", "INTEGER DEFAULT 0"));
  ORV_TRY(add_column_if_absent(conn, "tasks", task_columns, "is_project", "INTEGER DEFAULT 0"));
  ORV_TRY(add_column_if_absent(conn, "tasks", task_columns, "parent_id", "TEXT"));
  ORV_ASSIGN(auto feed_columns, db_table_columns(conn, "feeds"));
  ORV_TRY(add_column_if_absent(conn, "feeds", feed_columns, "added_at", "TEXT"));
  ORV_TRY(sync_migration(conn));
  ORV_TRY(change_log_create(conn));
  ORV_TRY(db_add_local_revisions(conn));
  ORV_TRY(drop_retired_indexes(conn));
  ORV_TRY(conn.exec(lookup_indexes_sql()));
  ORV_TRY(conn.exec(dirty_indexes_sql()));
  ORV_TRY(reset_prefs_cursor(conn));
  ORV_TRY(repair_dst_dues(conn));
  ORV_TRY(db_scrub_deleted_text(conn));
  ORV_ASSIGN(auto feed_columns_after, db_table_columns(conn, "feeds"));
  // The missing column is itself the marker of a one-time fill: once server_state exists, a later
  // open returns here and leaves the stored states alone.
  if (contains(feed_columns_after, "server_state")) return {};
  ORV_TRY(conn.exec("ALTER TABLE feeds ADD COLUMN server_state TEXT"));
  ORV_ASSIGN(auto user, meta_get(conn, "sync_user_id"));
  // Stamped feeds with nothing left to send start as 'live', or as 'gone' if deleted. Feeds still
  // dirty, and those of a library without a sync user, keep NULL. server_state is not a tracked
  // column, so this fill changes no stamp.
  if (meta_text_present(user)) {
    ORV_TRY(
        conn.exec("UPDATE feeds SET server_state = CASE WHEN deleted_at IS NULL THEN 'live' ELSE 'gone' END "
                  "WHERE dirty = 0 AND updated_at IS NOT NULL"));
  }
  return {};
}

// Answers how many rows the first update changed: 0 when no columns are given, when the id is
// unknown, or when the row has no stamp yet. With mark_dirty false the flag stays as it was, so a
// row already waiting to be sent goes on waiting.
Result<int> db_update_keep_stamp(Connection& conn, std::string_view table, std::string_view id,
                                 const ColumnValues& columns, bool mark_dirty) {
  if (columns.empty()) return 0;
  // Names reach the SQL text: only the data columns of synced tables pass.
  const auto& tracked = db_tracked_columns(table);
  const auto& untracked = db_untracked_columns(table);
  auto known = [&](const std::string& c) {
    return std::find(tracked.begin(), tracked.end(), c) != tracked.end() ||
           std::find(untracked.begin(), untracked.end(), c) != untracked.end();
  };
  for (const auto& column : columns)
    if (!known(column.first))
      return core_error_value("not a synced column: " + std::string(table) + "." + column.first);
  std::string sql = "UPDATE " + std::string(table) + " SET ";
  std::vector<SqlValue> params;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i) sql += ", ";
    sql += columns[i].first + " = ?";
    params.push_back(columns[i].second);
  }
  sql += ", updated_at = updated_at || '~'";
  if (mark_dirty) sql += ", dirty = 1";
  sql += " WHERE id = ? AND updated_at IS NOT NULL";
  // The id is bound last because its ? follows those of the SET list; the parameters are
  // positional.
  params.push_back(sql_text(id));
  // A stamp S is S~ after the first update and S after the second, and since both change
  // updated_at the trigger stays quiet. The savepoint makes the pair one step.
  return in_savepoint(conn, "keep_stamp", [&]() -> Result<int> {
    ORV_ASSIGN(int changed, conn.run(sql, params));
    if (changed == 0) return 0;
    ORV_TRY(conn.run("UPDATE " + std::string(table) +
                         " SET updated_at = substr(updated_at, 1, length(updated_at) - 1) "
                         "WHERE id = ? AND updated_at LIKE '%~'",
                     {sql_text(id)}));
    return changed;
  });
}

// Gives the tail of a SET list for an UPDATE that does its own stamping. SQLite evaluates the
// right-hand sides on the row's old values, so the local_rev part sees dirty and updated_at as
// they were. From local_rev 5, a changed row goes to 7 if it was already dirty under a different
// stamp and to 6 otherwise; an unchanged row stays at 5. `changed` appears three times, so a
// parameter in it must be numbered: each bare ? would take a value of its own.
std::string db_tracked_change_sql(std::string_view changed) {
  const std::string now(kNowStampSql);
  const std::string when = "CASE WHEN (" + std::string(changed) + ") THEN ";
  return "updated_at = " + when + now + " ELSE updated_at END, dirty = " + when +
         "1 ELSE dirty END, local_rev = " + when + "local_rev + CASE WHEN dirty = 1 AND updated_at IS NOT " + now +
         " THEN 2 ELSE 1 END ELSE local_rev END";
}

// The reference is to a static list, so it stays valid after the call; an unknown table gives an
// empty one.
const std::vector<std::string_view>& db_tracked_columns(std::string_view table) {
  static const std::vector<std::string_view> none;
  for (const auto& t : tracked_tables())
    if (t.table == table) return t.columns;
  return none;
}

// Columns that db_update_keep_stamp accepts though the triggers do not watch them: a plain UPDATE
// of win_x or notified_1d leaves the stamp and dirty alone.
const std::vector<std::string_view>& db_untracked_columns(std::string_view table) {
  static const std::vector<std::string_view> genres = {"window_open", "win_x", "win_y", "win_w", "win_h"};
  static const std::vector<std::string_view> tasks = {"notified_1d", "notified_6h", "notified_1h", "notified_due_day"};
  static const std::vector<std::string_view> feeds = {"server_state"};
  static const std::vector<std::string_view> none;
  if (table == "genres") return genres;
  if (table == "tasks") return tasks;
  if (table == "feeds") return feeds;
  return none;
}

// The leading comma lets the clause follow an assignment already in the SET list, as in
// scrub_table. A table given a clause here also needs a matching condition in kScrubTargets, or
// its rows are not visited.
std::string_view db_scrub_clause(std::string_view table) {
  if (table == "genres") return ", name = ''";
  if (table == "tasks") return ", title = '', description = ''";
  if (table == "feeds") return ", name = '', url = ''";
  return "";
}

}  // namespace orvane
