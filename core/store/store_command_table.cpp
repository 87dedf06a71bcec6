/*
 * Binds the store's command names to their handlers and keeps the undo bookkeeping around those
 * that can be undone. store_run_undoable runs a handler inside a transaction and, outside a group,
 * turns what it did into one step on the undo stack. The small handlers here read or change the
 * same state in lib.undo. cmd_undo_begin and cmd_undo_end open and close a step by hand, and while
 * lib.undo.depth is above zero the commands in between add no step of their own.
 */
#include "core/store/store_command_table.h"

#include <string>

#include "core/base/args.h"
#include "core/rules/time_args.h"
#include "core/store/store_genres.h"
#include "core/store/store_projects.h"
#include "core/store/store_task_commands.h"
#include "core/store/store_tasks.h"
#include "core/store/undo.h"

namespace orvane {

namespace {

// Words the label from store_push_days, the same value cmd_reschedule_one_week moves the task by,
// so label and effect agree. That function answers 1 to 7, so the last line sees 2 to 6: 3 gives
// "Push 3 days".
Result<std::string> push_label(Library& lib, const Json&) {
  ORV_ASSIGN(std::int64_t days, store_push_days(lib.conn));
  if (days == 1) return std::string("Push 1 day");
  if (days == 7) return std::string("Push 1 week");
  return "Push " + std::to_string(days) + " days";
}

Result<Reply> cmd_undo(Library& lib, const Json&) { return store_undo(lib); }
Result<Reply> cmd_redo(Library& lib, const Json&) { return store_redo(lib); }

// The newest step sits at the back of either stack. An empty stack answers null, not an error.
Json top_label(const UndoStack& stack) { return stack.empty() ? Json() : Json(stack.back().label); }
Result<Reply> cmd_undo_label(Library& lib, const Json&) { return Reply(top_label(lib.undo.undo_stack)); }
Result<Reply> cmd_redo_label(Library& lib, const Json&) { return Reply(top_label(lib.undo.redo_stack)); }
Result<Reply> cmd_can_undo(Library& lib, const Json&) { return Reply(Json(!lib.undo.undo_stack.empty())); }
Result<Reply> cmd_can_redo(Library& lib, const Json&) { return Reply(Json(!lib.undo.redo_stack.empty())); }

Result<Reply> cmd_clear_undo(Library& lib, const Json&) {
  undo_clear_stacks(lib.undo);
  // No step is left that could write over what a merge pulled.
  if (lib.turns) lib.turns->forget_pulled();
  Reply reply;
  // Sent even when both stacks were empty already, so the event does not prove that a step was
  // dropped.
  reply_emit_one(reply, kEventUndoChanged);
  return reply;
}

Result<Reply> cmd_undo_begin(Library& lib, const Json& args) {
  // A missing label becomes an empty text; the command does not fail for it.
  ORV_TRY(undo_step_begin(lib, args_opt_str(args, "label").value_or("")));
  return Reply();
}

Result<Reply> cmd_undo_end(Library& lib, const Json&) {
  // The step can come back empty. Then the answer is false, nothing is pushed and no event goes
  // out.
  ORV_ASSIGN(auto step, undo_step_finish(lib));
  Reply reply(Json(step.has_value()));
  if (step) {
    undo_push_step(lib.undo, std::move(*step));
    reply_emit_one(reply, kEventUndoChanged);
  }
  return reply;
}

// Entries differ in how they get their label. "toggle_complete" has "Reopen task" here only as a
// start value, since its handler sets the final one, and "reschedule_one_week" has an empty label
// and computes it with push_label. The commands that work on the undo stacks are themselves
// library commands, not undoable ones.
constexpr CommandSpec kStoreCommands[] = {
    library_command("genres", cmd_genres, CommandFrame::Read),
    library_command("genre", cmd_genre, CommandFrame::Read),
    undoable_command("add_genre", cmd_add_genre, "Add list"),
    undoable_command("update_genre", cmd_update_genre, "Edit list"),
    undoable_command("delete_genre", cmd_delete_genre, "Delete list"),
    undoable_command("reorder_genres", cmd_reorder_genres, "Reorder lists"),
    library_command("set_genre_window", cmd_set_genre_window, CommandFrame::Transactional),
    library_command("upsert_genre", cmd_upsert_genre, CommandFrame::Transactional),
    library_command("tombstone_everything", cmd_tombstone_everything, CommandFrame::Transactional),
    library_command("task", cmd_task, CommandFrame::Read),
    library_command("tasks", cmd_tasks, CommandFrame::Read),
    library_command("strike_count", cmd_strike_count, CommandFrame::Read),
    library_command("strikes_this_week", cmd_strikes_this_week, CommandFrame::Read),
    library_command("work_sessions", cmd_work_sessions, CommandFrame::Read),
    library_command("completed_session_minutes", cmd_completed_session_minutes, CommandFrame::Read),
    undoable_command("add_task", cmd_add_task, "Add task"),
    undoable_command("update_task", store_write_task, "Edit task"),
    undoable_command("toggle_complete", cmd_toggle_complete, "Reopen task"),
    undoable_command("reschedule_one_week", cmd_reschedule_one_week, {}, push_label),
    undoable_command("delete_task", cmd_delete_task, "Delete task"),
    undoable_command("reorder_tasks", cmd_reorder_tasks, "Reorder tasks"),
    library_command("mark_notified", cmd_mark_notified, CommandFrame::Plain),
    library_command("insert_task", cmd_insert_task, CommandFrame::Transactional),
    library_command("upsert_strike", cmd_upsert_strike, CommandFrame::Transactional),
    undoable_command("split_project", cmd_split_project, "Plan project"),
    undoable_command("unmake_project", cmd_unmake_project, "Convert to task"),
    library_command("undo", cmd_undo, CommandFrame::Read),
    library_command("redo", cmd_redo, CommandFrame::Read),
    library_command("undo_label", cmd_undo_label, CommandFrame::Read),
    library_command("redo_label", cmd_redo_label, CommandFrame::Read),
    library_command("can_undo", cmd_can_undo, CommandFrame::Read),
    library_command("can_redo", cmd_can_redo, CommandFrame::Read),
    library_command("clear_undo", cmd_clear_undo, CommandFrame::Read),
    library_command("undo.begin", cmd_undo_begin, CommandFrame::Read),
    library_command("undo.end", cmd_undo_end, CommandFrame::Read),
};

}  // namespace

Result<Reply> store_run_undoable(Library& lib, std::string label, LibraryHandler handler, const Json& args) {
  // Opened before the undo step, so every write of the handler falls inside it. Each early return
  // below leaves tx uncommitted.
  ORV_ASSIGN(Transaction tx, Transaction::begin(lib.conn));
  // Inside a group the step belongs to whoever opened it: the label passed in goes unused, and
  // nothing is pushed or announced here.
  if (lib.undo.depth > 0) {
    ORV_ASSIGN(Reply reply, handler(lib, args));
    ORV_TRY(tx.commit());
    return reply;
  }
  ORV_TRY(undo_step_begin(lib, std::move(label)));
  // A handler that ran inside a group may have left its label behind, because the branch above
  // does not take it. Without this reset it would name the next step.
  lib.undo.command_label.reset();
  // Kept as a result and tested by hand, because a failure has to discard the open step before
  // returning.
  auto reply = handler(lib, args);
  if (!reply.ok()) {
    undo_step_discard(lib);
    return reply;
  }
  // A handler may replace the label once it knows what it did, as cmd_toggle_complete does. This
  // must come before undo_step_finish, which takes the open step away.
  if (lib.undo.command_label && lib.undo.open) lib.undo.open->label = std::move(*lib.undo.command_label);
  lib.undo.command_label.reset();
  ORV_ASSIGN(auto step, undo_step_finish(lib));
  // The finished step is still a local value here, so a failed commit drops it and the stacks stay
  // untouched.
  ORV_TRY(tx.commit());
  if (step) {
    undo_push_step(lib.undo, std::move(*step));
    reply_emit_one(*reply, kEventUndoChanged);
  }
  return reply;
}

CommandTable store_command_table() { return kStoreCommands; }

}  // namespace orvane
