// The application's own SQLite connections: the system SQLite, a 5000 ms busy timeout, a
// deferred transaction opened by the first data-changing statement and kept until commit,
// rows readable by position and by column name, statements finalised before close.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace sqlite_conn {

// Any SQLite failure; `code()` is SQLite's extended result code (or SQLITE_MISUSE).
class Error : public std::runtime_error {
 public:
  Error(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const noexcept { return code_; }

 private:
  int code_;
};
// Failures of the database's operation rather than of the caller: busy, locked, I/O,
// cannot open, read-only, no such table, and the like.
class OperationalError : public Error {
  using Error::Error;
};
// Misuse: a closed connection or cursor, or a connection used from a thread other than the
// one that opened it.
class ProgrammingError : public Error {
  using Error::Error;
};

struct Null {
  bool operator==(const Null&) const = default;
};
using Blob = std::vector<std::uint8_t>;
using Value = std::variant<Null, std::int64_t, double, std::string, Blob>;

class Row {
 public:
  Row(std::shared_ptr<const std::vector<std::string>> names, std::vector<Value> values)
      : names_(std::move(names)), values_(std::move(values)) {}
  std::size_t size() const { return values_.size(); }
  const Value& operator[](std::size_t i) const { return values_.at(i); }
  // By column name, compared without regard to ASCII case; an unknown name throws
  // std::out_of_range.
  const Value& operator[](std::string_view name) const;
  const std::vector<std::string>& names() const { return *names_; }

 private:
  std::shared_ptr<const std::vector<std::string>> names_;
  std::vector<Value> values_;
};

struct StatementBox;

// The rows of one statement, read on demand. A cursor of a closed connection fails.
class Cursor {
 public:
  explicit Cursor(std::shared_ptr<StatementBox> box) : box_(std::move(box)) {}
  Cursor(Cursor&&) noexcept = default;
  Cursor& operator=(Cursor&&) noexcept = default;
  ~Cursor();
  std::optional<Row> fetchone();
  std::vector<Row> fetchall();

 private:
  std::shared_ptr<StatementBox> box_;
};

class Connection {
 public:
  // Opens (creating) the file. A failure raises OperationalError.
  static std::shared_ptr<Connection> open(const std::string& path);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one statement. Before INSERT, UPDATE, DELETE or REPLACE outside a transaction a
  // deferred BEGIN runs first. The first row (if any) has been read when it returns.
  Cursor execute(std::string_view sql, const std::vector<Value>& params = {});
  // All rows of one statement.
  std::vector<Row> query(std::string_view sql, const std::vector<Value>& params = {});
  void commit();
  void rollback();
  // Finalises every statement still open, then closes; a pending transaction is rolled back.
  // Closing a closed connection does nothing. Works on any thread, so a last reference may go
  // anywhere.
  void close();

  // Finalises every statement still open, so the connection holds no read transaction of its
  // own; a cursor of one fails afterwards as one of a closed connection would.
  void finish_statements();
  // The file's schema cookie and its user version, through statements kept for the purpose:
  // either changes when another connection alters the schema or stamps a new version.
  std::pair<std::int64_t, std::int64_t> file_versions();

  bool in_transaction() const;
  bool closed() const { return db_ == nullptr; }
  sqlite3* raw() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db), owner_(std::this_thread::get_id()) {}
  void check_open() const;
  [[noreturn]] void raise(int code) const;
  std::int64_t kept_pragma(sqlite3_stmt*& kept, std::string_view sql);

  sqlite3* db_ = nullptr;
  std::thread::id owner_;
  std::vector<std::weak_ptr<StatementBox>> live_;
  // Kept for file_versions, finalised by close.
  sqlite3_stmt* schema_version_ = nullptr;
  sqlite3_stmt* user_version_ = nullptr;
};

// Raises the error class that fits the SQLite result code.
[[noreturn]] void raise_error(int code, const std::string& message);

}  // namespace sqlite_conn
