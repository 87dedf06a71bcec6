/*
 * Opens SQLite libraries in temporary directories and checks what an open leaves behind: schema
 * version, triggers, indexes, repaired rows and the backup copies beside the file. Most tests take
 * the same path: a first open or an SQL fixture makes the file, exec_sql changes it by its path,
 * and a later open brings it up to date. Queries on lib->conn then read the result. A library has
 * to be closed and opened again for the upkeep to run, which is why handles are dropped, scoped or
 * reset between steps. Each test has its own TempDir, so none depends on another's file.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "core/commands/command_frame.h"
#include "core/store/schema.h"

namespace orvane {
namespace {

using namespace orvane::testing;
namespace fs = std::filesystem;

TEST(Schema, NewFileGetsEverything) {
  TempDir dir;
  auto lib = open_library(dir / "x.db");
  ASSERT_TRUE(lib);
  auto& c = lib->conn;
  EXPECT_EQ(query_int(c, "PRAGMA user_version"), 4);
  // The count covers triggers on every table, so adding or dropping one anywhere means changing
  // this number and the one in UpgradeFromVersion3AndNoSecondCopy, which must end with the same
  // set.
  EXPECT_EQ(query_int(c, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"), 24);
  EXPECT_EQ(query_int(c,
                      "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                      "('feed_links_item', 'tasks_of_genre', 'tasks_of_genre_all', 'tasks_open_in_genre', "
                      "'strikes_by_task')"),
            5);
  // The value counts the due times the repair changed. A new file has none to change but still
  // gets the row; DaylightSavingDueRepair deletes it before its open and then reads "2".
  EXPECT_EQ(query_text(c, "SELECT value FROM meta WHERE key = 'dst_dues_repaired'"), "0");
  auto feeds = db_table_columns(c, "feeds");
  ASSERT_TRUE(feeds.ok());
  EXPECT_EQ(feeds->back(), "server_state");
  auto tasks = db_table_columns(c, "tasks");
  ASSERT_TRUE(tasks.ok());
  // These are the last six columns in table order, so a column added after local_rev fails here as
  // well as a missing one.
  std::vector<std::string> tail(tasks->end() - 6, tasks->end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{"is_project", "parent_id", "updated_at", "deleted_at", "dirty", "local_rev"}));
  // A new file has no earlier layout to keep, so no copy with ".pre-" in its name may appear.
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".pre-"), std::string::npos);
}

TEST(Schema, ConnectionSettingsHold) {
  TempDir dir;
  auto lib = open_library(dir / "x.db");
  ASSERT_TRUE(lib);
  EXPECT_EQ(query_int(lib->conn, "PRAGMA foreign_keys"), 1);
  // With this setting off, a trigger that writes to its own table does not fire itself again.
  EXPECT_EQ(query_int(lib->conn, "PRAGMA recursive_triggers"), 0);
  EXPECT_EQ(query_int(lib->conn, "PRAGMA secure_delete"), 0);
  EXPECT_EQ(query_text(lib->conn, "PRAGMA journal_mode"), "wal");
  // These three settings belong to a connection, not to the file, so they have to be applied again
  // on a reopen. WAL mode is stored in the database file, which is why it is not asked for a
  // second time.
  ASSERT_TRUE(library_reopen(*lib).ok());
  EXPECT_EQ(query_int(lib->conn, "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(query_int(lib->conn, "PRAGMA secure_delete"), 0);
  EXPECT_EQ(query_int(lib->conn, "PRAGMA recursive_triggers"), 0);
}

TEST(Schema, TriggersTrackOnlyTrackedColumns) {
  TempDir dir;
  auto lib = open_library(dir / "x.db");
  ASSERT_TRUE(lib);
  auto& c = lib->conn;
  // The last statement gives the row a known stamp and a clean flag, so any later trigger write
  // shows up as a difference from "old" and 0.
  ASSERT_TRUE(c.exec("INSERT INTO genres (id, name, color, sort_order) VALUES ('g', 'G', '#fff', 5);"
                     "INSERT INTO tasks (id, genre_id, title, created_at, sort_order) VALUES ('t', 'g', 'T', 'c', 0);"
                     "UPDATE tasks SET updated_at = 'old', dirty = 0;")
                  .ok());
  // The notified columns are not tracked: writing them must neither move the stamp nor mark the
  // row as unsent. The joined text "old0" is the stamp "old" followed by dirty 0.
  ASSERT_TRUE(c.exec("UPDATE tasks SET notified_1h = 1, notified_due_day = 1").ok());
  EXPECT_EQ(query_text(c, "SELECT updated_at || dirty FROM tasks"), "old0");
  ASSERT_TRUE(
      c.exec("UPDATE genres SET updated_at = 'g0', dirty = 0; UPDATE genres SET win_x = 3, window_open = 1").ok());
  // "g00" is the stamp "g0" followed by dirty 0, so window position and open state leave a list
  // untouched by the triggers too.
  EXPECT_EQ(query_text(c, "SELECT updated_at || dirty FROM genres"), "g00");
  ASSERT_TRUE(c.exec("UPDATE tasks SET title = 'New'").ok());
  EXPECT_NE(query_text(c, "SELECT updated_at FROM tasks"), "old");
  EXPECT_EQ(query_int(c, "SELECT dirty FROM tasks"), 1);
  // Each underscore matches one character, so a stamp must have 24 of them, in the shape of
  // 2026-03-01T09:00:00.000Z.
  EXPECT_EQ(query_int(c, "SELECT updated_at LIKE '____-__-__T__:__:__.___Z' FROM tasks"), 1);
  // Title is tracked, but a statement that sets updated_at and dirty itself keeps its own values.
  // Without this, a row written with the server's stamp would at once look like a local edit.
  ASSERT_TRUE(c.exec("UPDATE tasks SET updated_at = 'pulled', dirty = 0, title = 'Pulled'").ok());
  EXPECT_EQ(query_text(c, "SELECT updated_at || dirty FROM tasks"), "pulled0");
  ASSERT_TRUE(c.exec("UPDATE feeds SET server_state = 'live'").ok());
}

TEST(Schema, ForeignKeysAreEnforced) {
  TempDir dir;
  auto lib = open_library(dir / "x.db");
  ASSERT_TRUE(lib);
  auto s = lib->conn.exec(
      "INSERT INTO tasks (id, genre_id, title, created_at, sort_order) VALUES ('t', 'nope', 'T', 'c', 0)");
  ASSERT_FALSE(s.ok());
  // The failure comes back as an error value whose text carries SQLite's own message, which names
  // the kind of constraint.
  EXPECT_NE(s.error().display().find("FOREIGN KEY"), std::string::npos);
}

TEST(Schema, QuietWriteKeepsStamp) {
  TempDir dir;
  auto lib = open_library(dir / "x.db");
  ASSERT_TRUE(lib);
  auto& c = lib->conn;
  // Two rows are set up: 'g' has a stamp and is clean, while 'h' has its stamp removed by the last
  // statement.
  ASSERT_TRUE(c.exec("INSERT INTO genres (id, name, color, sort_order, updated_at, dirty) VALUES ('g', 'G', '#fff', 0, "
                     "'stamp', 0);"
                     "INSERT INTO genres (id, name, color, sort_order) VALUES ('h', 'H', '#fff', 1);"
                     "UPDATE genres SET updated_at = NULL WHERE id = 'h';")
                  .ok());
  // A row without a stamp has nothing to keep, so the update matches no row, returns 0 and leaves
  // the name as it was. That is a count of zero, not an error.
  auto none = db_update_keep_stamp(c, "genres", "h", {{"name", sql_text("X")}}, true);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(*none, 0);
  EXPECT_EQ(query_text(c, "SELECT name FROM genres WHERE id = 'h'"), "H");
  // An empty set of columns also gives 0, even though row 'g' exists and has a stamp.
  EXPECT_EQ(*db_update_keep_stamp(c, "genres", "g", {}, true), 0);
  auto one = db_update_keep_stamp(c, "genres", "g", {{"name", sql_text("Renamed")}, {"color", sql_text("#000")}}, true);
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(*one, 1);
  // The four values run together: name "Renamed", color "#000", the untouched "stamp", and dirty 1
  // from the last argument. The row is due to be sent although its time has not moved.
  EXPECT_EQ(query_text(c, "SELECT name || color || updated_at || dirty FROM genres WHERE id = 'g'"),
            "Renamed#000stamp1");
  // Passing false does not clear the flag: dirty was 1 from the write before and is still 1
  // afterwards.
  ASSERT_TRUE(db_update_keep_stamp(c, "genres", "g", {{"name", sql_text("Again")}}, false).ok());
  EXPECT_EQ(query_text(c, "SELECT updated_at || dirty FROM genres WHERE id = 'g'"), "stamp1");
  // Names that are not synced columns of a synced table never reach the statement.
  for (auto [table, column] : {std::pair{"genres", "name = name; DROP TABLE tasks; --"}, std::pair{"genres", "dirty"},
                               std::pair{"meta", "value"}, std::pair{"genres; --", "name"}}) {
    // 'dirty' is a real column of genres, and meta with its value column is real too. The refusal
    // therefore rests on which names are synced, not on whether they exist or look like SQL.
    auto refused = db_update_keep_stamp(c, table, "g", {{column, sql_text("x")}}, true);
    ASSERT_FALSE(refused.ok()) << table << "." << column;
    EXPECT_EQ(refused.error().kind, ErrorKind::Value);
  }
  EXPECT_EQ(query_text(c, "SELECT name FROM genres WHERE id = 'g'"), "Again");
  // The clause starts with a comma because it continues a SET list that already holds an
  // assignment. A table with no text to blank gives an empty string, so a caller can append the
  // result without a special case.
  EXPECT_EQ(db_scrub_clause("tasks"), ", title = '', description = ''");
  EXPECT_EQ(db_scrub_clause("strikes"), "");
}

TEST(Schema, UpgradeFromOldestLayout) {
  TempDir dir;
  const auto path = dir / "x.db";
  make_database_from_fixture(path, "schema-v0.sql");
  // The second argument supplies the version in the copy's name: "2.3.1" is cut to "2.3", and
  // "schema0" is the layout number the file had before the upgrade.
  auto lib = open_library(path, "2.3.1");
  ASSERT_TRUE(lib);
  auto& c = lib->conn;
  EXPECT_EQ(query_int(c, "PRAGMA user_version"), 4);
  // The backfilled stamp is a fixed 2025 time with an offset, not the moment of the upgrade in the
  // triggers' Z form. An old row thus does not pass for a fresh edit, while dirty 1 still queues
  // it for sending.
  EXPECT_EQ(query_text(c, "SELECT updated_at || '|' || dirty FROM tasks WHERE id = 't1'"),
            "2025-01-10T08:00:00+01:00|1");
  EXPECT_EQ(query_text(c, "SELECT updated_at || '|' || dirty FROM strikes"), "2025-01-11T09:00:00+01:00|1");
  EXPECT_EQ(query_int(c, "SELECT dirty FROM genres"), 1);
  EXPECT_EQ(query_int(c, "SELECT dirty FROM feeds"), 1);
  // NULL stands for a server state that is not known; the upgrade has nothing to derive one from
  // for a feed that is still unsent.
  EXPECT_EQ(query_int(c, "SELECT server_state IS NULL FROM feeds"), 1);
  EXPECT_EQ(query_int(c,
                      "SELECT COUNT(*) FROM pragma_table_info('tasks') WHERE name IN "
                      "('is_project','parent_id','notified_due_day')"),
            3);
  EXPECT_EQ(query_int(c, "SELECT dirty FROM meta WHERE key = 'theme'"), 1);
  // Existing lists: no starter lists, but the seeding marker.
  EXPECT_EQ(query_int(c, "SELECT COUNT(*) FROM genres"), 1);
  EXPECT_EQ(query_text(c, "SELECT value FROM meta WHERE key = 'data_pack'"), "user_v1");

  const auto copy = dir / "x.db.pre-2.3-schema0.bak";
  ASSERT_TRUE(fs::exists(copy));
  // The copy keeps the old rows but not the calendar address.
  auto copy_conn = Connection::open_library_file(copy.string(), false);
  ASSERT_TRUE(copy_conn.ok());
  // The copy is opened through Connection and not open_library, so it is not upgraded on the way,
  // and version 0 shows it was taken before the layout changed.
  EXPECT_EQ(query_int(*copy_conn, "PRAGMA user_version"), 0);
  EXPECT_EQ(query_text(*copy_conn, "SELECT title FROM tasks"), "Water plants");
  EXPECT_EQ(query_text(*copy_conn, "SELECT url FROM feeds"), "");
  // The raw bytes are searched as well, because SQLite can leave an overwritten value in the
  // unused part of a page, where a query like the one above no longer sees it.
  EXPECT_EQ(read_file(copy).find("secret-token"), std::string::npos);
}

TEST(Schema, UpgradeFromVersion3AndNoSecondCopy) {
  TempDir dir;
  const auto path = dir / "x.db";
  make_database_from_fixture(path, "schema-v3.sql");
  // This row makes the library count as signed in, which changes what the upgrade marks as unsent.
  // UpgradeFromOldestLayout covers the case without it.
  exec_sql(path, "INSERT INTO meta VALUES ('sync_user_id', 'u1')");
  {
    auto lib = open_library(path, "7");
    ASSERT_TRUE(lib);
    auto& c = lib->conn;
    EXPECT_EQ(query_text(c, "SELECT updated_at FROM tasks WHERE id = 't2'"), "2025-02-01T10:00:01+01:00");
    // A signed-in account keeps imports clean; links are not re-marked.
    EXPECT_EQ(query_int(c, "SELECT dirty FROM feed_links"), 0);
    EXPECT_EQ(query_int(c, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"), 24);
    // The lookup indexes need the tombstone column that the upgrade adds.
    EXPECT_EQ(
        query_int(c, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql LIKE '%deleted_at IS NULL%'"), 3);
  }
  // A version given as "7" is filled out to "7.0" in the name, and "schema3" is the number the
  // fixture started from.
  const auto copy = dir / "x.db.pre-7.0-schema3.bak";
  ASSERT_TRUE(fs::exists(copy));
  // The second open finds the file already at the current layout. Comparing bytes catches a
  // rewrite of the same copy, and the count below catches another one under a new name, such as
  // one ending in schema4.bak.
  const std::string before = read_file(copy);
  ASSERT_TRUE(open_library(path, "7"));
  EXPECT_EQ(read_file(copy), before);
  int copies = 0;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().find(".pre-") != std::string::npos) ++copies;
  EXPECT_EQ(copies, 1);
}

TEST(Schema, ExistingCopyIsNeverReplaced) {
  TempDir dir;
  const auto path = dir / "x.db";
  make_database_from_fixture(path, "schema-v3.sql");
  // The name has to be exactly what this upgrade would choose: 1.7.6 shortened to 1.7, and schema3
  // from the fixture. With any other name the text would survive without showing anything. The
  // open must succeed although the name is taken.
  write_file(dir / "x.db.pre-1.7-schema3.bak", "keep me");
  ASSERT_TRUE(open_library(path, "1.7.6"));
  EXPECT_EQ(read_file(dir / "x.db.pre-1.7-schema3.bak"), "keep me");
}

TEST(Schema, ServerStateWithSignedInAccount) {
  TempDir dir;
  const auto path = dir / "x.db";
  make_database_from_fixture(path, "schema-v4-before-server-state.sql");
  auto lib = open_library(path);
  ASSERT_TRUE(lib);
  auto& c = lib->conn;
  // A clean row has no unsent change, so its own state can stand for the server's and is filled in
  // as live or gone. The unsent row proves nothing about the server and keeps NULL.
  EXPECT_EQ(query_text(c, "SELECT server_state FROM feeds WHERE id = 'live-clean'"), "live");
  EXPECT_EQ(query_text(c, "SELECT server_state FROM feeds WHERE id = 'gone-clean'"), "gone");
  EXPECT_EQ(query_int(c, "SELECT server_state IS NULL FROM feeds WHERE id = 'live-dirty'"), 1);
  // No backfill at version 4: the clean feed stays clean.
  EXPECT_EQ(query_int(c, "SELECT dirty FROM feeds WHERE id = 'live-clean'"), 0);
  // The column is added without a change of the version number, and no copy is made for that.
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".pre-"), std::string::npos);
}

TEST(Schema, ReopenChangesNothingButUnstampedPrefs) {
  TempDir dir;
  const auto path = dir / "x.db";
  ASSERT_TRUE(open_library(path));
  // Both meta rows are written without a stamp. On the next open 'theme' becomes unsent because it
  // is a synced preference, while 'app_key' stays at 0.
  exec_sql(path,
           "INSERT INTO meta(key, value) VALUES ('theme', 'ocean'), ('app_key', 'v');"
           "UPDATE genres SET updated_at = 'fixed', dirty = 0;");
  auto lib = open_library(path);
  ASSERT_TRUE(lib);
  EXPECT_EQ(query_int(lib->conn, "SELECT dirty FROM meta WHERE key = 'theme'"), 1);
  EXPECT_EQ(query_int(lib->conn, "SELECT dirty FROM meta WHERE key = 'app_key'"), 0);
  // Two entries of "fixed" plus 0, joined by a comma, show that the lists of the first open kept
  // their stamps and that the second open added no further ones.
  EXPECT_EQ(query_text(lib->conn, "SELECT group_concat(updated_at || dirty) FROM genres"), "fixed0,fixed0");
}

// Earlier versions keyed `completed` in two indexes, and made the open-task index under
// another name and test of the flag. An open drops them, and drops them again after such a
// version has opened the file and made them anew; the file opens both ways. The list's
// open-task reads find their partial index, and a toggle writes one page of each index it keeps.
TEST(Schema, IndexesKeyingCompletionAreRetired) {
  TempDir dir;
  const auto path = dir / "x.db";
  const std::string older_indexes =
      "CREATE INDEX IF NOT EXISTS tasks_listing ON tasks(completed, sort_order, created_at) WHERE deleted_at IS NULL;"
      "CREATE INDEX IF NOT EXISTS tasks_by_genre ON tasks(genre_id, completed, sort_order, created_at) "
      "WHERE deleted_at IS NULL;"
      "CREATE INDEX IF NOT EXISTS tasks_open_by_genre ON tasks(genre_id, sort_order) WHERE deleted_at IS NULL AND "
      "(completed IS NULL OR completed IN (0, '', x''));";
  const std::string older_names = "('tasks_listing', 'tasks_by_genre', 'tasks_open_by_genre')";
  // The file is made in its current form first, then given the older indexes by hand, as if an
  // earlier build had opened it.
  ASSERT_TRUE(open_library(path));
  exec_sql(path, older_indexes);
  auto lib = open_library(path);
  ASSERT_TRUE(lib);
  EXPECT_EQ(query_int(lib->conn, "SELECT COUNT(*) FROM sqlite_master WHERE name IN " + older_names), 0);
  // The handle is closed before the indexes are made again, so the next open is a full one and has
  // to repeat the removal.
  lib.reset();
  exec_sql(path, older_indexes);
  lib = open_library(path);
  ASSERT_TRUE(lib);
  auto& c = lib->conn;
  EXPECT_EQ(query_int(c, "SELECT COUNT(*) FROM sqlite_master WHERE name IN " + older_names), 0);
  // Both texts end in "AND " so that kOpenTaskSql completes them. SQLite uses a partial index only
  // when the query's condition implies the index's own, so changing that constant without the
  // index would lose the lookup.
  for (const char* query : {"SELECT COUNT(*) FROM tasks WHERE genre_id = ?1 AND deleted_at IS NULL AND ",
                            "SELECT max(sort_order) FROM tasks WHERE genre_id = ?1 AND deleted_at IS NULL AND "}) {
    auto plan = c.prepare("EXPLAIN QUERY PLAN " + std::string(query) + std::string(kOpenTaskSql));
    ASSERT_TRUE(plan.ok());
    ASSERT_TRUE(*plan->step());
    // Column 3 of EXPLAIN QUERY PLAN holds the readable description of the step. Only the first
    // step is read here.
    EXPECT_NE(plan->column_text(3).value_or("").find("tasks_open_in_genre"), std::string::npos)
        << query << ": " << plan->column_text(3).value_or("");
  }
  // With 2000 rows the table and its indexes spread over many pages, so each extra index touched
  // costs a page of its own. Task t1000 lies in the middle, away from the edges.
  ASSERT_TRUE(c.exec("INSERT INTO tasks (id, genre_id, title, created_at, sort_order, updated_at) "
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                     "SELECT 't' || i, (SELECT id FROM genres LIMIT 1), 'Task', '2026-01-01T00:00:00+01:00', i, "
                     "'2026-01-01T00:00:00Z' FROM n")
                  .ok());
  const std::string toggle = R"({"task_id": "t1000", "now": "2026-01-02T00:00:00+01:00"})";
  // Completed and opened again first: an index just built is packed, and its first insert splits a page.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(lib_call(*lib, "toggle_complete", toggle).ok());
  // This empties the write-ahead log, so that afterwards it holds only the pages of the one toggle
  // being measured.
  ASSERT_TRUE(c.exec("PRAGMA wal_checkpoint(TRUNCATE)").ok());
  ASSERT_TRUE(lib_call(*lib, "toggle_complete", toggle).ok());
  const std::int64_t page = query_int(c, "PRAGMA page_size");
  // The log has a 32-byte header, and each frame is a 24-byte header plus one page. With 4096-byte
  // pages, four frames make 32 + 4 * 4120 = 16512 bytes, and (16512 - 32) / 4120 gives 4. The
  // library must still be open here, as closing the last connection normally removes the log.
  const auto wal_frames = (static_cast<std::int64_t>(fs::file_size(path.string() + "-wal")) - 32) / (page + 24);
  // The task's page, its list's open-task index page, the unsent rows' index page (the row stays
  // unsent, but its entry is written again) and the change log's last page.
  EXPECT_EQ(wal_frames, 4);
}

// The outbox finds the unsent rows of the tables that grow through an index of them alone, in
// the order it sends them; a file made before the index takes it at its next open, keeping its
// version.
TEST(Schema, UnsentRowsAreFoundThroughTheirIndex) {
  TempDir dir;
  const auto path = dir / "x.db";
  const std::vector<std::string> tables = {"tasks", "strikes", "feed_links"};
  ASSERT_TRUE(open_library(path));
  // Dropping the index imitates a file made before it existed; the version number stays as it is.
  for (const auto& t : tables) exec_sql(path, "DROP INDEX " + t + "_unsent");
  auto lib = open_library(path);
  ASSERT_TRUE(lib);
  auto& c = lib->conn;
  // The missing indexes come back although the version was already current, so their creation
  // cannot depend on a version step.
  EXPECT_EQ(query_int(c, "PRAGMA user_version"), kSchemaVersion);
  for (const auto& t : tables) {
    SCOPED_TRACE(t);
    // The condition comes from kUnsentSql, so the plan is tested with the same text that the index
    // condition has to match.
    auto plan = c.prepare("EXPLAIN QUERY PLAN SELECT * FROM " + t + " WHERE " + std::string(kUnsentSql) +
                          " ORDER BY rowid");
    ASSERT_TRUE(plan.ok());
    std::string steps;
    while (*plan->step()) steps += plan->column_text(3).value_or("") + "; ";
    EXPECT_NE(steps.find("USING INDEX " + t + "_unsent"), std::string::npos) << steps;
    // A TEMP B-TREE step would mean SQLite sorts the rows after finding them. The index must
    // deliver them in rowid order by itself.
    EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
  }
}

// Deleting a list finds its tasks, deleted ones too, through an index rather than every task;
// a file made before the index takes it at its next open.
TEST(Schema, AListsTasksWithTheDeletedAreFoundThroughAnIndex) {
  TempDir dir;
  const auto path = dir / "x.db";
  ASSERT_TRUE(open_library(path));
  exec_sql(path, "DROP INDEX tasks_of_genre_all");
  auto lib = open_library(path);
  ASSERT_TRUE(lib);
  // The inner query has no test of deleted_at, so an index limited to living tasks cannot serve
  // it. The placeholder can stay unbound because only the plan is asked for.
  auto plan = lib->conn.prepare(
      "EXPLAIN QUERY PLAN UPDATE strikes SET deleted_at = 'x' WHERE deleted_at IS NULL AND "
      "task_id IN (SELECT id FROM tasks WHERE genre_id = ?)");
  ASSERT_TRUE(plan.ok());
  std::string steps;
  while (*plan->step()) steps += plan->column_text(3).value_or("") + "; ";
  // The plan has steps for strikes and for the inner query, so the joined text of all steps is
  // searched, not just the first.
  EXPECT_NE(steps.find("SEARCH tasks USING INDEX tasks_of_genre_all"), std::string::npos) << steps;
  EXPECT_EQ(steps.find("SCAN tasks"), std::string::npos) << steps;
}

// A tombstone still holding its text is blanked by the next open, whether the file comes
// from a build without the lookup of such rows or the row arrived since (a pull); an open
// that finds nothing to blank changes no row.
TEST(Schema, OpenBlanksTombstoneTextOnceAndThenChangesNothing) {
  for (const bool older_build : {true, false}) {
    SCOPED_TRACE(older_build ? "older build" : "tombstone arrived since");
    TempDir dir;
    const auto path = dir / "x.db";
    ASSERT_TRUE(open_library(path));
    // The genre id is taken from an existing list to satisfy the foreign key. Title and
    // description are filled although deleted_at is set, which is the state the next open has to
    // clear up.
    exec_sql(path, std::string(older_build ? "DROP INDEX tasks_unscrubbed;" : "") +
                       "INSERT INTO tasks(id, genre_id, title, description, created_at, sort_order, updated_at, "
                       "deleted_at) SELECT 'gone', id, 'Call the bank', 'PIN 1234', 'c', 0, 's', 'd' FROM genres "
                       "LIMIT 1;");
    {
      auto lib = open_library(path);
      ASSERT_TRUE(lib);
      // The result "||s" is an empty title, an empty description and the old stamp 's': blanking
      // the text must not make the row look newly edited.
      EXPECT_EQ(query_text(lib->conn,
                           "SELECT title || '|' || description || '|' || updated_at FROM tasks "
                           "WHERE id = 'gone'"),
                "||s");
      EXPECT_EQ(query_int(lib->conn, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'tasks_unscrubbed'"), 1);
    }
    auto lib = open_library(path);
    ASSERT_TRUE(lib);
    // This counts the rows inserted, updated or deleted since the connection was opened, those
    // changed by triggers included, so 0 covers everything the open itself did.
    EXPECT_EQ(sqlite3_total_changes(lib->conn.handle()), 0);
  }
}

TEST(Schema, PrefsCursorResetRunsUntilItFindsTheEntry) {
  TempDir dir;
  const auto path = dir / "x.db";
  ASSERT_TRUE(open_library(path));
  exec_sql(path, R"(INSERT INTO meta(key, value) VALUES ('sync_cursors', '{"tasks": "A"}'))");
  {
    auto lib = open_library(path);
    ASSERT_TRUE(lib);
    // The cursors hold no "user_settings" entry yet, so there is nothing to reset and the marker
    // must stay absent. Writing it now would keep the later open from acting.
    EXPECT_EQ(query_int(lib->conn, "SELECT COUNT(*) FROM meta WHERE key = 'prefs_cursor_reset'"), 0);
  }
  exec_sql(
      path,
      R"(UPDATE meta SET value = '{"tasks": "A", "user_settings": "B", "genres": "C"}' WHERE key = 'sync_cursors')");
  auto lib = open_library(path);
  ASSERT_TRUE(lib);
  // Only the "user_settings" entry goes. The other cursors keep their values, their order and
  // their spacing, since the text is compared as a whole.
  EXPECT_EQ(query_text(lib->conn, "SELECT value FROM meta WHERE key = 'sync_cursors'"),
            R"({"tasks": "A", "genres": "C"})");
  EXPECT_EQ(query_text(lib->conn, "SELECT value FROM meta WHERE key = 'prefs_cursor_reset'"), "1");
}

TEST(Schema, DaylightSavingDueRepair) {
  // The repair depends on the local time zone. Berlin is at +01:00 in winter and +02:00 in summer,
  // so a July time with +01:00 carries the wrong offset.
  ScopedTz tz("Europe/Berlin");
  TempDir dir;
  const auto path = dir / "x.db";
  ASSERT_TRUE(open_library(path));
  // The marker written by the first open is deleted last, so that the next open runs the repair on
  // these rows. The 'unstamped' row loses its stamp in a separate update, after the insert.
  exec_sql(path,
           "INSERT INTO genres (id, name, color, sort_order) VALUES ('g', 'G', '#fff', 9);"
           "INSERT INTO tasks (id, genre_id, title, created_at, sort_order, due_at, updated_at, dirty) VALUES"
           " ('wrong', 'g', 'A', '2026-01-10T10:00:00+01:00', 0, '2026-07-01T09:00:00+01:00', 'stamp', 0),"
           " ('right', 'g', 'B', '2026-01-10T10:00:00+01:00', 1, '2026-07-01T09:00:00+02:00', 'stamp', 0),"
           " ('linked', 'g', 'C', '2026-01-10T10:00:00+01:00', 2, '2026-07-01T09:00:00+01:00', 'stamp', 0);"
           "INSERT INTO tasks (id, genre_id, title, created_at, sort_order, due_at) VALUES"
           " ('unstamped', 'g', 'D', '2026-01-10T10:00:00+01:00', 3, '2026-07-02T09:00:00+01:00');"
           "UPDATE tasks SET updated_at = NULL, dirty = 0 WHERE id = 'unstamped';"
           "INSERT INTO feed_links (id, kind, source, item_key, task_id) VALUES ('l', 'link', 's', 'k', 'linked');"
           "DELETE FROM meta WHERE key = 'dst_dues_repaired';");
  auto lib = open_library(path);
  ASSERT_TRUE(lib);
  auto& c = lib->conn;
  // The clock time 09:00 stays and only the offset changes, which moves the moment from 08:00 to
  // 07:00 UTC. The row becomes unsent but keeps its stamp.
  EXPECT_EQ(query_text(c, "SELECT due_at || '|' || updated_at || '|' || dirty FROM tasks WHERE id = 'wrong'"),
            "2026-07-01T09:00:00+02:00|stamp|1");
  EXPECT_EQ(query_text(c, "SELECT due_at || '|' || dirty FROM tasks WHERE id = 'right'"),
            "2026-07-01T09:00:00+02:00|0");
  // This task has the same wrong offset as the first, but a feed link points to it, so the repair
  // leaves it alone.
  EXPECT_EQ(query_text(c, "SELECT due_at FROM tasks WHERE id = 'linked'"), "2026-07-01T09:00:00+01:00");
  // A missing stamp does not exclude a row here, unlike in db_update_keep_stamp, which skips such
  // rows.
  EXPECT_EQ(query_text(c, "SELECT due_at || '|' || dirty FROM tasks WHERE id = 'unstamped'"),
            "2026-07-02T09:00:00+02:00|1");
  // The rows 'wrong' and 'unstamped' were changed, 'right' and 'linked' were not, so the count is
  // 2.
  EXPECT_EQ(query_text(c, "SELECT value FROM meta WHERE key = 'dst_dues_repaired'"), "2");
  // The pattern matches a stamp ending in a tilde; none may be left in the table once the open is
  // done.
  EXPECT_EQ(query_int(c, "SELECT COUNT(*) FROM tasks WHERE updated_at LIKE '%~'"), 0);
}

}  // namespace
}  // namespace orvane
