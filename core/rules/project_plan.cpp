/*
 * Picks the days a project can be worked on and cuts its minutes into sessions placed on them.
 * Free days run from today through the due day, less the days off passed in; splitting then
 * settles how many of them to use, how long a session is, and which end of the range to fill. The
 * commands at the end read Json, run one of these steps and write Json back. Nothing is kept
 * between calls, so days off worked out from weekdays have to be passed on to the later steps as
 * off_days.
 */
#include "core/rules/project_plan.h"

#include <algorithm>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/rules/calendar.h"

namespace orvane {

namespace {

// today is read first because its offset is handed to the reading of due_at. The pair is today,
// then due, the reverse of the parameter order in projects_candidate_days.
Result<std::pair<AwareTime, AwareTime>> args_today_due(const Json& args) {
  ORV_ASSIGN(std::string today_text, args_str(args, "today"));
  ORV_ASSIGN(AwareTime today, timeutil_parse_iso(today_text, 0));
  ORV_ASSIGN(std::string due_text, args_str(args, "due_at"));
  ORV_ASSIGN(AwareTime due, timeutil_parse_iso(due_text, today.offset_s));
  return std::make_pair(today, due);
}

// A member that is missing or not an array means no dates, while one element that is not readable
// text fails the whole argument. Only the written date of an element is kept, so different hours
// of one day fall together.
Result<DateSet> args_date_set(const Json& args, std::string_view key) {
  DateSet out;
  const Json* list = json_get_member(args, key);
  if (!list || !list->is_array()) return out;
  for (const Json& e : *list) {
    if (!e.is_string())
      return core_error_bad_arguments("'" + std::string(key) + "' must be a list of YYYY-MM-DD strings");
    ORV_ASSIGN(AwareTime t, timeutil_parse_iso(e.get_ref<const std::string&>(), 0));
    out.insert(date::sys_days(t.local_date()));
  }
  return out;
}

// Values outside 0 to 6 are dropped without an error, unlike a bad element in args_date_set.
std::set<int> json_weekday_set(const Json* list) {
  std::set<int> out;
  if (!list || !list->is_array()) return out;
  for (const Json& e : *list) {
    const std::int64_t v = json_int_lenient(e).value_or(0);
    if (v >= 0 && v <= 6) out.insert(static_cast<int>(v));
  }
  return out;
}

// An absent or unreadable number becomes 0, which the lower bounds in projects_split_sessions then
// absorb.
std::int64_t lenient(const Json& args, std::string_view key) {
  const Json* v = json_get_member(args, key);
  return v ? json_int_lenient(*v).value_or(0) : 0;
}

Json json_date_list(const std::vector<date::sys_days>& dates) {
  Json out = Json::array();
  for (auto d : dates) out.push_back(timeutil_date_text(date::year_month_day(d)));
  return out;
}

Result<std::vector<date::sys_days>> candidates_of(const Json& args) {
  ORV_ASSIGN(auto today_due, args_today_due(args));
  ORV_ASSIGN(DateSet off, args_date_set(args, "off_days"));
  return projects_candidate_days(today_due.second, today_due.first, off);
}

}  // namespace

Result<DateSet> projects_effective_off(date::sys_days first, date::sys_days last, const std::set<int>& off_weekdays,
                                       const DateSet& flipped) {
  DateSet off;
  for (date::sys_days d = first; d <= last;) {
    const date::year_month_day ymd(d);
    bool is_off = off_weekdays.count(timeutil_weekday(ymd)) > 0;
    // A flip reverses the weekday's answer in both directions: with weekday 5 off, a flipped date
    // on it becomes a working day, and a flipped date on a working weekday becomes off.
    if (flipped.count(d)) is_off = !is_off;
    if (is_off) off.insert(d);
    // Leaves before stepping on, so the day after last is never computed and cannot fail the call.
    if (d == last) break;
    ORV_ASSIGN(auto next, timeutil_date_add_days(ymd, 1));
    d = date::sys_days(next);
  }
  return off;
}

// A due before today is raised to today, so an overdue project can still use today. Both ends are
// included: today the 3rd, due the 6th and the 4th off give the 3rd, 5th and 6th, in that order.
std::vector<date::sys_days> projects_candidate_days(const AwareTime& due, const AwareTime& today,
                                                    const DateSet& off_days) {
  // Written dates: each time's own wall clock.
  const date::sys_days t(today.local_date()), u(std::max(date::sys_days(due.local_date()), t));
  std::vector<date::sys_days> out;
  for (date::sys_days d = t; d <= u; d += date::days(1))
    if (!off_days.count(d)) out.push_back(d);
  return out;
}

Result<std::vector<PlannedSession>> projects_split_sessions(const PlanningRequest& r) {
  const auto days = projects_candidate_days(r.due, r.today, r.off_days);
  // With every day off there is nowhere to place a session: the plan is empty.
  if (days.empty()) return std::vector<PlannedSession>();
  const std::int64_t f = static_cast<std::int64_t>(days.size());
  std::int64_t remaining = std::max<std::int64_t>(r.total_minutes, 1);
  // Held between 1 and the number of free days, so no two sessions share a day and days.size() - n
  // below cannot wrap around.
  const std::int64_t count = std::max<std::int64_t>(std::min(r.days, f), 1);
  // Rounded up so that count sessions hold all the minutes. 100 minutes over 3 days give 34, 34
  // and 32; a minutes_per_day of 60 gives 60 and 40, and the third session is not needed.
  const std::int64_t size = std::max<std::int64_t>(
      {remaining / count + (remaining % count != 0), r.minutes_per_day, 1});
  std::vector<std::int64_t> chunks;
  while (static_cast<std::int64_t>(chunks.size()) < count && remaining > 0) {
    const std::int64_t chunk = std::min(size, remaining);
    chunks.push_back(chunk);
    remaining -= chunk;
  }
  if (remaining > 0) chunks.back() += remaining;
  const std::size_t n = chunks.size();
  // Without start_now the sessions take the last free days: 5 free days and 3 sessions begin at
  // index 2.
  const std::size_t first = r.start_now ? 0 : days.size() - n;
  std::vector<PlannedSession> out;
  out.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const WallMicros wall = date::local_days(date::year_month_day(days[first + k])) + std::chrono::hours(9);
    ORV_ASSIGN(AwareTime start, timeutil_local_datetime(wall, r.today.offset_s));
    out.push_back({start, chunks[k]});
  }
  return out;
}

Json projects_sessions_json(const std::vector<PlannedSession>& sessions) {
  Json out = Json::array();
  for (const auto& s : sessions) out.push_back(Json::array({timeutil_isoformat(s.start), s.minutes}));
  return out;
}

Result<Json> projects_cmd_effective_off(const Json& args) {
  ORV_ASSIGN(auto first, args_date(args, "first"));
  ORV_ASSIGN(auto last, args_date(args, "last"));
  const auto weekdays = json_weekday_set(json_get_member(args, "off_weekdays"));
  ORV_ASSIGN(DateSet flipped, args_date_set(args, "flipped"));
  ORV_ASSIGN(DateSet off, projects_effective_off(date::sys_days(first), date::sys_days(last), weekdays, flipped));
  // The set iterates in ascending order, so the dates come out sorted and without repeats.
  return json_date_list(std::vector<date::sys_days>(off.begin(), off.end()));
}

Result<Json> projects_cmd_candidate_days(const Json& args) {
  ORV_ASSIGN(auto days, candidates_of(args));
  return json_date_list(days);
}

Result<Json> projects_cmd_available_days(const Json& args) {
  ORV_ASSIGN(auto days, candidates_of(args));
  return Json(days.size());
}

Result<Json> projects_cmd_split_sessions(const Json& args) {
  ORV_ASSIGN(auto today_due, args_today_due(args));
  ORV_ASSIGN(DateSet off, args_date_set(args, "off_days"));
  // The values follow the field order of PlanningRequest. The three numbers share one type, so
  // swapping them would still compile.
  PlanningRequest r{today_due.first,
                    today_due.second,
                    std::move(off),
                    lenient(args, "total_minutes"),
                    lenient(args, "minutes_per_day"),
                    lenient(args, "days"),
                    false};
  const Json* start = json_get_member(args, "start");
  // Only the exact text "now" fills from the first free day; another value, or none, fills towards
  // the due date.
  r.start_now = start && start->is_string() && start->get_ref<const std::string&>() == "now";
  ORV_ASSIGN(auto sessions, projects_split_sessions(r));
  return projects_sessions_json(sessions);
}

}  // namespace orvane
