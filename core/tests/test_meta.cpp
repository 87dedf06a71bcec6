/*
 * Exercises the meta table's setters, its bulk statements and the scrub of deleted rows against a
 * real library file that SetUp opens anew for each test. Most tests put rows into a known state
 * with raw SQL, call the store function, then read the rows back as one joined text. Planted
 * stamps such as 'old' make an unwanted write visible, because a function that touches the row
 * would replace them.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "core/store/meta.h"

namespace orvane {
namespace {

using namespace orvane::testing;

class MetaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lib = open_library(dir / "x.db");
    ASSERT_TRUE(lib);
  }
  // Joins value, stamp and dirty flag, for example "ocean|old|0". IFNULL is needed because in SQL
  // a NULL operand turns the whole || result into NULL. A key without a row reads as an empty
  // text, which stays distinct from "<null>|...". The key is spliced into the SQL, so it must not
  // contain a quote.
  std::string row(const std::string& key) {
    return query_text(lib->conn,
                      "SELECT IFNULL(value, '<null>') || '|' || IFNULL(updated_at, '-') || '|' || dirty "
                      "FROM meta WHERE key = '" +
                          key + "'");
  }
  // Declared before lib and therefore destroyed after it, so the library is released first.
  TempDir dir;
  std::unique_ptr<Library> lib;
};

TEST_F(MetaTest, SyncedKeyStampsOnlyRealChanges) {
  ASSERT_TRUE(meta_set(lib->conn, "theme", std::string("ocean")).ok());
  // Plants a stamp and clears the flag, so the next call with the same value proves that it writes
  // nothing.
  ASSERT_TRUE(lib->conn.exec("UPDATE meta SET updated_at = 'old', dirty = 0 WHERE key = 'theme'").ok());
  ASSERT_TRUE(meta_set(lib->conn, "theme", std::string("ocean")).ok());
  EXPECT_EQ(row("theme"), "ocean|old|0");
  ASSERT_TRUE(meta_set(lib->conn, "theme", std::string("forest")).ok());
  // The new stamp depends on the clock, so only the fixed ends are compared. The 'Z' can only come
  // from the stamp, as "forest" and the flag have none.
  auto r = row("theme");
  EXPECT_EQ(r.substr(0, 7), "forest|");
  EXPECT_EQ(r.substr(r.size() - 2), "|1");
  EXPECT_NE(r.find('Z'), std::string::npos);
}

TEST_F(MetaTest, ClearingASyncedKeyKeepsANullRow) {
  ASSERT_TRUE(meta_set(lib->conn, "due_time", std::nullopt).ok());
  auto first = row("due_time");
  EXPECT_EQ(first.substr(0, 7), "<null>|");
  ASSERT_TRUE(lib->conn.exec("UPDATE meta SET updated_at = 'old', dirty = 0 WHERE key = 'due_time'").ok());
  // Clearing a value that is already NULL must count as no change, although NULL = NULL is not
  // true in SQL.
  ASSERT_TRUE(meta_set(lib->conn, "due_time", std::nullopt).ok());
  EXPECT_EQ(row("due_time"), "<null>|old|0");
}

TEST_F(MetaTest, PlainKeysUpsertAndDelete) {
  // The capital T makes this a different key from the synced "theme", so it gets no stamp and no
  // dirty flag, and clearing it removes the row.
  ASSERT_TRUE(meta_set(lib->conn, "Theme", std::string("x")).ok());
  EXPECT_EQ(row("Theme"), "x|-|0");
  ASSERT_TRUE(meta_set(lib->conn, "Theme", std::nullopt).ok());
  EXPECT_EQ(row("Theme"), "");
  ASSERT_TRUE(meta_set(lib->conn, "empty", std::string("")).ok());
  // An empty text is a stored value: it reads back as an optional holding "", while a key without
  // a row gives nullopt.
  auto got = meta_get(lib->conn, "empty");
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, std::optional<std::string>(""));
  EXPECT_EQ(*meta_get(lib->conn, "nothing"), std::nullopt);
}

TEST_F(MetaTest, ExecWithSyncedKeysNeedsNineParameters) {
  EXPECT_TRUE(meta_exec_with_synced_keys(lib->conn, "UPDATE meta SET dirty = 1 WHERE key IN (?,?,?,?,?,?,?,?,?)").ok());
  auto wrong = meta_exec_with_synced_keys(lib->conn, "UPDATE meta SET dirty = 1 WHERE key IN (?,?)");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().kind, ErrorKind::Sqlite);
}

TEST_F(MetaTest, DeleteFeedCacheKeys) {
  ASSERT_TRUE(
      lib->conn
          .exec("INSERT INTO meta(key, value) VALUES ('feed_fetch:f', '{}'), ('feed_ics:f', 'x'), ('feed_ics:g', 'y')")
          .ok());
  // Both the fetch record and the calendar body of feed f go; the single row left is feed_ics:g.
  ASSERT_TRUE(meta_delete_prefixed(lib->conn, "f").ok());
  EXPECT_EQ(query_int(lib->conn, "SELECT COUNT(*) FROM meta WHERE key GLOB 'feed_*'"), 1);
}

TEST_F(MetaTest, ScrubBlanksDeletedRowsAndKeepsStamps) {
  auto& c = lib->conn;
  // One row for each outcome: td is deleted and stamped, tl is live, tn is deleted but has no
  // stamp. The UPDATE after tn's insert ensures that its stamp really is NULL.
  ASSERT_TRUE(c.exec("INSERT INTO genres (id, name, color, sort_order, updated_at, deleted_at, dirty) VALUES ('gd', "
                     "'Gone', '#f', 5, 'gs', 'del', 0);"
                     "INSERT INTO tasks (id, genre_id, title, description, created_at, sort_order, updated_at, "
                     "deleted_at, dirty) VALUES"
                     " ('td', 'gd', 'Secret', 'notes', 'c', 0, 'ts', 'del', 1),"
                     " ('tl', 'gd', 'Live', 'notes', 'c', 1, 'tl', NULL, 0);"
                     "INSERT INTO tasks (id, genre_id, title, created_at, sort_order, deleted_at) VALUES ('tn', 'gd', "
                     "'Unstamped', 'c', 2, 'del');"
                     "UPDATE tasks SET updated_at = NULL, dirty = 0 WHERE id = 'tn';"
                     "INSERT INTO feeds (id, name, url, updated_at, deleted_at) VALUES ('fd', 'Feed', "
                     "'https://x.test/a', 'fs', 'del'),"
                     " ('fl', 'Live', 'https://x.test/b', 'fl', NULL);"
                     "INSERT INTO meta(key, value) VALUES ('feed_ics:fd', 'body'), ('feed_ics:fl', 'body'), "
                     "('feed_fetch:zz', '{}');")
                  .ok());
  ASSERT_TRUE(db_scrub_deleted_text(c).ok());
  EXPECT_EQ(query_text(c, "SELECT title || description || '|' || updated_at || dirty FROM tasks WHERE id = 'td'"),
            "|ts1");
  EXPECT_EQ(query_text(c, "SELECT title || description || updated_at FROM tasks WHERE id = 'tl'"), "Livenotestl");
  // A deleted task without a stamp keeps its title.
  EXPECT_EQ(query_text(c, "SELECT title FROM tasks WHERE id = 'tn'"), "Unstamped");
  EXPECT_EQ(query_text(c, "SELECT name || '|' || updated_at || dirty FROM genres WHERE id = 'gd'"), "|gs0");
  EXPECT_EQ(query_text(c, "SELECT name || url || '|' || updated_at FROM feeds WHERE id = 'fd'"), "|fs");
  EXPECT_EQ(query_text(c, "SELECT url FROM feeds WHERE id = 'fl'"), "https://x.test/b");
  // feed_ics:fd belongs to a deleted feed and feed_fetch:zz to no feed in the table, so both go.
  EXPECT_EQ(query_text(c, "SELECT group_concat(key) FROM meta WHERE key GLOB 'feed_*'"), "feed_ics:fl");
  EXPECT_EQ(query_int(c, "PRAGMA secure_delete"), 0);
  // A second run over rows already blanked must leave stamp and flag as they are.
  ASSERT_TRUE(db_scrub_deleted_text(c).ok());
  EXPECT_EQ(query_text(c, "SELECT updated_at || dirty FROM tasks WHERE id = 'td'"), "ts1");
}

TEST_F(MetaTest, ScrubLeavesSecureDeleteOnWhenItWasOn) {
  ASSERT_TRUE(lib->conn.exec("PRAGMA secure_delete = ON").ok());
  ASSERT_TRUE(db_scrub_deleted_text(lib->conn).ok());
  EXPECT_EQ(query_int(lib->conn, "PRAGMA secure_delete"), 1);
}

}  // namespace
}  // namespace orvane
