// Spreading a project's minutes over work sessions on the days before its due date.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/rules/timeutil.h"

namespace orvane {

using DateSet = std::set<date::sys_days>;

// As projects_split_sessions fills it, start is 09:00 wall time and minutes is at least 1.
struct PlannedSession {
  AwareTime start;
  std::int64_t minutes;
};

// The numbers may be zero or negative: splitting raises total_minutes and days to at least 1, and
// a minutes_per_day too small to fit the work in has no effect.
struct PlanningRequest {
  AwareTime today;
  AwareTime due;
  DateSet off_days;
  std::int64_t total_minutes = 0;
  std::int64_t minutes_per_day = 0;
  std::int64_t days = 0;
  bool start_now = false;
};

// Both ends count; a first after last gives an empty set.
Result<DateSet> projects_effective_off(date::sys_days first, date::sys_days last, const std::set<int>& off_weekdays,
                                       const DateSet& flipped);
std::vector<date::sys_days> projects_candidate_days(const AwareTime& due, const AwareTime& today,
                                                    const DateSet& off_days);
// The sessions come in date order and their minutes add up to total_minutes once that is raised to
// 1.
Result<std::vector<PlannedSession>> projects_split_sessions(const PlanningRequest& request);
Json projects_sessions_json(const std::vector<PlannedSession>& sessions);

// The command bodies.
Result<Json> projects_cmd_effective_off(const Json& args);
Result<Json> projects_cmd_candidate_days(const Json& args);
Result<Json> projects_cmd_available_days(const Json& args);
Result<Json> projects_cmd_split_sessions(const Json& args);

}  // namespace orvane
