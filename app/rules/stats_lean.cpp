#include "rules/stats_lean.h"

#include <optional>
#include <type_traits>

namespace stats {

namespace {

// The one list of the lean shape's fields, in order: `put` gets each key and its value (text,
// integer, boolean, text that may be missing, or a time that may be missing; a missing one
// stands as null). With `only_set`, a missing value and a false flag are left out: the core
// reads an absent member as null or false.
template <class Put>
void lean_fields(const models::Task& task, bool title, bool created, bool only_set, Put&& put) {
  put("id", task.id);
  put("genre_id", task.genre_id);
  put("minutes", task.minutes);
  if (!only_set || task.due_at) put("due_at", task.due_at);
  if (!only_set || task.completed) put("completed", task.completed);
  if (!only_set || task.completed_at) put("completed_at", task.completed_at);
  if (!only_set || task.parent_id) put("parent_id", task.parent_id);
  if (!only_set || task.is_project) put("is_project", task.is_project);
  if (title) put("title", task.title);
  if (created) put("created_at", std::optional<timefmt::AwareDateTime>(task.created_at));
}

void append_value(std::string& out, const std::string& text) { corebridge::append_json_string(out, text); }
void append_value(std::string& out, std::int64_t n) { out += std::to_string(n); }
void append_value(std::string& out, bool b) { out += b ? "true" : "false"; }
void append_value(std::string& out, const std::optional<std::string>& text) {
  if (text) append_value(out, *text);
  else out += "null";
}
// ISO text is plain ASCII: it needs no escape.
void append_value(std::string& out, const std::optional<timefmt::AwareDateTime>& time) {
  if (!time) {
    out += "null";
    return;
  }
  out += '"';
  timefmt::append_iso(out, *time);
  out += '"';
}

}  // namespace

// Written straight to text for the long lists: the overview and the insights send every task of
// the library, and building a JSON object per task cost more than the commands themselves.
void append_lean_task(std::string& out, const models::Task& task, bool title, bool created) {
  out += '{';
  bool first = true;
  lean_fields(task, title, created, true, [&](const char* key, const auto& value) {
    out += first ? "\"" : ", \"";
    first = false;
    out += key;
    out += "\": ";
    append_value(out, value);
  });
  out += '}';
}

template <class T>
void append_lean_tasks(std::string& out, const std::vector<T>& tasks, bool title, bool created) {
  out += '[';
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    if (i) out += ", ";
    append_lean_task(out, models::task_of(tasks[i]), title, created);
  }
  out += ']';
}
template void append_lean_tasks(std::string&, const std::vector<models::Task>&, bool, bool);
template void append_lean_tasks(std::string&, const std::vector<models::TaskPtr>&, bool, bool);

// The fields of lean_fields, assigned one by one so that each text reuses the storage it has.
void keep_lean_fields(models::Task& kept, const models::Task& task) {
  kept.id = task.id;
  kept.genre_id = task.genre_id;
  kept.minutes = task.minutes;
  kept.due_at = task.due_at;
  kept.completed = task.completed;
  kept.completed_at = task.completed_at;
  kept.parent_id = task.parent_id;
  kept.is_project = task.is_project;
  kept.title = task.title;
  kept.created_at = task.created_at;
}

corebridge::Json lean_task(const models::Task& task, bool title) {
  corebridge::Json out = corebridge::Json::object();
  lean_fields(task, title, false, false, [&](const char* key, const auto& value) {
    using Value = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<Value, std::optional<std::string>>)
      out[key] = value ? corebridge::Json(*value) : corebridge::Json(nullptr);
    else if constexpr (std::is_same_v<Value, std::optional<timefmt::AwareDateTime>>)
      out[key] = value ? corebridge::Json(timefmt::to_iso(*value)) : corebridge::Json(nullptr);
    else out[key] = value;
  });
  return out;
}

}  // namespace stats
