/*
 * Names and numbers work sessions, picks the tasks the open counts use, and plans how a project's
 * minutes fall on days. The planning rules and worktime_title ask _core_bridge() on each call,
 * then either send a named command with JSON arguments or work the answer out in process, so a
 * changed rule has to change on both routes. Off days pass through workable_off_days before
 * candidate days are listed, counted or filled with sessions, which keeps those three answers in
 * step. No state is kept between calls.
 */
#include "rules/projects.h"

#include <algorithm>

#include "core/base/text_trim.h"
#include "core/rules/project_plan.h"
#include "rules/timefmt_core_rules.h"
#include "seam/corebridge.h"

namespace projects {

namespace {

using timefmt::AwareDateTime;
using timefmt::core_rules::from_core;
using timefmt::core_rules::to_core;
using timefmt::core_rules::value_or_raise;

std::string trimmed(std::string_view text) { return std::string(orvane::text_trim_unicode(text)); }

Day day_from_text(const std::string& text) { return value_or_raise(orvane::timeutil_parse_iso(text, 0)).local_date(); }

std::vector<Day> days_from(const corebridge::Json& answer) {
  std::vector<Day> out;
  for (const auto& d : answer) out.push_back(day_from_text(d.get<std::string>()));
  return out;
}

orvane::DateSet core_dates(const DaySet& days) {
  orvane::DateSet out;
  for (const auto& d : days) out.insert(date::sys_days(d));
  return out;
}

// Shared by the candidate_days and available_days commands, so both get the same keys. Today
// travels as an argument, which keeps the answer tied to the moment the caller took.
corebridge::Json day_args(const AwareDateTime& due_at, const AwareDateTime& today, const DaySet& off_days) {
  return corebridge::Json{
      {"due_at", timefmt::to_iso(due_at)}, {"today", timefmt::to_iso(today)}, {"off_days", _dates(off_days)}};
}

// Raising both numbers to 1 rules out a division by zero and makes a zero or negative total give
// 1. The remainder adds one instead of total + per - 1 being divided, so large totals cannot
// overflow: 90 by 60 is 1 + 1 = 2, while 120 by 60 stays 2.
std::int64_t ceil_div(std::int64_t total, std::int64_t per) {
  const auto t = static_cast<std::uint64_t>(std::max<std::int64_t>(total, 1));
  const auto p = static_cast<std::uint64_t>(std::max<std::int64_t>(per, 1));
  return static_cast<std::int64_t>(std::max<std::uint64_t>(t / p + (t % p != 0), 1));
}

}  // namespace

bool _core_bridge() { return corebridge::core_enabled(); }

std::vector<std::string> _dates(const DaySet& values) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (const auto& d : values) out.push_back(orvane::timeutil_date_text(d));
  return out;
}

// Only dt's wall clock is kept: 23:30 stays on its own date even if the same instant already falls
// on the next day in tz.
AwareDateTime _day(const AwareDateTime& dt, const timefmt::FixedZone& tz) {
  return timefmt::start_of_day(AwareDateTime{dt.wall, tz.offset_s, tz.abbrev});
}

// ---- Naming and numbering ----

std::string worktime_title(const std::optional<std::string>& project_name) {
  if (_core_bridge()) {
    // A missing name goes over as null and a blank one as its text; the in-process branch below
    // treats both as blank.
    corebridge::Json name = project_name ? corebridge::Json(*project_name) : corebridge::Json(nullptr);
    return corebridge::call_pure("worktime_title", {{"project_name", name}}).get<std::string>();
  }
  const std::string name = trimmed(project_name.value_or(""));
  return std::string(WORKTIME_PREFIX) + (name.empty() ? "Project" : name);
}

std::string session_name(const std::optional<std::string>& title) {
  std::string_view text = title ? std::string_view(*title) : std::string_view();
  // The prefix is compared before any trimming, so a title with a space in front of it keeps the
  // prefix in its name. A title shorter than the prefix just compares unequal.
  if (text.substr(0, WORKTIME_PREFIX.size()) == WORKTIME_PREFIX) text.remove_prefix(WORKTIME_PREFIX.size());
  const std::string name = trimmed(text);
  return name.empty() ? "Project" : name;
}

// Relies on is_work_session() being true only when parent_id is set, since the id is dereferenced
// unchecked. No map, an unknown project and a blank project title all fall through to the
// session's own stored title.
std::string shown_title(const models::Task& task, const TasksById* by_id) {
  if (!task.is_work_session()) return task.title;
  if (by_id) {
    auto it = by_id->find(*task.parent_id);
    if (it != by_id->end()) {
      std::string project = trimmed(it->second.title);
      if (!project.empty()) return project;
    }
  }
  return session_name(task.title);
}

// Takes two passes because a session may stand before or after its project in the list. A project
// with one open and one completed session is dropped and both sessions stay; once both are
// completed, the project is kept beside them. Only sessions in the given list matter, so a project
// passed without its sessions counts as itself.
std::vector<const models::Task*> tasks_for_counts(const std::vector<const models::Task*>& tasks) {
  std::set<std::string> with_open_session, with_session;
  for (const auto* t : tasks)
    if (t->is_work_session()) {
      with_session.insert(*t->parent_id);
      if (!t->completed) with_open_session.insert(*t->parent_id);
    }
  std::vector<const models::Task*> out;
  out.reserve(tasks.size());
  for (const auto* t : tasks) {
    const bool split = t->is_project && with_session.count(t->id);
    if (!split || !with_open_session.count(t->id)) out.push_back(t);
  }
  return out;
}

// The result points into the caller's vector, which must outlive it and not be resized meanwhile.
std::vector<const models::Task*> tasks_for_counts(const std::vector<models::Task>& tasks) {
  return tasks_for_counts(models::pointers_to(tasks));
}

// Collecting the parents in a set first numbers each project once, in the order work_sessions_for
// gives its sessions. Three sessions get {1, 3}, {2, 3} and {3, 3}; the project itself need not be
// among the tasks.
SessionDays session_days(const std::vector<models::Task>& tasks) {
  std::set<std::string> parents;
  for (const auto& t : tasks)
    if (t.is_work_session()) parents.insert(*t.parent_id);
  SessionDays out;
  for (const auto& parent : parents) {
    const auto sessions = models::work_sessions_for(tasks, parent);
    const int count = static_cast<int>(sessions.size());
    for (int i = 0; i < count; ++i) out[sessions[static_cast<std::size_t>(i)].id] = {i + 1, count};
  }
  return out;
}

// ---- Planning ----

DaySet effective_off(const Day& first, const Day& last, const std::set<int>& off_weekdays, const DaySet& flipped) {
  // With off_weekdays {5, 6}, a Saturday in flipped becomes a working day and a Wednesday in
  // flipped becomes an off day.
  if (_core_bridge()) {
    corebridge::Json weekdays = corebridge::Json::array();
    for (int w : off_weekdays) weekdays.push_back(w);
    corebridge::Json args{{"first", orvane::timeutil_date_text(first)},
                          {"last", orvane::timeutil_date_text(last)},
                          {"off_weekdays", weekdays},
                          {"flipped", _dates(flipped)}};
    const auto days = days_from(corebridge::call_pure("effective_off", args));
    return DaySet(days.begin(), days.end());
  }
  DaySet out;
  for (auto d : value_or_raise(orvane::projects_effective_off(date::sys_days(first), date::sys_days(last), off_weekdays,
                                                              core_dates(flipped))))
    out.insert(Day(d));
  return out;
}

namespace {

// Applies the off days exactly as given. The fallback for a range left without days belongs to
// workable_off_days, which calls this to find out, so putting it here would mix the two.
std::vector<Day> candidate_days_within(const AwareDateTime& due_at, const AwareDateTime& today,
                                       const DaySet& off_days) {
  if (_core_bridge()) return days_from(corebridge::call_pure("candidate_days", day_args(due_at, today, off_days)));
  std::vector<Day> out;
  for (auto d : orvane::projects_candidate_days(to_core(due_at), to_core(today), core_dates(off_days)))
    out.push_back(Day(d));
  return out;
}

// Off days give way when they would leave no day to work on: then every day of the range is used.
DaySet workable_off_days(const AwareDateTime& due_at, const AwareDateTime& today, const DaySet& off_days) {
  // An empty set has nothing to give way, so it skips the query. From Saturday to a Sunday due
  // date with both days off, no candidate is left, the set is emptied, and both days can be
  // planned.
  if (off_days.empty() || !candidate_days_within(due_at, today, off_days).empty()) return off_days;
  return {};
}

}  // namespace

std::vector<Day> candidate_days(const AwareDateTime& due_at, const DayOptions& options) {
  // The clock is read once, so the off-day check and the listing cannot land on different sides of
  // midnight.
  const AwareDateTime today = options.today ? *options.today : timefmt::now_local();
  return candidate_days_within(due_at, today, workable_off_days(due_at, today, options.off_days));
}

std::int64_t available_days(const AwareDateTime& due_at, const DayOptions& options) {
  const AwareDateTime today = options.today ? *options.today : timefmt::now_local();
  const DaySet off_days = workable_off_days(due_at, today, options.off_days);
  // Sends the off days already settled above, so the count follows the same fallback as
  // candidate_days.
  if (_core_bridge())
    return corebridge::call_pure("available_days", day_args(due_at, today, off_days)).get<std::int64_t>();
  return static_cast<std::int64_t>(candidate_days_within(due_at, today, off_days).size());
}

std::vector<SessionPlan> split_work_sessions(const SplitOptions& o) {
  const AwareDateTime today = o.today ? *o.today : timefmt::now_local();
  const DaySet off_days = workable_off_days(o.due_at, today, o.off_days);
  std::vector<SessionPlan> out;
  if (_core_bridge()) {
    corebridge::Json args{
        {"total_minutes", o.total_minutes},    {"minutes_per_day", o.minutes_per_day}, {"days", o.days},
        {"due_at", timefmt::to_iso(o.due_at)}, {"today", timefmt::to_iso(today)},      {"start", o.start},
        {"off_days", _dates(off_days)}};
    // Each element is a pair: the start as ISO text, then the minutes.
    for (const auto& pair : corebridge::call_pure("split_work_sessions", args))
      out.emplace_back(*timefmt::parse_iso(std::string_view(pair.at(0).get_ref<const std::string&>())),
                       pair.at(1).get<std::int64_t>());
    return out;
  }
  // Filled by position, so the order must follow PlanningRequest's own members; swapped
  // neighbouring numbers would be hard to notice. Any start text but "now" becomes false here.
  orvane::PlanningRequest r{to_core(today), to_core(o.due_at), core_dates(off_days), o.total_minutes, o.minutes_per_day,
                            o.days,         o.start == "now"};
  for (const auto& s : value_or_raise(orvane::projects_split_sessions(r)))
    out.emplace_back(from_core(s.start, today.zone()), s.minutes);
  return out;
}

// 300 minutes at 120 a day fill two days and leave 60, so the answer is 3.
std::int64_t suggested_days(std::int64_t total_minutes, std::int64_t minutes_per_day) {
  if (_core_bridge())
    return corebridge::call_pure("suggested_days",
                                 {{"total_minutes", total_minutes}, {"minutes_per_day", minutes_per_day}})
        .get<std::int64_t>();
  return ceil_div(total_minutes, minutes_per_day);
}

// Rounding up makes the days cover the whole total: 301 minutes over 4 days give 76 a day, where
// 75 would leave one minute over.
std::int64_t suggested_minutes_per_day(std::int64_t total_minutes, std::int64_t days) {
  if (_core_bridge())
    return corebridge::call_pure("suggested_minutes_per_day", {{"total_minutes", total_minutes}, {"days", days}})
        .get<std::int64_t>();
  return ceil_div(total_minutes, days);
}

}  // namespace projects
