// The insights record of a set of tasks, as the core's database-free command answers it. The
// window reads its streak; the page's own fields are read from `answer`.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "rules/stats.h"
#include "rules/timefmt.h"
#include "seam/corebridge_json.h"
#include "seam/models.h"

namespace insights {

struct Insights {
  std::int64_t streak = 0;
  corebridge::Json answer = corebridge::Json::object();  // the core's whole answer
};

// `now` defaults to the local time now; the lists in `exclude_week_genre_ids` are left out of
// the week. A failure of the core reaches the caller.
Insights compute_insights(const std::vector<models::Task>& tasks, const std::vector<models::Genre>& genres,
                          const std::optional<timefmt::AwareDateTime>& now = std::nullopt,
                          const std::set<std::string>& exclude_week_genre_ids = {});
// The same from tasks already written for the statistics.
Insights compute_insights_from(const stats::StatsTasks& tasks, const std::vector<models::Genre>& genres,
                               const std::optional<timefmt::AwareDateTime>& now = std::nullopt,
                               const std::set<std::string>& exclude_week_genre_ids = {});

}  // namespace insights
