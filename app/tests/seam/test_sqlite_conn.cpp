// The application's own SQLite connection: implicit transactions, rows by name, and misuse.
#include <gtest/gtest.h>

#include <thread>

#include "seam/sqlite_conn.h"
#include "tests/support/app_test_support.h"

namespace {

// Runs the connection wrapper against real SQLite files in a temporary directory. The first test
// checks that a data change opens a transaction by itself, that its effect stays hidden from a
// second connection until commit, and that close drops what was never committed. The second
// provokes failures and checks which error type each one raises.
TEST(SqliteConn, DataChangesOpenADeferredTransactionThatLastsUntilCommit) {
  app_testing::TempDir dir;
  auto conn = sqlite_conn::Connection::open(dir.file("x.db").string());
  conn->query("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)");
  EXPECT_FALSE(conn->in_transaction());  // a schema change opens nothing
  conn->query("SELECT * FROM t");
  EXPECT_FALSE(conn->in_transaction());
  // Each statement works on the rows the earlier ones left, so their order matters: the view goes
  // from empty to 1a, 1b, 1c, then 1c with 2d, and back to 1c. The leading comments, spaces and
  // lower case must not hide that a statement changes data.
  for (const char* sql : {"INSERT INTO t(name) VALUES('a')", "  /* c */ update t SET name = 'b'",
                          "-- note\nREPLACE INTO t(id, name) VALUES(1, 'c')", "INSERT INTO t(name) VALUES('d')",
                          "DELETE FROM t WHERE id = 2"}) {
    auto other = sqlite_conn::Connection::open(dir.file("x.db").string());
    auto view = [&] {
      auto rows = other->query("SELECT coalesce(group_concat(id || name), '') FROM t");
      return std::get<std::string>(rows[0][0]);
    };
    const std::string before = view();
    conn->execute(sql);
    EXPECT_TRUE(conn->in_transaction()) << sql;
    EXPECT_EQ(view(), before) << sql;  // not visible elsewhere until committed
    conn->commit();
    EXPECT_FALSE(conn->in_transaction());
    EXPECT_NE(view(), before) << sql;
  }
  auto rows = conn->query("SELECT id, name AS Label FROM t WHERE id = ?", {std::int64_t{1}});
  EXPECT_FALSE(conn->in_transaction());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::get<std::int64_t>(rows[0][0]), 1);
  EXPECT_EQ(std::get<std::string>(rows[0]["label"]), "c");
  EXPECT_THROW(rows[0]["missing"], std::out_of_range);

  conn->execute("INSERT INTO t(name) VALUES('lost')");
  conn->close();  // a pending transaction is rolled back
  auto again = sqlite_conn::Connection::open(dir.file("x.db").string());
  EXPECT_TRUE(again->query("SELECT * FROM t WHERE name = 'lost'").empty());
}

TEST(SqliteConn, ErrorsAndMisuse) {
  app_testing::TempDir dir;
  auto conn = sqlite_conn::Connection::open(dir.file("x.db").string());
  EXPECT_THROW(conn->query("SELECT * FROM missing"), sqlite_conn::OperationalError);
  conn->query("CREATE TABLE t(id INTEGER PRIMARY KEY)");
  conn->query("INSERT INTO t VALUES(1)");
  try {
    conn->query("INSERT INTO t VALUES(1)");
    ADD_FAILURE();
  } catch (const sqlite_conn::OperationalError&) {
    ADD_FAILURE() << "a constraint failure is not operational";
  } catch (const sqlite_conn::Error& e) {
    // The low byte of an extended SQLite code is its primary code: 1555, a primary key clash,
    // masked with 0xFF gives 19, SQLITE_CONSTRAINT.
    EXPECT_EQ(e.code() & 0xFF, SQLITE_CONSTRAINT);
  }
  EXPECT_THROW(conn->query("SELECT ?", {}), sqlite_conn::ProgrammingError);
  // The connection was opened on the test's thread, and use from another one is refused. Joining
  // at once keeps the captured reference valid.
  std::thread([&] { EXPECT_THROW(conn->query("SELECT 1"), sqlite_conn::ProgrammingError); }).join();
  conn->close();
  conn->close();
  EXPECT_THROW(conn->query("SELECT 1"), sqlite_conn::ProgrammingError);
  EXPECT_THROW(sqlite_conn::Connection::open((dir.path() / "no" / "such" / "x.db").string()),
               sqlite_conn::OperationalError);
}

}  // namespace
