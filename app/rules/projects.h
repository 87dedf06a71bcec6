// Projects and their work sessions: how a session is named and numbered within its project,
// and the planning rules that spread a project's minutes over dated work sessions. Each rule
// asks the core's database-free command of the same name; with the core path off it runs the
// core's own rule in process.
#pragma once

#include <date/date.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/timefmt.h"
#include "seam/models.h"
#include "seam/store_core.h"

namespace projects {

// Every stored work-session title starts with this (case-sensitive, only at the very start).
inline constexpr std::string_view WORKTIME_PREFIX = "Project Worktime: ";
// Planned work sessions start at 09:00 on their day.
inline constexpr int SESSION_HOUR = 9;

using Day = date::year_month_day;
using DaySet = std::set<Day>;
// Work-session id -> (its place among its project's sessions from 1, how many sessions).
using SessionDays = std::map<std::string, std::pair<int, int>>;
using TasksById = std::map<std::string, models::Task>;
using store_core::SessionPlan;

// True when the core answers the rules below (asked afresh on every call).
bool _core_bridge();
// "YYYY-MM-DD" for each date, in order.
std::vector<std::string> _dates(const DaySet& values);
// Midnight of dt's own wall-clock day, relabelled (not converted) into tz.
timefmt::AwareDateTime _day(const timefmt::AwareDateTime& dt, const timefmt::FixedZone& tz);

// ---- Naming and numbering ---------------------------------------------------------------

// The stored title of a project's work sessions: the prefix and the trimmed name ("Project"
// when blank or missing).
std::string worktime_title(const std::optional<std::string>& project_name);
// The project name inside a work-session title, trimmed; "Project" when that leaves nothing.
std::string session_name(const std::optional<std::string>& title);
// A regular task's own title untouched; a work session's project title (trimmed) when the
// project is known and not blank, else the session's name without the prefix.
std::string shown_title(const models::Task& task, const TasksById* by_id = nullptr);
// Every work session among `tasks` numbered within its project.
SessionDays session_days(const std::vector<models::Task>& tasks);
// What the open counts count: the tasks statistics count (a project through its work sessions)
// and, in its place, an open project whose work sessions are all completed, which is still
// unfinished work. Pointers into `tasks`, which a refresh need not copy to count.
std::vector<const models::Task*> tasks_for_counts(const std::vector<models::Task>& tasks);
std::vector<const models::Task*> tasks_for_counts(const std::vector<const models::Task*>& tasks);

// ---- Planning ---------------------------------------------------------------------------

// The dates from first through last whose off state (weekday among off_weekdays, Monday 0)
// is flipped by their presence in `flipped`.
DaySet effective_off(const Day& first, const Day& last, const std::set<int>& off_weekdays = {},
                     const DaySet& flipped = {});

struct DayOptions {
  std::optional<timefmt::AwareDateTime> today{};  // nothing: the local time now
  DaySet off_days{};
};
// The dates from today through due_at's own wall-clock date (today alone when that is past),
// without the off days, ascending.
std::vector<Day> candidate_days(const timefmt::AwareDateTime& due_at, const DayOptions& options = {});
std::int64_t available_days(const timefmt::AwareDateTime& due_at, const DayOptions& options = {});

struct SplitOptions {
  std::int64_t total_minutes = 0;
  std::int64_t minutes_per_day = 0;
  std::int64_t days = 0;
  timefmt::AwareDateTime due_at{};
  std::optional<timefmt::AwareDateTime> today{};  // nothing: the local time now
  std::string start = "end";                      // "now" begins today; anything else ends on the due day
  DaySet off_days{};
};
// The minutes cut into front-loaded chunks, each on a candidate day at 09:00 with today's offset.
std::vector<SessionPlan> split_work_sessions(const SplitOptions& options);

// ceil(total / per day), both at least 1.
std::int64_t suggested_days(std::int64_t total_minutes, std::int64_t minutes_per_day);
// ceil(total / days), both at least 1.
std::int64_t suggested_minutes_per_day(std::int64_t total_minutes, std::int64_t days);

}  // namespace projects
