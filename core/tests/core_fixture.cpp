/*
 * Gives tests a library or a bare database file, and reads single values back through a
 * connection. open_library goes through library_open, while exec_sql opens a connection of its own
 * on the path, so make_database_from_fixture can write a file before a library is opened on it.
 */
#include "core_fixture.h"

#include <core_test_locations.h>

namespace orvane::testing {

std::unique_ptr<Library> open_library(const std::filesystem::path& path, const std::string& app_version) {
  auto lib = library_open(path, app_version);
  if (!lib.ok()) {
    // ADD_FAILURE records the failure without leaving the function, so the caller gets null and
    // has to check it before use.
    ADD_FAILURE() << "open failed: " << lib.error().display();
    return nullptr;
  }
  return std::move(lib).value();
}

void exec_sql(const std::filesystem::path& path, const std::string& sql) {
  auto conn = Connection::open_library_file(path.string());
  // ASSERT_TRUE returns from this function only; a caller runs on after the failure.
  ASSERT_TRUE(conn.ok()) << conn.error().display();
  auto s = conn->exec(sql);
  ASSERT_TRUE(s.ok()) << s.error().display();
}

void make_database_from_fixture(const std::filesystem::path& path, const std::string& fixture) {
  exec_sql(path, read_file(std::filesystem::path(ORVANE_TEST_FIXTURES) / fixture));
}

std::string query_text(Connection& conn, const std::string& sql) {
  auto st = conn.prepare(sql);
  if (!st.ok()) {
    ADD_FAILURE() << sql << ": " << st.error().display();
    return "";
  }
  auto row = st->step();
  if (!row.ok() || !*row) return "";
  return st->column_text(0).value_or("");
}

std::int64_t query_int(Connection& conn, const std::string& sql) {
  auto v = conn.query_int(sql);
  if (!v.ok()) {
    ADD_FAILURE() << sql << ": " << v.error().display();
    return -1;
  }
  return *v;
}

}  // namespace orvane::testing
