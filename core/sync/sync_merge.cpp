/*
 * Merges the pulled rows of one table into the library. For each row it reads the local copy,
 * turns the pulled values into their stored form, decides which side wins and writes the winner in
 * a savepoint with its dirty mark cleared. The four statements are prepared once per call and
 * shared by its rows, so each use resets them. A row that fails is skipped and the loop goes on,
 * while an error from the caller's before hook, or from noting a feed's server state, ends the
 * whole call.
 */
#include "core/sync/sync_merge.h"

#include <string>

#include "core/base/json_values.h"
#include "core/rules/datetime_readers.h"
#include "core/feeds/feeds_address.h"
#include "core/store/schema.h"

namespace orvane {

namespace {

// Resets on both sides: SQLite refuses to bind to a statement that is still mid-step, and the
// closing reset leaves no statement active when a savepoint is released or rolled back.
Status run_prepared(Statement& st, const std::vector<SqlValue>& params) {
  ORV_TRY(st.reset());
  ORV_TRY(st.bind_all(params));
  ORV_ASSIGN(bool row, st.step());
  (void)row;
  return st.reset();
}

const Json& member_or_null(const Json& row, std::string_view name) {
  static const Json null_value;
  auto it = row.find(name);
  return it == row.end() ? null_value : *it;
}

bool is_text(const SqlValue& v) { return std::holds_alternative<std::string>(v); }

struct TableStatements {
  Statement select, insert, update, restamp;
};

// The statements of one table, prepared once; every name in them comes from the descriptor.
Result<TableStatements> prepare_statements(Connection& conn, const SyncTable& table,
                                           const std::vector<std::string_view>& data) {
  const std::string name(table.name);
  // With the data columns name and color, the select reads name, color, updated_at, dirty, and the
  // insert gets five marks: three built here for id, name and color, two added for updated_at and
  // dirty. Values must be bound in exactly this order.
  std::string cols, sets, marks = "?";
  for (auto c : data) {
    cols += std::string(c) + ", ";
    sets += std::string(c) + " = ?, ";
    marks += ", ?";
  }
  TableStatements s;
  ORV_ASSIGN(s.select, conn.prepare("SELECT " + cols + "updated_at, dirty FROM " + name + " WHERE id = ?"));
  ORV_ASSIGN(s.insert,
             conn.prepare("INSERT INTO " + name + " (id, " + cols + "updated_at, dirty) VALUES (" + marks + ", ?, ?)"));
  ORV_ASSIGN(s.update, conn.prepare("UPDATE " + name + " SET " + sets + "updated_at = ?, dirty = ? WHERE id = ?"));
  ORV_ASSIGN(s.restamp, conn.prepare("UPDATE " + name + " SET updated_at = ? WHERE id = ?"));
  return s;
}

struct LocalRow {
  std::vector<SqlValue> data;
  SqlValue updated_at;
  SqlValue dirty;
};

// The n data columns come first, so updated_at sits at index n and dirty at n + 1, as the select
// lists them. No row gives an empty optional, which the caller takes as a row to insert.
Result<std::optional<LocalRow>> read_local(Statement& select, const SqlValue& id, std::size_t n) {
  ORV_TRY(select.reset());
  ORV_TRY(select.bind(1, id));
  ORV_ASSIGN(bool found, select.step());
  if (!found) {
    ORV_TRY(select.reset());
    return std::optional<LocalRow>();
  }
  LocalRow row;
  for (std::size_t i = 0; i < n; ++i) row.data.push_back(select.column(static_cast<int>(i)));
  row.updated_at = select.column(static_cast<int>(n));
  row.dirty = select.column(static_cast<int>(n + 1));
  ORV_TRY(select.reset());
  return std::optional<LocalRow>(std::move(row));
}

// Answers data.size() when the column is absent. The feeds code indexes with the result unchecked,
// so that table's descriptor must list url, added_at and deleted_at.
std::size_t index_of(const std::vector<std::string_view>& data, std::string_view c) {
  for (std::size_t i = 0; i < data.size(); ++i)
    if (data[i] == c) return i;
  return data.size();
}

// The pulled values of the data columns, as they would be stored.
Result<std::vector<Json>> pulled_values(const SyncTable& table, const std::vector<std::string_view>& data,
                                        const Json& row, std::optional<std::int32_t> now) {
  std::vector<Json> values;
  values.reserve(data.size());
  std::size_t deleted_index = data.size();
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::string_view c = data[i];
    const Json& v = member_or_null(row, c);
    if (sync_is_bool_column(c)) {
      values.emplace_back(json_truthy(&v) ? 1 : 0);
    } else if (sync_is_local_time_column(c) || sync_is_utc_time_column(c)) {
      ORV_ASSIGN(auto text, sync_remote_time(v, sync_is_utc_time_column(c), now));
      values.push_back(text ? Json(*text) : Json());
    } else if (c == "description" && v.is_null()) {
      values.emplace_back("");
    } else {
      values.push_back(v);
    }
    if (c == "deleted_at") deleted_index = i;
  }
  if (table.name == "feeds") {
    // An address the feed code would refuse is not kept.
    Json& url = values[index_of(data, "url")];
    if (url.is_string() && !url.get_ref<const std::string&>().empty() &&
        !feeds_normalize_url(url.get_ref<const std::string&>()).ok())
      url = "";
  }
  // A removed row keeps its id and times but none of its text: a feed pulled with deleted_at set
  // and the name "News" is stored with an empty name and url. This runs last so that it overrides
  // the values read above.
  if (deleted_index < data.size() && !values[deleted_index].is_null()) {
    for (std::size_t i = 0; i < data.size(); ++i)
      if (data[i] == "url" || data[i] == "name" || data[i] == "title" || data[i] == "description") values[i] = "";
  }
  return values;
}

enum class Decision { Keep, Write };

// Whether the pulled row wins; may restore an empty local address on the way.
Result<Decision> decide(Connection& conn, const SyncTable& table, const std::vector<std::string_view>& data,
                        const LocalRow& local, const std::vector<Json>& pulled, const Json& pulled_stamp,
                        const Json& id_text, std::optional<std::int32_t> now) {
  const bool feeds = table.name == "feeds";
  bool restore = false;
  // For feeds, removal and adding are weighed before the stamps. Removed here at 10:00 and pulled
  // as live with added_at 09:00, the feed stays removed; with added_at 11:00 the stamps below
  // decide. Live here and pulled as removed, it is overwritten at once unless it was added here
  // after that removal.
  if (feeds) {
    const std::size_t del = index_of(data, "deleted_at"), added = index_of(data, "added_at"),
                      url = index_of(data, "url");
    const bool local_removed = is_text(local.data[del]);
    if (local_removed && pulled[del].is_null()) {
      if (!sync_text_newer(pulled[added], sqlvalue_to_json(local.data[del]))) return Decision::Keep;
    } else if (!local_removed && !pulled[del].is_null()) {
      if (!sync_text_newer(sqlvalue_to_json(local.data[added]), pulled[del])) return Decision::Write;
    }
    const auto* local_url = std::get_if<std::string>(&local.data[url]);
    // Both sides are live, but only the pulled one has an address. This matters only if the local
    // row is otherwise kept, since a write brings the address along anyway.
    restore = local_url && local_url->empty() && std::holds_alternative<SqlNull>(local.data[del]) &&
              pulled[del].is_null() && pulled[url].is_string() && !pulled[url].get_ref<const std::string&>().empty();
  }
  const Json local_stamp = sqlvalue_to_json(local.updated_at);
  ORV_ASSIGN(bool newer, sync_time_is_newer(pulled_stamp, local_stamp, now));
  if (newer) return Decision::Write;
  ORV_ASSIGN(auto a, sync_read_iso_time(pulled_stamp, now));
  ORV_ASSIGN(auto b, sync_read_iso_time(local_stamp, now));
  // Equal times do not prove equal rows. If the stamps match and the local row has no unsent edit,
  // any differing value lets the pulled row win; a dirty row is kept, so its edit can still be
  // sent.
  if (a == b && !sqlvalue_truthy(local.dirty)) {
    for (std::size_t i = 0; i < data.size(); ++i)
      if (!sqlvalue_equals_json(local.data[i], pulled[i])) return Decision::Write;
  }
  if (restore) {
    ORV_ASSIGN(SqlValue id, sync_json_to_sql(id_text));
    ORV_ASSIGN(SqlValue url, sync_json_to_sql(pulled[index_of(data, "url")]));
    // Only the address is filled in. The stamp gains a "~" and loses it again, so it ends as it
    // was, and the savepoint keeps a failure between the two updates from leaving the mark behind.
    // The row still counts as kept, not written.
    ORV_TRY(in_savepoint(conn, "apply_restore", [&]() -> Status {
      ORV_TRY(conn.run("UPDATE feeds SET url = ?, updated_at = updated_at || '~' WHERE id = ?", {url, id}));
      ORV_TRY(
          conn.run("UPDATE feeds SET updated_at = substr(updated_at, 1, length(updated_at) - 1) "
                   "WHERE id = ? AND updated_at LIKE '%~'",
                   {id}));
      return {};
    }));
  }
  return Decision::Keep;
}

Status write_row(Connection& conn, TableStatements& s, bool is_new, const SqlValue& id, const std::vector<Json>& pulled,
                 const std::optional<std::string>& stamp) {
  // The two statements bind in different orders: the insert takes id, data, stamp, dirty, the
  // update takes data, stamp, dirty, id.
  std::vector<SqlValue> params;
  params.reserve(pulled.size() + 4);
  if (is_new) params.push_back(id);
  for (const auto& v : pulled) {
    ORV_ASSIGN(SqlValue p, sync_json_to_sql(v));
    params.push_back(std::move(p));
  }
  // Opened only after every value has been converted, since an early return above would otherwise
  // leave the savepoint open.
  ORV_TRY(conn.exec("SAVEPOINT apply_row"));
  auto work = [&]() -> Status {
    if (is_new) {
      params.push_back(stamp ? SqlValue(*stamp) : SqlValue(SqlNull{}));
      params.push_back(sql_int(0));
      return run_prepared(s.insert, params);
    }
    // The passing "~" keeps the tracking trigger from restamping a row whose stamp is equal.
    params.push_back(stamp ? SqlValue(*stamp + "~") : SqlValue(SqlNull{}));
    params.push_back(sql_int(0));
    params.push_back(id);
    ORV_TRY(run_prepared(s.update, params));
    // Takes the "~" off again. A null stamp never had one, so it needs no second update.
    if (stamp) ORV_TRY(run_prepared(s.restamp, {SqlValue(*stamp), id}));
    return {};
  };
  Status done = work();
  if (!done.ok()) {
    (void)s.insert.reset();
    (void)s.update.reset();
    (void)s.restamp.reset();
    (void)conn.exec("ROLLBACK TO apply_row");
  }
  // ROLLBACK TO undoes the work but leaves the savepoint on SQLite's stack, so the release runs on
  // success and failure alike. The first error is the one reported.
  Status released = conn.exec("RELEASE apply_row");
  if (!done.ok()) return done;
  return released;
}

}  // namespace

Result<std::vector<const Json*>> sync_rows_arg(const Json* value) {
  std::vector<const Json*> out;
  if (!value) return out;
  if (value->is_array()) {
    out.reserve(value->size());
    for (const auto& e : *value) out.push_back(&e);
    return out;
  }
  if ((value->is_string() || value->is_object()) && value->empty()) return out;
  // Json's empty() is false for a string value even when it has no characters, so the empty string
  // needs this test of its own.
  if (value->is_string() && value->get_ref<const std::string&>().empty()) return out;
  if (value->is_string() || (value->is_object() && !sync_is_bigint(*value)))
    return CoreError{ErrorKind::Attribute, "'str' object has no attribute 'get'"};
  return core_error_type("'" + sync_json_type_name(*value) + "' object is not iterable");
}

// Returns how many rows were written; kept and skipped rows do not count. The returned number can
// therefore be 0 for a list full of unchanged rows.
Result<int> sync_apply_table_rows(Connection& conn, const SyncTable& table, const std::vector<const Json*>& rows,
                                  std::optional<std::int32_t> now_offset_s, const RowHooks& hooks) {
  if (rows.empty()) return 0;
  const auto data = sync_data_columns(table);
  ORV_ASSIGN(TableStatements s, prepare_statements(conn, table, data));
  std::optional<Statement> server_state;
  int written = 0;
  for (const Json* row_ptr : rows) {
    const Json& row = *row_ptr;
    // A row that cannot be read or written is skipped, whatever went wrong with it: one hostile
    // row must not hold every later pull back.
    if (!row.is_object()) continue;
    // Called outside the row's own savepoint and before its local copy is read, so the caller can
    // end one write step and begin the next between rows.
    if (hooks.before) ORV_TRY(hooks.before());
    auto one = [&]() -> Result<bool> {
      auto id_it = row.find("id");
      if (id_it == row.end()) return CoreError{ErrorKind::Key, "id"};
      ORV_ASSIGN(SqlValue id, sync_json_to_sql(*id_it));
      ORV_ASSIGN(auto local, read_local(s.select, id, data.size()));
      ORV_ASSIGN(std::vector<Json> pulled, pulled_values(table, data, row, now_offset_s));
      auto stamp_it = row.find("updated_at");
      if (stamp_it == row.end()) return CoreError{ErrorKind::Key, "updated_at"};
      ORV_ASSIGN(auto stamp, sync_remote_time(*stamp_it, true, now_offset_s));
      // A local row that yields is overwritten without comparing stamps. The hook is asked only
      // when a local row exists, and its failure skips just this row.
      bool yields = false;
      if (local && hooks.yields) {
        ORV_ASSIGN(yields, hooks.yields(id));
      }
      if (local && !yields) {
        ORV_ASSIGN(Decision d, decide(conn, table, data, *local, pulled, *stamp_it, *id_it, now_offset_s));
        if (d == Decision::Keep) return false;
      }
      ORV_TRY(write_row(conn, s, !local, id, pulled, stamp));
      return true;
    };
    auto outcome = one();
    if (!outcome.ok()) continue;
    if (*outcome) {
      ++written;
      if (const Json& id = member_or_null(row, "id"); hooks.written && id.is_string())
        hooks.written(id.get<std::string>());
    }
    // Reached for kept rows as well as written ones: it records what the server holds, even where
    // the local row won. An empty deleted_at counts as live, like null.
    if (table.name == "feeds") {
      const Json& id = member_or_null(row, "id");
      if (!id.is_string()) continue;
      if (!server_state) {
        ORV_ASSIGN(Statement st, conn.prepare("UPDATE feeds SET server_state = ? WHERE id = ?"));
        server_state = std::move(st);
      }
      const Json& del = member_or_null(row, "deleted_at");
      const bool live = del.is_null() || (del.is_string() && del.get_ref<const std::string&>().empty());
      ORV_TRY(run_prepared(*server_state, {sql_text(live ? "live" : "gone"), sql_text(id.get<std::string>())}));
    }
  }
  return written;
}

}  // namespace orvane
