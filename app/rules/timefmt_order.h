// Task lists in the order a list page shows them: open undated tasks by creation, open dated
// tasks by due, completed tasks by completion.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "core/rules/timefmt.h"
#include "rules/timefmt.h"
#include "seam/models.h"

namespace timefmt {

// The due a task is ordered by in place of its own due_at (a project's next open session, say).
using DueOf = std::function<std::optional<AwareDateTime>(const models::Task&)>;

// A new sequence of copies of `tasks` in display order; equal keys keep the given order.
// `due_of`, when given, is called once per open task and never for a completed one.
std::vector<models::Task> sort_by_due(const std::vector<models::Task>& tasks, const DueOf& due_of = nullptr);
// The same order as positions into `tasks`, copying none.
std::vector<std::size_t> due_order(const std::vector<const models::Task*>& tasks, const DueOf& due_of = nullptr);
// Where one task stands in that order by the core's own rule, worked out in process, for a list
// that places a changed task among the others without ordering them all again.
orvane::DueOrderKey due_order_key(const models::Task& task);

}  // namespace timefmt
