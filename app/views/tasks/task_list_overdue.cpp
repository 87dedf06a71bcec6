#include "views/tasks/task_list_overdue.h"

#include <algorithm>
#include <chrono>

#include "core/rules/timefmt.h"

namespace task_list {

std::optional<std::int64_t> next_overdue_ms(const std::vector<models::Task>& tasks,
                                            const std::optional<timefmt::AwareDateTime>& now) {
  const timefmt::AwareDateTime at = now ? *now : timefmt::now_local();
  const timefmt::FixedZone zone = at.zone();
  std::optional<timefmt::AwareDateTime> soonest;
  for (const auto& t : tasks) {
    if (t.completed || !t.due_at) continue;
    const timefmt::AwareDateTime due = timefmt::local_due(*t.due_at, zone);
    // The core's own rule, run in process: a command per task would outweigh the whole render.
    if (orvane::timefmt_is_date_only(orvane::AwareTime::from_wall(due.wall, due.offset_s))) continue;
    if (due <= at) continue;
    if (!soonest || due < *soonest) soonest = due;
  }
  if (!soonest) return std::nullopt;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(soonest->instant() - at.instant()).count();
  return std::clamp<std::int64_t>(ms + 1000, 1000, OVERDUE_CHECK_CAP_MS);
}

}  // namespace task_list
