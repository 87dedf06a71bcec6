/*
 * Runs SQL over one SQLite handle and turns its result codes into exceptions. Connection::execute
 * opens a transaction when a data-changing statement needs one, binds the values and takes the
 * first step at once; the Cursor hands out that row and then steps for the rest. The statement is
 * shared between the cursor and the connection's list of weak references, so that closing can
 * finalise what cursors still hold. A transaction opened by execute lasts until commit or
 * rollback.
 */
#include "seam/sqlite_conn.h"

#include <algorithm>
#include <cctype>

namespace sqlite_conn {

// One prepared statement, owned here and finalised once, since finalize() clears the pointer and
// may be called again. The handle in db is only borrowed, for error texts.
struct StatementBox {
  sqlite3_stmt* stmt = nullptr;
  sqlite3* db = nullptr;
  bool done = false;
  std::shared_ptr<const std::vector<std::string>> names;
  std::optional<Row> pending;  // the row read ahead by execute

  void finalize() {
    if (stmt) sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  ~StatementBox() { finalize(); }
};

namespace {

bool is_operational(int code) {
  // The low byte is the primary code, so extended codes follow their family: SQLITE_BUSY_SNAPSHOT
  // is 517, and 517 & 0xFF is 5, SQLITE_BUSY.
  switch (code & 0xFF) {
    case SQLITE_ERROR:
    case SQLITE_PERM:
    case SQLITE_ABORT:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_EMPTY:
    case SQLITE_SCHEMA: return true;
    default: return false;
  }
}

// The sizes are compared first because std::equal reads as many characters of b as a has.
bool ieq(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The first keyword, past white space and comments.
std::string first_keyword(std::string_view sql) {
  std::size_t i = 0;
  for (;;) {
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    if (sql.substr(i, 2) == "--") {
      auto nl = sql.find('\n', i);
      i = nl == std::string_view::npos ? sql.size() : nl + 1;
    } else if (sql.substr(i, 2) == "/*") {
      auto end = sql.find("*/", i + 2);
      i = end == std::string_view::npos ? sql.size() : end + 2;
    } else {
      break;
    }
  }
  std::size_t j = i;
  while (j < sql.size() && std::isalpha(static_cast<unsigned char>(sql[j]))) ++j;
  return std::string(sql.substr(i, j - i));
}

bool opens_transaction(std::string_view sql) {
  std::string k = first_keyword(sql);
  return ieq(k, "INSERT") || ieq(k, "UPDATE") || ieq(k, "DELETE") || ieq(k, "REPLACE");
}

// Parameter positions start at 1. Text and blobs are bound as SQLITE_TRANSIENT: SQLite takes its
// own copy, so the values need not outlive the call.
void bind(sqlite3_stmt* st, int i, const Value& v) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<Null>(v)) rc = sqlite3_bind_null(st, i);
  else if (auto* n = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(st, i, *n);
  else if (auto* d = std::get_if<double>(&v)) rc = sqlite3_bind_double(st, i, *d);
  else if (auto* s = std::get_if<std::string>(&v))
    rc = sqlite3_bind_text64(st, i, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  else if (auto* b = std::get_if<Blob>(&v)) rc = sqlite3_bind_blob64(st, i, b->data(), b->size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) raise_error(rc, sqlite3_errstr(rc));
}

Value column(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return sqlite3_column_int64(st, i);
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    case SQLITE_TEXT: {
      // The text is asked for before its length, so the byte count is that of the UTF-8 form.
      // Using the count keeps zero bytes inside the text.
      auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
    }
    case SQLITE_BLOB: {
      auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, i));
      return Blob(p, p + sqlite3_column_bytes(st, i));
    }
    default: return Null{};
  }
}

// Steps once: a row, or nothing when the statement is done (then it is finalised).
std::optional<Row> step(StatementBox& box) {
  // Checked before the pointer: a statement that ran to its end has none either, but yields no row
  // instead of the error for a closed database.
  if (box.done) return std::nullopt;
  if (!box.stmt) throw ProgrammingError(SQLITE_MISUSE, "Cannot operate on a closed database.");
  int rc = sqlite3_step(box.stmt);
  if (rc == SQLITE_ROW) {
    int n = sqlite3_column_count(box.stmt);
    std::vector<Value> values;
    values.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) values.push_back(column(box.stmt, i));
    return Row(box.names, std::move(values));
  }
  // Set for an error too, so a later fetch returns nothing and does not step again.
  box.done = true;
  if (rc == SQLITE_DONE) {
    box.finalize();
    return std::nullopt;
  }
  // Message and code are copied before finalising, as later calls on the handle may replace them.
  std::string message = sqlite3_errmsg(box.db);
  int code = sqlite3_extended_errcode(box.db);
  box.finalize();
  raise_error(code ? code : rc, message);
}

}  // namespace

void raise_error(int code, const std::string& message) {
  if (is_operational(code)) throw OperationalError(code, message);
  if ((code & 0xFF) == SQLITE_MISUSE || (code & 0xFF) == SQLITE_RANGE) throw ProgrammingError(code, message);
  throw Error(code, message);
}

// Column names match without regard to ASCII case, and the first match wins when two columns share
// a name.
const Value& Row::operator[](std::string_view name) const {
  for (std::size_t i = 0; i < names_->size(); ++i)
    if (ieq((*names_)[i], name)) return values_.at(i);
  throw std::out_of_range("No item with that key: " + std::string(name));
}

Cursor::~Cursor() {
  if (box_) box_->finalize();
}

std::optional<Row> Cursor::fetchone() {
  if (!box_) return std::nullopt;
  if (box_->pending) {
    std::optional<Row> row = std::move(box_->pending);
    // A moved-from optional still holds a value; without the reset the next call would return the
    // emptied row again.
    box_->pending.reset();
    return row;
  }
  return step(*box_);
}

// Returns what is left: rows already taken with fetchone() are not repeated.
std::vector<Row> Cursor::fetchall() {
  std::vector<Row> rows;
  while (auto row = fetchone()) rows.push_back(std::move(*row));
  return rows;
}

std::shared_ptr<Connection> Connection::open(const std::string& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which carries the error and has to be closed.
    // The text is copied first because closing frees it; closing a null handle does nothing.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int code = db ? sqlite3_extended_errcode(db) : rc;
    sqlite3_close_v2(db);
    raise_error(code, message);
  }
  sqlite3_extended_result_codes(db, 1);
  // A locked file is retried for up to 5000 milliseconds before SQLITE_BUSY comes back.
  sqlite3_busy_timeout(db, 5000);
  return std::shared_ptr<Connection>(new Connection(db));
}

Connection::~Connection() { close(); }

void Connection::check_open() const {
  if (!db_) throw ProgrammingError(SQLITE_MISUSE, "Cannot operate on a closed database.");
  if (std::this_thread::get_id() != owner_)
    throw ProgrammingError(SQLITE_MISUSE, "SQLite objects created in a thread can only be used in that same thread.");
}

void Connection::raise(int code) const {
  raise_error(sqlite3_extended_errcode(db_) ? sqlite3_extended_errcode(db_) : code, sqlite3_errmsg(db_));
}

Cursor Connection::execute(std::string_view sql, const std::vector<Value>& params) {
  check_open();
  // Autocommit is on exactly when no transaction is open, so a second INSERT joins the first
  // one's. Statements with another first word, such as CREATE or SELECT, begin none.
  if (opens_transaction(sql) && sqlite3_get_autocommit(db_)) {
    int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) raise(rc);
  }
  sqlite3_stmt* st = nullptr;
  // The length is passed because a string_view need not end in a zero byte.
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
  if (rc != SQLITE_OK) raise(rc);
  auto box = std::make_shared<StatementBox>();
  box->stmt = st;
  box->db = db_;
  if (!st) {  // empty text or a comment
    box->done = true;
    return Cursor(box);
  }
  if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(st))
    throw ProgrammingError(SQLITE_RANGE, "Incorrect number of bindings supplied. The current statement uses " +
                                             std::to_string(sqlite3_bind_parameter_count(st)) + ", and there are " +
                                             std::to_string(params.size()) + " supplied.");
  for (std::size_t i = 0; i < params.size(); ++i) bind(st, static_cast<int>(i + 1), params[i]);
  auto names = std::make_shared<std::vector<std::string>>();
  for (int i = 0; i < sqlite3_column_count(st); ++i) names->push_back(sqlite3_column_name(st, i));
  box->names = std::move(names);
  // Stepping here makes a write take effect, and its errors surface, without any fetch. A
  // statement with no rows is already finalised after this.
  box->pending = step(*box);
  if (box->stmt) {
    // Entries of cursors that are gone are dropped on each addition, so the list does not grow
    // with every query run.
    std::erase_if(live_, [](const auto& w) { return w.expired(); });
    live_.push_back(box);
  }
  return Cursor(box);
}

// The temporary cursor is read to its end, which finalises the statement; the rows own their
// values and outlive it.
std::vector<Row> Connection::query(std::string_view sql, const std::vector<Value>& params) {
  return execute(sql, params).fetchall();
}

void Connection::commit() {
  check_open();
  // Nothing to commit is no error, where SQLite itself would refuse a COMMIT outside a
  // transaction.
  if (sqlite3_get_autocommit(db_)) return;
  int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) raise(rc);
}

void Connection::rollback() {
  check_open();
  // SQLite may already have rolled back by itself after some errors, such as a full disk; this
  // then does nothing.
  if (sqlite3_get_autocommit(db_)) return;
  int rc = sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) raise(rc);
}

// A cursor still held keeps its read-ahead row, if it has one; the fetch after that throws the
// error for a closed database.
void Connection::finish_statements() {
  for (auto& w : live_)
    if (auto box = w.lock()) box->finalize();
  live_.clear();
}

// The statement is compiled on the first call and kept in the caller's pointer for the next ones;
// close() finalises it.
std::int64_t Connection::kept_pragma(sqlite3_stmt*& kept, std::string_view sql) {
  if (!kept) {
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &kept,
                                nullptr);
    if (rc != SQLITE_OK) raise(rc);
  }
  int rc = sqlite3_step(kept);
  // Read before the reset, after which the row is no longer available.
  const std::int64_t value = sqlite3_column_int64(kept, 0);
  sqlite3_reset(kept);  // holds no read transaction afterwards
  if (rc != SQLITE_ROW) raise(rc);
  return value;
}

std::pair<std::int64_t, std::int64_t> Connection::file_versions() {
  check_open();
  return {kept_pragma(schema_version_, "PRAGMA schema_version"), kept_pragma(user_version_, "PRAGMA user_version")};
}

void Connection::close() {
  if (!db_) return;
  // Statements go first: with any left, sqlite3_close_v2 would only defer the close and the file
  // would stay open.
  finish_statements();
  for (sqlite3_stmt** kept : {&schema_version_, &user_version_}) {
    sqlite3_finalize(*kept);
    *kept = nullptr;
  }
  sqlite3* db = db_;
  // Cleared before the result is checked, so the connection counts as closed even when this
  // throws, and a second close() returns at once.
  db_ = nullptr;
  int rc = sqlite3_close_v2(db);
  if (rc != SQLITE_OK) raise_error(rc, sqlite3_errstr(rc));
}

bool Connection::in_transaction() const { return db_ && !sqlite3_get_autocommit(db_); }

}  // namespace sqlite_conn
