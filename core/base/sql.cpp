/*
 * Runs SQL on SQLite handles and turns SQLite's return codes into Result errors. Connection takes
 * compiled statements from a StatementCache, keyed by their text, for exec, run and the query
 * methods; prepare compiles outside it. The cache is passed as a shared pointer to each lease, so
 * it can outlive the connection's own use of it until lent statements come back. Statement carries
 * values in and out by their SQLite type. Transaction and Savepoint hold a pointer to their
 * connection, which must stay in place while they are open, and a null pointer marks them as
 * finished.
 */
#include "core/base/sql.h"

#include <chrono>
#include <thread>
#include <utility>

namespace orvane {

// The message must be read before another call on the same handle replaces it.
CoreError sqlite_error(sqlite3* db, int rc) {
  const char* msg = db ? sqlite3_errmsg(db) : nullptr;
  // sqlite3_errmsg describes the last call on this handle; fall back to the code's text.
  if (!msg || (db && sqlite3_errcode(db) == SQLITE_OK && rc != SQLITE_OK)) msg = sqlite3_errstr(rc);
  return core_error_sqlite(msg ? msg : "unknown error");
}

Connection& Connection::operator=(Connection&& o) noexcept {
  if (this != &o) {
    // The old handle and its cached statements go first; afterwards the source is left with a null
    // handle, so two objects never close the same one.
    close();
    db_ = o.db_;
    cache_ = std::move(o.cache_);
    o.db_ = nullptr;
  }
  return *this;
}

std::string sql_plain_file_name(std::string_view path) {
  // Debian's SQLite reads any name that begins with "file:" as a URI, with or without the flag.
  if (path.starts_with("file:")) return "./" + std::string(path);
  return std::string(path);
}

Result<Connection> Connection::open(const std::string& path, int flags) {
  // The name reaches SQLite as a C string: a NUL would open another file than the one named.
  if (path.find('\0') != std::string::npos) return core_error_value("a file name cannot hold a NUL byte");
  const std::string name = sql_plain_file_name(path);
  sqlite3* db = nullptr;
  // Each connection belongs to one thread at a time, so SQLite's own per-call locking is not
  // needed; without it, values read through sqlite3_column_value are safe to use directly.
  // Names are plain file names, never URIs: "file:x?mode=memory" is a file in the current folder.
  int rc = sqlite3_open_v2(name.c_str(), &db, (flags & ~SQLITE_OPEN_URI) | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails. It carries the message, so the
    // error is built before the handle is closed.
    CoreError e = sqlite_error(db, rc);
    sqlite3_close_v2(db);
    return e;
  }
  // With extended codes off, a busy variant arrives as plain SQLITE_BUSY, which the comparisons in
  // sql_backup_into rely on.
  sqlite3_extended_result_codes(db, 0);
  // A locked database is waited for up to 5 seconds before a call reports busy.
  sqlite3_busy_timeout(db, 5000);
  Connection conn(db);
  // Debian's SQLite is built with other defaults than the core relies on: set them explicitly.
  if (Status s = conn.exec("PRAGMA foreign_keys=ON; PRAGMA recursive_triggers=OFF; PRAGMA secure_delete=OFF"); !s.ok())
    return std::move(s).error();
  return conn;
}

Result<Connection> Connection::open_library_file(const std::string& path, bool create) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  // Without this flag a missing file is an error and no new file appears.
  if (create) flags |= SQLITE_OPEN_CREATE;
  return open(path, flags);
}

// Clearing marks the cache closed and finalizes what is not lent; the reset drops only this
// connection's share. A later cached() or exec() starts a new cache.
void Connection::drop_cache() {
  if (cache_) cache_->clear();
  cache_.reset();
}

void Connection::close() {
  drop_cache();
  if (db_) {
    // The v2 form accepts statements still lent out: SQLite frees the handle once the last of them
    // is finalized.
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

CoreError Connection::last_error() const { return sqlite_error(db_, sqlite3_errcode(db_)); }

namespace {

// Only white space and semicolons: the rest of a text after its one statement.
bool blank_tail(std::string_view tail) {
  for (char c : tail)
    if (c != ';' && c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

// Texts longer than this are scripts run once (the schema), not worth keeping compiled.
constexpr std::size_t kCachedSqlMaxBytes = 2048;
// A soft limit: when every entry is lent, none can be evicted and the cache grows past it.
constexpr std::size_t kCachedStatementsMax = 64;

}  // namespace

// Lends a compiled statement. A non-null entry in the answer means the cache keeps it, a null one
// that give() must finalize it. A text with nothing to run gives a null statement. The entry's
// address is handed out, so entries_ must keep its elements in place as others come and go.
Result<std::pair<sqlite3_stmt*, StatementCache::Entry*>> StatementCache::take(std::string_view sql,
                                                                              std::string_view* tail) {
  using Taken = std::pair<sqlite3_stmt*, Entry*>;
  auto it = entries_.find(sql);
  if (it != entries_.end() && !it->second.lent) {
    it->second.lent = true;
    it->second.last_used = ++clock_;
    // Only texts with a blank tail are ever stored, so a hit has nothing left to report.
    if (tail) *tail = {};
    return Taken{it->second.st, &it->second};
  }
  // A text whose entry is already lent, as in a nested use of the same query, gets a second
  // statement of its own that is not stored; sharing one would reset the outer user's rows.
  const bool keep = !closed_ && it == entries_.end() && sql.size() <= kCachedSqlMaxBytes;
  sqlite3_stmt* st = nullptr;
  const char* rest = nullptr;
  // The length is passed because a string_view need not end in a NUL.
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), keep ? SQLITE_PREPARE_PERSISTENT : 0, &st,
                              &rest);
  if (rc != SQLITE_OK) return sqlite_error(db_, rc);
  std::string_view unread = rest ? sql.substr(static_cast<std::size_t>(rest - sql.data())) : std::string_view{};
  if (tail) *tail = unread;
  // A text of several statements is no single entry.
  if (!keep || !st || !blank_tail(unread)) return Taken{st, nullptr};
  if (entries_.size() >= kCachedStatementsMax) {
    auto oldest = entries_.end();
    // Picks the entry lent longest ago, by the clock_ value set at each take, and skips those in
    // use.
    for (auto e = entries_.begin(); e != entries_.end(); ++e)
      if (!e->second.lent && (oldest == entries_.end() || e->second.last_used < oldest->second.last_used)) oldest = e;
    if (oldest != entries_.end()) {
      sqlite3_finalize(oldest->second.st);
      entries_.erase(oldest);
    }
  }
  Entry& entry = entries_[std::string(sql)];
  entry = Entry{st, true, ++clock_};
  return Taken{st, &entry};
}

// Takes back what take() lent, with the same pair of statement and entry.
void StatementCache::give(sqlite3_stmt* st, Entry* entry) {
  if (!st) return;
  if (!entry) {
    sqlite3_finalize(st);
    return;
  }
  // The cache was cleared while this statement was out, so clear() left it to be finalized here.
  if (closed_) {
    sqlite3_finalize(st);
    for (auto e = entries_.begin(); e != entries_.end(); ++e)
      if (&e->second == entry) {
        entries_.erase(e);
        break;
      }
    return;
  }
  // A reset ends the statement's read and its locks. Its result is ignored, as it only repeats the
  // error of a failed step. Bindings survive a reset, so they are cleared to keep one caller's
  // values from reaching the next.
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  entry->lent = false;
}

void StatementCache::clear() {
  closed_ = true;
  for (auto e = entries_.begin(); e != entries_.end();) {
    // A lent statement is still being stepped by its holder; give() finalizes it later because
    // closed_ is set.
    if (e->second.lent) {
      ++e;
      continue;
    }
    sqlite3_finalize(e->second.st);
    e = entries_.erase(e);
  }
}

Result<CachedStatement> Connection::cached(std::string_view sql) {
  if (!cache_) cache_ = std::make_shared<StatementCache>(db_);
  std::string_view tail;
  ORV_ASSIGN(auto taken, cache_->take(sql, &tail));
  // The statement as prepare() would take it: the first one of the text.
  return CachedStatement(cache_, taken.second, taken.first, db_);
}

Status Connection::exec(std::string_view sql) {
  // One statement goes through the cache; a script of several runs as SQLite's exec runs it.
  if (!cache_) cache_ = std::make_shared<StatementCache>(db_);
  std::string_view tail;
  auto taken = cache_->take(sql, &tail);
  if (!taken.ok()) return std::move(taken).error();
  CachedStatement lease(cache_, taken->second, taken->first, db_);
  // Only compiled so far, not stepped, so the script can run from its beginning without repeating
  // the first statement.
  if (!blank_tail(tail)) return exec_script(sql);
  // A text of white space or comments alone compiles to no statement and counts as success.
  if (!taken->first) return {};
  while (true) {
    ORV_ASSIGN(bool row, lease->step());
    if (!row) return {};
  }
}

Status Connection::exec_script(std::string_view sql) {
  // sqlite3_exec needs text that ends in a NUL, which the view does not promise.
  std::string text(sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    // Copied before sqlite3_free releases SQLite's message.
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    return core_error_sqlite(msg);
  }
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
  if (rc != SQLITE_OK) return sqlite_error(db_, rc);
  return Statement(st, db_);
}

Result<int> Connection::run(std::string_view sql, std::initializer_list<SqlValue> params) {
  return run(sql, std::vector<SqlValue>(params));
}

// Steps to the end and drops any rows, such as those of a RETURNING clause, so the count is read
// after the statement has finished.
Result<int> Connection::run(std::string_view sql, const std::vector<SqlValue>& params) {
  ORV_ASSIGN(CachedStatement lease, cached(sql));
  Statement& st = *lease;
  ORV_TRY(st.bind_all(params));
  while (true) {
    ORV_ASSIGN(bool row, st.step());
    if (!row) break;
  }
  return changes();
}

// No row gives an empty optional, while a row holding NULL gives an optional that holds SqlNull.
// Later rows are never read.
Result<std::optional<SqlValue>> Connection::query_value(std::string_view sql, std::initializer_list<SqlValue> params) {
  ORV_ASSIGN(CachedStatement lease, cached(sql));
  Statement& st = *lease;
  ORV_TRY(st.bind_all(std::vector<SqlValue>(params)));
  ORV_ASSIGN(bool row, st.step());
  if (!row || st.column_count() == 0) return std::optional<SqlValue>();
  return std::optional<SqlValue>(st.column(0));
}

// Asks whether a first row exists, not what it holds: SELECT COUNT(*) is true even for an empty
// table.
Result<bool> Connection::query_exists(std::string_view sql, std::initializer_list<SqlValue> params) {
  ORV_ASSIGN(CachedStatement lease, cached(sql));
  Statement& st = *lease;
  ORV_TRY(st.bind_all(std::vector<SqlValue>(params)));
  return st.step();
}

Result<std::int64_t> Connection::query_int(std::string_view sql, std::initializer_list<SqlValue> params) {
  return query_int(sql, std::vector<SqlValue>(params));
}

Result<std::int64_t> Connection::query_int(std::string_view sql, const std::vector<SqlValue>& params) {
  ORV_ASSIGN(CachedStatement lease, cached(sql));
  Statement& st = *lease;
  ORV_TRY(st.bind_all(params));
  ORV_ASSIGN(bool row, st.step());
  // No row reads as 0, so a caller who must tell the two apart needs query_value.
  return row ? st.column_int(0) : std::int64_t{0};
}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    // Finalizing a null statement does nothing, so a moved-from target is fine.
    sqlite3_finalize(st_);
    st_ = o.st_;
    db_ = o.db_;
    o.st_ = nullptr;
  }
  return *this;
}

// Parameters are numbered from 1, and a statement that has been stepped must be reset before it is
// bound again. SQLITE_TRANSIENT makes SQLite copy texts and blobs, so the caller's value may end
// right after the call.
Status Statement::bind(int index, const SqlValue& v) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<SqlNull>(v)) {
    rc = sqlite3_bind_null(st_, index);
  } else if (auto* i = std::get_if<std::int64_t>(&v)) {
    rc = sqlite3_bind_int64(st_, index, *i);
  } else if (auto* d = std::get_if<double>(&v)) {
    rc = sqlite3_bind_double(st_, index, *d);
  } else if (auto* s = std::get_if<std::string>(&v)) {
    rc = sqlite3_bind_text64(st_, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } else if (auto* b = std::get_if<SqlBlob>(&v)) {
    // An empty vector has no data pointer, and SQLite binds a null pointer as NULL.
    rc = b->empty() ? sqlite3_bind_zeroblob(st_, index, 0)
                    : sqlite3_bind_blob64(st_, index, b->data(), b->size(), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) return sqlite_error(db_, rc);
  return {};
}

// The first value goes to parameter 1. Parameters beyond the list stay NULL on a fresh statement;
// a surplus value fails with SQLite's range error.
Status Statement::bind_all(const std::vector<SqlValue>& params) {
  for (std::size_t i = 0; i < params.size(); ++i) ORV_TRY(bind(static_cast<int>(i + 1), params[i]));
  return {};
}

Result<bool> Statement::step() {
  int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return sqlite_error(db_, rc);
}

// Reports the error of the preceding step again if that step failed, and keeps the bindings.
Status Statement::reset() {
  int rc = sqlite3_reset(st_);
  if (rc != SQLITE_OK) return sqlite_error(db_, rc);
  return {};
}

std::string Statement::column_name(int i) const {
  const char* n = sqlite3_column_name(st_, i);
  return n ? n : "";
}

SqlValue Statement::column(int i) const {
  sqlite3_value* v = value(i);
  // The type is read first because asking for text can convert the value.
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return sqlite3_value_int64(v);
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: return std::string(sql_value_text(v));
    case SQLITE_BLOB: {
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
      int n = sqlite3_value_bytes(v);
      // A blob of zero length comes back as a null pointer, which becomes an empty SqlBlob and not
      // SqlNull.
      return p ? SqlBlob(p, p + n) : SqlBlob();
    }
    default: return SqlNull{};
  }
}

// Only NULL gives nullopt; numbers are converted by SQLite, so an integer 5 gives "5".
std::optional<std::string> Statement::column_text(int i) const {
  sqlite3_value* v = value(i);
  if (sqlite3_value_type(v) == SQLITE_NULL) return std::nullopt;
  return std::string(sql_value_text(v));
}

// The view points into SQLite's memory and ends with the next step, reset or conversion, so
// callers copy it. The byte count is asked for after the text, since the conversion can change it,
// and it keeps NUL bytes inside the text.
std::string_view sql_value_text(sqlite3_value* v) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return {p ? p : "", p ? static_cast<std::size_t>(sqlite3_value_bytes(v)) : 0};
}

// Copies the main database of source over that of dest, a few pages at a time, so that others can
// use the source between steps.
Status sql_backup_into(Connection& source, Connection& dest, int pages_per_step) {
  sqlite3_backup* backup = sqlite3_backup_init(dest.handle(), "main", source.handle(), "main");
  if (!backup) return dest.last_error();
  constexpr int kMaxBusyRetries = 200;
  int busy_retries = 0;
  int rc;
  while (true) {
    rc = sqlite3_backup_step(backup, pages_per_step);
    if (rc == SQLITE_DONE) break;
    if (rc == SQLITE_OK) continue;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      // The count covers the whole copy and is not reset by progress: at most 200 sleeps of 50 ms,
      // 10 seconds in all.
      if (busy_retries++ >= kMaxBusyRetries) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    break;
  }
  // Runs on every way out of the loop; it frees the backup and leaves any error on dest for
  // sqlite_error below.
  sqlite3_backup_finish(backup);
  if (rc == SQLITE_DONE) return {};
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
    return core_error_bad_arguments("the library stayed busy while copying");
  return sqlite_error(dest.handle(), rc);
}

Result<Transaction> Transaction::begin(Connection& c, std::string_view begin_sql) {
  ORV_TRY(c.exec(begin_sql));
  return Transaction(&c);
}

Status Transaction::commit() {
  // A second commit, or one after rollback, does nothing and succeeds.
  if (!c_) return {};
  Status s = c_->exec("COMMIT");
  if (!s.ok()) return s;  // the destructor rolls back
  c_ = nullptr;
  return {};
}

// The result is ignored because SQLite may already have rolled back by itself after a serious
// error, and then ROLLBACK fails.
void Transaction::rollback() {
  if (c_) {
    (void)c_->exec("ROLLBACK");
    c_ = nullptr;
  }
}

// The name is joined into the SQL as it stands, so it must be a plain identifier.
Result<Savepoint> Savepoint::begin(Connection& c, std::string name) {
  // Outside a transaction a savepoint would begin a deferred one, whose first write cannot wait
  // for another process's writer; it opens an immediate transaction and nests inside it.
  const bool outermost = sqlite3_get_autocommit(c.handle()) != 0;
  if (outermost) ORV_TRY(c.exec("BEGIN IMMEDIATE"));
  if (Status s = c.exec("SAVEPOINT " + name); !s.ok()) {
    // No Savepoint object exists yet to undo the BEGIN, so it is undone here.
    if (outermost) (void)c.exec("ROLLBACK");
    return std::move(s).error();
  }
  return Savepoint(&c, std::move(name), outermost);
}

Status Savepoint::release() {
  if (!c_) return {};
  Status s = c_->exec("RELEASE " + name_);
  // Releasing inside the immediate transaction saves nothing to disk; only the outermost one
  // commits. If that COMMIT fails, c_ stays set and everything is rolled back.
  if (s.ok() && outermost_) s = c_->exec("COMMIT");
  if (!s.ok()) return s;  // the destructor rolls back
  c_ = nullptr;
  return {};
}

// A nested savepoint undoes only its own work. ROLLBACK TO leaves the savepoint open, so RELEASE
// must follow to remove it.
Savepoint::~Savepoint() {
  if (!c_) return;
  if (outermost_) {
    (void)c_->exec("ROLLBACK");
    return;
  }
  (void)c_->exec("ROLLBACK TO " + name_);
  (void)c_->exec("RELEASE " + name_);
}

// Joined with ",", three placeholders make "?,?,?" for an IN list; zero make an empty text.
std::vector<std::string> sql_placeholders(std::size_t n) { return std::vector<std::string>(n, "?"); }

std::string sql_join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace orvane
