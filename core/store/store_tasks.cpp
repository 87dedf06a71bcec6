#include "core/store/store_tasks.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "core/base/args.h"
#include "core/base/core_warning.h"
#include "core/base/row_maps.h"
#include "core/rules/time_args.h"
#include "core/store/id_counts.h"
#include "core/store/lib_commands.h"
#include "core/store/listing_order.h"
#include "core/store/meta.h"
#include "core/store/schema.h"
#include "core/store/store_genres.h"
#include "core/base/text_limits.h"
#include "core/base/text_pool.h"

namespace orvane {

namespace {

// What one task takes in a listing, with a short title and description: enough that a
// listing's text is sized once.
constexpr std::size_t kListingBytesPerTask = 440;

// The columns a TaskRow is read from; the sync and tombstone columns are not needed.
constexpr std::string_view kTaskColumns =
    "SELECT id, genre_id, title, description, minutes, due_at, completed, completed_at, created_at, sort_order, "
    "notified_1d, notified_6h, notified_1h, notified_due_day, is_project, parent_id";
const std::string kTaskSelect = std::string(kTaskColumns) + " FROM tasks WHERE ";

// A row's stored times that are already in the written form; empty where they must be written.
struct StoredTimeTexts {
  std::string_view completed_at, created_at, due_at;
};

void write_task(std::string& out, const TaskRow& t, const StoredTimeTexts* stored);
struct TaskColumns;
// A listing's row is written from its stored values as they stand when each column holds its
// common type and each time is already in the written form; any other row is read first.
// The row's values, their types and texts, asked of SQLite once each: a listing reads a
// hundred thousand rows, and every call into SQLite has its price. The row's strike count
// starts loading as soon as its id (the first column) is read, so that the count's slot has
// the rest of the row's reading and writing to arrive.
struct StoredRow {
  static constexpr int kColumns = 16;
  sqlite3_value* value[kColumns];
  int type[kColumns];
  std::string_view texts[kColumns];  // empty unless the column holds a text
  std::uint64_t id_hash = 0;         // of a text id, for the strike counts
  StoredRow(const Statement& st, const IdCounts& counts) {
    for (int i = 0; i < kColumns; ++i) {
      value[i] = st.value(i);
      type[i] = sqlite3_value_type(value[i]);
      if (type[i] == SQLITE_TEXT) texts[i] = sql_value_text(value[i]);
      if (i == 0 && type[0] == SQLITE_TEXT) id_hash = counts.prefetch(texts[0]);  // kTaskColumns starts with id
    }
  }
  // A text column's text; NULL reads as "".
  std::string_view text(int i) const { return texts[i]; }
};
bool stored_row_is_plain(const StoredRow& row, const TaskColumns& c);
// The row's strike count is looked up as its record reaches it, so that the count's slot, asked
// for when the row's id was read, has had the rest of the record's writing to arrive.
struct LateCount {
  const IdCounts& counts;
  std::string_view id;
  std::uint64_t hash;
  std::int64_t get() const { return counts.find(id, hash); }
};
void write_stored_row(std::string& out, const StoredRow& row, const TaskColumns& c, const LateCount& strikes);
constexpr std::string_view kLiveTasks = "deleted_at IS NULL";

// Where each column of a task query sits: kTaskSelect names them in this order.
struct TaskColumns {
  int id = 0, genre_id = 1, title = 2, description = 3, minutes = 4, due_at = 5, completed = 6, completed_at = 7,
      created_at = 8, sort_order = 9, notified_1d = 10, notified_6h = 11, notified_1h = 12, notified_due_day = 13,
      is_project = 14, parent_id = 15;
};

// The row readers work on maps; one-value maps keep a single copy of each rule while the
// common stored forms take the short way.
const RowMap& one_value(RowMap& scratch, SqlValue v) {
  scratch.clear();
  scratch.emplace("v", std::move(v));
  return scratch;
}

std::optional<std::string> col_text(const Statement& st, int i, RowMap& scratch) {
  if (i < 0) return std::nullopt;
  sqlite3_value* v = st.value(i);
  switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT: return std::string(sql_value_text(v));
    case SQLITE_NULL: return std::nullopt;
    default: return rowmap_text(one_value(scratch, st.column(i)), "v");
  }
}

std::int64_t col_int(const Statement& st, int i, RowMap& scratch) {
  if (i < 0) return 0;
  sqlite3_value* v = st.value(i);
  if (sqlite3_value_type(v) == SQLITE_INTEGER) return sqlite3_value_int64(v);
  return rowmap_int(one_value(scratch, st.column(i)), "v");
}

bool col_flag(const Statement& st, int i, RowMap& scratch) {
  if (i < 0) return false;
  sqlite3_value* v = st.value(i);
  if (sqlite3_value_type(v) == SQLITE_INTEGER) return sqlite3_value_int64(v) != 0;
  return rowmap_bool(one_value(scratch, st.column(i)), "v");
}

// A stored time: NULL or empty text gives none; text is read with `now`'s offset by default.
// `written` is set to the stored text when it is already the form the writer gives the time
// (valid until the row moves on), so a listing copies it instead of writing it again.
Result<std::optional<AwareTime>> col_time(const Statement& st, int i, RowMap& scratch, std::int32_t offset_s,
                                          std::string_view* written = nullptr) {
  if (written) *written = {};
  if (i < 0) return std::optional<AwareTime>();
  sqlite3_value* v = st.value(i);
  if (sqlite3_value_type(v) == SQLITE_TEXT) {
    const std::string_view text = sql_value_text(v);
    if (text.empty()) return std::optional<AwareTime>();
    ORV_ASSIGN(AwareTime t, timeutil_parse_iso(text, offset_s));
    if (written && timeutil_isoformat_is(text, t)) *written = text;
    return std::optional<AwareTime>(t);
  }
  return timeutil_parse_iso_opt(col_text(st, i, scratch), offset_s);
}

// A stored time that does not read (another client wrote it, or a damaged page) counts as
// absent: one bad field never hides its row, nor a row the whole list. Warned once per field.
std::optional<AwareTime> time_or_absent(Result<std::optional<AwareTime>> read, const std::string& task_id,
                                        std::string_view column) {
  if (read.ok()) return *read;
  const std::string what = "task " + task_id + ": unreadable " + std::string(column);
  core_warn_once(what, what + " read as absent");
  return std::nullopt;
}

// Assigns in place, so a record reused across rows keeps its buffers.
void col_text_into(const Statement& st, int i, RowMap& scratch, std::string& out) {
  if (i >= 0 && sqlite3_value_type(st.value(i)) == SQLITE_TEXT) out.assign(sql_value_text(st.value(i)));
  else out = col_text(st, i, scratch).value_or("");
}

// Fills `t` in place: a listing of thousands of rows would otherwise move each record three times.
Status task_from_row(const Statement& st, const TaskColumns& c, const AwareTime& now, TaskRow& t,
                     StoredTimeTexts* written = nullptr) {
  RowMap scratch;
  col_text_into(st, c.id, scratch, t.id);
  col_text_into(st, c.genre_id, scratch, t.genre_id);
  col_text_into(st, c.title, scratch, t.title);
  col_text_into(st, c.description, scratch, t.description);
  t.minutes = col_int(st, c.minutes, scratch);
  t.due_at = time_or_absent(col_time(st, c.due_at, scratch, now.offset_s, written ? &written->due_at : nullptr), t.id,
                            "due_at");
  t.completed = col_flag(st, c.completed, scratch);
  t.completed_at = time_or_absent(
      col_time(st, c.completed_at, scratch, now.offset_s, written ? &written->completed_at : nullptr), t.id,
      "completed_at");
  t.created_at = time_or_absent(
                     col_time(st, c.created_at, scratch, now.offset_s, written ? &written->created_at : nullptr), t.id,
                     "created_at")
                     .value_or(now);
  t.sort_order = col_int(st, c.sort_order, scratch);
  t.notified_1d = col_flag(st, c.notified_1d, scratch);
  t.notified_6h = col_flag(st, c.notified_6h, scratch);
  t.notified_1h = col_flag(st, c.notified_1h, scratch);
  t.notified_due_day = col_flag(st, c.notified_due_day, scratch);
  t.is_project = col_flag(st, c.is_project, scratch);
  if (c.parent_id >= 0 && sqlite3_value_type(st.value(c.parent_id)) != SQLITE_NULL)
    t.parent_id = col_text(st, c.parent_id, scratch);
  else t.parent_id.reset();
  t.strikes = 0;
  return {};
}

// The live strikes of the tasks that `task_filter` picks, by task id. Grouping the ids here is
// several times faster than SQLite's own GROUP BY over the same index.
Result<IdCounts> strike_counts(Connection& conn, std::string_view task_filter, const std::vector<SqlValue>& params) {
  std::string sql = "SELECT task_id FROM strikes WHERE deleted_at IS NULL";
  // Strikes of deleted tasks are never looked up, so all live tasks need no narrowing.
  if (task_filter != kLiveTasks) sql += " AND task_id IN (SELECT id FROM tasks WHERE " + std::string(task_filter) + ")";
  ORV_ASSIGN(CachedStatement st_lease, conn.cached(sql + " ORDER BY task_id"));
  Statement& st = *st_lease;
  ORV_TRY(st.bind_all(params));
  // The runs of equal ids are gathered first, so that the table is sized once.
  struct Run {
    std::size_t at, size;
    std::int64_t n;
  };
  std::string ids;
  std::vector<Run> runs;
  while (true) {
    ORV_ASSIGN(bool has_row, st.step());
    if (!has_row) break;
    sqlite3_value* v = st.value(0);
    if (sqlite3_value_type(v) == SQLITE_NULL) continue;
    const std::string_view id = sql_value_text(v);
    if (!runs.empty() && id == std::string_view(ids).substr(runs.back().at)) {
      ++runs.back().n;
      continue;
    }
    runs.push_back({ids.size(), id.size(), 1});
    ids += id;
  }
  IdCounts by_id;
  by_id.reserve(runs.size());
  // Each slot is asked for a few ids ahead of its filling: the slots of a large library lie
  // far apart in megabytes.
  constexpr std::size_t kAhead = 8;
  auto id_of = [&](std::size_t i) { return std::string_view(ids).substr(runs[i].at, runs[i].size); };
  std::vector<std::uint64_t> hashes(std::min(runs.size(), kAhead));
  for (std::size_t i = 0; i < hashes.size(); ++i) hashes[i] = by_id.prefetch(id_of(i));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::uint64_t h = hashes[i % kAhead];
    if (i + kAhead < runs.size()) hashes[i % kAhead] = by_id.prefetch(id_of(i + kAhead));
    by_id.add(id_of(i), runs[i].n, h);
  }
  return by_id;
}

// Hands each live task that `task_filter` picks, in `order`, to `visit` with its strike count.
// One record serves every row.
template <class Visit>
Status visit_tasks(Connection& conn, std::string_view task_filter, std::string_view order,
                   const std::vector<SqlValue>& params, const AwareTime& now, Visit&& visit,
                   StoredTimeTexts* written = nullptr) {
  ORV_ASSIGN(auto counts, strike_counts(conn, task_filter, params));
  ORV_ASSIGN(CachedStatement st_lease,
             conn.cached(kTaskSelect + std::string(task_filter) + std::string(order)));
  Statement& st = *st_lease;
  ORV_TRY(st.bind_all(params));
  const TaskColumns columns;
  TaskRow row;
  while (true) {
    ORV_ASSIGN(bool has_row, st.step());
    if (!has_row) break;
    const std::uint64_t id_hash = columns.id >= 0 && sqlite3_value_type(st.value(columns.id)) == SQLITE_TEXT
                                      ? counts.prefetch(sql_value_text(st.value(columns.id)))
                                      : 0;
    ORV_TRY(task_from_row(st, columns, now, row, written));
    row.strikes = id_hash ? counts.find(row.id, id_hash) : counts.find(row.id);
    visit(row);
  }
  return {};
}

SqlValue opt_time_sql(const std::optional<AwareTime>& t) {
  return t ? sql_text(timeutil_isoformat(*t)) : SqlValue(SqlNull{});
}

SqlValue flag_sql(bool b) { return sql_int(b ? 1 : 0); }

std::int64_t clamp_minutes(std::int64_t m) { return std::clamp<std::int64_t>(m, 1, kTaskMinutesMax); }
std::int64_t clamp_sort(std::int64_t s) { return std::clamp<std::int64_t>(s, -kSortOrderLimit, kSortOrderLimit); }

}  // namespace

Result<std::optional<AwareTime>> timeutil_parse_iso_opt(const std::optional<std::string>& text,
                                                        std::int32_t default_offset_s) {
  if (!text || text->empty()) return std::optional<AwareTime>();
  ORV_ASSIGN(AwareTime t, timeutil_parse_iso(*text, default_offset_s));
  return std::optional<AwareTime>(t);
}

Result<std::optional<TaskRow>> store_get_task(Connection& conn, std::string_view task_id, const AwareTime& now) {
  // The task and its live strikes in one statement; the count sits after the task's columns.
  static const std::string sql = [] {
    std::string text = kTaskSelect;
    text.insert(text.find(" FROM tasks WHERE "),
                ", (SELECT COUNT(*) FROM strikes WHERE task_id = tasks.id AND deleted_at IS NULL) AS strike_count");
    return text + "id = ? AND deleted_at IS NULL";
  }();
  ORV_ASSIGN(CachedStatement st_lease, conn.cached(sql));
  Statement& st = *st_lease;
  ORV_TRY(st.bind(1, sql_text(task_id)));
  ORV_ASSIGN(bool has_row, st.step());
  if (!has_row) return std::optional<TaskRow>();
  TaskRow row;
  ORV_TRY(task_from_row(st, TaskColumns{}, now, row));
  row.strikes = st.column_int(st.column_count() - 1);
  return std::optional<TaskRow>(std::move(row));
}

Status store_require_live_list(Connection& conn, std::string_view genre_id) {
  ORV_ASSIGN(bool live,
             conn.query_exists("SELECT 1 FROM genres WHERE id = ? AND deleted_at IS NULL", {sql_text(genre_id)}));
  if (!live) return core_error_value("genre_id '" + std::string(genre_id) + "' names no list");
  return {};
}

Result<std::string> store_list_taking_task(Connection& conn, std::string_view genre_id) {
  ORV_ASSIGN(bool live,
             conn.query_exists("SELECT 1 FROM genres WHERE id = ? AND deleted_at IS NULL", {sql_text(genre_id)}));
  if (live) return std::string(genre_id);
  // A first sync replaces the starter lists of a library that joins an account; the window may
  // still show one until the sync lands.
  const auto starters = db_starter_list_ids();
  if (std::find(starters.begin(), starters.end(), genre_id) != starters.end()) {
    ORV_ASSIGN(auto linked, meta_get(conn, "sync_user_id"));
    if (linked && !linked->empty()) {
      ORV_ASSIGN(auto target, store_rescue_target(conn));
      if (target) return std::move(*target);
    }
  }
  return core_error_value("genre_id '" + std::string(genre_id) + "' names no list");
}

Status store_require_task_row(Connection& conn, std::string_view task_id) {
  ORV_ASSIGN(bool found, conn.query_exists("SELECT 1 FROM tasks WHERE id = ?", {sql_text(task_id)}));
  if (!found) return core_error_value("task_id '" + std::string(task_id) + "' names no task");
  return {};
}

Result<std::int64_t> store_open_task_count(Connection& conn, const std::string& genre_id) {
  // A range of the list's open-task index: its WHERE clause names the index's own terms.
  static const std::string sql =
      "SELECT COUNT(*) FROM tasks WHERE genre_id = ?1 AND deleted_at IS NULL AND " + std::string(kOpenTaskSql);
  return conn.query_int(sql, {sql_text(genre_id)});
}

Result<std::int64_t> store_next_open_place(Connection& conn, const std::string& genre_id) {
  // The last entry of the list's range in the open-task index.
  static const std::string sql =
      "SELECT max(sort_order) FROM tasks WHERE genre_id = ?1 AND deleted_at IS NULL AND " + std::string(kOpenTaskSql);
  ORV_ASSIGN(auto last, conn.query_value(sql, {sql_text(genre_id)}));
  if (!last) return std::int64_t{0};
  const auto* place = std::get_if<std::int64_t>(&*last);
  if (!place) {
    // A place stored as another type (an import's text or real): count instead.
    if (std::holds_alternative<SqlNull>(*last)) return std::int64_t{0};
    return store_open_task_count(conn, genre_id);
  }
  return *place == std::numeric_limits<std::int64_t>::max() ? *place : *place + 1;
}

namespace {

// One row of a listing, appended to `out`: written from its stored values where they stand, and
// read into `row` only when a value needs reading.
Status append_listing_row(std::string& out, const StoredRow& stored_row, const Statement& st, const IdCounts& counts,
                          const AwareTime& now, TaskRow& row, StoredTimeTexts& stored) {
  const TaskColumns c;
  if (stored_row.type[c.id] == SQLITE_TEXT && stored_row_is_plain(stored_row, c)) {
    write_stored_row(out, stored_row, c, LateCount{counts, stored_row.text(c.id), stored_row.id_hash});
    return {};
  }
  ORV_TRY(task_from_row(st, c, now, row, &stored));
  row.strikes = counts.find(row.id);
  write_task(out, row, &stored);
  return {};
}

// Room for a listing of the whole table, from its last row id (one step down its b-tree): grown
// by doubling, a text of tens of megabytes is copied several times over. Deleted rows and gaps
// only make the room larger than needed; a few hundred thousand rows at most are reserved for.
std::size_t listing_rows_expected(Connection& conn) {
  constexpr std::int64_t kMostRows = 300000;
  const auto last = conn.query_int("SELECT coalesce(max(rowid), 0) FROM tasks");
  return last.ok() ? static_cast<std::size_t>(std::clamp<std::int64_t>(*last, 0, kMostRows)) : 0;
}

// The live tasks `filter` picks, read in the order SQLite finds them (for all tasks, one pass
// over the table's pages) and put in the listing's order after: walking an order's index and
// looking each row up in the table costs several times more at a hundred thousand tasks, and an
// index keyed on `completed` costs every toggle two more pages. Nothing when a row's keys need
// SQLite's own ordering; the caller then lets SQLite sort.
// The place of each row written in `places`, in the listing's order, when asked for.
void write_places(std::string& places, const std::vector<ListingEntry>& entries, const std::string& keys,
                  bool open_first) {
  places += '[';
  bool first = true;
  const auto put = [&](const ListingEntry& e) {
    if (!first) places += ',';
    first = false;
    places += '[';
    places += std::to_string(e.rowid);
    places += ',';
    if (e.created_null) places += "null";
    else json_write_string(places, std::string_view(keys).substr(e.created_at, e.created_size));
    places += ']';
  };
  if (!open_first) {
    for (const ListingEntry& e : entries) put(e);
  } else {
    for (const ListingEntry& e : entries)
      if (e.open) put(e);
    for (const ListingEntry& e : entries)
      if (!e.open) put(e);
  }
  places += ']';
}

Result<std::optional<std::string>> listing_read_in_table_order(Connection& conn, const std::string& filter,
                                                               const std::vector<SqlValue>& params, bool table_order,
                                                               const AwareTime& now, std::string* places = nullptr) {
  ORV_ASSIGN(auto counts, strike_counts(conn, filter, params));
  ORV_ASSIGN(CachedStatement lease, conn.cached(std::string(kTaskColumns) + ", rowid FROM tasks" +
                                                (table_order ? " NOT INDEXED" : "") + " WHERE " + filter));
  Statement& st = *lease;
  ORV_TRY(st.bind_all(params));
  const TaskColumns c;
  const int rowid_column = st.column_count() - 1;
  const std::size_t expected_rows = table_order ? listing_rows_expected(conn) : 0;
  ListingParts parts(expected_rows * kListingBytesPerTask);
  ListingKeys kept;
  std::string& keys = kept.keys;
  std::vector<ListingEntry>& entries = kept.entries;
  entries.reserve(expected_rows);
  TaskRow row;
  StoredTimeTexts stored;
  while (true) {
    ORV_ASSIGN(bool has_row, st.step());
    if (!has_row) break;
    const StoredRow stored_row(st, counts);
    const int created_type = stored_row.type[c.created_at];
    const std::string_view created_text = stored_row.text(c.created_at);
    const bool keyed = stored_row.type[c.completed] == SQLITE_INTEGER &&
                       stored_row.type[c.sort_order] == SQLITE_INTEGER &&
                       (created_type == SQLITE_NULL ||
                        (created_type == SQLITE_TEXT &&
                         keys.size() + created_text.size() <= std::numeric_limits<std::uint32_t>::max()));
    if (!keyed) return std::optional<std::string>();
    ListingEntry e;
    e.completed = sqlite3_value_int64(stored_row.value[c.completed]);
    e.sort_order = sqlite3_value_int64(stored_row.value[c.sort_order]);
    e.rowid = sqlite3_column_int64(st.handle(), rowid_column);
    e.created_null = created_type == SQLITE_NULL;
    if (!e.created_null) {
      e.created_at = static_cast<std::uint32_t>(keys.size());
      e.created_size = static_cast<std::uint32_t>(created_text.size());
      keys += created_text;
    }
    e.open = e.completed == 0;
    std::string& part = parts.start_row(e.open);
    e.at = part.size();
    ORV_TRY(append_listing_row(part, stored_row, st, counts, now, row, stored));
    e.size = part.size() - e.at;
    entries.push_back(e);
  }
  if (listing_parts_in_order(entries, keys)) {
    if (places) write_places(*places, entries, keys, true);
    return std::optional<std::string>(parts.finish());
  }
  listing_put_in_order(entries, keys);
  if (places) write_places(*places, entries, keys, false);
  return std::optional<std::string>(parts.join(entries));
}

// The live tasks `filter` picks in the order SQLite sorts them, for keys of types only it orders.
Result<std::string> listing_sorted_by_sqlite(Connection& conn, const std::string& filter,
                                             const std::vector<SqlValue>& params, const AwareTime& now) {
  // Sized up front: growing a text of megabytes by doubling copies it several times over.
  ORV_ASSIGN(std::int64_t rows, conn.query_int("SELECT COUNT(*) FROM tasks WHERE " + filter, params));
  std::string out = text_pool_take(static_cast<std::size_t>(rows) * kListingBytesPerTask + 2);
  out += '[';
  ORV_ASSIGN(auto counts, strike_counts(conn, filter, params));
  ORV_ASSIGN(CachedStatement lease,
             conn.cached(std::string(kTaskColumns) + " FROM tasks WHERE " + filter + std::string(kTaskOrder)));
  Statement& st = *lease;
  ORV_TRY(st.bind_all(params));
  TaskRow row;
  StoredTimeTexts stored;
  while (true) {
    ORV_ASSIGN(bool has_row, st.step());
    if (!has_row) break;
    if (out.size() > 1) out += ',';
    ORV_TRY(append_listing_row(out, StoredRow(st, counts), st, counts, now, row, stored));
  }
  out += ']';
  return out;
}

}  // namespace

Result<std::string> store_tasks_listing_text(Connection& conn, const std::optional<std::string>& genre_id,
                                             const AwareTime& now) {
  const bool one_list = genre_id && !genre_id->empty();
  // One read transaction: the listing is read by several statements.
  std::optional<Transaction> reading;
  if (sqlite3_get_autocommit(conn.handle())) {
    ORV_ASSIGN(Transaction tx, Transaction::begin(conn, "BEGIN"));
    reading.emplace(std::move(tx));
  }
  const std::string filter = one_list ? "genre_id = ? AND deleted_at IS NULL" : std::string(kLiveTasks);
  std::vector<SqlValue> params;
  if (one_list) params.push_back(sql_text(*genre_id));
  ORV_ASSIGN(std::optional<std::string> listed, listing_read_in_table_order(conn, filter, params, !one_list, now));
  if (!listed) {
    ORV_ASSIGN(std::string sorted, listing_sorted_by_sqlite(conn, filter, params, now));
    listed = std::move(sorted);
  }
  if (reading) ORV_TRY(reading->commit());
  return std::move(*listed);
}

Result<KeyedTasks> store_keyed_tasks(Connection& conn, const std::optional<std::vector<std::int64_t>>& rowids,
                                     const AwareTime& now) {
  std::string filter(kLiveTasks);
  std::vector<SqlValue> params;
  if (rowids) {
    std::string list = "[";
    for (std::size_t i = 0; i < rowids->size(); ++i) {
      if (i) list += ',';
      list += std::to_string((*rowids)[i]);
    }
    list += ']';
    filter += " AND rowid IN (SELECT value FROM json_each(?))";
    params.push_back(sql_text(list));
  }
  KeyedTasks out;
  std::string places;
  ORV_ASSIGN(std::optional<std::string> listed,
             listing_read_in_table_order(conn, filter, params, !rowids, now, &places));
  if (listed) {
    out.tasks = std::move(*listed);
    out.places = std::move(places);
    return out;
  }
  // Keys only SQLite can order: the rows in its order, and no places.
  ORV_ASSIGN(out.tasks, listing_sorted_by_sqlite(conn, filter, params, now));
  return out;
}

Result<std::vector<TaskRow>> projects_load_sessions(Connection& conn, std::string_view project_id,
                                                    const AwareTime& now) {
  std::vector<TaskRow> rows;
  ORV_TRY(visit_tasks(conn, "parent_id = ? AND deleted_at IS NULL", " ORDER BY due_at ASC, sort_order ASC",
                      {sql_text(project_id)}, now, [&](const TaskRow& t) { rows.push_back(t); }));
  return rows;
}

Result<std::int64_t> store_strike_count(Connection& conn, std::string_view task_id) {
  return conn.query_int("SELECT COUNT(*) FROM strikes WHERE task_id = ? AND deleted_at IS NULL", {sql_text(task_id)});
}

void store_task_json_write(std::string& out, const TaskRow& t) { write_task(out, t, nullptr); }

namespace {

// Keys, flags, numbers, copied times and texts that need no escaping gather in a small buffer
// and reach the text in one append per record: a listing writes a hundred thousand records,
// and each append has its price.
class StagedText {
 public:
  explicit StagedText(std::string& out) : out_(out) {}
  StagedText(const StagedText&) = delete;
  StagedText& operator=(const StagedText&) = delete;
  ~StagedText() { flush(); }

  // Inlined, so that a key's copy is a few moves of a size known where it is written.
  [[gnu::always_inline]] void add(std::string_view s) {
    if (n_ + s.size() > sizeof buf_) {
      flush();
      if (s.size() > sizeof buf_) {
        out_ += s;
        return;
      }
    }
    std::memcpy(buf_ + n_, s.data(), s.size());
    n_ += s.size();
  }
  // A JSON string; one that needs no escaping is gathered with the rest.
  void add_string(std::string_view s) {
    if (s.size() + 2 <= sizeof buf_ && json_string_is_plain(s)) {
      if (n_ + s.size() + 2 > sizeof buf_) flush();
      buf_[n_] = '"';
      std::memcpy(buf_ + n_ + 1, s.data(), s.size());
      buf_[n_ + 1 + s.size()] = '"';
      n_ += s.size() + 2;
      return;
    }
    json_write_string(direct(), s);
  }
  void add(std::int64_t v) {
    char digits[24];
    add(std::string_view(digits,
                         static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits)));
  }
  // The text itself, for writers that append to it: what is gathered goes first.
  std::string& direct() {
    flush();
    return out_;
  }

 private:
  void flush() {
    out_.append(buf_, n_);
    n_ = 0;
  }

  std::string& out_;
  char buf_[1024];
  std::size_t n_ = 0;
};

// One time as a record writes it: its stored text when that is already the written form, else
// the time itself; neither is null.
struct TimeOut {
  std::string_view written;
  const AwareTime* time = nullptr;
};

// The fields of one task in the record's order (its keys sorted), from a source that answers
// each: a TaskRow, or a listing's row read where it stands.
template <class Fields>
void write_task_fields(std::string& out, const Fields& f) {
  StagedText w(out);
  auto flag = [&](std::string_view key, bool v) {
    w.add(key);
    w.add(v ? std::string_view("true") : std::string_view("false"));
  };
  auto number = [&](std::string_view key, std::int64_t v) {
    w.add(key);
    w.add(v);
  };
  auto text = [&](std::string_view key, std::string_view v) {
    w.add(key);
    w.add_string(v);
  };
  auto time = [&](std::string_view key, const TimeOut& v) {
    w.add(key);
    if (v.written.empty() && !v.time) {
      w.add("null");
      return;
    }
    w.add("\"");
    if (!v.written.empty()) w.add(v.written);
    else timeutil_isoformat_append(w.direct(), *v.time);
    w.add("\"");
  };
  flag("{\"completed\":", f.completed());
  time(",\"completed_at\":", f.completed_at());
  time(",\"created_at\":", f.created_at());
  text(",\"description\":", f.description());
  time(",\"due_at\":", f.due_at());
  text(",\"genre_id\":", f.genre_id());
  text(",\"id\":", f.id());
  flag(",\"is_project\":", f.is_project());
  number(",\"minutes\":", f.minutes());
  flag(",\"notified_1d\":", f.notified_1d());
  flag(",\"notified_1h\":", f.notified_1h());
  flag(",\"notified_6h\":", f.notified_6h());
  flag(",\"notified_due_day\":", f.notified_due_day());
  if (auto parent = f.parent_id()) text(",\"parent_id\":", *parent);
  else w.add(",\"parent_id\":null");
  number(",\"sort_order\":", f.sort_order());
  number(",\"strikes\":", f.strikes());
  text(",\"title\":", f.title());
  w.add("}");
}

// A task record's fields from its TaskRow, with the stored texts of its times where known.
struct RowFields {
  const TaskRow& t;
  const StoredTimeTexts* stored;

  static TimeOut of(const std::optional<AwareTime>& v, std::string_view written) {
    if (!v) return {};
    return {written, &*v};
  }
  bool completed() const { return t.completed; }
  TimeOut completed_at() const { return of(t.completed_at, stored ? stored->completed_at : std::string_view()); }
  TimeOut created_at() const { return {stored ? stored->created_at : std::string_view(), &t.created_at}; }
  std::string_view description() const { return t.description; }
  TimeOut due_at() const { return of(t.due_at, stored ? stored->due_at : std::string_view()); }
  std::string_view genre_id() const { return t.genre_id; }
  std::string_view id() const { return t.id; }
  bool is_project() const { return t.is_project; }
  std::int64_t minutes() const { return t.minutes; }
  bool notified_1d() const { return t.notified_1d; }
  bool notified_1h() const { return t.notified_1h; }
  bool notified_6h() const { return t.notified_6h; }
  bool notified_due_day() const { return t.notified_due_day; }
  std::optional<std::string_view> parent_id() const {
    return t.parent_id ? std::optional<std::string_view>(*t.parent_id) : std::nullopt;
  }
  std::int64_t sort_order() const { return t.sort_order; }
  std::int64_t strikes() const { return t.strikes; }
  std::string_view title() const { return t.title; }
};

void write_task(std::string& out, const TaskRow& t, const StoredTimeTexts* stored) {
  write_task_fields(out, RowFields{t, stored});
}

// A listing's row read where it stands, once stored_row_is_plain has vouched for its types.
struct StoredFields {
  const StoredRow& row;
  const TaskColumns& c;
  const LateCount& strike_count;

  std::string_view text(int i) const { return row.text(i); }  // NULL reads as ""
  bool flag(int i) const { return sqlite3_value_int64(row.value[i]) != 0; }
  std::int64_t number(int i) const { return sqlite3_value_int64(row.value[i]); }
  TimeOut time(int i) const { return {text(i), nullptr}; }  // NULL and "" are both null

  bool completed() const { return flag(c.completed); }
  TimeOut completed_at() const { return time(c.completed_at); }
  TimeOut created_at() const { return time(c.created_at); }
  std::string_view description() const { return text(c.description); }
  TimeOut due_at() const { return time(c.due_at); }
  std::string_view genre_id() const { return text(c.genre_id); }
  std::string_view id() const { return text(c.id); }
  bool is_project() const { return flag(c.is_project); }
  std::int64_t minutes() const { return number(c.minutes); }
  bool notified_1d() const { return flag(c.notified_1d); }
  bool notified_1h() const { return flag(c.notified_1h); }
  bool notified_6h() const { return flag(c.notified_6h); }
  bool notified_due_day() const { return flag(c.notified_due_day); }
  std::optional<std::string_view> parent_id() const {
    if (row.type[c.parent_id] == SQLITE_NULL) return std::nullopt;
    return text(c.parent_id);
  }
  std::int64_t sort_order() const { return number(c.sort_order); }
  std::int64_t strikes() const { return strike_count.get(); }
  std::string_view title() const { return text(c.title); }
};

// Whether the row reader would read each column of the row as it stands: texts as texts (or
// NULL as ""), numbers and flags as integers, each time already in its written form (or, where
// the record allows none, NULL or ""). created_at has no such none: a missing one reads as now.
bool stored_row_is_plain(const StoredRow& row, const TaskColumns& c) {
  auto type = [&](int i) { return row.type[i]; };
  auto text_or_null = [&](int i) { return type(i) == SQLITE_TEXT || type(i) == SQLITE_NULL; };
  auto written_time = [&](int i, bool may_be_none) {
    if (type(i) == SQLITE_NULL) return may_be_none;
    if (type(i) != SQLITE_TEXT) return false;
    const std::string_view text = row.text(i);
    return text.empty() ? may_be_none : timeutil_is_isoformat_text(text);
  };
  for (int i : {c.minutes, c.completed, c.sort_order, c.notified_1d, c.notified_6h, c.notified_1h,
                c.notified_due_day, c.is_project})
    if (type(i) != SQLITE_INTEGER) return false;
  return type(c.id) == SQLITE_TEXT && type(c.genre_id) == SQLITE_TEXT && text_or_null(c.title) &&
         text_or_null(c.description) && text_or_null(c.parent_id) && written_time(c.due_at, true) &&
         written_time(c.completed_at, true) && written_time(c.created_at, false);
}

void write_stored_row(std::string& out, const StoredRow& row, const TaskColumns& c, const LateCount& strikes) {
  write_task_fields(out, StoredFields{row, c, strikes});
}

}  // namespace

std::string store_tasks_json_text(const std::vector<TaskRow>& tasks) {
  std::string out = "[";
  out.reserve(tasks.size() * kListingBytesPerTask + 2);
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    if (i) out += ',';
    store_task_json_write(out, tasks[i]);
  }
  out += ']';
  return out;
}

Json store_task_json(const TaskRow& t) {
  std::string text;
  store_task_json_write(text, t);
  return Json::parse(text);
}

Json store_tasks_json(const std::vector<TaskRow>& tasks) { return Json::parse(store_tasks_json_text(tasks)); }

Json store_task_json_opt(const std::optional<TaskRow>& task) { return task ? store_task_json(*task) : Json(); }

Status store_insert_task_row(Connection& conn, const TaskRow& t) {
  ORV_TRY(conn.run(
      "INSERT INTO tasks (\n"
      "            id, genre_id, title, description, minutes, due_at, completed,\n"
      "            completed_at, created_at, sort_order, notified_1d, notified_6h, notified_1h, notified_due_day,\n"
      "            is_project, parent_id\n"
      "        ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
      "        ON CONFLICT(id) DO UPDATE SET\n"
      "            genre_id = excluded.genre_id, title = excluded.title, description = excluded.description,\n"
      "            minutes = excluded.minutes, due_at = excluded.due_at, completed = excluded.completed,\n"
      "            completed_at = excluded.completed_at, created_at = excluded.created_at,\n"
      "            sort_order = excluded.sort_order, is_project = excluded.is_project,\n"
      "            parent_id = excluded.parent_id, deleted_at = NULL",
      {sql_text(t.id), sql_text(t.genre_id), sql_text(limits_truncate_chars(t.title, kTaskTitleMax)),
       sql_text(limits_truncate_chars(t.description, kTaskDescriptionMax)), sql_int(clamp_minutes(t.minutes)),
       opt_time_sql(t.due_at), flag_sql(t.completed), opt_time_sql(t.completed_at),
       sql_text(timeutil_isoformat(t.created_at)), sql_int(clamp_sort(t.sort_order)), flag_sql(t.notified_1d),
       flag_sql(t.notified_6h), flag_sql(t.notified_1h), flag_sql(t.notified_due_day), flag_sql(t.is_project),
       sql_opt_text(t.parent_id)}));
  return {};
}

Status store_update_task_row(Connection& conn, const TaskRow& t) {
  // The tracked columns it writes, against their new values: a change stamps the row here.
  static const std::string sql =
      "UPDATE tasks SET genre_id = ?1, title = ?2, description = ?3, minutes = ?4, due_at = ?5, completed = ?6, "
      "completed_at = ?7, sort_order = ?8, notified_1d = ?9, notified_6h = ?10, notified_1h = ?11, "
      "notified_due_day = ?12, is_project = ?13, parent_id = ?14, " +
      db_tracked_change_sql(
          "genre_id IS NOT ?1 OR title IS NOT ?2 OR description IS NOT ?3 OR minutes IS NOT ?4 OR "
          "due_at IS NOT ?5 OR completed IS NOT ?6 OR completed_at IS NOT ?7 OR sort_order IS NOT ?8 "
          "OR is_project IS NOT ?13 OR parent_id IS NOT ?14") +
      " WHERE id = ?15";
  ORV_TRY(conn.run(sql, {sql_text(t.genre_id), sql_text(limits_truncate_chars(t.title, kTaskTitleMax)),
                         sql_text(limits_truncate_chars(t.description, kTaskDescriptionMax)),
                         sql_int(clamp_minutes(t.minutes)), opt_time_sql(t.due_at), flag_sql(t.completed),
                         opt_time_sql(t.completed_at), sql_int(clamp_sort(t.sort_order)), flag_sql(t.notified_1d),
                         flag_sql(t.notified_6h), flag_sql(t.notified_1h), flag_sql(t.notified_due_day),
                         flag_sql(t.is_project), sql_opt_text(t.parent_id), sql_text(t.id)}));
  return {};
}

Status store_update_task_completion(Connection& conn, const TaskRow& t) {
  // A toggle rewrites two columns, not the whole record: a narrower statement is less work to
  // run and to test for change.
  static const std::string sql = "UPDATE tasks SET completed = ?1, completed_at = ?2, " +
                                 db_tracked_change_sql("completed IS NOT ?1 OR completed_at IS NOT ?2") +
                                 " WHERE id = ?3";
  ORV_TRY(conn.run(sql, {flag_sql(t.completed), opt_time_sql(t.completed_at), sql_text(t.id)}));
  return {};
}

Status store_move_task_and_sessions(Connection& conn, std::string_view root_id, std::string_view genre_id) {
  ORV_TRY(conn.run("UPDATE tasks SET genre_id = ? WHERE (id = ? OR parent_id = ?) AND deleted_at IS NULL",
                   {sql_text(genre_id), sql_text(root_id), sql_text(root_id)}));
  return {};
}

Result<Reply> cmd_task(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(std::string id, args_str(args, "task_id"));
  ORV_ASSIGN(auto task, store_get_task(lib.conn, id, now));
  return Reply(store_task_json_opt(task));
}

Result<Reply> cmd_tasks(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  Reply reply;
  ORV_ASSIGN(reply.text, store_tasks_listing_text(lib.conn, args_opt_str(args, "genre_id"), now));
  return reply;
}

Result<Reply> cmd_strike_count(Library& lib, const Json& args) {
  ORV_ASSIGN(std::string id, args_str(args, "task_id"));
  ORV_ASSIGN(std::int64_t n, store_strike_count(lib.conn, id));
  return Reply(Json(n));
}

Result<Reply> cmd_strikes_this_week(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(auto week_start, meta_get(lib.conn, "week_start"));
  const int first = timeutil_parse_week_start(week_start).first_weekday;
  AwareTime day = timeutil_start_of_day(now);
  const int back = ((timeutil_weekday(day.local_date()) - first) % 7 + 7) % 7;
  ORV_ASSIGN(AwareTime start, timeutil_add_days(day, -back));
  // Strikes keep the offset in force where they were made, so their texts do not sort across
  // offsets: compare instants. A stamp that cannot be read belongs to no week.
  ORV_ASSIGN(Statement st, lib.conn.prepare("SELECT created_at FROM strikes WHERE deleted_at IS NULL"));
  std::int64_t n = 0;
  while (true) {
    ORV_ASSIGN(bool row, st.step());
    if (!row) break;
    auto text = st.column_text(0);
    if (!text) continue;
    auto made = timeutil_parse_iso(*text, now.offset_s);
    if (made.ok() && *made >= start) ++n;
  }
  return Reply(Json(n));
}

Result<Reply> cmd_work_sessions(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(std::string id, args_str(args, "project_id"));
  ORV_ASSIGN(auto sessions, projects_load_sessions(lib.conn, id, now));
  Reply reply;
  reply.text = store_tasks_json_text(sessions);
  return reply;
}

Result<Reply> cmd_completed_session_minutes(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(std::string id, args_str(args, "project_id"));
  ORV_ASSIGN(auto sessions, projects_load_sessions(lib.conn, id, now));
  std::int64_t total = 0;
  for (const auto& s : sessions)
    if (s.completed) total += std::max<std::int64_t>(s.minutes, 1);
  return Reply(Json(total));
}

}  // namespace orvane
