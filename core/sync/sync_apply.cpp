#include "core/sync/sync_apply.h"

#include <functional>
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
#include "core/store/change_log.h"
#include "core/store/library.h"
#include "core/store/listing_changes.h"
#include "core/store/meta.h"
#include "core/store/stepped_write.h"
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

// The first merge links the library to the account in its first step and notes that the
// starter lists go once it has landed. Until then they take edits, and what was decided waits
// in the library: a merge cut short and run again still drops them, and no sync pushes them in
// between.
Status link_library(Connection& conn, const std::string& user_id, bool discard_starter) {
  ORV_ASSIGN(auto linked, meta_get_value(conn, "sync_user_id"));
  if (linked && sqlvalue_truthy(*linked)) return {};
  if (discard_starter) ORV_TRY(meta_set(conn, kStarterDiscardKey, std::string("1")));
  ORV_TRY(conn.run(
      "INSERT INTO meta(key, value) VALUES('sync_user_id', ?) ON CONFLICT(key) DO UPDATE SET value = "
      "excluded.value",
      {sql_text(user_id)}));
  return {};
}

Result<bool> starter_discard_pending(Connection& conn) {
  ORV_ASSIGN(auto pending, meta_get(conn, kStarterDiscardKey));
  return pending && !pending->empty();
}

// Whether the row of a starter list is still as it was made here and never sent: one the
// person renamed or recoloured is theirs.
Result<bool> starter_untouched(Connection& conn, const StarterList& list) {
  return conn.query_exists("SELECT 1 FROM genres WHERE dirty = 1 AND id = ? AND name IS ? AND color IS ?",
                           {sql_text(db_starter_list_id(list.key)), sql_text(list.name), sql_text(list.color)});
}

// During a first merge the account's row of a starter id is written over an untouched starter
// row, whatever their stamps: that row was made when this library was opened, so it is newer
// than anything the account holds, but it is no edit of the person's.
Result<bool> pulled_replaces_starter(Connection& conn, const SqlValue& id) {
  const auto* text = std::get_if<std::string>(&id);
  if (!text) return false;
  for (const auto& list : kStarterLists)
    if (db_starter_list_id(list.key) == *text) return starter_untouched(conn, list);
  return false;
}

// [id, updated_at] or [id, updated_at, local revision].
bool sent_entry_ok(const Json& e) { return e.is_array() && (e.size() == 2 || e.size() == 3); }

// What the server took of one table: each entry as the values it binds.
struct SentTable {
  const SyncTable* table = nullptr;
  std::vector<std::vector<SqlValue>> entries;
};

// Everything the merge reads of its arguments, read and checked before its first step: a merge
// that writes in steps must refuse bad input before it has written anything.
struct ApplyInput {
  std::vector<SentTable> sent;
  std::vector<std::pair<SqlValue, SqlValue>> sent_prefs;
  std::vector<std::pair<const SyncTable*, std::vector<const Json*>>> rows;
  std::vector<const Json*> prefs;
  CursorList cursors;
  bool discard_starter = false;
};

Result<std::vector<SentTable>> read_sent_rows(const Json& outbox) {
  std::vector<SentTable> out;
  const Json* sent = find_member(outbox, "sent");
  if (!sent || !sent->is_object()) return out;
  for (const auto& [name, entries] : sent->items()) {
    if (!entries.is_array()) return core_error_value("outbox.sent entries must be lists");
    if (entries.empty()) continue;
    // Entry by entry, as a loop over the pairs meets its errors.
    if (!sent_entry_ok(entries[0])) return core_error_value("not enough values to unpack (expected 2)");
    SentTable table{sync_table_descriptor(name), {}};
    if (!table.table) return core_error_sqlite("no such table: " + name);
    for (const auto& e : entries) {
      if (!sent_entry_ok(e)) return core_error_value("not enough values to unpack (expected 2)");
      std::vector<SqlValue> params;
      for (const auto& v : e) {
        ORV_ASSIGN(SqlValue p, sync_json_to_sql(v));
        params.push_back(std::move(p));
      }
      table.entries.push_back(std::move(params));
    }
    out.push_back(std::move(table));
  }
  return out;
}

Result<std::vector<std::pair<SqlValue, SqlValue>>> read_sent_prefs(const Json& outbox) {
  std::vector<std::pair<SqlValue, SqlValue>> out;
  const Json* list = find_member(outbox, "sent_prefs");
  auto length = json_list_length(list, "outbox.sent_prefs");
  if (!length.ok()) return as_value_error(std::move(length).error());
  if (*length == 0) return out;
  for (const auto& e : *list) {
    if (!e.is_array() || e.size() != 2) return core_error_value("not enough values to unpack (expected 2)");
    ORV_ASSIGN(SqlValue key, sync_json_to_sql(e[0]));
    ORV_ASSIGN(SqlValue stamp, sync_json_to_sql(e[1]));
    out.emplace_back(std::move(key), std::move(stamp));
  }
  return out;
}

Result<ApplyInput> read_input(Connection& conn, const Json& inbox, const Json& outbox) {
  ApplyInput in;
  ORV_ASSIGN(in.sent, read_sent_rows(outbox));
  ORV_ASSIGN(in.sent_prefs, read_sent_prefs(outbox));
  const Json* rows = find_member(inbox, "rows");
  for (const auto& table : sync_tables()) {
    const Json* pulled = rows && rows->is_object() ? find_member(*rows, table.name) : nullptr;
    ORV_ASSIGN(auto list, sync_rows_arg(pulled));
    in.rows.emplace_back(&table, std::move(list));
  }
  ORV_ASSIGN(in.prefs, sync_rows_arg(find_member(inbox, "prefs")));
  // The stored cursors are read here only to be checked: the last step reads them again.
  auto stored = sync_load_cursors(conn);
  if (!stored.ok()) return as_value_error(std::move(stored).error());
  auto incoming = sync_inbox_cursors(inbox);
  if (!incoming.ok()) return as_value_error(std::move(incoming).error());
  in.cursors = std::move(*incoming);
  in.discard_starter = json_truthy(find_member(inbox, "discard_starter"));
  return in;
}

// Clears the dirty mark of rows the server took, only where the row is still the one sent.
Status mark_sent_rows(Connection& conn, const std::vector<SentTable>& sent, const std::function<Status()>& before_entry) {
  for (const SentTable& table : sent) {
    const std::string t(table.table->name);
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
    for (const auto& params : table.entries) {
      ORV_TRY(before_entry());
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

Status mark_sent_prefs(Connection& conn, const std::vector<std::pair<SqlValue, SqlValue>>& sent) {
  for (const auto& [key, stamp] : sent)
    ORV_TRY(conn.run("UPDATE meta SET dirty = 0 WHERE key = ? AND updated_at IS ?", {key, stamp}));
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

constexpr std::size_t kMostTasksLookedUp = 256;

// The lists and tasks a merge wrote, by id.
struct WrittenIds {
  std::vector<std::string> lists, tasks;
};

// Whether the merge can have left a live task in no live list: it wrote a removed list, or a
// live task naming a list the library lacks. Only then is every task looked through.
Result<bool> may_leave_orphans(Connection& conn, const WrittenIds& written) {
  for (const auto& id : written.lists) {
    ORV_ASSIGN(bool removed,
               conn.query_exists("SELECT 1 FROM genres WHERE id = ? AND deleted_at IS NOT NULL", {sql_text(id)}));
    if (removed) return true;
  }
  if (written.tasks.empty()) return false;
  // Past a few hundred, one look through every task costs less than a look-up for each.
  if (written.tasks.size() > kMostTasksLookedUp) return true;
  ORV_ASSIGN(Statement st, conn.prepare("SELECT 1 FROM tasks t WHERE t.id = ? AND t.deleted_at IS NULL AND NOT EXISTS "
                                        "(SELECT 1 FROM genres g WHERE g.id = t.genre_id AND g.deleted_at IS NULL)"));
  for (const auto& id : written.tasks) {
    ORV_TRY(st.bind(1, sql_text(id)));
    ORV_ASSIGN(bool orphan, st.step());
    ORV_TRY(st.reset());
    if (orphan) return true;
  }
  return false;
}

struct Applied {
  int written = 0;
  std::vector<std::string> changed_prefs;
  int rescued = 0;
  bool starter_pending = false;
};

// The step bounds: time alone, unless the caller also bounds the rows of a step.
Result<SteppedWrite::Limits> step_limits(const Json& args) {
  SteppedWrite::Limits limits;
  const Json* rows = json_get_present(args, "step_rows");
  if (!rows) return limits;
  if (!rows->is_number_integer() || rows->get<std::int64_t>() < 1)
    return core_error_bad_arguments("'step_rows' must be a whole number of at least 1");
  limits.most_units = static_cast<std::size_t>(rows->get<std::int64_t>());
  return limits;
}

// Marks what was sent, merges what came and keeps the cursors in bounded steps (see
// SteppedWrite), with foreign keys off, each pulled row in a savepoint. The cursors move only
// in the last step: a merge cut short leaves them where they were, so the next sync pulls the
// same rows again and finishes it, and every row already merged merges as unchanged.
Result<Applied> apply_in_steps(Library& lib, SteppedWrite& write, ApplyInput& in, const std::string& user_id,
                               std::optional<std::int32_t> now) {
  Connection& conn = lib.conn;
  Applied out;
  const auto before_unit = [&] { return write.before_unit(); };
  ORV_TRY(write.begin());
  ORV_TRY(link_library(conn, user_id, in.discard_starter));
  ORV_TRY(mark_sent_prefs(conn, in.sent_prefs));
  ORV_TRY(mark_sent_rows(conn, in.sent, before_unit));
  ORV_ASSIGN(const bool first_merge, starter_discard_pending(conn));
  WrittenIds written;
  for (const auto& [table, list] : in.rows) {
    RowHooks hooks{before_unit, nullptr, nullptr};
    std::vector<std::string>* kept = table->name == "genres" ? &written.lists
                                     : table->name == "tasks" ? &written.tasks
                                                              : nullptr;
    hooks.written = [&, kept, name = table->name](const std::string& id) {
      if (lib.turns) lib.turns->note_pulled(name, id);
      if (kept) kept->push_back(id);
    };
    if (first_merge && table->name == "genres")
      hooks.yields = [&](const SqlValue& id) { return pulled_replaces_starter(conn, id); };
    ORV_ASSIGN(int n, sync_apply_table_rows(conn, *table, list, now, hooks));
    out.written += n;
  }

  ORV_TRY(write.begin_last());
  ORV_ASSIGN(out.changed_prefs, apply_prefs(conn, in.prefs, now));
  auto stored = sync_load_cursors(conn);
  if (!stored.ok()) return as_value_error(std::move(stored).error());
  sync_merge_cursors(*stored, std::move(in.cursors));
  ORV_TRY(
      conn.run("INSERT INTO meta(key, value) VALUES('sync_cursors', ?) ON CONFLICT(key) DO UPDATE SET value = "
               "excluded.value",
               {sql_text(sync_json_text(*stored))}));
  ORV_TRY(db_ensure_lists(conn));
  ORV_ASSIGN(const bool orphans, may_leave_orphans(conn, written));
  if (orphans) {
    ORV_ASSIGN(out.rescued, store_rescue_orphans(conn));
  }
  ORV_ASSIGN(out.starter_pending, starter_discard_pending(conn));
  ORV_TRY(write.commit());
  return out;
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

  ORV_ASSIGN(SteppedWrite::Limits limits, step_limits(args));
  ORV_ASSIGN(ApplyInput input, read_input(conn, *inbox, *outbox));
  ORV_ASSIGN(std::int64_t secure_mode, conn.query_int("PRAGMA secure_delete"));
  ORV_TRY(commit_open(conn));
  if (feeds_pulled) ORV_TRY(conn.exec("PRAGMA secure_delete = ON"));
  ORV_TRY(conn.exec("PRAGMA foreign_keys=OFF"));
  ORV_ASSIGN(const std::uint64_t logged_before, change_log_at(conn));
  // The write's turn is held to its end: the imports' own transaction follows in it.
  SteppedWrite write(lib, limits);
  auto applied = apply_in_steps(lib, write, input, user_id, now);
  if (!applied.ok()) write.roll_back();
  Status fk = conn.exec("PRAGMA foreign_keys=ON");
  if (feeds_pulled) {
    Status restored = conn.exec("PRAGMA secure_delete = " + std::to_string(secure_mode));
    if (!restored.ok()) return std::move(restored).error();
  }
  if (!applied.ok()) return std::move(applied).error();
  if (!fk.ok()) return std::move(fk).error();
  if (feeds_pulled) {
    ORV_ASSIGN(auto urls_after, feed_urls(conn));
    if (url_gone(urls_before, urls_after)) (void)library_truncate_log(lib);
  }

  const int rescued = applied->rescued;
  ORV_ASSIGN(int followed, feeds_after_pull(lib, args, previous));
  ORV_ASSIGN(const std::uint64_t logged_after, change_log_at(conn));

  const std::int64_t pulled = static_cast<std::int64_t>(applied->written) +
                              static_cast<std::int64_t>(applied->changed_prefs.size()) + followed +
                              (rescued > 0 ? 1 : 0);
  Json result = Json::object();
  result["pushed"] = pushed;
  result["pulled"] = pulled;
  result["changed_prefs"] = applied->changed_prefs;
  result["clear_undo"] = pulled > 0;
  result["starter_lists_pending"] = applied->starter_pending;
  // A reader takes a merge of a few rows in as a change; one of many is read whole where it ran.
  // Less the mark of the write's end, which names no row.
  const std::uint64_t logged = logged_after > logged_before ? logged_after - logged_before - 1 : 0;
  const Json* whole_after = json_get_present(args, "listing_whole_after");
  result["listing_whole"] = logged_after < logged_before ||
                            (whole_after && whole_after->is_number_unsigned() ? logged > whole_after->get<std::uint64_t>()
                                                                              : changes_read_whole(logged));
  Reply reply(std::move(result));
  if (pulled > 0) reply_emit(reply, {kEventGenresChanged, kEventTasksChanged, kEventChanged});
  if (!applied->changed_prefs.empty()) reply_emit(reply, {kEventPreferencesChanged});
  return reply;
}

namespace {

// The starter lists a first merge left go once it has landed, so that a list still on screen
// until then takes edits: only those still untouched (the account had no row of their id; one
// it had was written over them), and only while another live list stays. Their live tasks go
// where a removed list's tasks go.
Result<Reply> drop_merged_starter_lists(Connection& conn) {
  Json result = {{"dropped", 0}, {"moved", 0}};
  ORV_ASSIGN(const bool pending, starter_discard_pending(conn));
  if (!pending) return Reply(std::move(result));
  std::vector<SqlValue> dropped;
  for (const auto& list : kStarterLists) {
    ORV_ASSIGN(bool untouched, starter_untouched(conn, list));
    if (untouched) dropped.push_back(sql_text(db_starter_list_id(list.key)));
  }
  if (!dropped.empty()) {
    std::string others = "SELECT COUNT(*) FROM genres WHERE deleted_at IS NULL AND id NOT IN (?";
    for (std::size_t i = 1; i < dropped.size(); ++i) others += ", ?";
    ORV_ASSIGN(std::int64_t another, conn.query_int(others + ")", dropped));
    if (another == 0) dropped.clear();
  }
  ORV_ASSIGN(const int moved, store_move_tasks_of_lists(conn, dropped));
  // Deleted outright, so nothing of them is ever sent.
  for (const SqlValue& id : dropped) ORV_TRY(conn.run("DELETE FROM genres WHERE id = ?", {id}));
  ORV_TRY(meta_set(conn, kStarterDiscardKey, std::nullopt));
  result["dropped"] = dropped.size();
  result["moved"] = moved;
  Reply reply(std::move(result));
  if (!dropped.empty()) reply_emit(reply, {kEventGenresChanged, kEventTasksChanged, kEventChanged});
  return reply;
}

}  // namespace

// Runs on the window's thread at the landing: with foreign keys off, as in the merge itself,
// deleting a list checks no task, which would read every task.
Result<Reply> sync_discard_starter_command(Library& lib, const Json&) {
  Connection& conn = lib.conn;
  ORV_TRY(commit_open(conn));
  ORV_TRY(conn.exec("PRAGMA foreign_keys=OFF"));
  auto tx = Transaction::begin(conn);
  Result<Reply> reply = tx.ok() ? drop_merged_starter_lists(conn) : Result<Reply>(std::move(tx).error());
  if (reply.ok()) {
    Status committed = tx->commit();
    if (!committed.ok()) reply = std::move(committed).error();
  } else if (tx.ok()) {
    tx->rollback();
  }
  Status fk = conn.exec("PRAGMA foreign_keys=ON");
  if (!reply.ok()) return reply;
  if (!fk.ok()) return std::move(fk).error();
  return reply;
}

}  // namespace orvane
