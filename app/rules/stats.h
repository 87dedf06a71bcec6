// The overview numbers behind the header, the Insights page and the Dock rings, worked out by
// the core's database-free command from the tasks handed in.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "rules/timefmt.h"
#include "seam/models.h"

namespace stats {

using IdSet = std::set<std::string>;

// `now` defaults to the local time now; the lists in `exclude_week_genre_ids` count in neither
// the week nor the month. An answer key the record does not know is refused (TypeError), as is a
// missing slice other than the month.
models::OverviewStats compute_overview(const std::vector<models::Task>& tasks,
                                       const std::optional<timefmt::AwareDateTime>& now = std::nullopt,
                                       const IdSet& exclude_week_genre_ids = {});

}  // namespace stats
