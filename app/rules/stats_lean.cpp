#include "rules/stats_lean.h"

namespace stats {

namespace {

void append_time(std::string& out, const std::optional<timefmt::AwareDateTime>& t) {
  if (t) corebridge::append_json_string(out, timefmt::to_iso(*t));
  else out += "null";
}

}  // namespace

// Written straight to text: the overview and the insights send every task of the library, and
// building a JSON object per task cost more than the commands themselves.
void append_lean_task(std::string& out, const models::Task& task, bool title) {
  out += "{\"id\": ";
  corebridge::append_json_string(out, task.id);
  out += ", \"genre_id\": ";
  corebridge::append_json_string(out, task.genre_id);
  out += ", \"minutes\": ";
  out += std::to_string(task.minutes);
  out += ", \"due_at\": ";
  append_time(out, task.due_at);
  out += task.completed ? ", \"completed\": true" : ", \"completed\": false";
  out += ", \"completed_at\": ";
  append_time(out, task.completed_at);
  out += ", \"parent_id\": ";
  if (task.parent_id) corebridge::append_json_string(out, *task.parent_id);
  else out += "null";
  out += task.is_project ? ", \"is_project\": true" : ", \"is_project\": false";
  if (title) {
    out += ", \"title\": ";
    corebridge::append_json_string(out, task.title);
  }
  out += '}';
}

void append_lean_tasks(std::string& out, const std::vector<models::Task>& tasks, bool title) {
  out += '[';
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    if (i) out += ", ";
    append_lean_task(out, tasks[i], title);
  }
  out += ']';
}

corebridge::Json lean_task(const models::Task& task, bool title) {
  std::string text;
  append_lean_task(text, task, title);
  return corebridge::json_loads(text);
}

}  // namespace stats
