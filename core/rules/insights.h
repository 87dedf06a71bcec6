// The Insights page numbers: day bars, streaks, heat grid, lifetime totals, list rows, upcoming.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/base/command_spec.h"
#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/rules/stats.h"

namespace orvane {

struct GenreEntry {
  std::string id, name, color;
};

Result<std::vector<GenreEntry>> args_genres(const Json& args);
// The date an instant falls on by the machine's zone, now's offset standing in when it cannot tell.
date::year_month_day insights_local_day(const AwareTime& instant, std::int32_t fallback_offset_s);
Result<AwareTime> insights_deadline(const AwareTime& due);

Result<Json> insights_build(const std::vector<StatTask>& tasks, const TaskSource& source,
                            const std::vector<GenreEntry>& genres, const AwareTime& now, const IdSet& excluded,
                            int first_weekday);
Result<std::optional<date::year_month_day>> insights_first_week_start(const std::vector<StatTask>& tasks,
                                                                      std::int32_t offset_s, int first_weekday);

// compute_insights with its tasks from `source`.
Result<Json> insights_command(const Json& args, const TaskSource& source);
// compute_overview and compute_insights of one argument, read once: {"overview": …, "insights": …}.
Result<Json> insights_with_overview_command(const Json& args, const TaskSource& source);
// week_insights with its tasks from `source`, read once unless the week's last moment has
// another offset than now.
Result<Json> insights_week_command(const Json& args, const TaskSource& source);

// The insights commands.
CommandTable insights_command_table();

}  // namespace orvane
