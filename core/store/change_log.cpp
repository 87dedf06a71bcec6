#include "core/store/change_log.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/store/schema.h"

namespace orvane {

namespace {

// What a row of the log names. Numbers, not texts: a merge logs a row for each row it writes.
// A mark names no row: it only takes a number (a long write's end, or a reader's fresh one).
enum LoggedTable : int { kLists = 0, kTasks = 1, kMarks = 2 };
enum LoggedOp : int { kWritten = 0, kAdded = 1, kRevived = 2, kRemoved = 3, kLongEnd = 4, kNumber = 5 };

// A reader reads more rows of the log than this many times its limit only to learn it reads
// everything again.
constexpr std::size_t kRowsPerChange = 8;

constexpr std::string_view kTables = R"sql(
CREATE TABLE IF NOT EXISTS change_log (
  seq INTEGER PRIMARY KEY,
  tbl INTEGER NOT NULL,
  row INTEGER NOT NULL,
  op INTEGER NOT NULL,
  gone_id TEXT
);
CREATE TABLE IF NOT EXISTS change_log_long_steps (
  first_seq INTEGER PRIMARY KEY,
  last_seq INTEGER NOT NULL,
  lists INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS change_log_long_ends (
  seq INTEGER PRIMARY KEY
);
)sql";

// A file whose log holds no row yet gets one, so that every listing read of it has a number
// above 0, which a reader holds for "nothing read".
std::string first_number_sql() {
  return "INSERT INTO change_log(tbl, row, op) SELECT " + std::to_string(kMarks) + ", 0, " + std::to_string(kNumber) +
         " WHERE NOT EXISTS (SELECT 1 FROM change_log)";
}

// Of an UPDATE, only one that changes a column a listing shows is logged: a push that marks
// rows sent, or a stamp the tracking triggers write after an edit, logs nothing.
std::string shown_change_test(std::string_view table) {
  std::string test = "NEW.id IS NOT OLD.id";
  for (const auto* columns : {&db_tracked_columns(table), &db_untracked_columns(table)})
    for (std::string_view c : *columns) test += " OR NEW." + std::string(c) + " IS NOT OLD." + std::string(c);
  return test;
}

std::string logged_row_triggers(std::string_view table, int code) {
  const std::string name(table), tbl = std::to_string(code);
  const std::string head = "CREATE TRIGGER IF NOT EXISTS change_log_" + name + "_";
  const std::string insert = " BEGIN INSERT INTO change_log(tbl, row, op";
  return head + "insert AFTER INSERT ON " + name + insert + ") VALUES (" + tbl + ", NEW.rowid, " +
         std::to_string(kAdded) + "); END;\n" + head + "update AFTER UPDATE ON " + name + " WHEN " +
         shown_change_test(table) + insert + ") VALUES (" + tbl +
         ", NEW.rowid, CASE WHEN OLD.deleted_at IS NOT NULL AND NEW.deleted_at IS NULL THEN " +
         std::to_string(kRevived) + " ELSE " + std::to_string(kWritten) + " END); END;\n" + head +
         "delete AFTER DELETE ON " + name + insert + ", gone_id) VALUES (" + tbl + ", OLD.rowid, " +
         std::to_string(kRemoved) + ", OLD.id); END;\n";
}

// A strike shows as its task's count: it logs the task it points at, and on a move the one it
// pointed at before as well.
std::string strike_triggers() {
  const std::string head = "CREATE TRIGGER IF NOT EXISTS change_log_strikes_";
  const std::string log_tasks = " BEGIN INSERT INTO change_log(tbl, row, op) SELECT " + std::to_string(kTasks) +
                                ", rowid, " + std::to_string(kWritten) + " FROM tasks WHERE id ";
  return head + "insert AFTER INSERT ON strikes" + log_tasks + "= NEW.task_id; END;\n" + head +
         "update AFTER UPDATE ON strikes WHEN NEW.task_id IS NOT OLD.task_id OR NEW.deleted_at IS NOT "
         "OLD.deleted_at" +
         log_tasks + "IN (OLD.task_id, NEW.task_id); END;\n" + head + "delete AFTER DELETE ON strikes" + log_tasks +
         "= OLD.task_id; END;\n";
}

// Far below the largest row id, so that numbers taken after it still grow.
constexpr std::int64_t kMostNumber = std::int64_t{1} << 62;

struct Span {
  std::uint64_t first = 0, last = 0;
};

// The steps of long writes that reach past `after`, in order.
Result<std::vector<Span>> long_steps_after(Connection& conn, std::uint64_t after) {
  std::vector<Span> out;
  ORV_ASSIGN(CachedStatement st, conn.cached("SELECT first_seq, last_seq FROM change_log_long_steps "
                                             "WHERE last_seq > ? ORDER BY first_seq"));
  ORV_TRY(st->bind(1, static_cast<std::int64_t>(after)));
  while (true) {
    ORV_ASSIGN(bool row, st->step());
    if (!row) break;
    out.push_back({static_cast<std::uint64_t>(st->column_int(0)), static_cast<std::uint64_t>(st->column_int(1))});
  }
  return out;
}

// The numbers in (after, at] outside the long writes' steps.
std::vector<Span> spans_between(std::uint64_t after, std::uint64_t at, const std::vector<Span>& left) {
  std::vector<Span> out;
  std::uint64_t next = after + 1;
  for (const Span& s : left) {
    if (s.first > next) out.push_back({next, std::min(s.first - 1, at)});
    next = std::max(next, s.last + 1);
    if (next > at) break;
  }
  if (next <= at) out.push_back({next, at});
  return out;
}

// A list added or revived, among the rows of the log in a range.
const std::string& list_come_sql() {
  static const std::string sql = "tbl = " + std::to_string(kLists) + " AND op IN (" + std::to_string(kAdded) + ", " +
                                 std::to_string(kRevived) + ")";
  return sql;
}

// Only the steps that hold such a list are read again: a merge's lists come in its first steps.
Result<std::vector<std::int64_t>> lists_added_in_long_steps(Connection& conn, std::uint64_t since) {
  std::vector<std::int64_t> out;
  ORV_ASSIGN(CachedStatement st,
             conn.cached("SELECT DISTINCT c.row FROM change_log_long_steps s JOIN change_log c ON c.seq BETWEEN "
                         "max(s.first_seq, ?1 + 1) AND s.last_seq WHERE s.lists AND s.last_seq > ?1 AND " +
                         list_come_sql()));
  ORV_TRY(st->bind(1, static_cast<std::int64_t>(since)));
  while (true) {
    ORV_ASSIGN(bool row, st->step());
    if (!row) break;
    out.push_back(st->column_int(0));
  }
  return out;
}

}  // namespace

Status change_log_create(Connection& conn) {
  ORV_TRY(conn.exec(kTables));
  // A log numbered near the end of its numbers (a file written elsewhere) could not go on
  // counting up: it starts again, and every reader holding a number past its newest reads whole.
  const std::string most = std::to_string(kMostNumber);
  const std::string past_the_end = " WHERE EXISTS (SELECT 1 FROM change_log WHERE seq > " + most + ")";
  ORV_TRY(conn.exec("DELETE FROM change_log_long_steps" + past_the_end + "; DELETE FROM change_log_long_ends" +
                    past_the_end + "; DELETE FROM change_log" + past_the_end + " AND seq <= " + most +
                    "; DELETE FROM change_log WHERE seq > " + most));
  ORV_TRY(conn.exec(logged_row_triggers("genres", kLists) + logged_row_triggers("tasks", kTasks) + strike_triggers()));
  return conn.exec(first_number_sql());
}

Result<std::uint64_t> change_log_at(Connection& conn) {
  ORV_ASSIGN(std::int64_t at, conn.query_int("SELECT coalesce(max(seq), 0) FROM change_log"));
  return static_cast<std::uint64_t>(std::max<std::int64_t>(at, 0));
}

Result<LoggedChanges> change_log_read(Connection& conn, std::uint64_t after, std::size_t most,
                                      std::optional<std::uint64_t> leave_since) {
  LoggedChanges out;
  ORV_ASSIGN(out.at, change_log_at(conn));
  if (after == out.at) return out;
  // A number past the newest is one of another file's, or of this one before it was put back.
  ORV_ASSIGN(std::int64_t oldest, conn.query_int("SELECT coalesce(min(seq), 0) FROM change_log"));
  if (after > out.at || oldest == 0 || static_cast<std::uint64_t>(oldest) > after + 1) {
    out.whole = true;
    return out;
  }
  std::vector<Span> left;
  if (leave_since) {
    // Not past a long write's end: what the reader holds then is named by a number below it, and
    // a reading after the end (the merge's own) by one above it.
    ORV_ASSIGN(const std::uint64_t end, change_log_long_end_after(conn, after));
    if (end > 0) out.at = std::min(out.at, end - 1);
    if (after == out.at) return out;
    ORV_ASSIGN(left, long_steps_after(conn, after));
    out.long_writes_left = std::any_of(left.begin(), left.end(), [&](const Span& s) { return s.first <= out.at; });
  }
  std::unordered_set<std::int64_t> tasks;
  std::size_t read = 0;
  ORV_ASSIGN(CachedStatement st, conn.cached("SELECT tbl, row, op, gone_id FROM change_log "
                                             "WHERE seq BETWEEN ?1 AND ?2 ORDER BY seq"));
  for (const Span& span : spans_between(after, out.at, left)) {
    ORV_TRY(st->reset());
    ORV_TRY(st->bind(1, static_cast<std::int64_t>(span.first)));
    ORV_TRY(st->bind(2, static_cast<std::int64_t>(span.last)));
    while (true) {
      ORV_ASSIGN(bool row, st->step());
      if (!row) break;
      const std::int64_t table = st->column_int(0);
      if (table == kMarks) continue;
      if (table == kLists) {
        out.genres = true;
      } else {
        tasks.insert(st->column_int(1));
        if (st->column_int(2) == kRemoved)
          if (auto id = st->column_text(3)) out.removed_tasks.push_back(std::move(*id));
      }
      if (tasks.size() > most || ++read > most * kRowsPerChange) {
        out.whole = true;
        return out;
      }
    }
  }
  out.tasks.assign(tasks.begin(), tasks.end());
  std::sort(out.tasks.begin(), out.tasks.end());
  if (leave_since && out.genres) {
    ORV_ASSIGN(out.lists_left, lists_added_in_long_steps(conn, *leave_since));
  }
  return out;
}

Result<std::uint64_t> change_log_long_end_after(Connection& conn, std::uint64_t after) {
  ORV_ASSIGN(CachedStatement ends, conn.cached("SELECT coalesce(min(seq), 0) FROM change_log_long_ends WHERE seq > ?"));
  ORV_TRY(ends->bind(1, static_cast<std::int64_t>(after)));
  ORV_TRY(ends->step());
  const std::int64_t end = ends->column_int(0);
  ORV_TRY(ends->reset());
  return static_cast<std::uint64_t>(std::max<std::int64_t>(end, 0));
}

Status change_log_note_long_step(Connection& conn, std::uint64_t before) {
  ORV_ASSIGN(std::uint64_t at, change_log_at(conn));
  if (at == before) return {};
  ORV_TRY(
      conn.run("INSERT INTO change_log_long_steps(first_seq, last_seq, lists) VALUES (?1, ?2, EXISTS "
               "(SELECT 1 FROM change_log WHERE seq BETWEEN ?1 AND ?2 AND " +
                   list_come_sql() + "))",
               {sql_int(static_cast<std::int64_t>(before + 1)), sql_int(static_cast<std::int64_t>(at))}));
  return {};
}

Status change_log_note_long_end(Connection& conn) {
  ORV_TRY(conn.run("INSERT INTO change_log(tbl, row, op) VALUES (?, 0, ?)", {sql_int(kMarks), sql_int(kLongEnd)}));
  ORV_TRY(conn.exec("INSERT INTO change_log_long_ends(seq) VALUES (last_insert_rowid())"));
  return {};
}

Result<std::uint64_t> change_log_mark_above(Connection& conn, std::uint64_t above) {
  if (above >= static_cast<std::uint64_t>(kMostNumber))
    return core_error_bad_arguments("a change log number beyond any the log can hold");
  ORV_TRY(conn.run("INSERT INTO change_log(seq, tbl, row, op) VALUES "
                   "(max(?1, coalesce((SELECT max(seq) FROM change_log), 0)) + 1, ?2, 0, ?3)",
                   {sql_int(static_cast<std::int64_t>(above)), sql_int(kMarks), sql_int(kNumber)}));
  return change_log_at(conn);
}

Result<LogPruned> change_log_prune(Connection& conn, std::uint64_t through, std::int64_t least, std::int64_t most) {
  ORV_ASSIGN(CachedStatement ends, conn.cached("SELECT coalesce((SELECT min(seq) FROM change_log), 0), "
                                                     "coalesce((SELECT max(seq) FROM change_log), 0)"));
  ORV_TRY(ends->step());
  const std::int64_t oldest = ends->column_int(0), newest = ends->column_int(1);
  ORV_TRY(ends->reset());
  // The newest row stays: a new row's number is one past it, so numbers never go back.
  const std::int64_t prunable_to = std::min(static_cast<std::int64_t>(through), newest - 1);
  const std::int64_t prunable = std::max<std::int64_t>(prunable_to - oldest + 1, 0);
  if (prunable < least || prunable == 0) return LogPruned{0, prunable};
  const std::int64_t last = prunable > most ? oldest + most - 1 : prunable_to;
  ORV_ASSIGN(Savepoint sp, Savepoint::begin(conn, "change_log_prune"));
  ORV_ASSIGN(int removed, conn.run("DELETE FROM change_log WHERE seq <= ?", {sql_int(last)}));
  // A step whose rows are gone names nothing any more.
  ORV_TRY(conn.run("DELETE FROM change_log_long_steps WHERE last_seq <= ?", {sql_int(last)}));
  ORV_TRY(conn.run("DELETE FROM change_log_long_ends WHERE seq <= ?", {sql_int(last)}));
  ORV_TRY(sp.release());
  return LogPruned{removed, prunable_to - last};
}

}  // namespace orvane
