/*
 * Turns tasks into JSON arguments for the core's statistics commands and reads the answers back
 * into typed records. The tasks are written once, as an unclosed argument text in StatsTasks; each
 * command adds its own members to it, sends it and cuts it back. Answers go through tables that
 * give each key a required flag and a setter, so those tables decide which answers are accepted.
 * Project progress takes a separate path: it builds a small JSON object and can run the core's
 * rule in process when the core path is off.
 */
#include "rules/stats.h"

#include <array>
#include <string_view>

#include "core/rules/stats.h"
#include "library_core.hpp"
#include "rules/record_reader.h"
#include "rules/stats_lean.h"
#include "rules/timefmt_core_rules.h"
#include "seam/corebridge.h"
#include "system/prefs.h"

namespace stats {

namespace {

using corebridge::Json;
namespace rr = record_reader;

// The percent entry stores nothing but must stay: a key the table lacks is refused as unknown,
// while the empty setter accepts it and drops the value.
const std::array<rr::Field<models::SliceStats>, 6> kSliceFields = {{
    {"completed_count", false,
     [](models::SliceStats& r, const Json& v, std::string_view k) { r.completed_count = rr::integer(v, k); }},
    {"total_count", false,
     [](models::SliceStats& r, const Json& v, std::string_view k) { r.total_count = rr::integer(v, k); }},
    {"completed_minutes", false,
     [](models::SliceStats& r, const Json& v, std::string_view k) { r.completed_minutes = rr::integer(v, k); }},
    {"total_minutes", false,
     [](models::SliceStats& r, const Json& v, std::string_view k) { r.total_minutes = rr::integer(v, k); }},
    {"remaining_minutes", false,
     [](models::SliceStats& r, const Json& v, std::string_view k) { r.remaining_minutes = rr::integer(v, k); }},
    {"percent", false, [](models::SliceStats&, const Json&, std::string_view) {}},  // the record works out its own
}};

models::SliceStats slice(const Json& obj) { return rr::read(obj, "SliceStats", kSliceFields); }

std::map<std::string, std::map<std::string, std::int64_t>> by_genre(const Json& obj) {
  if (!obj.is_object()) rr::type_error("'by_genre' is not an object");
  std::map<std::string, std::map<std::string, std::int64_t>> out;
  for (const auto& [genre, counters] : obj.items()) {
    // Made before the counters are read, so a genre whose object is empty still gets an entry,
    // with no counters in it.
    auto& entry = out[genre];
    if (!counters.is_object()) rr::type_error("'by_genre' entry is not an object");
    for (const auto& [name, value] : counters.items()) entry[name] = rr::integer(value, name);
  }
  return out;
}

using Overview = models::OverviewStats;
// A missing month is an empty slice, any other missing number 0; the slices but the month, the
// two minutes of today and the lists must be there.
const std::array<rr::Field<Overview>, 15> kOverviewFields = {{
    {"today", true, [](Overview& r, const Json& v, std::string_view) { r.today = slice(v); }},
    {"week", true, [](Overview& r, const Json& v, std::string_view) { r.week = slice(v); }},
    {"month", false, [](Overview& r, const Json& v, std::string_view) { r.month = slice(v); }},
    {"all_time", true, [](Overview& r, const Json& v, std::string_view) { r.all_time = slice(v); }},
    {"planned_today_minutes", true,
     [](Overview& r, const Json& v, std::string_view k) { r.planned_today_minutes = rr::integer(v, k); }},
    {"remaining_today_minutes", true,
     [](Overview& r, const Json& v, std::string_view k) { r.remaining_today_minutes = rr::integer(v, k); }},
    {"by_genre", true, [](Overview& r, const Json& v, std::string_view) { r.by_genre = by_genre(v); }},
    {"open_count", false, [](Overview& r, const Json& v, std::string_view k) { r.open_count = rr::integer(v, k); }},
    {"overdue_count", false,
     [](Overview& r, const Json& v, std::string_view k) { r.overdue_count = rr::integer(v, k); }},
    {"due_today_count", false,
     [](Overview& r, const Json& v, std::string_view k) { r.due_today_count = rr::integer(v, k); }},
    {"completed_today_count", false,
     [](Overview& r, const Json& v, std::string_view k) { r.completed_today_count = rr::integer(v, k); }},
    {"completed_week_count", false,
     [](Overview& r, const Json& v, std::string_view k) { r.completed_week_count = rr::integer(v, k); }},
    {"remaining_week_minutes", false,
     [](Overview& r, const Json& v, std::string_view k) { r.remaining_week_minutes = rr::integer(v, k); }},
    {"no_due_count", false, [](Overview& r, const Json& v, std::string_view k) { r.no_due_count = rr::integer(v, k); }},
    {"avg_open_minutes", false,
     [](Overview& r, const Json& v, std::string_view k) { r.avg_open_minutes = rr::integer(v, k); }},
}};

using Progress = ProjectProgress;
// All keys are required here, so an incomplete answer is refused instead of passing for a real
// progress of 0.
const std::array<rr::Field<Progress>, 6> kProgressFields = {{
    {"percent", true, [](Progress& r, const Json& v, std::string_view k) { r.percent = rr::integer(v, k); }},
    {"completed_minutes", true,
     [](Progress& r, const Json& v, std::string_view k) { r.completed_minutes = rr::integer(v, k); }},
    {"total_minutes", true, [](Progress& r, const Json& v, std::string_view k) { r.total_minutes = rr::integer(v, k); }},
    {"remaining_minutes", true,
     [](Progress& r, const Json& v, std::string_view k) { r.remaining_minutes = rr::integer(v, k); }},
    {"completed_sessions", true,
     [](Progress& r, const Json& v, std::string_view k) { r.completed_sessions = rr::integer(v, k); }},
    {"total_sessions", true,
     [](Progress& r, const Json& v, std::string_view k) { r.total_sessions = rr::integer(v, k); }},
}};

}  // namespace

namespace {

constexpr std::string_view kTasksHead = "{\"tasks\": ";

// Leaves the text open after the array, as call expects. For 100 tasks the reserve is 100 * 256 +
// 1024 = 26,624 bytes.
template <class T>
StatsTasks lean_text(const std::vector<T>& tasks, bool titles, const std::optional<std::string>& week_start) {
  StatsTasks out;
  // A lean task runs to about 200 bytes, and a command's members to a few hundred: no regrowth.
  out.args_head.reserve(tasks.size() * 256 + 1024);
  out.args_head += kTasksHead;
  append_lean_tasks(out.args_head, tasks, titles);
  // The preference is read only when no week start was handed in; one handed in is used as it is,
  // even an empty text.
  out.week_start = week_start ? *week_start : prefs::current_week_start();
  return out;
}

}  // namespace

// Completes the shared text in place, sends it and restores it, so calls on one record must not
// overlap. The tail must only append, and at least one member, since the separator before it is
// already written. With no tasks and a tail writing "now": "x", the core gets {"tasks": [], "now":
// "x"} and the head returns to its 12 characters.
Json StatsTasks::call(std::string_view command, const std::function<void(std::string&)>& tail) const {
  // Written before any tasks: an empty head is a record made without them.
  if (args_head.empty()) {
    args_head += kTasksHead;
    args_head += "[]";
  }
  // Measured after the empty head is filled in, so that opening stays for the next call.
  const std::size_t head = args_head.size();
  // The destructor cuts the text back on every way out, also when the tail or the call throws;
  // otherwise the next command would append to a closed object.
  struct TakeOff {
    std::string& text;
    std::size_t size;
    ~TakeOff() { text.resize(size); }
  } take_off{args_head, head};
  args_head += ", ";
  tail(args_head);
  args_head += '}';
  return corebridge::call_pure_text(command, args_head);
}

template <class T>
StatsTasks stats_tasks(const std::vector<T>& tasks, const std::optional<std::string>& week_start) {
  return lean_text(tasks, true, week_start);
}
// The template's body is in this file, so callers can link only with the element types named here;
// another one needs its own line.
template StatsTasks stats_tasks(const std::vector<models::Task>&, const std::optional<std::string>&);
template StatsTasks stats_tasks(const std::vector<models::TaskPtr>&, const std::optional<std::string>&);

// Writes the tasks without titles and takes the week start from the preference; a caller that
// already holds a StatsTasks avoids both steps with compute_overview_from.
models::OverviewStats compute_overview(const std::vector<models::Task>& tasks,
                                       const std::optional<timefmt::AwareDateTime>& now,
                                       const IdSet& exclude_week_genre_ids) {
  return compute_overview_from(lean_text(tasks, false, std::nullopt), now, exclude_week_genre_ids);
}

models::OverviewStats compute_overview_from(const StatsTasks& tasks, const std::optional<timefmt::AwareDateTime>& now,
                                            const IdSet& exclude_week_genre_ids) {
  Json excluded = Json::array();
  for (const auto& id : exclude_week_genre_ids) excluded.push_back(id);
  // The week start comes from the record and not from the preference, so commands sharing one
  // StatsTasks count from the same week.
  const Json answer = tasks.call("compute_overview", [&](std::string& args) {
    args += "\"now\": ";
    corebridge::append_json_string(args, corebridge::now_arg(now));
    args += ", \"exclude_week_genre_ids\": ";
    corebridge::append_json(args, excluded);
    args += ", \"week_start\": ";
    corebridge::append_json_string(args, tasks.week_start);
  });
  return read_overview(answer);
}

models::OverviewStats read_overview(const Json& answer) { return rr::read(answer, "OverviewStats", kOverviewFields); }

ProjectProgress project_progress(const models::Task& project, const std::vector<models::Task>* all_tasks,
                                 const std::vector<const models::Task*>* sessions) {
  // Exactly what the core's rule reads: the project's id, minutes and state, and each session's
  // minutes and state, without ids. Given sessions, even none, are used as they are.
  Json listed = Json::array();
  auto add = [&](const models::Task& t) { listed.push_back(Json{{"minutes", t.minutes}, {"completed", t.completed}}); };
  if (sessions) {
    for (const auto* t : *sessions) add(*t);
  } else if (all_tasks) {
    // With 30 minutes done and 60 open under project p, and 20 under q, the list for p is (30,
    // true), (60, false). Given neither list, it stays empty.
    for (const auto& t : *all_tasks)
      if (t.parent_id && *t.parent_id == project.id) add(t);
  }
  Json args = Json::object();
  args["project"] = Json{{"id", project.id}, {"minutes", project.minutes}, {"completed", project.completed}};
  args["sessions"] = std::move(listed);
  // Both ways take the same args and end in the same table, so a change to either shape must suit
  // the command and the in-process rule alike.
  Json answer;
  if (corebridge::core_enabled()) answer = corebridge::call_pure("project_progress", args);
  else answer = timefmt::core_rules::value_or_raise(orvane::stats_project_progress(args));
  return rr::read(answer, "ProjectProgress", kProgressFields);
}

}  // namespace stats
