// The statements a connection keeps compiled: reused, never shared by two users at once, current
// with the schema, bounded, and safe to outlive their connection.
#include <gtest/gtest.h>

#include "core/base/sql.h"

namespace orvane {
namespace {

Connection memory() {
  auto c = Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  EXPECT_TRUE(c.ok());
  return std::move(c).value();
}

int statements_of(const Connection& c) {
  int n = 0;
  for (sqlite3_stmt* st = sqlite3_next_stmt(c.handle(), nullptr); st; st = sqlite3_next_stmt(c.handle(), st)) ++n;
  return n;
}

TEST(StatementCache, ReusesAStatementAndLendsItToOneUserAtATime) {
  Connection c = memory();
  ASSERT_TRUE(c.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO t VALUES (1, 'a'), (2, 'b')").ok());
  const char* sql = "SELECT v FROM t WHERE id = ?";
  sqlite3_stmt* first = nullptr;
  {
    auto lease = c.cached(sql);
    ASSERT_TRUE(lease.ok());
    first = (*lease)->handle();
    ASSERT_TRUE((*lease)->bind(1, sql_int(1)).ok());
    ASSERT_TRUE(*(*lease)->step());
    // The same text while the first is mid-row: a copy of its own, the first row untouched.
    auto nested = c.cached(sql);
    ASSERT_TRUE(nested.ok());
    EXPECT_NE((*nested)->handle(), first);
    ASSERT_TRUE((*nested)->bind(1, sql_int(2)).ok());
    ASSERT_TRUE(*(*nested)->step());
    EXPECT_EQ((*nested)->column_text(0), "b");
    EXPECT_EQ((*lease)->column_text(0), "a");
  }
  // Back reset and unbound: the kept statement serves again, its old parameter gone.
  auto again = c.cached(sql);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ((*again)->handle(), first);
  EXPECT_FALSE(*(*again)->step());
  EXPECT_EQ(*c.query_int("SELECT COUNT(*) FROM t WHERE v = ?", {sql_text("a")}), 1);
}

TEST(StatementCache, FollowsTheSchemaAndKeepsFew) {
  Connection c = memory();
  ASSERT_TRUE(c.exec("CREATE TABLE t (a)").ok());
  {
    auto lease = c.cached("SELECT * FROM t");
    ASSERT_TRUE(lease.ok());
    EXPECT_EQ((*lease)->column_count(), 1);
  }
  ASSERT_TRUE(c.exec("ALTER TABLE t ADD COLUMN b").ok());
  {
    auto lease = c.cached("SELECT * FROM t");
    ASSERT_TRUE(lease.ok());
    ASSERT_TRUE((*lease)->step().ok());
    EXPECT_EQ((*lease)->column_count(), 2);
  }
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(c.run("INSERT INTO t VALUES (" + std::to_string(i) + ", 0)").ok());
  EXPECT_LE(statements_of(c), 64);
  EXPECT_EQ(*c.query_int("SELECT COUNT(*) FROM t"), 500);
}

TEST(StatementCache, ExecRunsScriptsAndReportsErrorsAsBefore) {
  Connection c = memory();
  ASSERT_TRUE(c.exec("CREATE TABLE t (a); INSERT INTO t VALUES (1);\n INSERT INTO t VALUES (2); ").ok());
  EXPECT_EQ(*c.query_int("SELECT SUM(a) FROM t"), 3);
  ASSERT_TRUE(c.exec("").ok());
  ASSERT_TRUE(c.exec("  ;  ").ok());
  ASSERT_TRUE(c.exec("; INSERT INTO t VALUES (0)").ok());
  EXPECT_EQ(*c.query_int("SELECT COUNT(*) FROM t"), 3);
  auto missing = c.exec("SELECT * FROM nowhere");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text, "no such table: nowhere");
  auto failing_later = c.exec("INSERT INTO t VALUES (3); SELECT * FROM nowhere");
  ASSERT_FALSE(failing_later.ok());
  EXPECT_EQ(failing_later.error().text, "no such table: nowhere");
  EXPECT_EQ(*c.query_int("SELECT SUM(a) FROM t"), 6);
  ASSERT_TRUE(c.exec("BEGIN").ok());
  auto nested = c.exec("BEGIN");
  ASSERT_FALSE(nested.ok());
  EXPECT_EQ(nested.error().text, "cannot start a transaction within a transaction");
  ASSERT_TRUE(c.exec("ROLLBACK").ok());
}

TEST(StatementCache, ALeaseMayOutliveItsConnection) {
  Connection c = memory();
  ASSERT_TRUE(c.exec("CREATE TABLE t (a)").ok());
  auto lease = c.cached("SELECT a FROM t");
  ASSERT_TRUE(lease.ok());
  c.close();
  // The connection closes as a zombie until the lent statement is finalized on its return;
  // the sanitizers see a leak or a use after free otherwise.
  EXPECT_FALSE(c.is_open());
}

TEST(StatementCache, MovedConnectionKeepsItsStatements) {
  Connection c = memory();
  ASSERT_TRUE(c.exec("CREATE TABLE t (a)").ok());
  ASSERT_TRUE(c.run("INSERT INTO t VALUES (?)", {sql_int(7)}).ok());
  Connection moved = std::move(c);
  EXPECT_EQ(*moved.query_int("SELECT a FROM t"), 7);
  ASSERT_TRUE(moved.run("INSERT INTO t VALUES (?)", {sql_int(8)}).ok());
  EXPECT_EQ(*moved.query_int("SELECT SUM(a) FROM t"), 15);
}

}  // namespace
}  // namespace orvane
