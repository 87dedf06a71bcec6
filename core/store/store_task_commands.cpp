/*
 * Carries out the task commands: add, edit, complete, push, delete and reorder, and the plainer
 * writes for reminder marks, ready-made tasks and strikes. The commands on a single task mostly
 * load a TaskRow, change the copy and write it back. When the task edited, completed, pushed or
 * deleted is a session, its project is then brought in line through
 * projects_refresh_from_sessions. Due times that change are reported to feeds_links_following_due
 * before the new row is written. The plainer writes answer without events.
 */
#include "core/store/store_task_commands.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/base/text_trim.h"
#include "core/base/uuid.h"
#include "core/rules/time_args.h"
#include "core/store/feeds_links_follow.h"
#include "core/store/meta.h"
#include "core/store/store_genres.h"
#include "core/store/store_projects.h"
#include "core/base/text_limits.h"

namespace orvane {

namespace {

// Used by cmd_add_task when no readable minutes are given.
constexpr std::int64_t kDefaultMinutes = 30;
// The only columns mark_notified may name.
constexpr std::array<std::string_view, 4> kReminderBuckets = {"notified_1d", "notified_6h", "notified_1h",
                                                              "notified_due_day"};

// Trims first, so a title of blanks is refused and the length limit applies to what is stored.
Result<std::string> read_title(const std::string& raw) {
  std::string title(text_trim_unicode(raw));
  if (title.empty()) return core_error_value("Task title is required");
  ORV_TRY(limits_too_long_message(title, kTaskTitleMax, "Task title"));
  return title;
}

// Unlike a title, a description may be empty after trimming.
Result<std::string> read_description(const std::string& raw) {
  std::string description(text_trim_unicode(raw));
  ORV_TRY(limits_too_long_message(description, kTaskDescriptionMax, "Description"));
  return description;
}

// A missing or unreadable value gives the fallback, but a readable one out of range is pulled to
// the nearest bound: 0 becomes 1, while a text that is no number leaves the fallback.
std::int64_t read_minutes(const Json* value, std::int64_t fallback) {
  if (!value) return fallback;
  auto m = json_int_lenient(*value);
  return m ? std::clamp<std::int64_t>(*m, 1, kTaskMinutesMax) : fallback;
}

// The same moment written with another offset is no change: 10:00 at +02:00 equals 08:00 at
// +00:00. Such an edit therefore keeps the reminder marks and is not reported to the links.
bool due_changed(const std::optional<AwareTime>& a, const std::optional<AwareTime>& b) {
  if (a.has_value() != b.has_value()) return true;
  return a && a->instant != b->instant;
}

// A missing member, or one that is not a boolean, matches neither true nor false. That is how
// "emit" is on by default and "feed_write" off.
bool is_bool(const Json& args, std::string_view key, bool value) {
  const Json* m = json_get_member(args, key);
  return m && m->is_boolean() && m->get<bool>() == value;
}

Reply task_changed(Reply reply) { return reply_emit(reply, {kEventTasksChanged, kEventChanged}); }
Reply task_changed(Json value) { return task_changed(Reply(std::move(value))); }

// The task's record as the answer's text: written once, not parsed into a value and written again.
Reply task_record(const TaskRow& t) {
  Reply reply;
  reply.text.emplace();
  store_task_json_write(*reply.text, t);
  return reply;
}

}  // namespace

// Answers 1 to 7 for whatever is stored: "3" gives 3, while "0", "12" and text that is no number
// give 7. Both the push and its undo label rely on this.
Result<std::int64_t> store_push_days(Connection& conn) {
  ORV_ASSIGN(auto text, meta_get(conn, "push_days"));
  if (!text) return std::int64_t{7};
  // Trimmed signed decimal text; a value beyond 1..6 (or none) means a week.
  auto days = json_int_lenient(Json(*text));
  return days && *days >= 1 && *days <= 6 ? *days : std::int64_t{7};
}

// Moves the due time by whole days and writes the row. The caller's task is changed too. A task
// without a due time only has its reminder marks cleared.
Status store_push_task(Connection& conn, TaskRow& task, std::int32_t offset_s, std::int64_t days) {
  if (task.due_at) {
    const std::optional<AwareTime> old_due = task.due_at;
    // The days are added to the wall-clock reading, so 09:00 stays 09:00: 3 days are 259200
    // seconds. The result is turned back into a moment with the offset passed in.
    WallMicros wall = task.due_at->wall() + std::chrono::seconds(days * 86400);
    auto y = static_cast<int>(date::year_month_day(date::floor<date::days>(wall)).year());
    // Tested before the conversion, so a push past the year 9999 fails before anything is written.
    if (y < 1 || y > 9999) return timeutil_err_date_range();
    ORV_ASSIGN(AwareTime moved, timeutil_local_datetime(wall, offset_s));
    task.due_at = moved;
    ORV_TRY(feeds_links_following_due(conn, task.id, old_due, task.due_at, offset_s));
  }
  // The marks belong to reminders for the old due time. Left in place, they would count as already
  // given for the new one.
  task.clear_reminders();
  return store_update_task_row(conn, task);
}

// Reads the arguments it can reject before it asks the library for a list, then builds the row and
// inserts it.
Result<Reply> cmd_add_task(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(std::string genre_id, args_str(args, "genre_id"));
  ORV_ASSIGN(std::string raw_title, args_str(args, "title"));
  ORV_ASSIGN(std::string title, read_title(raw_title));
  ORV_ASSIGN(std::string description, read_description(args_opt_str(args, "description").value_or("")));
  const std::int64_t minutes = read_minutes(json_get_present(args, "minutes"), kDefaultMinutes);
  ORV_ASSIGN(auto due, args_opt_iso(args, "due_at", now.offset_s));
  // The list that takes the task may be another than the one asked for, so the returned id
  // replaces the argument. The next free place has to be looked up after this, in the list really
  // used.
  ORV_ASSIGN(genre_id, store_list_taking_task(lib.conn, genre_id));
  TaskRow t;
  ORV_ASSIGN(t.sort_order, store_next_open_place(lib.conn, genre_id));
  t.id = uuid_v4_text(lib.id_queue);
  t.genre_id = genre_id;
  t.title = std::move(title);
  t.description = std::move(description);
  t.minutes = minutes;
  t.due_at = due;
  t.created_at = now;
  t.is_project = is_bool(args, "is_project", true);
  t.parent_id = args_opt_str(args, "parent_id");
  ORV_TRY(store_insert_task_row(lib.conn, t));
  // With "emit" false the caller gets the same record, just without the events.
  if (is_bool(args, "emit", false)) return task_record(t);
  return task_changed(task_record(t));
}

// Changes only what the arguments name; everything else keeps its stored value. It is registered
// as "update_task" and is also declared for use outside this table.
Result<Reply> store_write_task(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(std::string task_id, args_str(args, "task_id"));
  ORV_ASSIGN(auto found, store_get_task(lib.conn, task_id, now));
  if (!found) return core_error_value(std::string(kTaskGoneMessage));
  TaskRow task = std::move(*found);
  if (auto title = args_opt_str(args, "title")) {
    ORV_ASSIGN(task.title, read_title(*title));
  }
  if (auto description = args_opt_str(args, "description")) {
    ORV_ASSIGN(task.description, read_description(*description));
  }
  task.minutes = read_minutes(json_get_present(args, "minutes"), task.minutes);
  // With "feed_write" true a changed due time is not reported to the links, neither for this task
  // nor, through the refresh at the end, for its project.
  const bool feed_write = is_bool(args, "feed_write", true);
  bool changed_due = false;
  // Tests whether the member is there, not its value. Without it the stored due time stays; with
  // it, the result replaces the stored one even if that is no time at all.
  if (json_get_member(args, "due_at")) {
    ORV_ASSIGN(auto due, args_opt_iso(args, "due_at", now.offset_s));
    changed_due = due_changed(task.due_at, due);
    if (changed_due && !feed_write)
      ORV_TRY(feeds_links_following_due(lib.conn, task.id, task.due_at, due, now.offset_s));
    task.due_at = due;
  }
  if (auto genre = args_opt_str(args, "genre_id"); genre && !genre->empty() && *genre != task.genre_id) {
    ORV_ASSIGN(*genre, store_list_taking_task(lib.conn, *genre));
    // A project and its sessions stay in one list, so moving a session moves its project and all
    // the sibling sessions with it.
    const std::string root = task.is_session() ? *task.parent_id : task.id;
    ORV_TRY(store_move_task_and_sessions(lib.conn, root, *genre));
    // The move changed the rows in the database but not this copy, which is written back below and
    // would otherwise still carry the old list.
    task.genre_id = *genre;
  }
  if (changed_due) task.clear_reminders();
  ORV_TRY(store_update_task_row(lib.conn, task));
  // Session titles are made from the project's title, so they are written again after each edit of
  // a project.
  if (task.is_project) ORV_TRY(store_retitle_sessions(lib.conn, task));
  // New minutes or a new due time of a session change the totals of its project. This has to
  // follow the row write, because the refresh reads the sessions from the database.
  if (task.is_session()) ORV_TRY(projects_refresh_from_sessions(lib.conn, *task.parent_id, now, !feed_write));
  return task_changed(Json());
}

Result<Reply> cmd_toggle_complete(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(std::string task_id, args_str(args, "task_id"));
  ORV_ASSIGN(auto found, store_get_task(lib.conn, task_id, now));
  if (!found) return core_error_value(std::string(kTaskGoneMessage));
  TaskRow task = std::move(*found);
  const Json* given = json_get_member(args, "completed");
  // A boolean "completed" sets the state outright, so sending it twice does no harm. Without one
  // the state is flipped.
  const bool completing = given && given->is_boolean() ? given->get<bool>() : !task.completed;
  // store_run_undoable takes this as the name of the undo step, in place of the fixed label in the
  // command table.
  lib.undo.command_label = completing ? "Complete task" : "Reopen task";
  task.completed = completing;
  task.completed_at = completing ? std::optional<AwareTime>(now) : std::nullopt;
  ORV_TRY(store_update_task_completion(lib.conn, task));
  if (task.is_project) {
    ORV_ASSIGN(auto sessions, projects_load_sessions(lib.conn, task.id, now));
    if (completing) {
      for (auto& s : sessions) {
        // Sessions finished earlier keep their own completion time; only the open ones get the
        // project's.
        if (s.completed) continue;
        s.completed = true;
        s.completed_at = task.completed_at;
        ORV_TRY(store_update_task_completion(lib.conn, s));
      }
    } else if (!sessions.empty() &&
               std::all_of(sessions.begin(), sessions.end(), [](const TaskRow& s) { return s.completed; })) {
      // With every session done, the next refresh would complete the project again. Reopening the
      // last one keeps project and sessions in agreement. If a session is open already, none needs
      // to change.
      TaskRow& last = sessions.back();
      last.completed = false;
      last.completed_at.reset();
      ORV_TRY(store_update_task_completion(lib.conn, last));
    }
  } else if (task.is_session()) {
    ORV_TRY(projects_refresh_from_sessions(lib.conn, *task.parent_id, now, true));
  }
  return task_changed(task_record(task));
}

// Pushes a task by the number of days set in the library, which is a week only by default, and
// records a strike for it.
Result<Reply> cmd_reschedule_one_week(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(std::string task_id, args_str(args, "task_id"));
  ORV_ASSIGN(auto found, store_get_task(lib.conn, task_id, now));
  if (!found) return core_error_value(std::string(kTaskGoneMessage));
  // Nothing to push: no strike is added and no event is sent.
  if (!found->due_at) return Reply();
  TaskRow task = std::move(*found);
  ORV_ASSIGN(std::int64_t days, store_push_days(lib.conn));
  if (task.is_project) {
    ORV_ASSIGN(auto sessions, projects_load_sessions(lib.conn, task.id, now));
    // A project moves through its open sessions. Completed ones stay where they are, and the
    // refresh then takes the project's due time from the latest session.
    for (auto& s : sessions)
      if (!s.completed) ORV_TRY(store_push_task(lib.conn, s, now.offset_s, days));
    ORV_TRY(projects_refresh_from_sessions(lib.conn, task.id, now, true));
  } else {
    ORV_TRY(store_push_task(lib.conn, task, now.offset_s, days));
  }
  // One push makes one strike. For a project it is filed under the project itself, not under each
  // session that moved.
  ORV_TRY(lib.conn.run("INSERT INTO strikes (id, task_id, created_at) VALUES (?, ?, ?)",
                       {sql_text(uuid_v4_text(lib.id_queue)), sql_text(task.id), sql_text(timeutil_isoformat(now))}));
  if (task.is_session()) ORV_TRY(projects_refresh_from_sessions(lib.conn, *task.parent_id, now, true));
  // Read again because the refresh may have changed the project's row since the copy was loaded.
  ORV_ASSIGN(auto after, store_get_task(lib.conn, task.id, now));
  return task_changed(store_task_json_opt(after));
}

Result<Reply> cmd_delete_task(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(std::string task_id, args_str(args, "task_id"));
  // Loaded before the deletion, because the parent is needed afterwards. A task that is not found
  // is no failure: the deletes then match on the id alone.
  ORV_ASSIGN(auto task, store_get_task(lib.conn, task_id, now));
  const SqlValue id = sql_text(task_id);
  // Works from the outside in: the sessions' strikes, the sessions, the task's own strikes, the
  // task. For a task without sessions the first two match nothing.
  ORV_TRY(store_soft_delete_where(lib.conn, "strikes", "task_id IN (SELECT id FROM tasks WHERE parent_id = ?)", id));
  ORV_TRY(store_soft_delete_where(lib.conn, "tasks", "parent_id = ?", id));
  ORV_TRY(store_soft_delete_where(lib.conn, "strikes", "task_id = ?", id));
  ORV_TRY(store_soft_delete_where(lib.conn, "tasks", "id = ?", id));
  if (task && task->is_session()) {
    ORV_ASSIGN(auto project, store_get_task(lib.conn, *task->parent_id, now));
    if (project && project->is_project) {
      ORV_ASSIGN(auto sessions, projects_load_sessions(lib.conn, project->id, now));
      if (!sessions.empty()) {
        ORV_TRY(projects_refresh_from_sessions(lib.conn, project->id, now, true));
      } else {
        // The last session is gone, and the refresh leaves a project without sessions as it is. So
        // it is turned back into a plain task here, with the minutes and due time it had.
        project->is_project = false;
        ORV_TRY(store_update_task_row(lib.conn, *project));
      }
    }
  }
  return task_changed(Json());
}

Result<Reply> cmd_reorder_tasks(Library& lib, const Json& args) {
  ORV_ASSIGN(std::string genre_id, args_str(args, "genre_id"));
  ORV_ASSIGN(auto ids, args_id_list(args));
  // The list is part of the condition, so an id from another list is not renumbered, though it
  // still uses up a place: a, x, b with x elsewhere gives a 0 and b 2.
  ORV_ASSIGN(Statement st, lib.conn.prepare("UPDATE tasks SET sort_order = ? WHERE id = ? AND genre_id = ?"));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    ORV_TRY(st.reset());
    ORV_TRY(st.bind_all({sql_int(static_cast<std::int64_t>(i)), sql_text(ids[i]), sql_text(genre_id)}));
    ORV_TRY(st.step());
  }
  return task_changed(Json());
}

Result<Reply> cmd_mark_notified(Library& lib, const Json& args) {
  ORV_ASSIGN(std::string task_id, args_str(args, "task_id"));
  ORV_ASSIGN(std::string bucket, args_str(args, "bucket"));
  // The column name comes from the fixed array and not from the argument, since it is pasted into
  // the SQL. An unknown bucket matches nothing and the command still succeeds.
  for (std::string_view column : kReminderBuckets)
    if (column == bucket)
      ORV_TRY(lib.conn.run("UPDATE tasks SET " + std::string(column) + " = 1 WHERE id = ?", {sql_text(task_id)}));
  return Reply();
}

// Stores a complete task as given, with its own id, marks and completion. Title and description
// are not trimmed or measured and minutes are not clamped here, unlike in cmd_add_task.
Result<Reply> cmd_insert_task(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  const Json* member = json_get_member(args, "task");
  // The record may come under "task" or be the arguments themselves; "now" is read from the
  // arguments in both cases.
  const Json& t = member ? *member : args;
  auto required_text = [&](std::string_view key, const char* message) -> Result<std::string> {
    auto v = args_opt_str(t, key);
    if (!v) return core_error_bad_arguments(message);
    return *v;
  };
  auto opt_time = [&](std::string_view key) -> Result<std::optional<AwareTime>> {
    return timeutil_parse_iso_opt(args_opt_str(t, key), now.offset_s);
  };
  TaskRow row;
  ORV_ASSIGN(row.id, required_text("id", "task without id"));
  ORV_ASSIGN(row.genre_id, required_text("genre_id", "task without genre_id"));
  ORV_ASSIGN(row.title, required_text("title", "task without title"));
  const Json* minutes = json_get_present(t, "minutes");
  auto m = minutes ? json_int_lenient(*minutes) : std::nullopt;
  // No default applies here: minutes that are missing or unreadable fail the command.
  if (!m) return core_error_bad_arguments("task without minutes");
  row.minutes = *m;
  row.description = args_opt_str(t, "description").value_or("");
  ORV_ASSIGN(row.due_at, opt_time("due_at"));
  ORV_ASSIGN(row.completed_at, opt_time("completed_at"));
  ORV_ASSIGN(auto created, opt_time("created_at"));
  // Only the creation time falls back to now. A missing due or completion time stays empty.
  row.created_at = created.value_or(now);
  row.completed = args_flag(t, "completed");
  row.notified_1d = args_flag(t, "notified_1d");
  row.notified_6h = args_flag(t, "notified_6h");
  row.notified_1h = args_flag(t, "notified_1h");
  row.notified_due_day = args_flag(t, "notified_due_day");
  row.is_project = args_flag(t, "is_project");
  row.sort_order = args_opt_int(t, "sort_order").value_or(0);
  row.parent_id = args_opt_str(t, "parent_id");
  // Here the named list itself is checked. No other list is put in its place, as cmd_add_task
  // allows.
  ORV_TRY(store_require_live_list(lib.conn, row.genre_id));
  ORV_TRY(store_insert_task_row(lib.conn, row));
  return Reply();
}

Result<Reply> cmd_upsert_strike(Library& lib, const Json& args) {
  const Json* member = json_get_member(args, "strike");
  const Json& s = member ? *member : args;
  ORV_ASSIGN(std::string id, args_str(s, "id"));
  ORV_ASSIGN(std::string task_id, args_str(s, "task_id"));
  // Stored as the text given; it is not parsed as a time here.
  ORV_ASSIGN(std::string created_at, args_str(s, "created_at"));
  // The task is checked first, so that a strike is not written for a task the library does not
  // have.
  ORV_TRY(store_require_task_row(lib.conn, task_id));
  // A strike with a known id is overwritten, and a deleted one becomes live again, so sending the
  // same strike twice leaves one row.
  ORV_TRY(lib.conn.run(
      "INSERT INTO strikes (id, task_id, created_at) VALUES (?, ?, ?)\n"
      "         ON CONFLICT(id) DO UPDATE SET task_id = excluded.task_id, created_at = excluded.created_at,\n"
      "            deleted_at = NULL",
      {sql_text(id), sql_text(task_id), sql_text(created_at)}));
  return Reply();
}

}  // namespace orvane
