// A thin RAII layer over SQLite that answers Results instead of codes.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/base/result.h"

namespace orvane {

struct SqlNull {
  bool operator==(const SqlNull&) const = default;
};
using SqlBlob = std::vector<std::uint8_t>;
// A stored SQLite value: null, integer, real, text or blob.
using SqlValue = std::variant<SqlNull, std::int64_t, double, std::string, SqlBlob>;

inline SqlValue sql_text(std::string_view s) { return SqlValue(std::string(s)); }
inline SqlValue sql_int(std::int64_t v) { return SqlValue(v); }
inline SqlValue sql_opt_text(const std::optional<std::string>& s) { return s ? SqlValue(*s) : SqlValue(SqlNull{}); }

class Statement;
class CachedStatement;
class StatementCache;

class Connection {
 public:
  Connection() = default;
  explicit Connection(sqlite3* db) : db_(db) {}
  Connection(Connection&& o) noexcept : db_(o.db_), cache_(std::move(o.cache_)) { o.db_ = nullptr; }
  Connection& operator=(Connection&& o) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { close(); }

  // Opens a plain file name (never a URI) with the given SQLITE_OPEN_* flags and a 5000 ms
  // busy timeout.
  static Result<Connection> open(const std::string& path, int flags);
  // Read-write, create, no per-connection mutex: how the core opens every library file.
  static Result<Connection> open_library_file(const std::string& path, bool create = true);

  void close();
  // Leaves the handle open and forgets it (used when an object is dropped on a foreign thread).
  sqlite3* release_handle() {
    drop_cache();
    sqlite3* d = db_;
    db_ = nullptr;
    return d;
  }
  sqlite3* handle() const { return db_; }
  bool is_open() const { return db_ != nullptr; }

  // Runs one or more statements that take no parameters.
  Status exec(std::string_view sql);
  Result<Statement> prepare(std::string_view sql);
  // The statement for this text, compiled once per connection and lent out: it goes back to
  // the connection reset, its parameters cleared. Used by run, the query functions and exec.
  Result<CachedStatement> cached(std::string_view sql);
  // Prepares, binds, and steps to completion; answers the number of rows changed.
  Result<int> run(std::string_view sql, std::initializer_list<SqlValue> params = {});
  Result<int> run(std::string_view sql, const std::vector<SqlValue>& params);
  // First column of the first row, or nothing when there is no row.
  Result<std::optional<SqlValue>> query_value(std::string_view sql, std::initializer_list<SqlValue> params = {});
  Result<bool> query_exists(std::string_view sql, std::initializer_list<SqlValue> params = {});
  Result<std::int64_t> query_int(std::string_view sql, std::initializer_list<SqlValue> params = {});
  Result<std::int64_t> query_int(std::string_view sql, const std::vector<SqlValue>& params);
  int changes() const { return sqlite3_changes(db_); }

  CoreError last_error() const;

 private:
  void drop_cache();
  Status exec_script(std::string_view sql);

  sqlite3* db_ = nullptr;
  std::shared_ptr<StatementCache> cache_;  // shared with the statements it has lent out
};

class Statement {
 public:
  Statement() = default;
  Statement(sqlite3_stmt* st, sqlite3* db) : st_(st), db_(db) {}
  Statement(Statement&& o) noexcept : st_(o.st_), db_(o.db_) { o.st_ = nullptr; }
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(st_); }

  Status bind(int index, const SqlValue& v);  // index is 1-based
  Status bind_all(const std::vector<SqlValue>& params);
  // true: a row is ready; false: done.
  Result<bool> step();
  Status reset();

  int column_count() const { return sqlite3_column_count(st_); }
  std::string column_name(int i) const;
  SqlValue column(int i) const;
  std::optional<std::string> column_text(int i) const;  // null gives nothing
  std::int64_t column_int(int i) const { return sqlite3_value_int64(value(i)); }
  // The column of the current row as a value: reading through it skips the per-call
  // bookkeeping of the column functions, which listings of thousands of rows feel.
  sqlite3_value* value(int i) const { return sqlite3_column_value(st_, i); }
  int parameter_count() const { return sqlite3_bind_parameter_count(st_); }
  sqlite3_stmt* handle() const { return st_; }
  // Gives up ownership without finalizing.
  sqlite3_stmt* release() {
    sqlite3_stmt* s = st_;
    st_ = nullptr;
    return s;
  }

 private:
  sqlite3_stmt* st_ = nullptr;
  sqlite3* db_ = nullptr;
};

// The prepared statements of one connection, by SQL text. Compiling a statement costs more
// than running a one-row write, so the statements a command runs are kept (the least recently
// used are finalized past a few dozen). A text already lent out is compiled afresh for the
// nested use, and that copy is finalized when it comes back.
class StatementCache {
 public:
  struct Entry {
    sqlite3_stmt* st = nullptr;
    bool lent = false;
    std::uint64_t last_used = 0;
  };

  explicit StatementCache(sqlite3* db) : db_(db) {}
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;
  ~StatementCache() { clear(); }

  // The statement and its entry (null for an uncached copy); a null statement for a text with
  // no statement in it. `tail` is set to the unread rest of the text.
  Result<std::pair<sqlite3_stmt*, Entry*>> take(std::string_view sql, std::string_view* tail = nullptr);
  void give(sqlite3_stmt* st, Entry* entry);
  // Finalizes the idle statements; those still lent are finalized as they come back.
  void clear();

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  sqlite3* db_;
  bool closed_ = false;
  std::uint64_t clock_ = 0;
  std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
};

// A statement lent by a connection's cache; see Connection::cached.
class CachedStatement {
 public:
  CachedStatement(std::shared_ptr<StatementCache> home, StatementCache::Entry* entry, sqlite3_stmt* st, sqlite3* db)
      : home_(std::move(home)), entry_(entry), st_(st, db) {}
  CachedStatement(CachedStatement&& o) noexcept = default;
  CachedStatement& operator=(CachedStatement&&) = delete;
  ~CachedStatement() {
    if (home_) home_->give(st_.release(), entry_);
  }

  Statement& operator*() { return st_; }
  Statement* operator->() { return &st_; }

 private:
  std::shared_ptr<StatementCache> home_;
  StatementCache::Entry* entry_;
  Statement st_;
};

CoreError sqlite_error(sqlite3* db, int rc);

// The name to hand SQLite for a file path, so that it is never read as a URI ("file:..." is a
// relative path here, as ":memory:" stays SQLite's private in-memory database).
std::string sql_plain_file_name(std::string_view path);

// The text of a value (converted if it is not text), valid until the row moves on.
std::string_view sql_value_text(sqlite3_value* v);

// Copies the main database of `source` into an open connection's main database (an in-memory
// one, say) with SQLite's online backup. Busy or locked steps are retried after 50 ms, 200
// times at most, so a writer that never lets go cannot hold the caller forever.
Status sql_backup_into(Connection& source, Connection& dest, int pages_per_step);

// Runs `work` with secure deletion on, restoring the earlier mode afterwards. A failing
// restore wins over the work's own outcome.
template <class F>
auto with_secure_delete(Connection& conn, F&& work) -> decltype(work());

// Undoes a transaction unless it was committed; a failing ROLLBACK is ignored.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& c, std::string_view begin_sql = "BEGIN IMMEDIATE");
  Transaction(Transaction&& o) noexcept : c_(o.c_) { o.c_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction() { rollback(); }
  Status commit();
  void rollback();

 private:
  explicit Transaction(Connection* c) : c_(c) {}
  Connection* c_;
};

// A named savepoint released on success and rolled back otherwise; for paired writes that
// must land together even when the caller holds no transaction. Without one, it begins (and
// on release commits) an immediate transaction, so it waits its turn behind another writer.
class Savepoint {
 public:
  static Result<Savepoint> begin(Connection& c, std::string name);
  Savepoint(Savepoint&& o) noexcept : c_(o.c_), name_(std::move(o.name_)), outermost_(o.outermost_) { o.c_ = nullptr; }
  Savepoint& operator=(Savepoint&&) = delete;
  ~Savepoint();
  Status release();

 private:
  Savepoint(Connection* c, std::string name, bool outermost) : c_(c), name_(std::move(name)), outermost_(outermost) {}
  Connection* c_;
  std::string name_;
  bool outermost_ = false;
};

template <class F>
auto with_secure_delete(Connection& conn, F&& work) -> decltype(work()) {
  auto mode = conn.query_int("PRAGMA secure_delete");
  if (!mode.ok()) return std::move(mode).error();
  if (*mode == 1) return work();
  if (auto on = conn.exec("PRAGMA secure_delete = ON"); !on.ok()) return std::move(on).error();
  auto result = work();
  if (auto restore = conn.exec("PRAGMA secure_delete = " + std::to_string(*mode)); !restore.ok())
    return std::move(restore).error();
  return result;
}

// n "?" placeholders, and parts joined by a separator, for statements built from fixed column lists.
std::vector<std::string> sql_placeholders(std::size_t n);
std::string sql_join(const std::vector<std::string>& parts, std::string_view separator);

}  // namespace orvane
