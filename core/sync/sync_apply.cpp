#include "core/sync/sync_apply.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/base/row_maps.h"
#include "core/rules/datetime_readers.h"
#include "core/feeds/feeds_after_pull.h"
#include "core/store/lib_commands.h"
#include "core/store/meta.h"
#include "core/store/store_genres.h"
#include "core/store/sync_cursors.h"
#include "core/sync/sync_merge.h"
#include "core/sync/sync_outbox.h"
#include "core/sync/sync_values.h"

namespace orvane {

namespace {

const Json& empty_object() {
  static const Json empty = Json::object();
  return empty;
}

const Json* find_member(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// A member that must be an object when present and not null; empty otherwise.
Result<const Json*> object_arg(const Json& args, std::string_view name) {
  const Json* v = json_get_present(args, name);
  if (!v) return &empty_object();
  if (!v->is_object()) return core_error_bad_arguments(std::string(name) + " must be an object");
  return v;
}

Result<std::size_t> json_list_length(const Json* value, std::string_view name) {
  if (!value || value->is_null()) return std::size_t{0};
  if (!value->is_array()) return core_error_bad_arguments(std::string(name) + " must be a list");
  return value->size();
}

// Errors of shared helpers reach the caller as value errors carrying their whole text.
CoreError as_value_error(CoreError e) {
  if (e.kind == ErrorKind::Sqlite) return e;
  return core_error_value(e.display());
}

Status commit_open(Connection& conn) {
  if (sqlite3_get_autocommit(conn.handle())) return {};
  return conn.exec("COMMIT");
}

Result<PreviousLinks> load_link_rows(Connection& conn, const Json& inbox_rows) {
  PreviousLinks out;
  const Json* links = find_member(inbox_rows, "feed_links");
  if (!links || !links->is_array()) return out;
  std::optional<Statement> st;
  for (const auto& row : *links) {
    const Json* id = find_member(row, "id");
    if (!id || !id->is_string()) continue;
    if (!st) {
      ORV_ASSIGN(Statement prepared,
                 conn.prepare("SELECT " + std::string(kLinkRowColumns) + " FROM feed_links WHERE id = ?"));
      st = std::move(prepared);
    }
    ORV_TRY(st->reset());
    ORV_TRY(st->bind(1, sql_text(id->get<std::string>())));
    ORV_ASSIGN(bool found, st->step());
    if (!found) continue;
    ORV_ASSIGN(LinkRow link, feeds_link_from_row(*st));
    if (link.kind == "link" && !link.deleted) out[link.id] = std::move(link);
  }
  if (st) ORV_TRY(st->reset());
  return out;
}

Result<std::map<std::string, SqlValue>> feed_urls(Connection& conn) {
  std::map<std::string, SqlValue> out;
  ORV_ASSIGN(Statement st, conn.prepare("SELECT id, url FROM feeds"));
  while (true) {
    ORV_ASSIGN(bool row, st.step());
    if (!row) break;
    out[sqlvalue_text(st.column(0))] = st.column(1);
  }
  return out;
}

// Whether an address that was there before is gone or changed.
bool url_gone(const std::map<std::string, SqlValue>& before, const std::map<std::string, SqlValue>& after) {
  for (const auto& [id, url] : before) {
    const auto* text = std::get_if<std::string>(&url);
    if (!text || text->empty()) continue;
    auto it = after.find(id);
    if (it == after.end() || it->second != url) return true;
  }
  return false;
}

Status discard_starter_lists(Connection& conn) {
  ORV_ASSIGN(auto linked, meta_get(conn, "sync_user_id"));
  if (linked && !linked->empty()) return {};
  auto pristine = db_is_pristine_starter(conn);
  if (!pristine.ok()) return as_value_error(std::move(pristine).error());
  for (const auto& list : kStarterLists) {
    ORV_TRY(conn.run("DELETE FROM genres WHERE dirty = 1 AND id = ?1 AND (?2 OR (name IS ?3 AND color IS ?4))",
                     {sql_text(db_starter_list_id(list.key)), sql_int(*pristine ? 1 : 0), sql_text(list.name),
                      sql_text(list.color)}));
  }
  return {};
}

// [id, updated_at] or [id, updated_at, local revision].
bool sent_entry_ok(const Json& e) { return e.is_array() && (e.size() == 2 || e.size() == 3); }

// Clears the dirty mark of rows the server took, only where the row is still the one sent.
Status mark_sent_rows(Connection& conn, const Json& outbox) {
  const Json* sent = find_member(outbox, "sent");
  if (!sent || !sent->is_object()) return {};
  for (const auto& [name, entries] : sent->items()) {
    if (!entries.is_array()) return core_error_value("outbox.sent entries must be lists");
    if (entries.empty()) continue;
    // Entry by entry, as a loop over the pairs meets its errors.
    if (!sent_entry_ok(entries[0])) return core_error_value("not enough values to unpack (expected 2)");
    const SyncTable* table = sync_table_descriptor(name);
    if (!table) return core_error_sqlite("no such table: " + name);
    const std::string t(table->name);
    ORV_ASSIGN(Statement by_stamp, conn.prepare("UPDATE " + t + " SET dirty = 0 WHERE id = ? AND updated_at IS ?"));
    ORV_ASSIGN(Statement by_rev,
               conn.prepare("UPDATE " + t + " SET dirty = 0 WHERE id = ? AND updated_at IS ? AND local_rev IS ?"));
    std::optional<Statement> state;
    if (t == "feeds") {
      ORV_ASSIGN(Statement st, conn.prepare("UPDATE feeds SET server_state = CASE WHEN deleted_at IS NULL THEN "
                                            "'live' ELSE 'gone' END\n                         "
                                            "WHERE id = ? AND updated_at IS ?"));
      state = std::move(st);
    }
    for (const auto& e : entries) {
      if (!sent_entry_ok(e)) return core_error_value("not enough values to unpack (expected 2)");
      std::vector<SqlValue> params;
      for (const auto& v : e) {
        ORV_ASSIGN(SqlValue p, sync_json_to_sql(v));
        params.push_back(std::move(p));
      }
      // An entry without a revision comes from an outbox that did not record one: the stamp
      // alone decides.
      Statement& clear = params.size() == 3 ? by_rev : by_stamp;
      ORV_TRY(clear.bind_all(params));
      ORV_TRY(clear.step());
      ORV_TRY(clear.reset());
      if (state) {
        ORV_TRY(state->bind_all({params[0], params[1]}));
        ORV_TRY(state->step());
        ORV_TRY(state->reset());
      }
    }
  }
  return {};
}

Status mark_sent_prefs(Connection& conn, const Json& outbox) {
  const Json* list = find_member(outbox, "sent_prefs");
  auto length = json_list_length(list, "outbox.sent_prefs");
  if (!length.ok()) return as_value_error(std::move(length).error());
  if (*length == 0) return {};
  for (const auto& e : *list) {
    if (!e.is_array() || e.size() != 2) return core_error_value("not enough values to unpack (expected 2)");
    ORV_ASSIGN(SqlValue key, sync_json_to_sql(e[0]));
    ORV_ASSIGN(SqlValue stamp, sync_json_to_sql(e[1]));
    ORV_TRY(conn.run("UPDATE meta SET dirty = 0 WHERE key = ? AND updated_at IS ?", {key, stamp}));
  }
  return {};
}

// One pulled preference; answers whether its value changed. Errors skip it.
Result<bool> apply_pref(Connection& conn, const Json& row, std::optional<std::int32_t> now) {
  const Json* key = find_member(row, "key");
  const std::string& k = key->get_ref<const std::string&>();
  ORV_ASSIGN(Statement st, conn.prepare("SELECT value, updated_at FROM meta WHERE key = ?"));
  ORV_TRY(st.bind(1, sql_text(k)));
  ORV_ASSIGN(bool found, st.step());
  std::optional<SqlValue> local_value;
  const Json* stamp = find_member(row, "updated_at");
  if (!stamp) return CoreError{ErrorKind::Key, "updated_at"};
  if (found) {
    local_value = st.column(0);
    ORV_ASSIGN(bool newer, sync_time_is_newer(*stamp, sqlvalue_to_json(st.column(1)), now));
    if (!newer) return false;
  }
  const Json* deleted = find_member(row, "deleted_at");
  const Json* value = find_member(row, "value");
  const Json new_value = json_truthy(deleted) || !value ? Json() : *value;
  ORV_ASSIGN(auto new_stamp, sync_remote_time(*stamp, true, now));
  ORV_ASSIGN(SqlValue bound_value, sync_json_to_sql(new_value));
  ORV_TRY(
      conn.run("INSERT INTO meta(key, value, updated_at, dirty) VALUES(?, ?, ?, 0)\n"
               "             ON CONFLICT(key) DO UPDATE SET value = excluded.value, "
               "updated_at = excluded.updated_at, dirty = 0",
               {sql_text(k), bound_value, new_stamp ? SqlValue(*new_stamp) : SqlValue(SqlNull{})}));
  return !local_value || !sqlvalue_equals_json(*local_value, new_value);
}

Result<std::vector<std::string>> apply_prefs(Connection& conn, const std::vector<const Json*>& rows,
                                             std::optional<std::int32_t> now) {
  std::vector<std::string> changed;
  for (const Json* row : rows) {
    const Json* key = find_member(*row, "key");
    if (!key || !key->is_string() || !meta_is_synced_key(key->get_ref<const std::string&>())) continue;
    // Like a pulled row, a preference that cannot be read is skipped rather than holding the
    // whole pull back; the statement runs in a savepoint so nothing of it stays.
    auto sp = Savepoint::begin(conn, "apply_pref");
    if (!sp.ok()) return std::move(sp).error();
    auto outcome = apply_pref(conn, *row, now);
    if (!outcome.ok()) continue;  // the savepoint rolls back
    ORV_TRY(sp->release());
    if (*outcome) changed.push_back(key->get<std::string>());
  }
  return changed;
}

struct Applied {
  int written = 0;
  std::vector<std::string> changed_prefs;
};

// Everything between the opening BEGIN and the COMMIT.
Result<Applied> apply_in_transaction(Connection& conn, const Json& inbox, const Json& outbox,
                                     const std::string& user_id, std::optional<std::int32_t> now) {
  Applied out;
  if (json_truthy(find_member(inbox, "discard_starter"))) ORV_TRY(discard_starter_lists(conn));
  ORV_TRY(mark_sent_rows(conn, outbox));
  ORV_TRY(mark_sent_prefs(conn, outbox));
  const Json* rows = find_member(inbox, "rows");
  for (const auto& table : sync_tables()) {
    const Json* pulled = rows && rows->is_object() ? find_member(*rows, table.name) : nullptr;
    ORV_ASSIGN(auto list, sync_rows_arg(pulled));
    ORV_ASSIGN(int n, sync_apply_table_rows(conn, table, list, now));
    out.written += n;
  }
  ORV_ASSIGN(auto prefs, sync_rows_arg(find_member(inbox, "prefs")));
  ORV_ASSIGN(out.changed_prefs, apply_prefs(conn, prefs, now));

  ORV_ASSIGN(auto linked, meta_get_value(conn, "sync_user_id"));
  if (!linked || !sqlvalue_truthy(*linked))
    ORV_TRY(
        conn.run("INSERT INTO meta(key, value) VALUES('sync_user_id', ?) ON CONFLICT(key) DO UPDATE SET value = "
                 "excluded.value",
                 {sql_text(user_id)}));

  auto stored = sync_load_cursors(conn);
  if (!stored.ok()) return as_value_error(std::move(stored).error());
  auto incoming = sync_inbox_cursors(inbox);
  if (!incoming.ok()) return as_value_error(std::move(incoming).error());
  sync_merge_cursors(*stored, std::move(*incoming));
  ORV_TRY(
      conn.run("INSERT INTO meta(key, value) VALUES('sync_cursors', ?) ON CONFLICT(key) DO UPDATE SET value = "
               "excluded.value",
               {sql_text(sync_json_text(*stored))}));
  return out;
}

// The whole write in one transaction with foreign keys off, each pulled row in a savepoint.
Result<Applied> sync_apply(Connection& conn, const Json& inbox, const Json& outbox, const std::string& user_id,
                           std::optional<std::int32_t> now) {
  ORV_TRY(commit_open(conn));
  ORV_TRY(conn.exec("PRAGMA foreign_keys=OFF"));
  Result<Applied> result = [&]() -> Result<Applied> {
    ORV_TRY(conn.exec("BEGIN IMMEDIATE"));
    auto applied = apply_in_transaction(conn, inbox, outbox, user_id, now);
    if (applied.ok()) {
      if (auto committed = commit_open(conn); !committed.ok()) applied = std::move(committed).error();
    }
    if (!applied.ok() && !sqlite3_get_autocommit(conn.handle())) (void)conn.exec("ROLLBACK");
    return applied;
  }();
  Status fk = conn.exec("PRAGMA foreign_keys=ON");
  if (result.ok() && !fk.ok()) return std::move(fk).error();
  return result;
}

}  // namespace

Result<Reply> sync_apply_command(Library& lib, const Json& args) {
  Connection& conn = lib.conn;
  ORV_ASSIGN(const Json* outbox, object_arg(args, "outbox"));
  ORV_ASSIGN(const Json* inbox, object_arg(args, "inbox"));
  const Json* user = find_member(*outbox, "user_id");
  if (!user) user = json_get_member(args, "user_id");
  if (!user || !user->is_string()) return core_error_bad_arguments("missing string argument 'user_id'");
  const std::string user_id = user->get<std::string>();
  ORV_ASSIGN(auto now, sync_args_now(args));

  std::size_t pushed = 0;
  if (const Json* rows = find_member(*outbox, "rows")) {
    if (!rows->is_object()) return core_error_bad_arguments("outbox.rows must be an object");
    for (const auto& [name, entries] : rows->items()) {
      (void)name;
      ORV_ASSIGN(std::size_t n, json_list_length(&entries, "outbox.rows entries"));
      pushed += n;
    }
  }
  ORV_ASSIGN(std::size_t pushed_prefs, json_list_length(find_member(*outbox, "prefs"), "outbox.prefs"));
  pushed += pushed_prefs;
  // Another account's pull must never be written into this library.
  ORV_TRY(sync_check_account(conn, user_id));

  const Json* inbox_rows = find_member(*inbox, "rows");
  const Json& rows_object = inbox_rows && inbox_rows->is_object() ? *inbox_rows : empty_object();
  ORV_ASSIGN(PreviousLinks previous, load_link_rows(conn, rows_object));
  const Json* pulled_feeds = find_member(rows_object, "feeds");
  const bool feeds_pulled = pulled_feeds && pulled_feeds->is_array() && !pulled_feeds->empty();
  std::map<std::string, SqlValue> urls_before;
  if (feeds_pulled) {
    ORV_ASSIGN(urls_before, feed_urls(conn));
  }

  ORV_ASSIGN(std::int64_t secure_mode, conn.query_int("PRAGMA secure_delete"));
  if (feeds_pulled) ORV_TRY(conn.exec("PRAGMA secure_delete = ON"));
  auto applied = sync_apply(conn, *inbox, *outbox, user_id, now);
  if (feeds_pulled) {
    Status restored = conn.exec("PRAGMA secure_delete = " + std::to_string(secure_mode));
    if (!restored.ok()) return std::move(restored).error();
  }
  if (!applied.ok()) return std::move(applied).error();
  if (feeds_pulled) {
    ORV_ASSIGN(auto urls_after, feed_urls(conn));
    if (url_gone(urls_before, urls_after)) (void)conn.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }

  ORV_TRY(db_ensure_lists(conn));
  ORV_ASSIGN(int rescued, store_rescue_orphans(conn));
  ORV_ASSIGN(int followed, feeds_after_pull(lib, args, previous));

  const std::int64_t pulled = static_cast<std::int64_t>(applied->written) +
                              static_cast<std::int64_t>(applied->changed_prefs.size()) + followed +
                              (rescued > 0 ? 1 : 0);
  Json result = Json::object();
  result["pushed"] = pushed;
  result["pulled"] = pulled;
  result["changed_prefs"] = applied->changed_prefs;
  result["clear_undo"] = pulled > 0;
  Reply reply(std::move(result));
  if (pulled > 0) reply_emit(reply, {kEventGenresChanged, kEventTasksChanged, kEventChanged});
  if (!applied->changed_prefs.empty()) reply_emit(reply, {kEventPreferencesChanged});
  return reply;
}

}  // namespace orvane
