// The overview numbers behind the header, the Insights page and the Dock rings, worked out by
// the core's database-free command from the tasks handed in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "rules/timefmt.h"
#include "seam/corebridge_json.h"
#include "seam/models.h"

namespace stats {

using IdSet = std::set<std::string>;

// Tasks as the core's statistics read them, written once for every reader of one render (the
// overview, the insights, the rings), and the week start they all count from, read once.
struct StatsTasks {
  // The opening of a command's arguments, `{"tasks": ` and the lean task array, titles included.
  // Each command appends its own members and the closing brace, and takes them off again once
  // the core has read them: a hundred thousand tasks are megabytes, not copied per command.
  mutable std::string args_head;
  std::string week_start;

  // Calls `command` with the tasks and the members `tail` writes (each after a ", ").
  corebridge::Json call(std::string_view command, const std::function<void(std::string&)>& tail) const;
};
// `week_start` when another render's reader has it already, else the stored preference.
// The tasks are held or shared (models::Task, models::TaskPtr).
template <class T = models::Task>
StatsTasks stats_tasks(const std::vector<T>& tasks, const std::optional<std::string>& week_start = std::nullopt);

// `now` defaults to the local time now; the lists in `exclude_week_genre_ids` count in neither
// the week nor the month. An answer key the record does not know is refused (TypeError), as is a
// missing slice other than the month.
models::OverviewStats compute_overview(const std::vector<models::Task>& tasks,
                                       const std::optional<timefmt::AwareDateTime>& now = std::nullopt,
                                       const IdSet& exclude_week_genre_ids = {});
// The same from tasks already written for the statistics.
models::OverviewStats compute_overview_from(const StatsTasks& tasks,
                                            const std::optional<timefmt::AwareDateTime>& now = std::nullopt,
                                            const IdSet& exclude_week_genre_ids = {});

// The overview record of a compute_overview answer.
models::OverviewStats read_overview(const corebridge::Json& answer);

// A project's share done, from its work sessions' minutes; the project's own when it has none.
struct ProjectProgress {
  std::int64_t percent = 0;
  std::int64_t completed_minutes = 0;
  std::int64_t total_minutes = 0;
  std::int64_t remaining_minutes = 0;
  std::int64_t completed_sessions = 0;
  std::int64_t total_sessions = 0;

  bool operator==(const ProjectProgress&) const = default;
};

// The sessions are `sessions` when given, else the tasks of `all_tasks` under the project. Asks
// the core's command, or runs the core's own rule in process with the core path off; a failed
// call or an answer that is no such record raises.
ProjectProgress project_progress(const models::Task& project, const std::vector<models::Task>* all_tasks = nullptr,
                                 const std::vector<const models::Task*>* sessions = nullptr);

}  // namespace stats
