/*
 * Handlers for library-wide commands read their arguments from JSON, run SQL on the library's
 * connection directly or through a function shared with the rest of the store, and wrap the answer
 * in a Reply. An error at a step ends the handler and goes back in its Result. What they remember
 * between calls, such as the device id and the account link, mostly lives in rows of the meta
 * table. Unlinking and the starter discard open a Transaction and commit last, so an early return
 * leaves nothing half applied. The table after the handlers ties them to their command names, and
 * library_command_table hands it out.
 */
#include "core/store/lib_commands.h"

#include <algorithm>

#include "core/base/args.h"
#include "core/base/sql.h"
#include "core/base/uuid.h"
#include "core/store/meta.h"
#include "core/store/daily_snapshot.h"
#include "core/store/schema.h"
#include "core/store/store_genres.h"
#include "core/store/sync_owner.h"
#include "core/store/undo.h"

namespace orvane {

namespace {

// A stored value comes back as text, the caller's default with the JSON type it was sent in: a
// default of 5 is answered as the number 5. With neither, the answer is null.
Result<Reply> cmd_get_meta(Library& lib, const Json& args) {
  ORV_ASSIGN(std::string key, args_str(args, "key"));
  ORV_ASSIGN(auto value, meta_get(lib.conn, key));
  if (value) return Reply(Json(*value));
  const Json* fallback = json_get_member(args, "default");
  return Reply(fallback ? *fallback : Json());
}

Result<Reply> cmd_set_meta(Library& lib, const Json& args) {
  ORV_ASSIGN(std::string key, args_str(args, "key"));
  ORV_TRY(meta_set(lib.conn, key, args_opt_str(args, "value")));
  return Reply();
}

Result<Reply> cmd_device_id(Library& lib, const Json&) {
  ORV_ASSIGN(std::string id, db_device_id(lib));
  return Reply(Json(id));
}

Result<Reply> cmd_schema_version(Library&, const Json&) { return Reply(Json(kSchemaVersion)); }

// Adds the unsent rows of the synced tables to the changed preferences in meta: 3 unsent tasks and
// 2 dirty preferences answer 5. Table names cannot be bound as SQL parameters, so they are joined
// into the text, from kSyncedTables and not from the caller.
Result<Reply> cmd_pending_changes(Library& lib, const Json&) {
  std::int64_t total = 0;
  for (std::string_view table : kSyncedTables) {
    ORV_ASSIGN(std::int64_t n, lib.conn.query_int("SELECT COUNT(*) FROM " + std::string(table) + " WHERE " + std::string(kUnsentSql)));
    total += n;
  }
  ORV_ASSIGN(std::int64_t prefs, lib.conn.query_int("SELECT COUNT(*) FROM meta WHERE dirty = 1"));
  return Reply(Json(total + prefs));
}

Result<Reply> cmd_library_owner(Library& lib, const Json&) {
  ORV_ASSIGN(auto owner, sync_library_owner(lib.conn));
  return Reply(owner ? Json(*owner) : Json());
}

Result<Reply> cmd_claim_library(Library& lib, const Json& args) {
  ORV_ASSIGN(std::string user_id, args_str(args, "user_id"));
  ORV_TRY(sync_check_user_id(lib.conn, user_id));
  return Reply();
}

Result<Reply> cmd_is_pristine_starter(Library& lib, const Json&) {
  ORV_ASSIGN(bool pristine, db_is_pristine_starter(lib.conn));
  return Reply(Json(pristine));
}

// One transaction, so the test and the removal see the same library.
Result<Reply> cmd_discard_pristine_starter(Library& lib, const Json&) {
  ORV_ASSIGN(Transaction tx, Transaction::begin(lib.conn));
  ORV_ASSIGN(bool pristine, db_is_pristine_starter(lib.conn));
  // A library that is in use is left alone and still answers success. When the test holds there
  // are no tasks, so removing the rows outright leaves no task naming a list that is gone.
  if (pristine) {
    auto ids = db_starter_list_ids();
    std::vector<SqlValue> params;
    for (const auto& id : ids) params.push_back(sql_text(id));
    ORV_TRY(
        lib.conn.run("DELETE FROM genres WHERE id IN (" + sql_join(sql_placeholders(ids.size()), ",") + ")", params));
  }
  ORV_TRY(tx.commit());
  return Reply();
}

Result<Reply> cmd_rescue_orphans(Library& lib, const Json&) {
  ORV_ASSIGN(int moved, store_rescue_orphans(lib.conn));
  return Reply(Json(moved));
}

// One transaction: a half-done unlink could leave rows unmarked that the next account
// then never receives.
Result<Reply> cmd_unlink_account(Library& lib, const Json&) {
  ORV_ASSIGN(Transaction tx, Transaction::begin(lib.conn));
  for (std::string_view key : {std::string_view("sync_user_id"), std::string_view("sync_user_email"),
                               std::string_view("sync_cursors"), std::string_view("sync_signed_in_user_id"),
                               kStarterDiscardKey})
    ORV_TRY(meta_set(lib.conn, key, std::nullopt));
  // Live rows count as unsent again, so the next account gets the whole library; rows already
  // deleted keep the mark they have.
  for (std::string_view table : kSyncedTables)
    ORV_TRY(lib.conn.exec("UPDATE " + std::string(table) + " SET dirty = 1 WHERE deleted_at IS NULL"));
  ORV_TRY(lib.conn.exec("UPDATE feeds SET server_state = NULL"));
  // The nine marks must match the number of synced keys: another key needs another mark here. A
  // preference without updated_at stays unmarked.
  ORV_TRY(meta_exec_with_synced_keys(
      lib.conn, "UPDATE meta SET dirty = 1 WHERE updated_at IS NOT NULL AND key IN (?,?,?,?,?,?,?,?,?)"));
  ORV_TRY(tx.commit());
  return Reply();
}

Result<Reply> cmd_ensure_lists(Library& lib, const Json&) {
  ORV_TRY(db_ensure_lists(lib.conn));
  return Reply();
}

Result<Reply> cmd_daily_snapshot(Library& lib, const Json& args) {
  ORV_ASSIGN(Json path, safety_daily_snapshot(lib, args));
  return Reply(std::move(path));
}

// The change log's backlog, a few batches a call, on the caller's own object: "removed" went,
// at most "left" (read by every reader) stay for the next call.
Result<Reply> cmd_prune_log(Library& lib, const Json& args) {
  constexpr std::int64_t kMostBatches = 1000;
  const Json* batches = json_get_member(args, "batches");
  // Read as a double: a number past 64 bits is refused, not wrapped.
  if (!batches || !batches->is_number_integer() || batches->get<double>() < 1 || batches->get<double>() > kMostBatches)
    return core_error_bad_arguments("'batches' must be a whole number from 1 to 1000");
  // The range check comes first, so the narrowing to int cannot lose anything.
  ORV_ASSIGN(LogPruned pruned, library_prune_backlog(lib, static_cast<int>(batches->get<std::int64_t>())));
  return Reply(Json{{"removed", pruned.removed}, {"left", pruned.left}});
}

// Queues the ids that the next new rows take, so tests can name them.
Result<Reply> cmd_test_set_ids(Library& lib, const Json& args) {
  // Replaces the queue rather than adding to it: a call without an array empties it. Entries that
  // are not strings are skipped, so ["a", 5, "b"] queues a and b.
  std::deque<std::string> ids;
  if (const Json* list = json_get_present(args, "ids"); list && list->is_array())
    for (const auto& e : *list)
      if (e.is_string()) ids.push_back(e.get<std::string>());
  lib.id_queue = std::move(ids);
  return Reply();
}

// Tests: merges of this file in this process wait between their steps while held, with no
// turn, so that other writers can be seen to go on meanwhile.
Result<Reply> cmd_test_hold_merges(Library& lib, const Json& args) {
  const Json* hold = json_get_present(args, "hold");
  if (!hold || !hold->is_boolean()) return core_error_bad_arguments("'hold' must be true or false");
  if (lib.turns) lib.turns->hold_merges(hold->get<bool>());
  return Reply();
}

Result<Reply> cmd_test_merges_at_hold(Library& lib, const Json&) {
  return Reply(Json(lib.turns ? lib.turns->merges_at_hold() : 0));
}

// device_id is not marked Read because its first call may store a new id. library.prune_log runs
// in its own turns, since library_prune_backlog takes and gives back the file's turn for each
// batch.
constexpr CommandSpec kLibraryCommands[] = {
    library_command("device_id", cmd_device_id),
    library_command("schema_version", cmd_schema_version, CommandFrame::Read),
    library_command("get_meta", cmd_get_meta, CommandFrame::Read),
    library_command("set_meta", cmd_set_meta),
    library_command("pending_changes", cmd_pending_changes, CommandFrame::Read),
    library_command("library_owner", cmd_library_owner, CommandFrame::Read),
    library_command("claim_library", cmd_claim_library),
    library_command("is_pristine_starter", cmd_is_pristine_starter, CommandFrame::Read),
    library_command("discard_pristine_starter", cmd_discard_pristine_starter),
    library_command("rescue_orphans", cmd_rescue_orphans),
    library_command("unlink_account", cmd_unlink_account),
    library_command("ensure_lists", cmd_ensure_lists),
    in_own_turns(library_command("library.prune_log", cmd_prune_log)),
    library_command("safety.daily_snapshot", cmd_daily_snapshot),
    library_command("test.set_ids", cmd_test_set_ids),
    library_command("test.hold_merges", cmd_test_hold_merges, CommandFrame::Read),
    library_command("test.merges_at_hold", cmd_test_merges_at_hold, CommandFrame::Read),
};

}  // namespace

// An empty stored id counts as none and is replaced. library_open calls this, so the id normally
// exists before a command asks for it.
Result<std::string> db_device_id(Library& lib) {
  ORV_ASSIGN(auto stored, meta_get(lib.conn, "device_id"));
  if (stored && !stored->empty()) return *stored;
  std::string id = uuid_v4_random();
  ORV_TRY(meta_set(lib.conn, "device_id", id));
  return id;
}

// Deleted tasks count too, as the query does not look at deleted_at.
Result<bool> db_has_any_task(Connection& conn) { return conn.query_exists("SELECT 1 FROM tasks LIMIT 1"); }

// Lists are read with no deleted_at filter, so even a deleted list of the user's own makes the
// answer false.
Result<bool> db_is_pristine_starter(Connection& conn) {
  ORV_ASSIGN(auto linked, meta_get(conn, "sync_user_id"));
  if (linked && !linked->empty()) return false;
  ORV_ASSIGN(Statement st, conn.prepare("SELECT id FROM genres"));
  const auto starters = db_starter_list_ids();
  bool any = false;
  while (true) {
    ORV_ASSIGN(bool row, st.step());
    if (!row) break;
    any = true;
    auto id = st.column_text(0);
    if (!id || std::find(starters.begin(), starters.end(), *id) == starters.end()) return false;
  }
  // With no lists at all the loop finds no mismatch, so the empty table needs its own answer.
  if (!any) return false;
  ORV_ASSIGN(bool has_task, db_has_any_task(conn));
  return !has_task;
}

// Equal sort_order values are settled by id, so repeated calls pick the same list.
Result<std::optional<std::string>> store_rescue_target(Connection& conn) {
  ORV_ASSIGN(auto first,
             conn.query_value("SELECT id FROM genres WHERE deleted_at IS NULL ORDER BY sort_order, id LIMIT 1"));
  if (!first) return std::optional<std::string>();
  const auto* id = std::get_if<std::string>(&*first);
  return id ? std::optional<std::string>(*id) : std::nullopt;
}

// With list A live, B deleted and C missing, live tasks of B and C move to A. Without a live list
// nothing moves and the answer is 0. A task whose genre_id is NULL stays put, since NOT IN is not
// true for NULL.
Result<int> store_rescue_orphans(Connection& conn) {
  ORV_ASSIGN(auto first, store_rescue_target(conn));
  if (!first) return 0;
  return conn.run(
      "UPDATE tasks SET genre_id = ? WHERE deleted_at IS NULL\n"
      "AND genre_id NOT IN (SELECT id FROM genres WHERE deleted_at IS NULL)",
      {sql_text(*first)});
}

Result<int> store_move_tasks_of_lists(Connection& conn, const std::vector<SqlValue>& lists) {
  // The mark text starts with one "?", so an empty vector would leave a mark with no value.
  if (lists.empty()) return 0;
  std::string marks = "?";
  for (std::size_t i = 1; i < lists.size(); ++i) marks += ", ?";
  ORV_ASSIGN(Statement st, conn.prepare("SELECT id FROM genres WHERE deleted_at IS NULL AND id NOT IN (" + marks +
                                        ") ORDER BY sort_order, id LIMIT 1"));
  ORV_TRY(st.bind_all(lists));
  ORV_ASSIGN(bool found, st.step());
  // No live list remains outside the given ones, so the tasks stay where they are.
  if (!found) return 0;
  // The target goes first because its mark stands before the IN list: moving from B and C to A
  // binds A, B, C. Only live tasks are updated.
  std::vector<SqlValue> params{st.column(0)};
  params.insert(params.end(), lists.begin(), lists.end());
  return conn.run("UPDATE tasks SET genre_id = ? WHERE deleted_at IS NULL AND genre_id IN (" + marks + ")", params);
}

CommandTable library_command_table() { return kLibraryCommands; }

}  // namespace orvane
