/*
 * Finds a method name in one constant table and runs its handler in the frame its row names: bare,
 * in a transaction, or in a transaction that also records an undo step. An undoable command gets
 * its label first, either fixed or worked out from the library as it stands before the change, and
 * then goes through store_run_undoable. Single commands and explicit groups share the state in
 * lib.undo; when a finished step is pushed there, the reply carries kEventUndoChanged.
 */
#include "store_dispatch.h"

#include <string>

#include "args.h"
#include "store_genres.h"
#include "store_projects.h"
#include "store_task_commands.h"
#include "store_tasks.h"
#include "undo.h"

namespace orvane {

namespace {

using Handler = Result<Reply> (*)(Library&, const Json&);
using LabelOf = Result<std::string> (*)(Library&, const Json&);

// store_dispatch runs Read and Plain alike, so the two differ only in what they tell the reader.
// Read also covers undo, redo and the group commands, for which no transaction is opened here.
enum class Frame {
  Read,           // no transaction
  Undoable,       // one transaction and one undo step
  Transactional,  // one transaction, no undo step
  Plain,          // its single statement, no transaction
};

// A label_of function wins over the fixed label; both matter only to Undoable rows.
struct StoreCommand {
  std::string_view name;
  Handler handler;
  Frame frame;
  std::string_view label = {};
  LabelOf label_of = nullptr;
};

// Runs before the handler, so the stored state is the one about to be flipped: an open task gives
// "Complete task". A boolean "completed" settles the label without reading the task; a value of
// another type is passed over. When no task is found the label is "Reopen task".
Result<std::string> toggle_label(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(std::string task_id, args_str(args, "task_id"));
  const Json* given = json_get_member(args, "completed");
  if (given && given->is_boolean()) return std::string(given->get<bool>() ? "Complete task" : "Reopen task");
  ORV_ASSIGN(auto task, store_get_task(lib.conn, task_id, now));
  return std::string(task && !task->completed ? "Complete task" : "Reopen task");
}

// Only exactly 1 and 7 have wording of their own; 14 gives "Push 14 days".
Result<std::string> push_label(Library& lib, const Json&) {
  ORV_ASSIGN(std::int64_t days, store_push_days(lib.conn));
  if (days == 1) return std::string("Push 1 day");
  if (days == 7) return std::string("Push 1 week");
  return "Push " + std::to_string(days) + " days";
}

Result<Reply> cmd_undo(Library& lib, const Json&) { return store_undo(lib); }
Result<Reply> cmd_redo(Library& lib, const Json&) { return store_redo(lib); }

Json top_label(const std::vector<UndoStep>& stack) { return stack.empty() ? Json() : Json(stack.back().label); }
Result<Reply> cmd_undo_label(Library& lib, const Json&) { return Reply(top_label(lib.undo.undo_stack)); }
Result<Reply> cmd_redo_label(Library& lib, const Json&) { return Reply(top_label(lib.undo.redo_stack)); }
Result<Reply> cmd_can_undo(Library& lib, const Json&) { return Reply(Json(!lib.undo.undo_stack.empty())); }
Result<Reply> cmd_can_redo(Library& lib, const Json&) { return Reply(Json(!lib.undo.redo_stack.empty())); }

Result<Reply> cmd_clear_undo(Library& lib, const Json&) {
  undo_clear_stacks(lib.undo);
  Reply reply;
  reply_emit_one(reply, kEventUndoChanged);
  return reply;
}

Result<Reply> cmd_undo_begin(Library& lib, const Json& args) {
  ORV_TRY(undo_step_begin(lib, args_opt_str(args, "label").value_or("")));
  return Reply();
}

// Replies true only when finishing yields a step; without one nothing is pushed and no event is
// sent.
Result<Reply> cmd_undo_end(Library& lib, const Json&) {
  ORV_ASSIGN(auto step, undo_step_finish(lib));
  Reply reply(Json(step.has_value()));
  if (step) {
    undo_push_step(lib.undo, std::move(*step));
    reply_emit_one(reply, kEventUndoChanged);
  }
  return reply;
}

constexpr StoreCommand kStoreCommands[] = {
    {"genres", cmd_genres, Frame::Read},
    {"genre", cmd_genre, Frame::Read},
    {"add_genre", cmd_add_genre, Frame::Undoable, "Add list"},
    {"update_genre", cmd_update_genre, Frame::Undoable, "Edit list"},
    {"delete_genre", cmd_delete_genre, Frame::Undoable, "Delete list"},
    {"reorder_genres", cmd_reorder_genres, Frame::Undoable, "Reorder lists"},
    {"set_genre_window", cmd_set_genre_window, Frame::Transactional},
    {"upsert_genre", cmd_upsert_genre, Frame::Transactional},
    {"tombstone_everything", cmd_tombstone_everything, Frame::Transactional},
    {"task", cmd_task, Frame::Read},
    {"tasks", cmd_tasks, Frame::Read},
    {"strike_count", cmd_strike_count, Frame::Read},
    {"strikes_this_week", cmd_strikes_this_week, Frame::Read},
    {"work_sessions", cmd_work_sessions, Frame::Read},
    {"completed_session_minutes", cmd_completed_session_minutes, Frame::Read},
    {"add_task", cmd_add_task, Frame::Undoable, "Add task"},
    {"update_task", store_write_task, Frame::Undoable, "Edit task"},
    {"toggle_complete", cmd_toggle_complete, Frame::Undoable, {}, toggle_label},
    {"reschedule_one_week", cmd_reschedule_one_week, Frame::Undoable, {}, push_label},
    {"delete_task", cmd_delete_task, Frame::Undoable, "Delete task"},
    {"reorder_tasks", cmd_reorder_tasks, Frame::Undoable, "Reorder tasks"},
    {"mark_notified", cmd_mark_notified, Frame::Plain},
    {"insert_task", cmd_insert_task, Frame::Transactional},
    {"upsert_strike", cmd_upsert_strike, Frame::Transactional},
    {"split_project", cmd_split_project, Frame::Undoable, "Plan project"},
    {"unmake_project", cmd_unmake_project, Frame::Undoable, "Convert to task"},
    {"undo", cmd_undo, Frame::Read},
    {"redo", cmd_redo, Frame::Read},
    {"undo_label", cmd_undo_label, Frame::Read},
    {"redo_label", cmd_redo_label, Frame::Read},
    {"can_undo", cmd_can_undo, Frame::Read},
    {"can_redo", cmd_can_redo, Frame::Read},
    {"clear_undo", cmd_clear_undo, Frame::Read},
    {"undo.begin", cmd_undo_begin, Frame::Read},
    {"undo.end", cmd_undo_end, Frame::Read},
};

// The reply goes out only after COMMIT; an error from the handler or from the commit itself is
// returned in its place.
Result<Reply> run_transactional(Library& lib, const StoreCommand& c, const Json& args) {
  ORV_ASSIGN(Transaction tx, Transaction::begin(lib.conn));
  ORV_ASSIGN(Reply reply, c.handler(lib, args));
  ORV_TRY(tx.commit());
  return reply;
}

Result<Reply> run_undoable(Library& lib, const StoreCommand& c, const Json& args) {
  std::string label(c.label);
  // Must come before the handler, which may change the very rows the label is read from.
  if (c.label_of) {
    ORV_ASSIGN(label, c.label_of(lib, args));
  }
  return store_run_undoable(lib, std::move(label), c.handler, args);
}

}  // namespace

Result<Reply> store_run_undoable(Library& lib, std::string label, CommandHandler handler, const Json& args) {
  ORV_ASSIGN(Transaction tx, Transaction::begin(lib.conn));
  // Inside a group the command makes no step of its own: its label goes unused and pushing is left
  // to cmd_undo_end. The transaction still covers this one command.
  if (lib.undo.depth > 0) {
    ORV_ASSIGN(Reply reply, handler(lib, args));
    ORV_TRY(tx.commit());
    return reply;
  }
  ORV_TRY(undo_step_begin(lib, std::move(label)));
  // Kept as a Result rather than unwrapped by ORV_ASSIGN, which would return before the step just
  // begun could be discarded.
  auto reply = handler(lib, args);
  if (!reply.ok()) {
    undo_step_discard(lib);
    return reply;
  }
  // Finished before COMMIT but held in a local until after it, so a failed commit never leaves a
  // step on the stack for changes that were not kept.
  ORV_ASSIGN(auto step, undo_step_finish(lib));
  ORV_TRY(tx.commit());
  if (step) {
    undo_push_step(lib.undo, std::move(*step));
    reply_emit_one(*reply, kEventUndoChanged);
  }
  return reply;
}

TableOutcome store_dispatch(Library& lib, std::string_view method, const Json& args) {
  for (const auto& c : kStoreCommands) {
    if (c.name != method) continue;
    switch (c.frame) {
      case Frame::Undoable: return run_undoable(lib, c, args);
      case Frame::Transactional: return run_transactional(lib, c, args);
      case Frame::Read:
      case Frame::Plain: return c.handler(lib, args);
    }
  }
  return std::nullopt;
}

}  // namespace orvane
