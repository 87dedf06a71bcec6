#include "rules/stats_lean.h"

namespace stats {

namespace {
corebridge::Json iso_or_null(const std::optional<timefmt::AwareDateTime>& t) {
  return t ? corebridge::Json(timefmt::to_iso(*t)) : corebridge::Json(nullptr);
}
}  // namespace

corebridge::Json lean_task(const models::Task& task, bool title) {
  corebridge::Json out{{"id", task.id},
                       {"genre_id", task.genre_id},
                       {"minutes", task.minutes},
                       {"due_at", iso_or_null(task.due_at)},
                       {"completed", task.completed},
                       {"completed_at", iso_or_null(task.completed_at)},
                       {"parent_id", task.parent_id ? corebridge::Json(*task.parent_id) : corebridge::Json(nullptr)},
                       {"is_project", task.is_project}};
  if (title) out["title"] = task.title;
  return out;
}

}  // namespace stats
