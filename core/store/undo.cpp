// The change watch needs SQLite's pre-update hook, which Debian's library is built with.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "core/store/undo.h"

#include <cmath>
#include <cstring>

#include "core/base/numbers.h"
#include "core/base/sql.h"
#include "core/store/schema.h"

namespace orvane {

namespace {

// The position found here is the index into every per-table array of a step (columns, originals,
// id columns), so they must all follow the order of kUndoTables. A table that undo does not cover
// gives -1.
int undo_table_index(const char* name) {
  for (std::size_t i = 0; i < kUndoTables.size(); ++i)
    if (std::strcmp(kUndoTables[i], name) == 0) return static_cast<int>(i);
  return -1;
}

// Copies the value out, because the values SQLite lends to a pre-update hook are gone once the
// callback returns.
SqlValue value_of(sqlite3_value* v) {
  if (!v) return SqlNull{};
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: {
      // The text is asked for before its length: sqlite3_value_text may convert the value to
      // UTF-8, and the byte count must be that of the converted text. Building from pointer and
      // length keeps embedded zero bytes.
      const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
      int n = sqlite3_value_bytes(v);
      return p ? SqlBlob(p, p + n) : SqlBlob();
    }
    default: return SqlNull{};
  }
}

// A row id taken as text, the way the step keys its rows.
std::optional<std::string> id_text(const SqlValue& v) {
  // Integer 5 and text "5" give the same key. A null id gives nothing, and callers then leave the
  // row out.
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) return real_plain_text(*d);
  if (auto* b = std::get_if<SqlBlob>(&v)) return std::string(b->begin(), b->end());
  return std::nullopt;
}

// Remembers, for the first touch of each row, what the row held before.
void record_change(void* ctx, sqlite3* db, int op, const char* db_name, const char* table, sqlite3_int64,
                   sqlite3_int64) {
  auto* state = static_cast<UndoState*>(ctx);
  // The hook also fires for attached databases, whose tables may share a name with one of ours;
  // only "main" is recorded.
  if (!state->open || std::strcmp(db_name, "main") != 0) return;
  int t = undo_table_index(table);
  if (t < 0) return;
  auto& open = *state->open;
  const int id_col = open.id_column[static_cast<std::size_t>(t)];
  auto& originals = open.originals[static_cast<std::size_t>(t)];
  const int n = sqlite3_preupdate_count(db);
  if (id_col >= n) return;
  auto new_id = [&]() -> std::optional<std::string> {
    sqlite3_value* v = nullptr;
    if (sqlite3_preupdate_new(db, id_col, &v) != SQLITE_OK) return std::nullopt;
    return id_text(value_of(v));
  };
  if (op == SQLITE_INSERT) {
    // An empty original means the row did not exist when the step opened. try_emplace leaves an
    // earlier entry alone, so a row deleted and inserted again within one step still keeps its
    // first contents.
    if (auto id = new_id()) originals.try_emplace(*id, std::nullopt);
    return;
  }
  // The tracking triggers write a changed row again within the same statement: only its first
  // touch is kept, so a row already held is not copied again.
  sqlite3_value* old_id_value = nullptr;
  // The old id is read on its own first, so that a row already held costs one value and not a copy
  // of the whole row.
  if (sqlite3_preupdate_old(db, id_col, &old_id_value) == SQLITE_OK) {
    auto held_id = id_text(value_of(old_id_value));
    if (held_id && originals.count(*held_id)) {
      if (op == SQLITE_UPDATE)
        if (auto id = new_id(); id && id != held_id) originals.try_emplace(*id, std::nullopt);
      return;
    }
  }
  UndoRow old_row;
  old_row.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    sqlite3_value* v = nullptr;
    old_row.push_back(sqlite3_preupdate_old(db, i, &v) == SQLITE_OK ? value_of(v) : SqlValue(SqlNull{}));
  }
  auto old_id = id_text(old_row[static_cast<std::size_t>(id_col)]);
  if (old_id) originals.try_emplace(*old_id, std::move(old_row));
  // An update that changes the id touches two keys. Going from "a" to "b" stores the old row under
  // "a" and an empty original under "b"; the finish then finds "a" gone and puts it in rows, and
  // "b" present and puts it in removed_ids.
  if (op == SQLITE_UPDATE)
    if (auto id = new_id(); id && id != old_id) originals.try_emplace(*id, std::nullopt);
}

// A connection has a single pre-update hook, and a null callback takes it off. The hook keeps the
// address of lib.undo, so that object must stay where it is while the watch is on.
void watch(Library& lib, bool on) {
  if (!lib.conn.is_open()) return;
  if (on) sqlite3_preupdate_hook(lib.conn.handle(), record_change, &lib.undo);
  else sqlite3_preupdate_hook(lib.conn.handle(), nullptr, nullptr);
}

std::vector<std::string> statement_columns(const Statement& st) {
  std::vector<std::string> names;
  for (int i = 0; i < st.column_count(); ++i) names.push_back(st.column_name(i));
  return names;
}

// Whether the statement's columns are `names`, compared where SQLite keeps them.
bool columns_are(const Statement& st, const std::vector<std::string>& names) {
  if (st.column_count() != static_cast<int>(names.size())) return false;
  for (int i = 0; i < st.column_count(); ++i) {
    const char* name = sqlite3_column_name(st.handle(), i);
    if (!name || names[static_cast<std::size_t>(i)] != name) return false;
  }
  return true;
}

// The columns of a kept "SELECT *" as the schema has them now: a step recompiles a statement
// the schema has moved past. Its parameters are unbound, so it finds no row.
Result<std::vector<std::string>> current_columns(Statement& st) {
  ORV_TRY(st.reset());
  ORV_TRY(st.step());
  ORV_TRY(st.reset());
  return statement_columns(st);
}

int column_index(const std::vector<std::string>& columns, std::string_view name) {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == name) return static_cast<int>(i);
  return -1;
}

UndoRow statement_row(const Statement& st) {
  UndoRow row;
  row.reserve(static_cast<std::size_t>(st.column_count()));
  for (int i = 0; i < st.column_count(); ++i) row.push_back(st.column(i));
  return row;
}

std::string select_by_id_sql(std::string_view table) { return "SELECT * FROM " + std::string(table) + " WHERE id = ?"; }

// Steps a prepared "SELECT * ... WHERE id = ?" onto the row of `id`; false when absent.
Result<bool> seek_row(Statement& st, std::string_view id) {
  // SQLite refuses to bind to a statement that is still on a row, so the reset has to come first.
  // The row found stays readable only until the next reset or step of this statement.
  ORV_TRY(st.reset());
  ORV_TRY(st.bind(1, sql_text(id)));
  return st.step();
}

// Reads one row by id; nothing when absent.
Result<std::optional<UndoRow>> read_row(Statement& st, std::string_view id) {
  ORV_ASSIGN(bool has_row, seek_row(st, id));
  if (!has_row) return std::optional<UndoRow>();
  return std::optional<UndoRow>(statement_row(st));
}

// Whether the statement's current row holds `row`.
bool row_is(const Statement& st, const UndoRow& row) {
  if (st.column_count() != static_cast<int>(row.size())) return false;
  for (int i = 0; i < st.column_count(); ++i)
    if (!sqlvalue_equal_stored(row[static_cast<std::size_t>(i)], st.value(i))) return false;
  return true;
}

// Looks a value up by column name, so a step recorded under one column order can be written under
// another. A missing column yields a shared static null, which keeps the returned reference valid.
const SqlValue& value_by_name(const std::vector<std::string>& columns, const UndoRow& row, std::string_view name) {
  static const SqlValue null_value = SqlNull{};
  int i = column_index(columns, name);
  if (i < 0 || static_cast<std::size_t>(i) >= row.size()) return null_value;
  return row[static_cast<std::size_t>(i)];
}

// Writes one table's part of a step: first the rows to restore, inserted or updated as needed,
// then the ids to take away. It opens no transaction, so a failure midway leaves the earlier
// writes for the caller to roll back.
Status apply_table(Connection& conn, std::string_view table, const UndoTable& step, const PulledSince& pulled) {
  if (step.empty()) return {};
  const int id_pos = column_index(step.columns, "id");
  if (id_pos < 0) return core_error_bad_arguments("snapshot without id");
  const auto& tracked = db_tracked_columns(table);
  const std::string name(table);
  // Only the id and the tracked columns are written back. On an insert, other columns take their
  // defaults; on an update they keep what they hold.
  std::vector<std::string> insert_columns{"id"};
  std::vector<std::string> assignments;
  for (auto c : tracked) {
    insert_columns.emplace_back(c);
    assignments.push_back(std::string(c) + " = ?");
  }
  ORV_ASSIGN(CachedStatement select_lease, conn.cached(select_by_id_sql(table)));
  Statement& select = *select_lease;
  ORV_ASSIGN(const auto present_columns, current_columns(select));
  for (const auto& row : step.rows) {
    auto id = id_text(row[static_cast<std::size_t>(id_pos)]);
    // A row merged in after the step began is left alone. With from_turn 4, a row pulled in turn 6
    // is skipped, while one pulled in turn 4 is restored.
    if (!id || pulled.holds(table, *id)) continue;
    ORV_ASSIGN(auto current, read_row(select, *id));
    std::vector<SqlValue> values;
    if (!current) {
      values.push_back(sql_text(*id));
      for (auto c : tracked) values.push_back(value_by_name(step.columns, row, c));
      ORV_TRY(conn.run("INSERT INTO " + name + " (" + sql_join(insert_columns, ", ") + ") VALUES (" +
                           sql_join(sql_placeholders(insert_columns.size()), ", ") + ")",
                       values));
      continue;
    }
    bool same = true;
    // Values are gathered in the same order as the assignments, and the id goes last for the
    // WHERE. With tracked columns a and b, the text is "a = ?, b = ?" and the values are a, b, id.
    for (auto c : tracked) {
      const SqlValue& want = value_by_name(step.columns, row, c);
      values.push_back(want);
      // A column missing on either side reads as null.
      if (!sqlvalue_equal(want, value_by_name(present_columns, *current, c))) same = false;
    }
    // A row that already holds the wanted values is not written, so no update trigger fires for
    // it.
    if (same) continue;
    values.push_back(sql_text(*id));
    ORV_TRY(conn.run("UPDATE " + name + " SET " + sql_join(assignments, ", ") + " WHERE id = ?", values));
  }
  // Rows the step had added are marked deleted and not physically removed. The IS NULL test keeps
  // the stamp of a row that is already deleted. The id is the only bound value, so the scrub
  // clause must not bring parameters of its own.
  const std::string tombstone = "UPDATE " + name + " SET deleted_at = " + std::string(kNowStampSql) +
                                std::string(db_scrub_clause(table)) + " WHERE id = ? AND deleted_at IS NULL";
  for (const auto& id : step.removed_ids)
    if (!pulled.holds(table, id)) ORV_TRY(conn.run(tombstone, {sql_text(id)}));
  return {};
}

const std::array<std::string_view, 4> kUndoEvents = {kEventGenresChanged, kEventTasksChanged, kEventChanged,
                                                     kEventUndoChanged};

// Moves the newest step of `from` to be written back, leaving its inverse on `to`. Any
// failure rolls the database back and puts both stacks back as they were.
Result<Reply> replay(Library& lib, UndoStack& from, UndoStack& to) {
  ORV_ASSIGN(Transaction tx, Transaction::begin(lib.conn));
  // With nothing to replay, the empty transaction is closed and the reply carries neither label
  // nor events.
  if (from.empty()) {
    ORV_TRY(tx.commit());
    return Reply();
  }
  UndoStep step = std::move(from.back());
  from.pop_back();
  // Puts the stacks back after a failure. `pushed` tells whether the inverse already sits on `to`;
  // it must then still be the last entry there, since that is the one popped.
  auto restore = [&](bool pushed) {
    if (pushed) to.pop_back();
    from.push_back(std::move(step));
  };
  // The inverse has to be read before the step is applied, because applying overwrites the very
  // rows it records.
  auto inverse = undo_capture_inverse(lib.conn, step.tables);
  if (!inverse.ok()) {
    tx.rollback();
    restore(false);
    return std::move(inverse).error();
  }
  const std::uint64_t turn = lib.turns ? lib.turns->turn_number() : 0;
  // The label is copied, since `step` is still needed for restore and for the reply. The inverse
  // carries the present turn, so rows merged after this replay are the ones spared when it is
  // replayed in turn.
  to.push_back(UndoStep{step.label, std::move(inverse).value(), turn});
  if (auto applied = undo_apply_step(lib.conn, step.tables, PulledSince{lib.turns.get(), step.from_turn});
      !applied.ok()) {
    tx.rollback();
    restore(true);
    return std::move(applied).error();
  }
  if (auto committed = tx.commit(); !committed.ok()) {
    tx.rollback();
    restore(true);
    return std::move(committed).error();
  }
  Reply reply(Json(step.label));
  for (auto e : kUndoEvents) reply_emit_one(reply, e);
  return reply;
}

}  // namespace

// Integers and reals compare by number, so 1 equals 1.0, but text "1" equals neither. Two nulls
// are equal here, unlike in SQL's "=". sqlvalue_equal_stored must keep the same rules, since the
// finish uses that one and apply_table this one.
bool sqlvalue_equal(const SqlValue& a, const SqlValue& b) {
  if (std::holds_alternative<SqlNull>(a) && std::holds_alternative<SqlNull>(b)) return true;
  if (auto* ai = std::get_if<std::int64_t>(&a)) {
    if (auto* bi = std::get_if<std::int64_t>(&b)) return *ai == *bi;
    if (auto* bd = std::get_if<double>(&b)) return static_cast<double>(*ai) == *bd;
    return false;
  }
  if (auto* ad = std::get_if<double>(&a)) {
    if (auto* bd = std::get_if<double>(&b)) return *ad == *bd;
    if (auto* bi = std::get_if<std::int64_t>(&b)) return *ad == static_cast<double>(*bi);
    return false;
  }
  if (auto* as = std::get_if<std::string>(&a)) {
    auto* bs = std::get_if<std::string>(&b);
    return bs && *as == *bs;
  }
  if (auto* ab = std::get_if<SqlBlob>(&a)) {
    auto* bb = std::get_if<SqlBlob>(&b);
    return bb && *ab == *bb;
  }
  return false;
}

bool sqlvalue_equal_stored(const SqlValue& a, sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
      const std::int64_t i = sqlite3_value_int64(v);
      if (auto* ai = std::get_if<std::int64_t>(&a)) return *ai == i;
      if (auto* ad = std::get_if<double>(&a)) return *ad == static_cast<double>(i);
      return false;
    }
    case SQLITE_FLOAT: {
      const double d = sqlite3_value_double(v);
      if (auto* ad = std::get_if<double>(&a)) return *ad == d;
      if (auto* ai = std::get_if<std::int64_t>(&a)) return static_cast<double>(*ai) == d;
      return false;
    }
    case SQLITE_TEXT: {
      auto* as = std::get_if<std::string>(&a);
      return as && *as == sql_value_text(v);
    }
    case SQLITE_BLOB: {
      auto* ab = std::get_if<SqlBlob>(&a);
      if (!ab) return false;
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
      const auto n = static_cast<std::size_t>(sqlite3_value_bytes(v));
      // SQLite returns a null pointer for a zero-length blob, so memcmp is reached only when there
      // are bytes to compare.
      return ab->size() == n && (n == 0 || std::memcmp(ab->data(), p, n) == 0);
    }
    default: return std::holds_alternative<SqlNull>(a);
  }
}

Status undo_step_begin(Library& lib, std::string label) {
  // Inside an open group only the depth grows: the new label is dropped and the outermost one
  // names the step.
  if (lib.undo.depth > 0) {
    ++lib.undo.depth;
    return {};
  }
  // The column lists are read once and kept for later steps, until a finish notices a schema
  // change and drops them. A failure here returns before the depth is raised or the watch set, so
  // no half-open step remains.
  if (!lib.undo.table_columns) {
    UndoColumns columns;
    for (std::size_t i = 0; i < kUndoTables.size(); ++i) {
      ORV_ASSIGN(Statement st, lib.conn.prepare("SELECT * FROM " + std::string(kUndoTables[i]) + " LIMIT 0"));
      ORV_ASSIGN(columns[i], current_columns(st));
    }
    lib.undo.table_columns = std::make_shared<const UndoColumns>(std::move(columns));
  }
  UndoOpenStep open;
  open.label = std::move(label);
  open.from_turn = lib.turns ? lib.turns->turn_number() : 0;
  // The open step shares ownership of the lists, so they outlive the reset of table_columns in
  // undo_step_finish, which goes on reading them.
  open.columns = lib.undo.table_columns;
  for (std::size_t i = 0; i < kUndoTables.size(); ++i) {
    int id = column_index((*open.columns)[i], "id");
    open.id_column[i] = id < 0 ? 0 : id;
  }
  lib.undo.open = std::move(open);
  lib.undo.depth = 1;
  watch(lib, true);
  return {};
}

Result<std::optional<UndoStep>> undo_step_finish(Library& lib) {
  auto& state = lib.undo;
  if (state.depth == 0) return std::optional<UndoStep>();
  // After two begins, the first finish lowers the depth from 2 to 1 and answers nothing; the
  // second reaches 0 and builds the step.
  if (--state.depth > 0) return std::optional<UndoStep>();
  watch(lib, false);
  if (!state.open) return std::optional<UndoStep>();
  // The open step is taken out of the state before anything below can fail, so an error leaves the
  // library with no step open.
  UndoOpenStep open = std::move(*state.open);
  state.open.reset();
  UndoStep step;
  step.label = std::move(open.label);
  step.from_turn = open.from_turn;
  bool any = false;
  for (std::size_t i = 0; i < kUndoTables.size(); ++i) {
    UndoTable& out = step.tables[i];
    const std::vector<std::string>& columns = (*open.columns)[i];
    const std::string& id_name = columns[static_cast<std::size_t>(open.id_column[i])];
    // After a hand-over another connection may have written unseen, so ids present now but not
    // among the originals are entered as rows that did not exist before.
    if (open.whole_tables) {
      // Rows no one had when the file was handed over were added since: undo takes them away.
      ORV_ASSIGN(Statement ids, lib.conn.prepare("SELECT " + id_name + " FROM " + std::string(kUndoTables[i])));
      while (true) {
        ORV_ASSIGN(bool row, ids.step());
        if (!row) break;
        auto id = id_text(ids.column(0));
        if (id && !open.originals[i].count(*id)) open.originals[i].emplace(*id, std::nullopt);
      }
    }
    // A table the step did not touch keeps no columns: it writes nothing back.
    if (open.originals[i].empty()) continue;
    out.columns = columns;
    ORV_ASSIGN(CachedStatement select_lease,
               lib.conn.cached("SELECT * FROM " + std::string(kUndoTables[i]) + " WHERE " + id_name + " = ?"));
    Statement& select = *select_lease;
    // The columns are the schema's once the statement has stepped (a step recompiles a
    // statement the schema has moved past); a schema changed since they were read is read
    // again by the next step.
    std::optional<bool> same_columns;
    for (auto& [id, original] : open.originals[i]) {
      ORV_ASSIGN(const bool current, seek_row(select, id));
      // Compared once per table, and only after the first seek, because it is the step that brings
      // the statement up to date with the schema.
      if (!same_columns) {
        same_columns = columns_are(select, out.columns);
        if (!*same_columns) {
          // The rows were recorded under the schema as it is now.
          out.columns = statement_columns(select);
          state.table_columns.reset();
        }
      }
      // A row that was absent at the start matters only if it exists now; one both added and
      // deleted within the step leaves no trace.
      if (!original) {
        if (current) out.removed_ids.push_back(id);
        continue;
      }
      // Touched rows that ended as they began are dropped. When the columns changed, values can no
      // longer be compared by position, so the row is kept.
      if (*same_columns && current && row_is(select, *original)) continue;
      out.rows.push_back(std::move(*original));
    }
    any = any || !out.empty();
  }
  if (!any) return std::optional<UndoStep>();
  return std::optional<UndoStep>(std::move(step));
}

// Only the record is dropped; rows already written stay as they are in the database.
void undo_step_discard(Library& lib) {
  watch(lib, false);
  lib.undo.open.reset();
  lib.undo.depth = 0;
}

void undo_push_step(UndoState& state, UndoStep step) {
  state.undo_stack.push_back(std::move(step));
  while (state.undo_stack.size() > kUndoMaxSteps) state.undo_stack.pop_front();
  // Redo steps hold rows as they stood before this new edit, and replaying one would overwrite it.
  state.redo_stack.clear();
}

void undo_track_connection(Library& lib) {
  if (lib.undo.open) watch(lib, true);
}

void undo_note_hand_over(Library& lib) {
  auto& open = lib.undo.open;
  if (!open || open->whole_tables || !lib.conn.is_open()) return;
  // Rows are gathered here first and join the open step only once all four tables have been read,
  // so a failure partway leaves the step as it was.
  std::array<std::vector<std::pair<std::string, UndoRow>>, 4> rows;
  for (std::size_t i = 0; i < kUndoTables.size(); ++i) {
    auto st = lib.conn.prepare("SELECT * FROM " + std::string(kUndoTables[i]));
    // Originals are read by position against the step's column lists, so a table whose columns
    // differ cannot be recorded.
    if (!st.ok() || statement_columns(*st) != (*open->columns)[i]) return;
    const auto id_col = static_cast<std::size_t>(open->id_column[i]);
    while (true) {
      auto row = st->step();
      if (!row.ok()) return;
      if (!*row) break;
      UndoRow values = statement_row(*st);
      if (auto id = id_text(values[id_col])) rows[i].emplace_back(std::move(*id), std::move(values));
    }
  }
  // Rows the group already touched keep what they held when it opened.
  for (std::size_t i = 0; i < kUndoTables.size(); ++i)
    for (auto& [id, values] : rows[i]) open->originals[i].try_emplace(std::move(id), std::move(values));
  // Makes the finish look for added rows, and turns a second hand-over in the same group into a
  // no-op.
  open->whole_tables = true;
}

void undo_clear_stacks(UndoState& state) {
  state.undo_stack.clear();
  state.redo_stack.clear();
}

Result<UndoTables> undo_capture_inverse(Connection& conn, const UndoTables& step) {
  UndoTables inverse;
  for (std::size_t i = 0; i < kUndoTables.size(); ++i) {
    const UndoTable& t = step[i];
    ORV_ASSIGN(CachedStatement select_lease, conn.cached(select_by_id_sql(kUndoTables[i])));
    Statement& select = *select_lease;
    ORV_ASSIGN(inverse[i].columns, current_columns(select));
    std::vector<std::string> ids;
    if (int id_pos = column_index(t.columns, "id"); id_pos >= 0)
      for (const auto& row : t.rows)
        if (auto id = id_text(row[static_cast<std::size_t>(id_pos)])) ids.push_back(*id);
    ids.insert(ids.end(), t.removed_ids.begin(), t.removed_ids.end());
    // Each id lands on the side that brings back the present state. If the step is to re-insert a
    // deleted row, that row is absent now, so its id goes to removed_ids and replaying the inverse
    // marks it deleted again.
    for (const auto& id : ids) {
      ORV_ASSIGN(auto current, read_row(select, id));
      if (current) inverse[i].rows.push_back(std::move(*current));
      else inverse[i].removed_ids.push_back(id);
    }
  }
  return inverse;
}

Status undo_apply_step(Connection& conn, const UndoTables& step, const PulledSince& pulled) {
  // Stops at the first table that fails, with earlier tables already written; replay runs this
  // inside its transaction for that reason.
  for (std::size_t i = 0; i < kUndoTables.size(); ++i) ORV_TRY(apply_table(conn, kUndoTables[i], step[i], pulled));
  return {};
}

// Undo and redo are one replay with the stacks swapped. Neither goes through undo_push_step, which
// would empty the redo stack.
Result<Reply> store_undo(Library& lib) { return replay(lib, lib.undo.undo_stack, lib.undo.redo_stack); }
Result<Reply> store_redo(Library& lib) { return replay(lib, lib.undo.redo_stack, lib.undo.undo_stack); }

}  // namespace orvane
