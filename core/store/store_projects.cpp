/*
 * Splits a task into work sessions, joins them again and keeps the project row in step with its
 * sessions. A session is an ordinary row in tasks whose parent_id names the project.
 * cmd_split_project replaces the open sessions and then calls projects_refresh_from_sessions,
 * which derives the project's minutes, due time and completion; the task commands call it too
 * after they change a session. A change of the project's due time goes to
 * feeds_links_following_due before the row is written, while the old time is still at hand.
 */
#include "core/store/store_projects.h"

#include <algorithm>
#include <vector>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/base/text_trim.h"
#include "core/base/uuid.h"
#include "core/rules/time_args.h"
#include "core/store/feeds_links_follow.h"
#include "core/store/store_genres.h"
#include "core/base/text_limits.h"

namespace orvane {

namespace {

// Each session counts for at least one minute, so 0 and 25 add up to 26.
std::int64_t session_minutes_sum(const std::vector<TaskRow>& sessions) {
  std::int64_t total = 0;
  for (const auto& s : sessions) total += std::max<std::int64_t>(s.minutes, 1);
  return total;
}

// Compares moments, not their written form, so the same instant with another offset is no
// difference.
bool due_differs(const std::optional<AwareTime>& a, const std::optional<AwareTime>& b) {
  if (a.has_value() != b.has_value()) return true;
  return a && a->instant != b->instant;
}

// A session leaves with its strikes.
Status soft_delete_session(Connection& conn, const std::string& id) {
  ORV_TRY(store_soft_delete_where(conn, "strikes", "task_id = ?", sql_text(id)));
  return store_soft_delete_where(conn, "tasks", "id = ?", sql_text(id));
}

// A session as requested. It may have no start, and its minutes are as the caller gave them;
// cmd_split_project raises them to at least 1.
struct SessionPair {
  std::optional<AwareTime> start;
  std::int64_t minutes;
};

// Reads the whole list before the caller writes anything, and a single malformed pair fails the
// command.
Result<std::vector<SessionPair>> read_sessions(const Json& args, std::int32_t offset_s) {
  const Json* list = args.is_object() ? json_get_member(args, "sessions") : nullptr;
  if (!list || !list->is_array()) return core_error_bad_arguments("missing list argument 'sessions'");
  std::vector<SessionPair> out;
  for (const auto& e : *list) {
    if (!e.is_array() || e.size() != 2) return core_error_bad_arguments("sessions must be [[iso, minutes], ...]");
    // args_opt_iso looks a member up by key, so the bare array element is wrapped in an object for
    // it.
    Json holder = Json::object();
    holder["d"] = e[0];
    ORV_ASSIGN(auto start, args_opt_iso(holder, "d", offset_s));
    auto minutes = json_int_lenient(e[1]);
    if (!minutes) return core_error_bad_arguments("session minutes");
    out.push_back({start, *minutes});
  }
  return out;
}

// Reads the task again, so the answer shows what projects_refresh_from_sessions wrote and not the
// caller's older copy.
Result<Reply> answer_task(Connection& conn, std::string_view id, const AwareTime& now) {
  ORV_ASSIGN(auto task, store_get_task(conn, id, now));
  Reply reply(store_task_json_opt(task));
  return reply_emit(reply, {kEventTasksChanged, kEventChanged});
}

}  // namespace

// A blank project title gives "Project Worktime: Project". The prefix adds 18 characters, so a
// title that fits by itself may have to be cut here.
std::string projects_session_title(std::string_view project_title) {
  std::string_view trimmed = text_trim_unicode(project_title);
  std::string title = "Project Worktime: " + std::string(trimmed.empty() ? "Project" : trimmed);
  return limits_truncate_chars(title, kTaskTitleMax);
}

// Renames every live session of the project, completed ones included.
Result<int> store_retitle_sessions(Connection& conn, const TaskRow& project) {
  return conn.run("UPDATE tasks SET title = ? WHERE parent_id = ? AND deleted_at IS NULL",
                  {sql_text(projects_session_title(project.title)), sql_text(project.id)});
}

Status projects_refresh_from_sessions(Connection& conn, std::string_view project_id, const AwareTime& now,
                                      bool notify_links) {
  ORV_ASSIGN(auto found, store_get_task(conn, project_id, now));
  // Callers pass a parent id without checking it, so a parent that is gone or is a plain task is
  // left alone and is no failure.
  if (!found || !found->is_project) return {};
  TaskRow project = std::move(*found);
  ORV_ASSIGN(auto sessions, projects_load_sessions(conn, project_id, now));
  // With no sessions the sum would be 0 and all_of would hold for the empty range, which would
  // mark the project completed. The row keeps its values instead.
  if (sessions.empty()) return {};
  bool changed = false;
  if (std::int64_t sum = session_minutes_sum(sessions); sum != project.minutes) {
    project.minutes = sum;
    changed = true;
  }
  // Sessions without a due time are passed over. If none has one, latest stays null and the
  // project keeps its own due time.
  const TaskRow* latest = nullptr;
  for (const auto& s : sessions)
    if (s.due_at && (!latest || s.due_at->instant > latest->due_at->instant)) latest = &s;
  if (latest && (!project.due_at || project.due_at->instant != latest->due_at->instant)) {
    // Needs the old and the new time together, so it has to run before project.due_at is
    // overwritten.
    if (notify_links)
      ORV_TRY(feeds_links_following_due(conn, project.id, project.due_at, latest->due_at, now.offset_s));
    project.due_at = latest->due_at;
    changed = true;
  }
  const bool all_done = std::all_of(sessions.begin(), sessions.end(), [](const TaskRow& s) { return s.completed; });
  // The completion time is the moment of this refresh, not that of a session. A project that was
  // completed before keeps its time, and a single open session clears it.
  if (all_done && !project.completed) {
    project.completed = true;
    project.completed_at = now;
    changed = true;
  } else if (!all_done && project.completed) {
    project.completed = false;
    project.completed_at.reset();
    changed = true;
  }
  // Avoids writing the row when it already agrees with its sessions.
  if (!changed) return {};
  return store_update_task_row(conn, project);
}

Result<Reply> cmd_split_project(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(std::string task_id, args_str(args, "task_id"));
  ORV_ASSIGN(auto due, args_opt_iso(args, "due_at", now.offset_s));
  ORV_ASSIGN(auto pairs, read_sessions(args, now.offset_s));

  ORV_ASSIGN(auto found, store_get_task(lib.conn, task_id, now));
  // Sessions cannot be split further. They, and ids that are not found, get an empty reply with
  // nothing written and no event.
  if (!found || found->is_session()) return Reply();
  TaskRow project = std::move(*found);
  if (due_differs(project.due_at, due))
    ORV_TRY(feeds_links_following_due(lib.conn, project.id, project.due_at, due, now.offset_s));
  project.is_project = true;
  project.due_at = due;
  ORV_TRY(store_update_task_row(lib.conn, project));

  // Only open sessions are replaced. Completed ones stay and still count: one done session of 50
  // minutes and two new ones of 30 make a project of 110.
  ORV_ASSIGN(auto sessions, projects_load_sessions(lib.conn, project.id, now));
  for (const auto& s : sessions)
    if (!s.completed) ORV_TRY(soft_delete_session(lib.conn, s.id));

  const std::string title = projects_session_title(project.title);
  // Read after the old open sessions were deleted. The new ones follow from there in the order
  // given: a count of 4 and two pairs give places 4 and 5.
  ORV_ASSIGN(std::int64_t first_sort, store_open_task_count(lib.conn, project.genre_id));
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    TaskRow s;
    s.id = uuid_v4_text(lib.id_queue);
    s.genre_id = project.genre_id;
    s.title = title;
    s.minutes = std::max<std::int64_t>(pairs[i].minutes, 1);
    s.due_at = pairs[i].start;
    s.created_at = now;
    s.sort_order = first_sort + static_cast<std::int64_t>(i);
    s.parent_id = project.id;
    ORV_TRY(store_insert_task_row(lib.conn, s));
  }
  // This may override the due time stored above: as soon as one live session has a start, the
  // latest of them becomes the project's due time. The requested one lasts only when no session is
  // dated.
  ORV_TRY(projects_refresh_from_sessions(lib.conn, project.id, now, true));
  return answer_task(lib.conn, project.id, now);
}

Result<Reply> cmd_unmake_project(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(std::string task_id, args_str(args, "task_id"));
  ORV_ASSIGN(auto found, store_get_task(lib.conn, task_id, now));
  if (!found) return Reply();
  // A task that is not a project is answered as it stands, without an event.
  if (!found->is_project) return Reply(store_task_json(*found));
  TaskRow task = std::move(*found);
  ORV_ASSIGN(auto sessions, projects_load_sessions(lib.conn, task.id, now));
  // Summed before the sessions are deleted, completed ones included: sessions of 25 and 50 leave a
  // task of 75 minutes. A project without sessions keeps its own number. Due time and completion
  // are not touched.
  const std::int64_t minutes = sessions.empty() ? task.minutes : session_minutes_sum(sessions);
  for (const auto& s : sessions) ORV_TRY(soft_delete_session(lib.conn, s.id));
  task.is_project = false;
  task.minutes = std::max<std::int64_t>(minutes, 1);
  ORV_TRY(store_update_task_row(lib.conn, task));
  return answer_task(lib.conn, task.id, now);
}

}  // namespace orvane
