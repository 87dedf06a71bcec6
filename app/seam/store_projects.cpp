// Store: projects and their work sessions, pushes and strikes, task order and reminder flags.
#include "seam/store_answers.h"
#include "seam/store_core.h"

namespace store_core {

using corebridge::Json;

namespace {

// Starts an argument object with one text entry; methods that need more keys add them to the
// object it returns.
Json one(const char* key, const std::string& value) {
  Json args = Json::object();
  args[key] = value;
  return args;
}

// Takes the object by value, so a finished one is moved in or passed as a temporary, and any "now"
// already in it is overwritten.
Json with_now(Json args) {
  args["now"] = _now();
  return args;
}

}  // namespace

std::vector<models::Task> Store::work_sessions(const std::string& project_id) {
  return answers::task_list(_quiet("work_sessions", one("project_id", project_id)));
}

// A missing due date is sent as an explicit null, and an empty session list as an empty array, so
// both keys are present in each call.
std::optional<models::Task> Store::split_project(const std::string& task_id,
                                                 const std::optional<timefmt::AwareDateTime>& due_at,
                                                 const std::vector<SessionPlan>& sessions) {
  Json args = one("task_id", task_id);
  args["due_at"] = due_at ? Json(timefmt::to_iso(*due_at)) : Json();
  Json plan = Json::array();
  // Each session becomes a two-element array of start and minutes, in the caller's order: sessions
  // of 30 and 45 minutes give [[start1, 30], [start2, 45]].
  for (const auto& [start, minutes] : sessions) plan.push_back(Json::array({timefmt::to_iso(start), minutes}));
  args["sessions"] = std::move(plan);
  return answers::task_or_none(_call("split_project", with_now(std::move(args))));
}

std::optional<models::Task> Store::unmake_project(const std::string& task_id) {
  return answers::task_or_none(_call("unmake_project", with_now(one("task_id", task_id))));
}

std::int64_t Store::completed_session_minutes(const std::string& project_id) {
  return corebridge::_to_int(_quiet("completed_session_minutes", one("project_id", project_id)));
}

std::optional<models::Task> Store::reschedule_one_week(const std::string& task_id) {
  return answers::task_or_none(_call("reschedule_one_week", with_now(one("task_id", task_id))));
}

// The current time goes along because the answer depends on which week it is; strike_count below
// is not tied to a week and sends the task's id alone.
std::int64_t Store::strikes_this_week() {
  return corebridge::_to_int(_quiet("strikes_this_week", with_now(Json::object())));
}

std::int64_t Store::strike_count(const std::string& task_id) {
  return corebridge::_to_int(_quiet("strike_count", one("task_id", task_id)));
}

// The order of the ids is the request itself, so they are passed on exactly as given, without
// sorting.
void Store::reorder_tasks(const std::string& genre_id, const std::vector<std::string>& ids) {
  Json args = one("genre_id", genre_id);
  args["ids"] = answers::text_list(ids);
  _call("reorder_tasks", args);
}

void Store::mark_notified(const std::string& task_id, const std::string& bucket) {
  Json args = one("task_id", task_id);
  args["bucket"] = bucket;
  _quiet("mark_notified", args);
}

}  // namespace store_core
