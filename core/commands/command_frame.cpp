#include "core/commands/command_frame.h"

#include "core/commands/command_registry.h"
#include "core/store/library.h"
#include "core/store/store_command_table.h"
#include "core/store/undo.h"

namespace orvane {

namespace {

// The error text leaves through C strings: a NUL in the name would cut it short.
CoreError unknown_method(std::string_view method) {
  std::string name;
  name.reserve(method.size());
  for (char c : method) {
    if (c == '\0') name += "\\0";
    else name += c;
  }
  return core_error_unknown_method(std::move(name));
}

Status check_args_size(const CommandSpec& spec, std::size_t args_bytes) {
  if (spec.max_args_bytes == 0 || args_bytes <= spec.max_args_bytes) return {};
  return core_error_value(std::string(spec.too_large_message));
}

Result<Reply> run_in_frame(Library& lib, const CommandSpec& spec, const Json& args) {
  switch (spec.frame) {
    case CommandFrame::Pure: {
      ORV_ASSIGN(Json value, spec.pure(args));
      return Reply(std::move(value));
    }
    case CommandFrame::Undoable: {
      std::string label(spec.label);
      if (spec.label_of) {
        ORV_ASSIGN(label, spec.label_of(lib, args));
      }
      return store_run_undoable(lib, std::move(label), spec.handler, args);
    }
    case CommandFrame::Transactional: {
      ORV_ASSIGN(Transaction tx, Transaction::begin(lib.conn));
      ORV_ASSIGN(Reply reply, spec.handler(lib, args));
      ORV_TRY(tx.commit());
      return reply;
    }
    case CommandFrame::Read:
    case CommandFrame::Plain: break;
  }
  return spec.handler(lib, args);
}

// While a long write (a sync's merge) runs, its steps commit without waiting for the disk and
// the last one waits for everything logged before it. A command committed meanwhile leaves its
// wait to the long write as well: waiting itself would flush the merge's whole unsynced log on
// the caller's thread. The long write counts such commands and, at its end, syncs the log for
// them before it gives its turn back, whether it ended well or not. A process killed loses
// nothing by it; a power cut or a crash of the machine can take back only what was committed
// while the long write was still under way, never a command once it has ended.
class LeaveSyncToLongWrite {
 public:
  LeaveSyncToLongWrite(Connection& conn, bool long_write) {
    if (!long_write || !conn.handle()) return;
    auto mode = conn.query_int("PRAGMA synchronous");
    if (!mode.ok() || *mode <= 1 || !conn.exec("PRAGMA synchronous=NORMAL").ok()) return;
    conn_ = &conn;
    handle_ = conn.handle();
    mode_ = *mode;
  }
  LeaveSyncToLongWrite(const LeaveSyncToLongWrite&) = delete;
  LeaveSyncToLongWrite& operator=(const LeaveSyncToLongWrite&) = delete;
  ~LeaveSyncToLongWrite() {
    // A command that reopened the file has a new connection, already at its settings.
    if (conn_ && conn_->handle() == handle_) (void)conn_->exec("PRAGMA synchronous=" + std::to_string(mode_));
  }
  bool leaving() const { return conn_ != nullptr; }

 private:
  Connection* conn_ = nullptr;
  sqlite3* handle_ = nullptr;
  std::int64_t mode_ = 0;
};

// A command that may write waits for its turn among the file's writers in this process, and
// one that changed the file prunes a batch of the change log after it.
Result<Reply> run_library_command(Library& lib, const CommandSpec& spec, const Json& args) {
  const bool reads_only = spec.frame == CommandFrame::Pure || spec.frame == CommandFrame::Read;
  if (reads_only || spec.takes_own_turns || !lib.turns) return run_in_frame(lib, spec, args);
  const std::shared_ptr<FileTurns> turns = lib.turns;  // a command may reopen the file
  // Another write of the object ends the leave of the long write it ran before.
  lib.long_write_leave.reset();
  FileTurns::Held turn = turns->take();
  sqlite3* db = lib.conn.handle();
  const sqlite3_int64 changes_before = db ? sqlite3_total_changes64(db) : 0;
  const LeaveSyncToLongWrite leave_sync(lib.conn, turns->long_write_under_way());
  Result<Reply> reply = run_in_frame(lib, spec, args);
  const bool wrote = lib.conn.handle() != db || (db && sqlite3_total_changes64(db) != changes_before);
  // More than one batch left: the caller prunes the backlog on a connection of its own.
  if (wrote && library_prune_after_command(lib) && reply.ok()) reply_emit_one(*reply, kEventLogBacklog);
  // Counted whatever it wrote: a sync too many costs little, one too few loses an edit.
  if (leave_sync.leaving()) turns->note_commit_left_to_long_write();
  return reply;
}

}  // namespace

Result<Reply> lib_call_dispatch(Library& lib, std::string_view method, const Json& args) {
  // An undo group left open keeps watching a connection reopened since the last call.
  undo_track_connection(lib);
  const CommandSpec* spec = command_find(method);
  if (!spec) return unknown_method(method);
  return run_library_command(lib, *spec, args);
}

PureOutcome lib_call_pure_dispatch(std::string_view method, const Json& args) {
  const CommandSpec* spec = command_find(method);
  if (!spec || spec->frame != CommandFrame::Pure) return std::nullopt;
  return spec->pure(args);
}

Result<CallOutput> lib_call(Library& lib, std::string_view method, std::string_view args_json) {
  const CommandSpec* spec = command_find(method);
  if (spec) {
    ORV_TRY(check_args_size(*spec, args_json.size()));
  }
  ORV_ASSIGN(Json args, json_read_args(args_json));
  undo_track_connection(lib);
  if (!spec) return unknown_method(method);
  ORV_ASSIGN(Reply reply, run_library_command(lib, *spec, args));
  CallOutput out;
  out.result = reply.text ? std::move(*reply.text) : json_write(reply.value);
  out.events = std::move(reply.events);
  return out;
}

Result<std::string> lib_call_pure(std::string_view method, std::string_view args_json) {
  const CommandSpec* spec = command_find(method);
  if (spec && spec->frame != CommandFrame::Pure) spec = nullptr;
  if (spec) {
    ORV_TRY(check_args_size(*spec, args_json.size()));
    // The task-list commands skip the Json tree of their tasks when the text allows.
    if (spec->from_text)
      if (auto fast = spec->from_text(args_json)) return std::move(*fast);
  }
  ORV_ASSIGN(Json args, json_read_args(args_json));
  if (!spec) return unknown_method(method);
  ORV_ASSIGN(Json value, spec->pure(args));
  return json_write(value);
}

}  // namespace orvane
