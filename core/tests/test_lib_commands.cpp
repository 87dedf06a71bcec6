/*
 * Runs store commands by name on a fresh starter library and checks three things: the JSON answer,
 * the error text and the rows left in the tables. The fixture's helpers do the calling, and direct
 * SQL sets up states that commands would not produce and reads back what they wrote. The tests
 * follow a library through ownership and account changes: pristine, claimed, linked, unlinked. The
 * rest cover moving stranded tasks to a list that exists, and the small commands.
 */
#include <gtest/gtest.h>

#include "core/store/lib_commands.h"
#include "store_test_support.h"

namespace orvane {
namespace {

using namespace orvane::testing;

class LibCommands : public StoreTest {};

// One task ever added ends the pristine state for good: deleting it again does not bring that
// state back. The claim made earlier is kept meanwhile and becomes the answer once the library is
// no longer pristine.
TEST_F(LibCommands, PristineStarterLibrary) {
  EXPECT_EQ(value("is_pristine_starter"), true);
  EXPECT_EQ(value("library_owner"), Json());
  call("claim_library", {{"user_id", "u1"}});
  EXPECT_EQ(value("library_owner"), Json());  // a pristine library belongs to no one yet
  std::string id = add_task("A");
  call("delete_task", {{"task_id", id}});
  EXPECT_EQ(value("is_pristine_starter"), false);
  EXPECT_EQ(value("library_owner"), "u1");
  // The linked account's id takes precedence over the claimed one, so the answer moves from "u1"
  // to "linked".
  call("set_meta", {{"key", "sync_user_id"}, {"value", "linked"}});
  EXPECT_EQ(value("library_owner"), "linked");
  EXPECT_EQ(fail("claim_library", {{"user_id", ""}}).display(), "bad arguments: user_id must not be empty");
  EXPECT_EQ(fail("claim_library").display(), "bad arguments: missing string argument 'user_id'");
}

TEST_F(LibCommands, NotPristineWhenLinkedOrWithAnotherList) {
  struct Case {
    const char* sql;
  };
  // Each statement alone is enough to end the pristine state, so each runs on a new library of its
  // own.
  const Case cases[] = {{"INSERT INTO meta (key, value) VALUES ('sync_user_id', 'u')"},
                        {"INSERT INTO genres (id, name, color, sort_order) VALUES ('third', 'T', 'c', 2)"},
                        {"DELETE FROM genres"}};
  for (const auto& c : cases) {
    TempDir other;
    auto l = open_library(other / "x.db");
    ASSERT_TRUE(l->conn.exec(c.sql).ok());
    // Counted after the statement has run: 2, 3 and 0 lists for the three cases. Discarding must
    // succeed as a command and still leave that number alone.
    auto before = query_int(l->conn, "SELECT COUNT(*) FROM genres");
    auto pristine = db_is_pristine_starter(l->conn);
    ASSERT_TRUE(pristine.ok());
    EXPECT_FALSE(*pristine) << c.sql;
    ASSERT_TRUE(lib_call(*l, "discard_pristine_starter", "{}").ok());
    EXPECT_EQ(query_int(l->conn, "SELECT COUNT(*) FROM genres"), before) << c.sql;
  }
}

TEST_F(LibCommands, DiscardRemovesTheStarterRowsOutright) {
  EXPECT_EQ(call("discard_pristine_starter").result, "null");
  // The count has no filter on deleted_at, so lists merely marked as deleted would still show up
  // here.
  EXPECT_EQ(number("SELECT COUNT(*) FROM genres"), 0);
}

TEST_F(LibCommands, UnlinkMarksEveryLiveRowAndStampedPreferenceUnsent) {
  // Fixed ids let the delete command and the SQL below name task 'b' directly.
  set_ids({"a", "b"});
  add_task("A");
  add_task("B");
  call("delete_task", {{"task_id", "b"}});
  call("set_meta", {{"key", "theme"}, {"value", "dark"}});
  // Everything is set to sent except the deleted task 'b', which gives the single pending change
  // expected before unlinking.
  ASSERT_TRUE(conn()
                  .exec("INSERT INTO feeds (id, url, server_state) VALUES ('f', 'https://x', 'live');"
                        "INSERT INTO meta (key, value) VALUES ('sync_user_id', 'u'), ('sync_user_email', 'e'),"
                        " ('sync_cursors', '{}'), ('sync_signed_in_user_id', 'u');"
                        "UPDATE genres SET dirty = 0; UPDATE tasks SET dirty = 0; UPDATE feeds SET dirty = 0;"
                        "UPDATE meta SET dirty = 0;"
                        "UPDATE tasks SET dirty = 1 WHERE id = 'b'")
                  .ok());
  EXPECT_EQ(value("pending_changes"), 1);
  call("unlink_account");
  // 2 lists + 1 live task + the deleted but still dirty task + 1 feed + the theme preference.
  EXPECT_EQ(value("pending_changes"), 6);
  EXPECT_EQ(number("SELECT COUNT(*) FROM meta WHERE key LIKE 'sync_%'"), 0);
  // Unlinking sets server_state back to NULL, which the query turns into 'none'.
  EXPECT_EQ(text("SELECT IFNULL(server_state, 'none') FROM feeds"), "none");
}

TEST_F(LibCommands, UnlinkThatFailsHalfwayChangesNothing) {
  // The trigger refuses the change to feeds, one of several tables that unlinking writes. The
  // lists start out as sent, so marks that outlived the failure would differ from the starting
  // state.
  ASSERT_TRUE(conn()
                  .exec("INSERT INTO meta (key, value) VALUES ('sync_user_id', 'u');"
                        "INSERT INTO feeds (id, url, server_state) VALUES ('f', 'https://x', 'live');"
                        "UPDATE genres SET dirty = 0;"
                        "CREATE TEMP TRIGGER refuse BEFORE UPDATE OF server_state ON feeds "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                  .ok());
  const std::string before = dump();
  EXPECT_EQ(fail("unlink_account").display(), "sqlite: refused");
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(value("get_meta", {{"key", "sync_user_id"}}), "u");
}

TEST_F(LibCommands, RescueOrphansMovesLiveTasksOfMissingLists) {
  // Ids are handed out in order of the calls: 'g0' to the list, then 't1' to 't3' to the tasks.
  // Foreign keys go off below because 'missing' and 'gone' name no list.
  set_ids({"g0", "t1", "t2", "t3"});
  call("add_genre", {{"name", "Z"}});
  add_task("In deleted", {{"genre_id", "g0"}});
  add_task("Deleted");
  add_task("Fine", {{"genre_id", school()}});
  ASSERT_TRUE(
      conn()
          .exec("PRAGMA foreign_keys = OFF;"
                "UPDATE genres SET deleted_at = 'x' WHERE id = 'g0';"
                "UPDATE tasks SET genre_id = 'missing', deleted_at = 'x' WHERE id = 't2';"
                "INSERT INTO tasks (id, genre_id, title, created_at, sort_order) VALUES ('t4', 'gone', 'G', 'c', 0);"
                "PRAGMA foreign_keys = ON;"
                "UPDATE genres SET sort_order = 0")
          .ok());
  // Ties on position go to the smaller id.
  const std::string first = std::min(personal(), school());
  // Two tasks move: t1, whose list is deleted, and t4, whose list does not exist. t2 is deleted
  // itself and stays; t3 has a live list, so its flag is 1 only if that list happens to be the
  // target.
  EXPECT_EQ(value("rescue_orphans"), 2);
  EXPECT_EQ(text("SELECT group_concat(id || '=' || (genre_id = '" + first +
                 "'), ',') FROM (SELECT * FROM tasks ORDER BY id)"),
            "t1=1,t2=0,t3=" + std::string(first == school() ? "1" : "0") + ",t4=1");
  call("tombstone_everything");
  EXPECT_EQ(value("rescue_orphans"), 0);
}

TEST_F(LibCommands, SmallCommands) {
  EXPECT_EQ(value("schema_version"), 4);
  std::string device = value("device_id").get<std::string>();
  EXPECT_EQ(device.size(), 36u);
  EXPECT_EQ(value("device_id"), device);
  // The 5 is passed over since it is no string: the tasks get "a" and "b", and the third, with the
  // queue empty, a generated id of 36 characters.
  call("test.set_ids", {{"ids", {"a", 5, "b"}}});
  EXPECT_EQ(add_task("one"), "a");
  EXPECT_EQ(add_task("two"), "b");
  EXPECT_EQ(add_task("three").size(), 36u);
  EXPECT_EQ(fail("foo").display(), "unknown method: foo");
}

}  // namespace
}  // namespace orvane
