// Store: reading, adding, editing, completing and deleting single tasks.
#include <utility>

#include "seam/store_answers.h"
#include "seam/store_core.h"

namespace store_core {

using corebridge::Json;

namespace {

// Only an absent text becomes null; a present but empty one is sent as an empty string, which
// keeps the two apart.
Json nullable(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

Json iso_or_null(const std::optional<timefmt::AwareDateTime>& t) { return t ? Json(timefmt::to_iso(*t)) : Json(); }

Json task_id_args(const std::string& task_id) {
  Json args = Json::object();
  args["task_id"] = task_id;
  return args;
}

}  // namespace

// Copied out of the kept listing, so the caller may change the result freely; task() below asks
// the core for its one task instead.
std::vector<models::Task> Store::tasks(const std::optional<std::string>& genre_id) { return listing().copies(genre_id); }

std::optional<models::Task> Store::task(const std::string& task_id) {
  return answers::task_or_none(_quiet("task", task_id_args(task_id)));
}

// The returned task is built from the core's answer, not from the NewTask passed in.
models::Task Store::add_task(const NewTask& task) {
  Json args = Json::object();
  args["genre_id"] = task.genre_id;
  args["title"] = task.title;
  args["description"] = task.description;
  args["minutes"] = task.minutes;
  args["due_at"] = iso_or_null(task.due_at);
  args["is_project"] = task.is_project;
  args["parent_id"] = nullable(task.parent_id);
  args["emit"] = task.emit_events;
  args["now"] = _now();
  return corebridge::task_from_dict(_call("add_task", args));
}

void Store::update_task(const std::string& task_id, const TaskEdit& edit) {
  // Null keeps a text; minutes and the due date are left out to keep them.
  Json args = task_id_args(task_id);
  // An edit of the title alone sends the new title, null for description and genre_id, and no
  // minutes or due_at key.
  args["title"] = nullable(edit.title);
  args["description"] = nullable(edit.description);
  args["genre_id"] = nullable(edit.genre_id);
  if (edit.minutes) args["minutes"] = *edit.minutes;
  // Three cases: a kept due date sends no key, an edit to no date sends null, and a new date sends
  // its ISO text. Sending null for a kept date would mix up the first two.
  if (!edit.due_at.keeps()) args["due_at"] = iso_or_null(edit.due_at.value());
  args["now"] = _now();
  _call("update_task", args);
}

std::optional<models::Task> Store::toggle_complete(const std::string& task_id, const std::optional<bool>& completed) {
  Json args = task_id_args(task_id);
  args["now"] = _now();
  // Tests whether a value was given, not the value itself, so an explicit false is still sent.
  if (completed) args["completed"] = *completed;  // left out, the core flips the state
  return answers::task_or_none(_call("toggle_complete", args));
}

void Store::delete_task(const std::string& task_id) {
  Json args = task_id_args(task_id);
  args["now"] = _now();
  _call("delete_task", args);
}

}  // namespace store_core
