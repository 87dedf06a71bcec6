#include "rules/stats.h"

#include "core/rules/stats.h"
#include "library_core.hpp"
#include "rules/stats_lean.h"
#include "seam/corebridge.h"
#include "shell/prefs.h"

namespace stats {

namespace {

using corebridge::Json;

[[noreturn]] void refuse(const std::string& what) { throw orvane_core::TypeError(ORVANE_ERR_TYPE, what); }

std::int64_t integer(const Json& v, const std::string& key) {
  if (!v.is_number_integer()) refuse("'" + key + "' is not an integer");
  return v.get<std::int64_t>();
}

models::SliceStats slice(const Json& obj, const std::string& name) {
  if (!obj.is_object()) refuse("slice '" + name + "' is not an object");
  models::SliceStats s;
  for (const auto& [key, value] : obj.items()) {
    if (key == "completed_count") s.completed_count = integer(value, key);
    else if (key == "total_count") s.total_count = integer(value, key);
    else if (key == "completed_minutes") s.completed_minutes = integer(value, key);
    else if (key == "total_minutes") s.total_minutes = integer(value, key);
    else if (key == "remaining_minutes") s.remaining_minutes = integer(value, key);
    else if (key != "percent") refuse("SliceStats got an unexpected keyword argument '" + key + "'");
  }
  return s;
}

std::map<std::string, std::map<std::string, std::int64_t>> by_genre(const Json& obj) {
  if (!obj.is_object()) refuse("'by_genre' is not an object");
  std::map<std::string, std::map<std::string, std::int64_t>> out;
  for (const auto& [genre, counters] : obj.items()) {
    auto& entry = out[genre];
    if (!counters.is_object()) refuse("'by_genre' entry is not an object");
    for (const auto& [name, value] : counters.items()) entry[name] = integer(value, name);
  }
  return out;
}

}  // namespace

namespace {

StatsTasks lean_text(const std::vector<models::Task>& tasks, bool titles, const std::optional<std::string>& week_start) {
  StatsTasks out;
  out.json.reserve(tasks.size() * 256);  // a lean task runs to about 200 bytes: no regrowth
  append_lean_tasks(out.json, tasks, titles);
  out.week_start = week_start ? *week_start : prefs::current_week_start();
  return out;
}

}  // namespace

StatsTasks stats_tasks(const std::vector<models::Task>& tasks, const std::optional<std::string>& week_start) {
  return lean_text(tasks, true, week_start);
}

models::OverviewStats compute_overview(const std::vector<models::Task>& tasks,
                                       const std::optional<timefmt::AwareDateTime>& now,
                                       const IdSet& exclude_week_genre_ids) {
  return compute_overview_from(lean_text(tasks, false, std::nullopt), now, exclude_week_genre_ids);
}

models::OverviewStats compute_overview_from(const StatsTasks& tasks, const std::optional<timefmt::AwareDateTime>& now,
                                            const IdSet& exclude_week_genre_ids) {
  Json excluded = Json::array();
  for (const auto& id : exclude_week_genre_ids) excluded.push_back(id);
  std::string args;
  args.reserve(tasks.json.size() + 256);
  args += "{\"tasks\": ";
  args += tasks.json;
  args += ", \"now\": ";
  corebridge::append_json_string(args, corebridge::now_arg(now));
  args += ", \"exclude_week_genre_ids\": ";
  corebridge::append_json(args, excluded);
  args += ", \"week_start\": ";
  corebridge::append_json_string(args, tasks.week_start);
  args += '}';
  const Json answer = corebridge::call_pure_text("compute_overview", args);
  if (!answer.is_object()) refuse("compute_overview answered no object");

  models::OverviewStats out;
  bool today = false, week = false, all_time = false, planned = false, remaining = false, genres = false;
  for (const auto& [key, value] : answer.items()) {
    if (key == "today") out.today = slice(value, key), today = true;
    else if (key == "week") out.week = slice(value, key), week = true;
    else if (key == "month") out.month = slice(value, key);
    else if (key == "all_time") out.all_time = slice(value, key), all_time = true;
    else if (key == "planned_today_minutes") out.planned_today_minutes = integer(value, key), planned = true;
    else if (key == "remaining_today_minutes") out.remaining_today_minutes = integer(value, key), remaining = true;
    else if (key == "by_genre") out.by_genre = by_genre(value), genres = true;
    else if (key == "open_count") out.open_count = integer(value, key);
    else if (key == "overdue_count") out.overdue_count = integer(value, key);
    else if (key == "due_today_count") out.due_today_count = integer(value, key);
    else if (key == "completed_today_count") out.completed_today_count = integer(value, key);
    else if (key == "completed_week_count") out.completed_week_count = integer(value, key);
    else if (key == "remaining_week_minutes") out.remaining_week_minutes = integer(value, key);
    else if (key == "no_due_count") out.no_due_count = integer(value, key);
    else if (key == "avg_open_minutes") out.avg_open_minutes = integer(value, key);
    else refuse("OverviewStats got an unexpected keyword argument '" + key + "'");
  }
  if (!(today && week && all_time && planned && remaining && genres))
    refuse("OverviewStats is missing a required field");
  return out;
}

ProjectProgress project_progress(const models::Task& project, const std::vector<models::Task>* all_tasks,
                                 const std::vector<const models::Task*>* sessions) {
  Json args = Json::object();
  args["project"] = lean_task(project);
  if (sessions) {
    Json listed = Json::array();
    for (const auto* t : *sessions) listed.push_back(lean_task(*t));
    args["sessions"] = std::move(listed);
  } else if (all_tasks) {
    Json all = Json::array();
    for (const auto& t : *all_tasks) all.push_back(lean_task(t));
    args["all_tasks"] = std::move(all);
  }
  Json answer;
  if (corebridge::core_enabled()) {
    answer = corebridge::call_pure("project_progress", args);
  } else {
    auto r = orvane::stats_project_progress(args);
    if (!r.ok()) throw orvane_core::RuntimeError(static_cast<int>(r.error().kind), r.error().display());
    answer = std::move(r).value();
  }
  if (!answer.is_object()) refuse("project_progress answered no object");
  ProjectProgress out;
  for (const auto& [key, value] : answer.items()) {
    if (key == "percent") out.percent = integer(value, key);
    else if (key == "completed_minutes") out.completed_minutes = integer(value, key);
    else if (key == "total_minutes") out.total_minutes = integer(value, key);
    else if (key == "remaining_minutes") out.remaining_minutes = integer(value, key);
    else if (key == "completed_sessions") out.completed_sessions = integer(value, key);
    else if (key == "total_sessions") out.total_sessions = integer(value, key);
    else refuse("ProjectProgress got an unexpected keyword argument '" + key + "'");
  }
  return out;
}

}  // namespace stats
