/*
 * Wraps libpq calls so that failures become Error and results come back as owning pointers or
 * plain strings. connect opens a session from a conninfo string, exec and run_script send SQL over
 * it and share error_of for failures, and rows copies a result out, so the copy outlives the
 * PGresult.
 */
#include "pg.h"

namespace test_backend::pg {

namespace {

// A null result means libpq could not make one, so the text comes from the connection and the
// SQLSTATE is empty.
Error error_of(PGconn* conn, PGresult* result) {
  const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const char* message = result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(conn);
  return Error(message != nullptr && message[0] != '\0' ? message : PQerrorMessage(conn), state ? state : "");
}

}  // namespace

std::string conninfo(const std::string& socket_dir, const std::string& database) {
  // Values in single quotes, with quotes and backslashes escaped, as libpq reads them.
  const auto value = [](const std::string& v) {
    // For example, a folder it's becomes 'it\'s'.
    std::string out = "'";
    for (char c : v) {
      if (c == '\'' || c == '\\') out += '\\';
      out += c;
    }
    return out + "'";
  };
  return "host=" + value(socket_dir) + " port=5432 user=postgres dbname=" + value(database) + " connect_timeout=10";
}

Connection connect(const std::string& info) {
  Connection conn(PQconnectdb(info.c_str()));
  if (!conn) throw Error("out of memory", "");
  if (PQstatus(conn.get()) != CONNECTION_OK) throw Error(PQerrorMessage(conn.get()), "");
  return conn;
}

Result exec(PGconn* conn, const std::string& sql, const std::vector<std::optional<std::string>>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  // An absent value becomes a null pointer, which libpq sends as SQL NULL; the others point into
  // params, which outlives the call.
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  Result result(PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                             nullptr, 0));
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw error_of(conn, result.get());
  return result;
}

void run_script(PGconn* conn, const std::string& sql) {
  // PQexec takes several statements in one string, which PQexecParams refuses.
  Result result(PQexec(conn, sql.c_str()));
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw error_of(conn, result.get());
}

Rows rows(PGresult* result) {
  Rows out;
  for (int r = 0; r < PQntuples(result); ++r) {
    auto& row = out.emplace_back();
    for (int c = 0; c < PQnfields(result); ++c) {
      // PQgetvalue gives an empty string for a null too, so null needs its own test.
      if (PQgetisnull(result, r, c)) {
        row.emplace_back(std::nullopt);
      } else {
        row.emplace_back(std::string(PQgetvalue(result, r, c), static_cast<std::size_t>(PQgetlength(result, r, c))));
      }
    }
  }
  return out;
}

std::string quoted(const std::string& identifier) {
  std::string out = "\"";
  for (char c : identifier) {
    // The name a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace test_backend::pg
