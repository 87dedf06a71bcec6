// libpq for the test backend: connections and results that free themselves, and statements
// whose values always travel as bound parameters.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_backend::pg {

struct ConnectionFree {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using Connection = std::unique_ptr<PGconn, ConnectionFree>;

struct ResultFree {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// A failed statement: the server's message and its SQLSTATE code.
class Error : public std::runtime_error {
 public:
  Error(const std::string& message, std::string sqlstate) : std::runtime_error(message), sqlstate_(std::move(sqlstate)) {}
  const std::string& sqlstate() const { return sqlstate_; }

 private:
  std::string sqlstate_;
};

// "host=<socket folder> port=5432 user=postgres dbname=<database>".
std::string conninfo(const std::string& socket_dir, const std::string& database);
// Connects or throws Error.
Connection connect(const std::string& conninfo);

// One statement with its values bound ($1, $2, …; none is null); throws Error on failure.
Result exec(PGconn* conn, const std::string& sql, const std::vector<std::optional<std::string>>& params = {});
// A script of several statements, no values: the schema and the server's own set-up only.
void run_script(PGconn* conn, const std::string& sql);

// The rows of a result as text, null as none.
using Rows = std::vector<std::vector<std::optional<std::string>>>;
Rows rows(PGresult* result);

// A name that is safe inside double quotes as an SQL identifier.
std::string quoted(const std::string& identifier);

}  // namespace test_backend::pg
