/*
 * Checks local_rev, the per-row counter that tells local edits apart from writes made by sync
 * itself. The first test walks one genre through a chain of writes, the second compares an edit
 * made by command with the same edit in plain SQL, and the last removes the column and its trigger
 * from a file and opens it again. Revisions are compared as before and after, or between twin
 * rows, so the tests do not depend on the size of a step.
 */
#include <gtest/gtest.h>

#include <string>

#include "core_fixture.h"
#include "core/store/schema.h"
#include "core/store/store_genres.h"
#include "sync_test_support.h"

namespace orvane::testing {
namespace {

class SyncRevisions : public SyncTest {
 protected:
  std::int64_t rev() { return number("SELECT local_rev FROM genres WHERE id = 'g'"); }
};

// The cases form a chain, each starting from the row the one before left, so their order matters.
// For example, the last edit meets a clean row because the pulled copy before it wrote dirty = 0.
TEST_F(SyncRevisions, LocalWritesBumpTheRevisionAndSyncWritesDoNot) {
  exec(
      "INSERT INTO genres (id, name, color, sort_order, updated_at, dirty) VALUES "
      "('g', 'G', '#fff', 0, '2026-01-01T00:00:00.000Z', 0)");
  struct Case {
    const char* name;
    const char* sql;  // nullptr: a quiet write of the name
    bool bumps;
  };
  const Case cases[] = {
      {"marked dirty", "UPDATE genres SET dirty = 1", true},
      {"edit of a dirty row", "UPDATE genres SET name = 'H'", true},
      {"quiet write of a dirty row", nullptr, true},
      {"window moved", "UPDATE genres SET window_open = 1, win_x = 5", false},
      {"marked dirty again", "UPDATE genres SET dirty = 1", false},
      {"marked sent", "UPDATE genres SET dirty = 0", false},
      {"pulled copy written clean", "UPDATE genres SET name = 'R', updated_at = '2026-02-01T00:00:00.000Z', dirty = 0",
       false},
      {"edit of a clean row", "UPDATE genres SET name = 'S'", true},
  };
  for (const auto& c : cases) {
    const std::int64_t before = rev();
    if (c.sql) {
      exec(c.sql);
    } else {
      ASSERT_TRUE(db_update_keep_stamp(conn(), "genres", "g", {{"name", sql_text("Q")}}, true).ok());
    }
    EXPECT_EQ(rev() > before, c.bumps) << c.name;
  }
}

// An edit through the store stamps its row in its own statement; the result must be what the
// tracking triggers make of the same edit written plainly.
TEST_F(SyncRevisions, AStoreEditStampsTheRowAsTheTriggersWould) {
  struct Case {
    int dirty;
    const char* title;  // "A" leaves the title as it is
  };
  // Both starting flags are crossed with a real change and with a title written over itself, which
  // must not move the stamp.
  const Case cases[] = {{0, "New"}, {1, "New"}, {0, "A"}, {1, "A"}};
  for (const auto& c : cases) {
    exec("DELETE FROM tasks");
    // Fixed ids for the two tasks added next: a is edited by command, b by plain SQL.
    set_ids({"a", "b"});
    add_task("A");
    add_task("A");
    exec("UPDATE tasks SET sort_order = 0, updated_at = '2026-01-01T00:00:00.000Z', dirty = " +
         std::to_string(c.dirty));
    const std::string stamp_sql = "SELECT updated_at || '|' || dirty || '|' || local_rev FROM tasks WHERE id = ";
    const std::string before = text(stamp_sql + "'b'");
    // The twins must start out equal, or equal results would prove nothing.
    ASSERT_EQ(text(stamp_sql + "'a'"), before);
    call("update_task", {{"task_id", "a"}, {"title", c.title}, {"now", "2026-03-01T10:00:00+01:00"}});
    exec(std::string("UPDATE tasks SET title = '") + c.title + "' WHERE id = 'b'");
    // Splits at the first bar into the stamp and the rest, for example "|1|4". Only the rest is
    // compared between the twins; the stamps are checked just for having moved, as the two edits
    // need not carry the same time.
    auto parts = [&](const std::string& id) {
      const std::string v = text(stamp_sql + "'" + id + "'");
      return std::make_pair(v.substr(0, v.find('|')), v.substr(v.find('|')));
    };
    const bool changed = std::string(c.title) != "A";
    EXPECT_EQ(parts("a").second, parts("b").second) << c.dirty << c.title;
    EXPECT_EQ(parts("a").first != "2026-01-01T00:00:00.000Z", changed) << c.dirty << c.title;
    EXPECT_EQ(parts("b").first != "2026-01-01T00:00:00.000Z", changed) << c.dirty << c.title;
  }
}

TEST(SyncRevisionsUpgrade, AFileWithoutRevisionsGetsThem) {
  TempDir dir;
  const auto path = dir / "x.db";
  {
    // The inner block closes the library before its file is altered from outside.
    auto lib = open_library(path);
    ASSERT_TRUE(lib);
  }
  // The trigger is dropped first because SQLite refuses to drop a column that a trigger still
  // uses.
  exec_sql(path,
           "DROP TRIGGER tasks_track_rev; ALTER TABLE tasks DROP COLUMN local_rev; "
           "INSERT INTO tasks (id, genre_id, title, minutes, created_at, sort_order) "
           "VALUES ('t', '" +
               db_starter_list_id("Personal") + "', 'T', 30, '2026-01-01T00:00:00+00:00', 0)");
  auto lib = open_library(path);
  ASSERT_TRUE(lib);
  // The row that was there before the upgrade starts at 0; the update below shows that counting
  // works again.
  EXPECT_EQ(query_text(lib->conn, "SELECT local_rev FROM tasks WHERE id = 't'"), "0");
  ASSERT_TRUE(lib->conn.exec("UPDATE tasks SET title = 'U' WHERE id = 't'").ok());
  EXPECT_GT(query_int(lib->conn, "SELECT local_rev FROM tasks WHERE id = 't'"), 0);
}

}  // namespace
}  // namespace orvane::testing
